// A worksheet's XML (and, after a NUL byte, the shared strings' XML) in an otherwise sound
// workbook, so every mutation reaches the sheet reader instead of the ZIP layer: cell references,
// row numbers and string indexes taken from the file keep the sheet inside a worksheet's bounds.
#include "fuzz_support.h"
#include "workbook_checks.h"

#include <QTemporaryDir>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

ORDELO_FUZZ_INIT

namespace {

void addPart(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile part(&zip);
    // Stored, not deflated: the fuzzer's time goes to the reader.
    if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, 0))
        fuzz::fail("a workbook part is written", name);
    part.write(bytes);
    part.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sheet.xlsx"));
    const fuzz::Split parts = fuzz::splitAtNul(fuzz::bytesOf(data, size));
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            fuzz::fail("the workbook is written", path);
        addPart(zip, QStringLiteral("xl/workbook.xml"),
            QByteArrayLiteral("<workbook><sheets><sheet name=\"1\" sheetId=\"1\"/></sheets></workbook>"));
        if (!parts.tail.isEmpty())
            addPart(zip, QStringLiteral("xl/sharedStrings.xml"), parts.tail);
        addPart(zip, QStringLiteral("xl/worksheets/sheet1.xml"), parts.head);
        zip.close();
    }
    fuzz::checkWorkbook(path);
    return 0;
}
