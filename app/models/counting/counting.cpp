/*
 * Converts stock counts between the server's JSON and the Counting and CountingItem records, and
 * gives the Thai labels for their codes. Reading checks more than it keeps: some keys are required
 * only so that a malformed answer fails early. Writing sends back just what the client may set, so
 * toJson() output is a request body and cannot be fed to fromJson() again.
 */
#include "models/counting/counting.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

#include <QJsonArray>

namespace {

// "created_datetime", else "created_at"; one of them must be a date text.
QDateTime countingDateOf(const core::JsonReader &reader)
{
    // Once "created_datetime" is chosen, a bad text in it is an error; "created_at" is not tried
    // as a second chance.
    if (reader.has(QStringLiteral("created_datetime")))
        return recordjson::requireDateTime(reader, QStringLiteral("created_datetime"));
    return recordjson::requireDateTime(reader, QStringLiteral("created_at"));
}

} // namespace

CountingItem CountingItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("counting_item"));
    CountingItem item;
    item.id = reader.requireInt(QStringLiteral("id"));
    item.productId = reader.requireInt(QStringLiteral("product_id"));
    // The value is dropped, since the item has no field for it; the call stays for its check. The
    // same goes for the two dates below.
    reader.requireInt(QStringLiteral("counting_id"));
    countingDateOf(reader);
    // Needed besides the line above, which does not look at "created_at" when "created_datetime"
    // is there.
    recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    item.productName = reader.optString(QStringLiteral("product_name"));
    item.productBarcode = reader.maybeString(QStringLiteral("product_barcode"));
    item.qty = reader.optDouble(QStringLiteral("qty"));
    return item;
}

QJsonObject CountingItem::toJson() const
{
    return QJsonObject { { QStringLiteral("product_id"), productId }, { QStringLiteral("qty"), qty } };
}

Counting Counting::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("counting"));
    Counting counting;
    counting.id = reader.requireInt(QStringLiteral("id"));
    counting.countingName = reader.optString(QStringLiteral("counting_name"));
    recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    counting.createdDatetime = countingDateOf(reader);
    // Checked only; the maker is kept by name in createdByUsername.
    reader.maybeInt(QStringLiteral("created_by"));
    if (const auto type = reader.maybeInt(QStringLiteral("attach_document_type")))
        counting.attachDocumentType = int(*type);
    counting.attachDocumentId = reader.maybeInt(QStringLiteral("attach_document_id"));
    // A count without a status is taken as a draft, which canDelete() allows to be deleted. An
    // unknown code is stored as it came.
    counting.status = int(reader.optInt(QStringLiteral("status"), Draft));
    counting.createdByUsername = reader.optString(QStringLiteral("created_by_username"));
    counting.totalItems = reader.optInt(QStringLiteral("total_items"));
    // Without a list, items stays none, which is not the same as an empty list. totalItems comes
    // from the server and is not derived from this list.
    if (const std::optional<QJsonArray> items = reader.maybeArray(QStringLiteral("items")))
        counting.items = recordjson::listOf<CountingItem>(*items, QStringLiteral("items"));
    return counting;
}

QJsonObject Counting::toJson() const
{
    QJsonObject json { { QStringLiteral("counting_name"), countingName } };
    // Unset values are left out rather than sent as null: type 2 without a document id gives
    // "counting_name" and "attach_document_type": 2, nothing more.
    if (attachDocumentType)
        json.insert(QStringLiteral("attach_document_type"), *attachDocumentType);
    if (attachDocumentId)
        json.insert(QStringLiteral("attach_document_id"), *attachDocumentId);
    return json;
}

QString Counting::statusLabel(int status)
{
    switch (status) {
    case Draft:
        return QStringLiteral("แบบร่าง");
    case Confirmed:
        return QStringLiteral("ยืนยันแล้ว");
    case Attached:
        return QStringLiteral("แนบแล้ว");
    case Deleted:
        return QStringLiteral("ลบแล้ว");
    default:
        return QStringLiteral("ไม่ทราบสถานะ");
    }
}

// Do not pass a Document::Type here: a goods receipt is 1 in this numbering but 2 in Document's.
QString Counting::attachDocumentTypeLabel(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("เอกสารรับสินค้า");
    case 2:
        return QStringLiteral("เอกสารปรับสต็อก");
    case 3:
        return QStringLiteral("เอกสารโอนสต็อก");
    case 4:
        return QStringLiteral("เอกสารขายสินค้า");
    default:
        return QStringLiteral("ไม่ทราบประเภท");
    }
}
