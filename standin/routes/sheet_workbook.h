#pragma once
// A one-sheet workbook as the shop server hands one out: rows of text and number cells, stored in
// a ZIP (ZipArchive) as Office Open XML. Shared by the stand-in's downloads.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace standin {

class SheetWorkbook final
{
public:
    SheetWorkbook() = delete;
    // Each cell a number (a double or integer) or a text (anything else, as its text).
    static QByteArray write(const QString &sheetName, const QList<QVariantList> &rows);
};

} // namespace standin
