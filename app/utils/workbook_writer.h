#pragma once
// Writes an XLSX workbook (Office Open XML in a ZIP) of text and number cells with a few styles
// (bold, font size, horizontal alignment, fill and font colours), merged ranges and column widths:
// what the device-made report workbooks need. Built on QuaZip like the reader, so it shares the program with it
// (libxlsxwriter cannot).
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include <stdexcept>

namespace workbook {

struct CellStyle
{
    enum class Align { standard, left, center, right };
    bool bold = false;
    int fontSize = 0; // 0: the workbook's default size
    Align align = Align::standard;
    QString fillColor; // "FF2196F3" (ARGB); empty: no fill
    QString fontColor; // "FFFFFFFF" (ARGB); empty: the default colour

    CellStyle() = default;
    CellStyle(bool bold, int fontSize, Align align, QString fillColor = {}, QString fontColor = {})
        : bold(bold)
        , fontSize(fontSize)
        , align(align)
        , fillColor(std::move(fillColor))
        , fontColor(std::move(fontColor))
    {
    }
};

// A text cell; rows from 1 and columns from 0 (A), as a sheet shows them.
struct Cell
{
    int row = 1;
    int column = 0;
    QString text;
    int style = -1; // index into Sheet::styles; -1 for the default look
    std::optional<double> number; // a number cell instead of text (a whole value is written whole)

    Cell() = default;
    Cell(int row, int column, QString text, int style = -1)
        : row(row)
        , column(column)
        , text(std::move(text))
        , style(style)
    {
    }
    static Cell numberAt(int row, int column, double value, int style = -1)
    {
        Cell cell(row, column, QString(), style);
        cell.number = value;
        return cell;
    }
};

// Cells first..last of one row, merged.
struct Merge
{
    int row = 1;
    int firstColumn = 0;
    int lastColumn = 0;
};

struct Sheet
{
    QString name = QStringLiteral("Sheet1");
    QList<CellStyle> styles;
    QList<Cell> cells; // in row order, columns rising within a row
    QList<Merge> merges;
    QList<double> columnWidths; // from column A; none: the default widths
};

class WriteError final : public std::runtime_error
{
public:
    explicit WriteError(const QString &reason)
        : std::runtime_error(reason.toStdString())
    {
    }
};

// "A", "B", ..., "Z", "AA" for columns 0, 1, ..., 25, 26.
QString columnName(int column);

// The workbook's bytes. Throws WriteError when the archive cannot be made.
QByteArray writeXlsx(const Sheet &sheet);
// The same with several sheets, in order (their names must differ).
QByteArray writeXlsx(const QList<Sheet> &sheets);

} // namespace workbook
