/*
 * Reads the workbook twice, as sheets and as a bare row count, and holds the count to the sheets.
 * A ReadError on the first reading is an accepted answer and ends the check. Once the sheets have
 * read, the same error from the count breaks a property.
 */
#include "workbook_checks.h"

#include "fuzz_support.h"
#include "utils/workbook_rows.h"

#include <limits>

namespace fuzz {

void checkWorkbook(const QString &path)
{
    QList<workbook::SheetRows> sheets;
    try {
        sheets = workbook::readSheets(path);
    } catch (const workbook::ReadError &) {
        return;
    }
    qint64 dataRows = 0;
    for (const workbook::SheetRows &sheet : std::as_const(sheets)) {
        check(sheet.usedRows >= 0 && sheet.usedRows <= workbook::kMaxRows, "a sheet has at most 1,048,576 rows",
            QString::number(sheet.usedRows));
        // Starting at 0 makes the first row number at least 1; after the loop it is the last row's
        // number, or 0 for an empty sheet.
        int previous = 0;
        for (const workbook::SheetRow &row : sheet.rows) {
            check(row.number > previous, "the rows are in row order, each once", QString::number(row.number));
            previous = row.number;
            check(!row.cells.isEmpty(), "a row kept holds content");
            for (auto cell = row.cells.constBegin(); cell != row.cells.constEnd(); ++cell) {
                check(cell.key() >= 0 && cell.key() < workbook::kMaxColumns, "a cell is in columns A to XFD",
                    QString::number(cell.key()));
                check(!cell.value().isEmpty(), "a cell kept holds a text");
            }
        }
        check(sheet.usedRows == previous, "the used range ends at the last row with content");
        // Gaps count as rows: content in rows 1 and 5 alone gives 5 used rows and adds 4.
        if (sheet.usedRows > 1)
            dataRows += sheet.usedRows - 1;
    }
    try {
        // The sum is 64-bit, so many full sheets cannot overflow it before the cap at int's
        // maximum.
        check(workbook::countDataRows(path) == std::min<qint64>(dataRows, std::numeric_limits<int>::max()),
            "the row count is the sheets' used rows less their headers");
    } catch (const workbook::ReadError &error) {
        fail("a workbook that reads is counted", QString::fromUtf8(error.what()));
    }
}

} // namespace fuzz
