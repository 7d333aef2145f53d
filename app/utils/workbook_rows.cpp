#include "utils/workbook_rows.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <limits>

namespace workbook {

namespace {

QByteArray member(QuaZip &zip, const QString &name)
{
    if (!zip.setCurrentFile(name))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        throw ReadError(QStringLiteral("อ่านส่วน ") + name + QStringLiteral(" ของไฟล์ไม่ได้"));
    return file.readAll();
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader reader(xml);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (reader.isStartElement() && reader.name() == u"t" && inItem) {
            current += reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (reader.isEndElement() && reader.name() == u"si") {
            inItem = false;
            out.append(current);
        }
    }
    return out;
}

// A reference as the failure names it: a long one is cut, so the message stays readable.
QString referenceText(QStringView reference)
{
    constexpr qsizetype kShown = 16;
    return reference.size() > kShown ? reference.left(kShown).toString() + QStringLiteral("…") : reference.toString();
}

// A row number of a reference or of a row: ASCII digits only, 1 to the sheet's last row.
int rowOf(QStringView digits)
{
    int row = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            throw ReadError(QStringLiteral("เลขแถวไม่ถูกต้อง: ") + referenceText(digits));
        row = row * 10 + (c.unicode() - u'0');
        if (row > kMaxRows)
            throw ReadError(QStringLiteral("เลขแถวเกิน %1: ").arg(kMaxRows) + referenceText(digits));
    }
    if (row < 1)
        throw ReadError(QStringLiteral("เลขแถวไม่ถูกต้อง: ") + referenceText(digits));
    return row;
}

// "C12" -> column 2 (0-based). Only A1-style references: one or more ASCII letters up to XFD,
// then the row's digits, if any.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype letters = 0;
    for (; letters < reference.size(); ++letters) {
        const char16_t c = reference.at(letters).unicode();
        int value = 0;
        if (c >= u'A' && c <= u'Z')
            value = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            value = c - u'a' + 1;
        else
            break;
        column = column * 26 + value;
        if (column > kMaxColumns)
            throw ReadError(QStringLiteral("คอลัมน์เกิน XFD: ") + referenceText(reference));
    }
    if (letters == 0)
        throw ReadError(QStringLiteral("การอ้างอิงเซลล์ไม่ถูกต้อง: ") + referenceText(reference));
    if (letters < reference.size())
        rowOf(reference.mid(letters));
    return column - 1;
}

SheetRows sheetRows(const QByteArray &xml, const QStringList &strings)
{
    // By row number: a row written twice keeps its last content, and rows may come in any order.
    QMap<int, SheetRow> rows;
    QXmlStreamReader reader(xml);
    int rowNumber = 0;
    SheetRow current;
    QString cellType;
    int cellColumn = 0;
    int nextColumn = 0;
    auto setCell = [&](const QString &text) {
        if (!text.isEmpty())
            current.cells.insert(cellColumn, text);
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == u"row") {
                const QStringView r = reader.attributes().value(QStringLiteral("r"));
                if (!r.isEmpty())
                    rowNumber = rowOf(r);
                else if (++rowNumber > kMaxRows)
                    throw ReadError(QStringLiteral("เลขแถวเกิน %1").arg(kMaxRows));
                current = SheetRow { rowNumber, {} };
                nextColumn = 0;
            } else if (reader.name() == u"c") {
                const QStringView r = reader.attributes().value(QStringLiteral("r"));
                cellColumn = r.isEmpty() ? nextColumn : columnOf(r);
                if (cellColumn >= kMaxColumns)
                    throw ReadError(QStringLiteral("คอลัมน์เกิน XFD"));
                nextColumn = cellColumn + 1;
                cellType = reader.attributes().value(QStringLiteral("t")).toString();
            } else if (reader.name() == u"v") {
                const QString value = reader.readElementText();
                if (cellType == u"s") {
                    const int index = value.toInt();
                    setCell(index >= 0 && index < strings.size() ? strings.at(index) : QString());
                } else {
                    setCell(value);
                }
            } else if (reader.name() == u"is") {
                setCell(reader.readElementText(QXmlStreamReader::IncludeChildElements));
            }
        } else if (reader.isEndElement() && reader.name() == u"row" && rowNumber > 0) {
            if (current.cells.isEmpty())
                rows.remove(rowNumber);
            else
                rows.insert(rowNumber, current);
        }
    }
    if (reader.hasError())
        throw ReadError(QStringLiteral("ข้อมูลในแผ่นงานไม่ถูกต้อง: ") + reader.errorString());
    SheetRows sheet;
    sheet.rows = rows.values();
    sheet.usedRows = rows.isEmpty() ? 0 : rows.lastKey();
    return sheet;
}

// "xl/worksheets/sheet10.xml" after "sheet9.xml": the sheets in their number order.
int sheetNumber(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)\\.xml$"));
    const auto match = digits.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

QStringList SheetRow::texts(int columns) const
{
    QStringList out;
    const int count = std::clamp(columns, 0, kMaxColumns);
    out.reserve(count);
    for (int column = 0; column < count; ++column)
        out.append(cells.value(column));
    return out;
}

bool SheetRow::isBlank() const
{
    for (const QString &text : cells)
        if (!text.trimmed().isEmpty())
            return false;
    return true;
}

QList<SheetRows> readSheets(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        throw ReadError(QStringLiteral("ไฟล์ไม่ใช่ไฟล์ Excel แบบ .xlsx"));
    QStringList names = zip.getFileNameList();
    if (!names.contains(QStringLiteral("xl/workbook.xml")))
        throw ReadError(QStringLiteral("ไฟล์ไม่ใช่ไฟล์ Excel แบบ .xlsx"));
    const QStringList strings = sharedStrings(member(zip, QStringLiteral("xl/sharedStrings.xml")));
    QStringList sheets;
    for (const QString &name : std::as_const(names))
        if (name.startsWith(QStringLiteral("xl/worksheets/")) && name.endsWith(QStringLiteral(".xml")))
            sheets.append(name);
    std::sort(sheets.begin(), sheets.end(),
        [](const QString &a, const QString &b) { return sheetNumber(a) < sheetNumber(b); });
    QList<SheetRows> out;
    for (const QString &sheet : std::as_const(sheets))
        out.append(sheetRows(member(zip, sheet), strings));
    return out;
}

int countDataRows(const QString &path)
{
    // Many sheets of a million rows each would pass the int range.
    qint64 rows = 0;
    for (const SheetRows &sheet : readSheets(path))
        if (sheet.usedRows > 1)
            rows += sheet.usedRows - 1;
    return int(std::min<qint64>(rows, std::numeric_limits<int>::max()));
}

} // namespace workbook
