// The held bills as the device store hands them back: a list (or the text of one) whose objects
// read as bills or fail with an exception the cart catches; a bill that reads is written and read
// back the same, its lines, payments, discounts, customer and package rights kept.
#include "fuzz_support.h"

#include "models/selling/held_bill.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

ORDELO_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(fuzz::bytesOf(data, size)).toUtf8());
    QJsonArray elements = document.array();
    if (document.isObject())
        elements = QJsonArray { document.object() };
    for (const QJsonValue &element : std::as_const(elements)) {
        if (!element.isObject())
            continue;
        HeldBill bill;
        try {
            bill = HeldBill::fromJson(element.toObject());
        } catch (const std::exception &) {
            continue; // kept in the store as it was, as the cart does
        }
        const QJsonObject written = bill.toJson();
        try {
            fuzz::check(HeldBill::fromJson(written).toJson() == written, "a held bill reads back as written",
                QString::fromUtf8(QJsonDocument(written).toJson()));
        } catch (const std::exception &error) {
            fuzz::fail("a written held bill reads back", QString::fromUtf8(error.what()));
        }
    }
    return 0;
}
