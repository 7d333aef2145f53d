#pragma once
// A written workbook as another reader sees it (Debian's python3-openpyxl, through
// read_workbook.py): its sheets, each cell's value, font and alignment, and the merged ranges.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVariant>

namespace workbooktest {

// The workbook as openpyxl reads it, or an empty object (with a warning) when it could not.
inline QJsonObject readBack(const QString &path)
{
    // Debian's interpreter, where python3-openpyxl is installed (another python3 may come first).
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter, { QStringLiteral(REPORT_TESTS_DIR) + QStringLiteral("/read_workbook.py"), path });
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

inline QJsonObject cellInfo(const QJsonObject &book, const QString &at)
{
    return book.value(QStringLiteral("cells")).toObject().value(at).toObject();
}

// A text cell's text, or a number cell's value written shortest ("3", "2.5").
inline QString cell(const QJsonObject &book, const QString &at)
{
    const QJsonValue value = cellInfo(book, at).value(QStringLiteral("value"));
    return value.isDouble() ? value.toVariant().toString() : value.toString();
}

} // namespace workbooktest
