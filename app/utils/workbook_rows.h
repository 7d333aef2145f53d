#pragma once
// Reads an XLSX workbook (a ZIP of XML parts) just far enough to count its rows and read its
// cell texts: each worksheet's rows up to its last row that holds content. Used to check a
// product workbook before it is uploaded; the server reads the columns itself.
#include <QList>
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

// The rows of each worksheet, in the workbook's part order, each row its cells' texts by column
// (shared strings resolved); rows without content inside the used range are empty lists.
// Throws ReadError for a file that cannot be read or is not an XLSX workbook (an .xls file among
// them).
QList<QList<QStringList>> readSheets(const QString &path);

// The product rows of a workbook: for each sheet with more than one used row, its rows less the
// header row.
int countDataRows(const QString &path);

} // namespace workbook
