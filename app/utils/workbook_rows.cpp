#include "utils/workbook_rows.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>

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

// "C12" -> column 2 (0-based), from the letters of a cell reference.
int columnOf(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    return std::max(0, column - 1);
}

QList<QStringList> sheetRows(const QByteArray &xml, const QStringList &strings)
{
    QList<QStringList> rows;
    QXmlStreamReader reader(xml);
    int rowNumber = 0;
    int lastWithContent = 0;
    QStringList cells;
    bool rowHasContent = false;
    QString cellType;
    int cellColumn = 0;
    int nextColumn = 0;
    auto setCell = [&](const QString &text) {
        if (text.isEmpty())
            return;
        while (cells.size() <= cellColumn)
            cells.append(QString());
        cells[cellColumn] = text;
        rowHasContent = true;
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == u"row") {
                const QStringView r = reader.attributes().value(QStringLiteral("r"));
                rowNumber = r.isEmpty() ? rowNumber + 1 : r.toInt();
                cells.clear();
                rowHasContent = false;
                nextColumn = 0;
            } else if (reader.name() == u"c") {
                const QStringView r = reader.attributes().value(QStringLiteral("r"));
                cellColumn = r.isEmpty() ? nextColumn : columnOf(r);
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
        } else if (reader.isEndElement() && reader.name() == u"row") {
            if (rowNumber > 0) {
                while (rows.size() < rowNumber)
                    rows.append(QStringList());
                rows[rowNumber - 1] = cells;
                if (rowHasContent)
                    lastWithContent = std::max(lastWithContent, rowNumber);
            }
        }
    }
    if (reader.hasError())
        throw ReadError(QStringLiteral("ข้อมูลในแผ่นงานไม่ถูกต้อง: ") + reader.errorString());
    rows.resize(lastWithContent);
    return rows;
}

// "xl/worksheets/sheet10.xml" after "sheet9.xml": the sheets in their number order.
int sheetNumber(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)\\.xml$"));
    const auto match = digits.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

QList<QList<QStringList>> readSheets(const QString &path)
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
    QList<QList<QStringList>> out;
    for (const QString &sheet : std::as_const(sheets))
        out.append(sheetRows(member(zip, sheet), strings));
    return out;
}

int countDataRows(const QString &path)
{
    int rows = 0;
    for (const QList<QStringList> &sheet : readSheets(path))
        if (sheet.size() > 1)
            rows += int(sheet.size()) - 1;
    return rows;
}

} // namespace workbook
