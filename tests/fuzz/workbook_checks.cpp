#include "workbook_checks.h"

#include "fuzz_support.h"
#include "utils/workbook_rows.h"

namespace fuzz {

void checkWorkbook(const QString &path)
{
    QList<QList<QStringList>> sheets;
    try {
        sheets = workbook::readSheets(path);
    } catch (const workbook::ReadError &) {
        return;
    }
    int dataRows = 0;
    for (const QList<QStringList> &rows : std::as_const(sheets)) {
        check(rows.size() <= 1048576, "a sheet has at most 1,048,576 rows", QString::number(rows.size()));
        for (const QStringList &cells : rows)
            check(cells.size() <= 16384, "a row has at most 16,384 columns", QString::number(cells.size()));
        if (rows.size() > 1)
            dataRows += int(rows.size()) - 1;
    }
    try {
        check(workbook::countDataRows(path) == dataRows, "the row count is the sheets' rows less their headers");
    } catch (const workbook::ReadError &error) {
        fail("a workbook that reads is counted", QString::fromUtf8(error.what()));
    }
}

} // namespace fuzz
