#pragma once
// The properties both workbook targets hold a read workbook to: it reads or fails with
// workbook::ReadError, its sheets stay inside a worksheet's bounds (1,048,576 rows of 16,384
// columns), and the product row count is the one its sheets give.
#include <QString>

namespace fuzz {

void checkWorkbook(const QString &path);

} // namespace fuzz
