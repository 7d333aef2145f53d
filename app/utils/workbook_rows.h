#pragma once
// Reads an XLSX workbook (a ZIP of XML parts) just far enough to count its rows and read its
// cell texts: each worksheet's rows up to its last row that holds content. Used to check a
// product workbook before it is uploaded; the server reads the columns itself. The numbers a
// file writes into its references are never trusted to size anything: only rows and cells that
// hold content are kept, so memory follows the file's size.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace workbook {

// A workbook that cannot be read; what() holds the Thai reason. Only Qt and QuaZip are used here,
// so the stand-in shop reads uploaded workbooks with the same code.
class ReadError final : public std::runtime_error
{
public:
    explicit ReadError(const QString &reason)
        : std::runtime_error(reason.toStdString())
    {
    }
};

// The largest sheet a workbook can hold: columns A to XFD, rows 1 to 1,048,576. A reference
// beyond them makes the workbook unreadable.
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxRows = 1048576;

// One row that holds content: its number in its sheet (from 1) and its non-empty cell texts by
// column (from 0, shared strings resolved).
struct SheetRow
{
    int number = 0;
    QMap<int, QString> cells;

    // The texts of the first `columns` columns, an empty text where the row has no cell.
    QStringList texts(int columns) const;
    // Whether every cell holds only white space.
    bool isBlank() const;
};

// One worksheet: its rows that hold content, in row order, and the number of the last of them
// (0 when none), which is its used range.
struct SheetRows
{
    QList<SheetRow> rows;
    int usedRows = 0;
};

// The worksheets in the workbook's part order. Throws ReadError for a file that cannot be read or
// is not an XLSX workbook (an .xls file among them), or whose references are not A1-style within
// the sheet's limits.
QList<SheetRows> readSheets(const QString &path);

// The product rows of a workbook: for each sheet with more than one used row, its used rows less
// the header row (at most the largest int).
int countDataRows(const QString &path);

} // namespace workbook
