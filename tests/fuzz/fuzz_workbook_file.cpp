// A workbook file the user picks (or an upload the stand-in reads), as it is: any bytes read as a
// workbook inside a worksheet's bounds or fail with the reader's own error, in bounded time and
// memory.
#include "fuzz_support.h"
#include "workbook_checks.h"

#include <QFile>
#include <QTemporaryDir>

ORDELO_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picked.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fuzz::fail("the workbook file is written", file.errorString());
    file.write(fuzz::bytesOf(data, size));
    file.close();
    fuzz::checkWorkbook(path);
    return 0;
}
