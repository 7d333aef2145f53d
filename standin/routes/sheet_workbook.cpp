/*
 * Builds a minimal spreadsheet file in memory: the rows become sheet XML, which is zipped with the
 * four fixed parts that lead a reader to it. Cells carry their text inline, so there is no shared
 * string table, and no style part is written.
 */
#include "routes/sheet_workbook.h"

#include "routes/zip_archive.h"

namespace standin {

namespace {

// The ampersand has to be replaced first, or the ones brought in by the other replacements would
// be escaped again: "<" would end as "&amp;lt;". "A&B<C" gives "A&amp;B&lt;C".
QString xmlText(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"));
}

// The stored type decides, not the look of the value: a QString "007" stays text with its zeros.
// Fifteen significant digits hide binary rests, so 0.1 + 0.2 is written as 0.3.
QString cellXml(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
        return QStringLiteral("<c><v>") + QString::number(value.toDouble(), 'g', 15) + QStringLiteral("</v></c>");
    return QStringLiteral("<c t=\"inlineStr\"><is><t>") + xmlText(value.toString()) + QStringLiteral("</t></is></c>");
}

} // namespace

QByteArray SheetWorkbook::write(const QString &sheetName, const QList<QVariantList> &rows)
{
    // Rows and cells get no reference such as "B2", so their order alone places them. An empty
    // value still has to be in its row, or the cells after it would move one column left.
    QString data;
    for (const QVariantList &row : rows) {
        data += QStringLiteral("<row>");
        for (const QVariant &value : row)
            data += cellXml(value);
        data += QStringLiteral("</row>");
    }
    const QByteArray head = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    const QByteArray main = QByteArrayLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // Serves twice: as the namespace of the "r" prefix and as the stem of the relationship types
    // below.
    const QByteArray rel = QByteArrayLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    // The parts find each other by name: _rels/.rels points to xl/workbook.xml, whose r:id "rId1"
    // is resolved in xl/_rels/workbook.xml.rels to worksheets/sheet1.xml. Renaming a part means
    // changing its entry name, the target pointing to it and its content type together.
    return ZipArchive::write({
        { QStringLiteral("[Content_Types].xml"),
            head
                + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>" },
        { QStringLiteral("_rels/.rels"),
            head
                + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\""
                + rel
                + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                  "</Relationships>" },
        { QStringLiteral("xl/workbook.xml"),
            head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets><sheet name=\""
                + xmlText(sheetName).toUtf8() + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
        { QStringLiteral("xl/_rels/workbook.xml.rels"),
            head
                + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\""
                + rel
                + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                  "</Relationships>" },
        { QStringLiteral("xl/worksheets/sheet1.xml"),
            head + "<worksheet xmlns=\"" + main + "\"><sheetData>" + data.toUtf8() + "</sheetData></worksheet>" },
    });
}

} // namespace standin
