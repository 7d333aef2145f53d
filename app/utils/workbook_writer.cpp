#include "utils/workbook_writer.h"

#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace workbook {

namespace {

QString xmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            // Control characters other than tab and line breaks are not allowed in XML 1.0.
            if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
                out += c;
        }
    }
    return out;
}

const char kContentTypes[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)";

const char kRootRels[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

const char kWorkbookRels[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

QByteArray workbookXml(const QString &sheetName)
{
    return QByteArrayLiteral(
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               "\n"
               R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name=")")
        + xmlEscaped(sheetName).toUtf8() + QByteArrayLiteral(R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)");
}

// One font per distinct (bold, size), one cell format per style after the default format 0.
QByteArray stylesXml(const QList<CellStyle> &styles)
{
    QList<std::pair<bool, int>> fonts { { false, 0 } };
    QList<int> fontOf;
    for (const CellStyle &style : styles) {
        const std::pair<bool, int> font { style.bold, style.fontSize };
        qsizetype at = fonts.indexOf(font);
        if (at < 0) {
            at = fonts.size();
            fonts.append(font);
        }
        fontOf.append(int(at));
    }
    QString xml = QStringLiteral(
                      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      "\n"
                      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count=")")
        + QString::number(fonts.size()) + QStringLiteral("\">");
    for (const auto &[bold, size] : std::as_const(fonts)) {
        xml += QStringLiteral("<font>");
        if (bold)
            xml += QStringLiteral("<b/>");
        xml += QStringLiteral("<sz val=\"") + QString::number(size > 0 ? size : 11)
            + QStringLiteral("\"/><name val=\"Calibri\"/><family val=\"2\"/></font>");
    }
    xml += QStringLiteral(
               R"(</fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count=")")
        + QString::number(styles.size() + 1)
        + QStringLiteral(R"("><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)");
    for (qsizetype i = 0; i < styles.size(); ++i) {
        const CellStyle &style = styles.at(i);
        xml += QStringLiteral("<xf numFmtId=\"0\" fontId=\"") + QString::number(fontOf.at(i))
            + QStringLiteral("\" fillId=\"0\" borderId=\"0\" xfId=\"0\"");
        if (fontOf.at(i) != 0)
            xml += QStringLiteral(" applyFont=\"1\"");
        const char *horizontal = nullptr;
        switch (style.align) {
        case CellStyle::Align::left:
            horizontal = "left";
            break;
        case CellStyle::Align::center:
            horizontal = "center";
            break;
        case CellStyle::Align::right:
            horizontal = "right";
            break;
        case CellStyle::Align::standard:
            break;
        }
        if (horizontal)
            xml += QStringLiteral(" applyAlignment=\"1\"><alignment horizontal=\"") + QLatin1String(horizontal)
                + QStringLiteral("\"/></xf>");
        else
            xml += QStringLiteral("/>");
    }
    xml += QStringLiteral(
        R"(</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)");
    return xml.toUtf8();
}

QByteArray sheetXml(const Sheet &sheet)
{
    QByteArray xml;
    xml.reserve(256 + sheet.cells.size() * 64);
    xml += R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    int openRow = 0;
    for (const Cell &cell : sheet.cells) {
        if (cell.row != openRow) {
            if (openRow)
                xml += "</row>";
            openRow = cell.row;
            xml += "<row r=\"" + QByteArray::number(cell.row) + "\">";
        }
        xml += "<c r=\"" + columnName(cell.column).toLatin1() + QByteArray::number(cell.row) + '"';
        if (cell.style >= 0)
            xml += " s=\"" + QByteArray::number(cell.style + 1) + '"';
        xml += R"( t="inlineStr"><is><t xml:space="preserve">)" + xmlEscaped(cell.text).toUtf8() + "</t></is></c>";
    }
    if (openRow)
        xml += "</row>";
    xml += "</sheetData>";
    if (!sheet.merges.isEmpty()) {
        xml += "<mergeCells count=\"" + QByteArray::number(sheet.merges.size()) + "\">";
        for (const Merge &merge : sheet.merges)
            xml += "<mergeCell ref=\"" + columnName(merge.firstColumn).toLatin1() + QByteArray::number(merge.row) + ':'
                + columnName(merge.lastColumn).toLatin1() + QByteArray::number(merge.row) + "\"/>";
        xml += "</mergeCells>";
    }
    xml += "</worksheet>";
    return xml;
}

void addPart(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || file.write(bytes) != bytes.size()) {
        throw WriteError(QStringLiteral("ไม่สามารถเขียนส่วน ") + name + QStringLiteral(" ของไฟล์ Excel ได้"));
    }
    file.close();
    if (file.getZipError() != 0)
        throw WriteError(QStringLiteral("ไม่สามารถเขียนส่วน ") + name + QStringLiteral(" ของไฟล์ Excel ได้"));
}

} // namespace

QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QByteArray writeXlsx(const Sheet &sheet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            throw WriteError(QStringLiteral("ไม่สามารถสร้างไฟล์ Excel ได้"));
        addPart(zip, QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes));
        addPart(zip, QStringLiteral("_rels/.rels"), QByteArray(kRootRels));
        addPart(zip, QStringLiteral("xl/workbook.xml"), workbookXml(sheet.name));
        addPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), QByteArray(kWorkbookRels));
        addPart(zip, QStringLiteral("xl/styles.xml"), stylesXml(sheet.styles));
        addPart(zip, QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(sheet));
        zip.close();
        if (zip.getZipError() != 0)
            throw WriteError(QStringLiteral("ไม่สามารถสร้างไฟล์ Excel ได้"));
    }
    return bytes;
}

} // namespace workbook
