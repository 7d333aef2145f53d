/*
 * Maps quotation statuses to their wire texts and Thai labels, and converts quotations and their
 * lines between JSON and plain values. One status table serves both directions and the list of
 * choices, so the mappings cannot drift apart. Reading a quotation reads its nested customer,
 * worker and lines; writing sends the customer and worker by id only. Dates are read by a helper
 * of this code instead of the shared reader, with looser rules about the kind of value.
 */
#include "models/quotations/quotation.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "utils/date_time.h"

#include <QJsonArray>

namespace {

// The texts are pointers to string literals, which lets the table be constexpr and hold no QString
// objects.
struct StatusRow
{
    QuotationStatus status;
    const char16_t *wire;
    const char16_t *label;
};

// The row order is the order all() returns, and the first row doubles as the fallback of rowOf().
// A new status needs a row here, otherwise it is written and labelled as a draft.
constexpr StatusRow kStatuses[] = {
    { QuotationStatus::Draft, u"draft", u"ฉบับร่าง" },
    { QuotationStatus::Sent, u"sent", u"ส่งแล้ว" },
    { QuotationStatus::Accepted, u"accepted", u"ตอบรับ" },
    { QuotationStatus::Rejected, u"rejected", u"ปฏิเสธ" },
    { QuotationStatus::Expired, u"expired", u"หมดอายุ" },
};

// The reference points into the static table, so callers may use it without any lifetime concern.
const StatusRow &rowOf(QuotationStatus status)
{
    for (const StatusRow &row : kStatuses) {
        if (row.status == status)
            return row;
    }
    return kStatuses[0];
}

// A date-time key: a text must parse; any other kind (a number, a flag) reads as none.
std::optional<QDateTime> dateOf(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    // A missing key gives an undefined value, which is not a string either, so it also reads as
    // none.
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = datetime::parseIso(value.toString());
    if (!time.isValid())
        throw core::JsonError(QStringLiteral("JSON field \"quotation.%1\": not an ISO-8601 date-time").arg(key));
    return time;
}

// Leaves the key out when there is no value, instead of writing null. An id of 0 is a value and is
// written.
void putIf(QJsonObject &json, const QString &key, const std::optional<qint64> &value)
{
    if (value)
        json.insert(key, *value);
}

} // namespace

// The match is exact and case-sensitive: "sent" gives Sent, but "SENT" or an unknown text gives
// Draft without an error.
QuotationStatus quotationstatus::fromString(const QString &text)
{
    for (const StatusRow &row : kStatuses) {
        if (text == QStringView(row.wire))
            return row.status;
    }
    return QuotationStatus::Draft;
}

QString quotationstatus::wireText(QuotationStatus status)
{
    return QString::fromUtf16(rowOf(status).wire);
}

QString quotationstatus::label(QuotationStatus status)
{
    return QString::fromUtf16(rowOf(status).label);
}

QList<QuotationStatus> quotationstatus::all()
{
    QList<QuotationStatus> list;
    for (const StatusRow &row : kStatuses)
        list.append(row.status);
    return list;
}

// Takes the date in the time's own time zone, with no conversion, and returns an empty text for an
// invalid time.
QString quotationjson::dateText(const QDateTime &time)
{
    return time.isValid() ? time.date().toString(Qt::ISODate) : QString();
}

QuotationItem QuotationItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("quotation_item"));
    QuotationItem item;
    item.id = r.maybeInt(QStringLiteral("id"));
    item.quotationId = r.maybeInt(QStringLiteral("quotation_id"));
    // The one required key of a line: without a product the whole quotation fails to read.
    item.productId = r.requireInt(QStringLiteral("product_id"));
    item.productName = r.optString(QStringLiteral("product_name"));
    item.quantity = r.optDouble(QStringLiteral("quantity"));
    item.price = r.optDouble(QStringLiteral("price"));
    item.taxAmount = r.optDouble(QStringLiteral("tax_amount"));
    item.total = r.optDouble(QStringLiteral("total"));
    item.posTerminalId = r.maybeInt(QStringLiteral("pos_terminal_id"));
    item.packagingId = r.optInt(QStringLiteral("packaging_id"));
    item.packagingName = r.maybeString(QStringLiteral("packaging_name"));
    item.pricePerPackage = r.optDouble(QStringLiteral("price_per_package"));
    item.quantityPerPackage = r.optDouble(QStringLiteral("quantity_per_package"));
    return item;
}

// The three optional ids are left out when unset, while the packaging keys are written for each
// line, packaged or not.
QJsonObject QuotationItem::toJson() const
{
    QJsonObject json;
    putIf(json, QStringLiteral("id"), id);
    putIf(json, QStringLiteral("quotation_id"), quotationId);
    json.insert(QStringLiteral("product_id"), productId);
    json.insert(QStringLiteral("product_name"), productName);
    json.insert(QStringLiteral("quantity"), quantity);
    json.insert(QStringLiteral("price"), price);
    json.insert(QStringLiteral("tax_amount"), taxAmount);
    json.insert(QStringLiteral("total"), total);
    putIf(json, QStringLiteral("pos_terminal_id"), posTerminalId);
    json.insert(QStringLiteral("packaging_id"), packagingId);
    // A line without a packaging name sends an empty text rather than null, so the two cases look
    // the same to the receiver.
    json.insert(QStringLiteral("packaging_name"), packagingName.value_or(QString()));
    json.insert(QStringLiteral("price_per_package"), pricePerPackage);
    json.insert(QStringLiteral("quantity_per_package"), quantityPerPackage);
    return json;
}

Quotation Quotation::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("quotation"));
    Quotation q;
    q.id = r.maybeInt(QStringLiteral("id"));
    q.quotationNumber = r.maybeString(QStringLiteral("quotation_number"));
    q.subtotal = r.optDouble(QStringLiteral("subtotal"));
    q.tax = r.optDouble(QStringLiteral("tax"));
    q.total = r.optDouble(QStringLiteral("total"));
    // Only a JSON true counts. A missing key, null, the number 1 or the text "true" all give
    // false, and none of them throws.
    q.hasDiscount = json.value(QStringLiteral("has_discount")) == QJsonValue(true);
    q.status = quotationstatus::fromString(r.optString(QStringLiteral("status")));
    q.userId = r.maybeInt(QStringLiteral("user_id"));
    q.shiftId = r.maybeInt(QStringLiteral("shift_id"));
    q.posTerminalId = r.maybeInt(QStringLiteral("pos_terminal_id"));
    q.customerId = r.maybeInt(QStringLiteral("customer_id"));
    // The customer object and "customer_id" are read independently; the id is not filled in from
    // the object. The same goes for the worker below.
    if (const std::optional<QJsonObject> customer = r.maybeObject(QStringLiteral("customer")))
        q.customer = Customer::fromJson(*customer);
    q.workerId = r.maybeInt(QStringLiteral("worker_id"));
    if (const std::optional<QJsonObject> worker = r.maybeObject(QStringLiteral("worker")))
        q.worker = Worker::fromJson(*worker);
    q.userName = r.maybeString(QStringLiteral("user_name"));
    q.notes = r.maybeString(QStringLiteral("notes"));
    q.validUntil = dateOf(json, QStringLiteral("valid_until"));
    q.createdAt = dateOf(json, QStringLiteral("created_at"));
    // The result is dropped on purpose of the check alone: a text that is not a date-time still
    // throws, although the value is not stored.
    dateOf(json, QStringLiteral("updated_at"));
    if (const std::optional<QJsonArray> items = r.maybeArray(QStringLiteral("items")))
        q.items = recordjson::listOf<QuotationItem>(*items, QStringLiteral("quotation.items"));
    return q;
}

// The user name and creation time are read but not written, so the JSON made here does not restore
// them.
QJsonObject Quotation::toJson() const
{
    QJsonObject json;
    putIf(json, QStringLiteral("id"), id);
    if (quotationNumber)
        json.insert(QStringLiteral("quotation_number"), *quotationNumber);
    json.insert(QStringLiteral("subtotal"), subtotal);
    json.insert(QStringLiteral("tax"), tax);
    json.insert(QStringLiteral("total"), total);
    json.insert(QStringLiteral("has_discount"), hasDiscount);
    json.insert(QStringLiteral("status"), quotationstatus::wireText(status));
    putIf(json, QStringLiteral("user_id"), userId);
    putIf(json, QStringLiteral("shift_id"), shiftId);
    putIf(json, QStringLiteral("pos_terminal_id"), posTerminalId);
    putIf(json, QStringLiteral("customer_id"), customerId);
    putIf(json, QStringLiteral("worker_id"), workerId);
    // Empty notes are treated like unset ones and send no key.
    if (notes && !notes->isEmpty())
        json.insert(QStringLiteral("notes"), *notes);
    // Sends the day only; a time of day in validUntil is not passed on.
    if (validUntil)
        json.insert(QStringLiteral("valid_until"), quotationjson::dateText(*validUntil));
    QJsonArray lines;
    for (const QuotationItem &item : items)
        lines.append(item.toJson());
    json.insert(QStringLiteral("items"), lines);
    return json;
}

// Compares the clock with validUntil and ignores the status, so a quotation marked Sent can be
// expired here. Without a validity time it never expires. The comparison is strict: valid until
// 18:00, it is not yet expired at exactly 18:00 but is one second later.
bool Quotation::isExpired() const
{
    return validUntil && core::Clock::now() > *validUntil;
}
