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
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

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

// A workbook of one sheet whose XML is given as it stands, references and all: what no writer
// makes but a file can hold. (Tests that call it link QuaZip.)
inline bool writeRawWorkbook(const QString &path, const QByteArray &sheetData)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    const QList<std::pair<QString, QByteArray>> members {
        { QStringLiteral("xl/workbook.xml"), QByteArray("<workbook><sheets><sheet name=\"1\"/></sheets></workbook>") },
        { QStringLiteral("xl/worksheets/sheet1.xml"),
            "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>" }
    };
    for (const auto &[name, bytes] : members) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || file.write(bytes) != bytes.size())
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

} // namespace workbooktest
