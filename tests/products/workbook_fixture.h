#pragma once
// Small workbooks for the import tests, written with libxlsxwriter by the make_workbook helper
// beside the tests: each sheet a list of rows, each row its cells' texts (an empty text leaves
// the cell out).
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace workbooktest {

using Sheet = QList<QStringList>;

// A header row ("name", "barcode", "price") and `dataRows` product rows.
inline Sheet productSheet(int dataRows)
{
    Sheet sheet { { QStringLiteral("name"), QStringLiteral("barcode"), QStringLiteral("price") } };
    for (int i = 1; i <= dataRows; ++i)
        sheet.append({ QStringLiteral("สินค้า %1").arg(i), QStringLiteral("IMP%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("%1").arg(10 + i) });
    return sheet;
}

inline bool writeWorkbook(const QString &path, const QList<Sheet> &sheets)
{
    QJsonArray all;
    for (const Sheet &sheet : sheets) {
        QJsonArray rows;
        for (const QStringList &row : sheet)
            rows.append(QJsonArray::fromStringList(row));
        all.append(rows);
    }
    QProcess writer;
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/make_workbook"), { path });
    if (!writer.waitForStarted(30000))
        return false;
    writer.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    writer.closeWriteChannel();
    return writer.waitForFinished(60000) && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
}

} // namespace workbooktest
