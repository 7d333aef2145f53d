// The pending sale as the device store hands it back (its JSON text): it reads as a record or
// fails with core::JsonError, a record is written and read back the same, and a record that says
// its sale is recorded holds a sale Sale::fromJson reads (the next checkout settles it first, and
// a sale that cannot be read there would block every checkout).
#include "fuzz_support.h"

#include "core/json_reader.h"
#include "models/sales/sale.h"
#include "models/selling/pending_sale.h"

#include <QJsonDocument>

ORDELO_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(fuzz::bytesOf(data, size)).toUtf8());
    if (!document.isObject())
        return 0;
    PendingSale pending;
    try {
        pending = PendingSale::fromJson(document.object());
    } catch (const core::JsonError &) {
        return 0;
    }
    if (pending.isRecorded()) {
        try {
            (void)Sale::fromJson(*pending.sale);
        } catch (const core::JsonError &error) {
            fuzz::fail("a recorded pending sale holds a readable sale", error.message());
        }
    }
    const QJsonObject written = pending.toJson();
    try {
        const PendingSale back = PendingSale::fromJson(written);
        fuzz::check(back.toJson() == written, "a pending sale reads back as written",
            QString::fromUtf8(QJsonDocument(written).toJson()));
    } catch (const core::JsonError &error) {
        fuzz::fail("a written pending sale reads back", error.message());
    }
    return 0;
}
