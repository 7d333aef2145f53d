#include "utils/workbook_writer.h"

#include "utils/number_format.h"

#include <QBuffer>
#include <QStringList>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cmath>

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

QByteArray contentTypesXml(qsizetype sheets)
{
    QByteArray xml = QByteArrayLiteral(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)");
    for (qsizetype i = 1; i <= sheets; ++i)
        xml += "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(i)
            + R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
    xml += R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)";
    return xml;
}

const char kRootRels[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// Sheets are rId1..rIdN, the styles rId(N+1).
QByteArray workbookRelsXml(qsizetype sheets)
{
    QByteArray xml
        = QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                            "\n"
                            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)");
    for (qsizetype i = 1; i <= sheets; ++i)
        xml += "<Relationship Id=\"rId" + QByteArray::number(i)
            + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)"
            + QByteArray::number(i) + ".xml\"/>";
    xml += "<Relationship Id=\"rId" + QByteArray::number(sheets + 1)
        + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
    return xml;
}

QByteArray workbookXml(const QList<Sheet> &sheets)
{
    QByteArray xml = QByteArrayLiteral(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)");
    for (qsizetype i = 0; i < sheets.size(); ++i)
        xml += "<sheet name=\"" + xmlEscaped(sheets.at(i).name).toUtf8() + "\" sheetId=\"" + QByteArray::number(i + 1)
            + "\" r:id=\"rId" + QByteArray::number(i + 1) + "\"/>";
    xml += "</sheets></workbook>";
    return xml;
}

// One font per distinct (bold, size, colour), one fill per distinct colour after the two that
// every workbook has, one cell format per style after the default format 0.
QByteArray stylesXml(const QList<CellStyle> &styles)
{
    struct Font
    {
        bool bold;
        int size;
        QString color;
        bool operator==(const Font &) const = default;
    };
    QList<Font> fonts { { false, 0, {} } };
    QStringList fills { QString(), QString() };
    QList<int> fontOf;
    QList<int> fillOf;
    for (const CellStyle &style : styles) {
        const Font font { style.bold, style.fontSize, style.fontColor };
        qsizetype at = fonts.indexOf(font);
        if (at < 0) {
            at = fonts.size();
            fonts.append(font);
        }
        fontOf.append(int(at));
        qsizetype fill = 0;
        if (!style.fillColor.isEmpty()) {
            fill = fills.indexOf(style.fillColor, 2);
            if (fill < 0) {
                fill = fills.size();
                fills.append(style.fillColor);
            }
        }
        fillOf.append(int(fill));
    }
    QString xml = QStringLiteral(
                      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      "\n"
                      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count=")")
        + QString::number(fonts.size()) + QStringLiteral("\">");
    for (const Font &font : std::as_const(fonts)) {
        xml += QStringLiteral("<font>");
        if (font.bold)
            xml += QStringLiteral("<b/>");
        xml += QStringLiteral("<sz val=\"") + QString::number(font.size > 0 ? font.size : 11) + QStringLiteral("\"/>");
        if (!font.color.isEmpty())
            xml += QStringLiteral("<color rgb=\"") + xmlEscaped(font.color) + QStringLiteral("\"/>");
        xml += QStringLiteral("<name val=\"Calibri\"/><family val=\"2\"/></font>");
    }
    xml += QStringLiteral(R"(</fonts><fills count=")") + QString::number(fills.size())
        + QStringLiteral(
            R"("><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)");
    for (qsizetype i = 2; i < fills.size(); ++i)
        xml += QStringLiteral(R"(<fill><patternFill patternType="solid"><fgColor rgb=")") + xmlEscaped(fills.at(i))
            + QStringLiteral(R"("/><bgColor indexed="64"/></patternFill></fill>)");
    xml += QStringLiteral(
               R"(</fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count=")")
        + QString::number(styles.size() + 1)
        + QStringLiteral(R"("><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)");
    for (qsizetype i = 0; i < styles.size(); ++i) {
        const CellStyle &style = styles.at(i);
        xml += QStringLiteral("<xf numFmtId=\"0\" fontId=\"") + QString::number(fontOf.at(i))
            + QStringLiteral("\" fillId=\"") + QString::number(fillOf.at(i))
            + QStringLiteral("\" borderId=\"0\" xfId=\"0\"");
        if (fontOf.at(i) != 0)
            xml += QStringLiteral(" applyFont=\"1\"");
        if (fillOf.at(i) != 0)
            xml += QStringLiteral(" applyFill=\"1\"");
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

QByteArray numberText(double value)
{
    if (!std::isfinite(value))
        return "0";
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QByteArray::number(qint64(value));
    return numfmt::formatShortest(value).toLatin1();
}

// The sheet's cells; its style indices start after `styleOffset` formats of earlier sheets.
QByteArray sheetXml(const Sheet &sheet, int styleOffset)
{
    QByteArray xml;
    xml.reserve(256 + sheet.cells.size() * 64);
    xml += R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    if (!sheet.columnWidths.isEmpty()) {
        xml += "<cols>";
        for (qsizetype i = 0; i < sheet.columnWidths.size(); ++i)
            xml += "<col min=\"" + QByteArray::number(i + 1) + "\" max=\"" + QByteArray::number(i + 1) + "\" width=\""
                + numberText(sheet.columnWidths.at(i)) + "\" customWidth=\"1\"/>";
        xml += "</cols>";
    }
    xml += "<sheetData>";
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
            xml += " s=\"" + QByteArray::number(cell.style + styleOffset + 1) + '"';
        if (cell.number)
            xml += "><v>" + numberText(*cell.number) + "</v></c>";
        else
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
    return writeXlsx(QList<Sheet> { sheet });
}

QByteArray writeXlsx(const QList<Sheet> &sheets)
{
    QList<CellStyle> styles;
    QList<int> offsets;
    for (const Sheet &sheet : sheets) {
        offsets.append(int(styles.size()));
        styles.append(sheet.styles);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            throw WriteError(QStringLiteral("ไม่สามารถสร้างไฟล์ Excel ได้"));
        addPart(zip, QStringLiteral("[Content_Types].xml"), contentTypesXml(sheets.size()));
        addPart(zip, QStringLiteral("_rels/.rels"), QByteArray(kRootRels));
        addPart(zip, QStringLiteral("xl/workbook.xml"), workbookXml(sheets));
        addPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelsXml(sheets.size()));
        addPart(zip, QStringLiteral("xl/styles.xml"), stylesXml(styles));
        for (qsizetype i = 0; i < sheets.size(); ++i)
            addPart(zip, QStringLiteral("xl/worksheets/sheet") + QString::number(i + 1) + QStringLiteral(".xml"),
                sheetXml(sheets.at(i), offsets.at(i)));
        zip.close();
        if (zip.getZipError() != 0)
            throw WriteError(QStringLiteral("ไม่สามารถสร้างไฟล์ Excel ได้"));
    }
    return bytes;
}

} // namespace workbook
