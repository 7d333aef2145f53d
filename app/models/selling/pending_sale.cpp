/*
 * Keeps a sale that is being posted, together with the cart it came from, so that it can be
 * stored, reloaded and settled later. A record starts in make(), which gives it its key, and goes
 * through toJson() and fromJson() unchanged in key and body. To find out whether the server
 * already has the sale, lookUpStart() gives the earliest time to search from and matches()
 * compares a recorded sale with the posted body. Once the sale is known, saleRecord() gives the
 * JSON form in which it can be stored with the record.
 */
#include "models/selling/pending_sale.h"

#include "core/json_reader.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// One line as the comparison sees it: product, quantity (to a thousandth) and price in satang.
using LineKey = std::tuple<qint64, qint64, qint64>;

// Sorting makes the order of the lines irrelevant, while repeated lines stay separate: one line of
// 2 does not equal two lines of 1. Quantity and price become whole numbers so that floating-point
// noise can't make equal lines differ; 1.5 kg is compared as 1500.
QList<LineKey> lineKeys(const QList<CartItem> &items)
{
    QList<LineKey> keys;
    for (const CartItem &item : items)
        keys.append({ item.productId, qint64(std::llround(item.quantity * 1000)), numfmt::toSatang(item.price) });
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Fills only the three fields lineKeys() looks at; the other fields keep their defaults, so these
// items serve for comparison and nothing else. A body without an "items" list gives no lines.
QList<CartItem> linesOfBody(const QJsonObject &body)
{
    QList<CartItem> items;
    for (const QJsonValue &value : body.value(u"items").toArray()) {
        CartItem item;
        item.productId = value[u"product_id"].toInteger();
        item.quantity = value[u"quantity"].toDouble();
        item.price = value[u"price"].toDouble();
        items.append(item);
    }
    return items;
}

// The shift the sale was posted in, when its body names one.
std::optional<qint64> shiftOfBody(const QJsonObject &body)
{
    const QJsonValue shift = body.value(u"shift_id");
    // Only a JSON number counts as a shift. Without one, matches() has to rely on the till
    // instead.
    if (!shift.isDouble())
        return std::nullopt;
    return shift.toInteger();
}

// The stored recorded sale, when it is one that Sale::fromJson reads back. A damaged one is left
// out: the record then counts as not yet recorded, and settling it by its key fetches the sale
// again, so a damaged record never stops the next checkout.
std::optional<QJsonObject> readableSale(const QJsonValue &stored)
{
    if (!stored.isObject())
        return std::nullopt;
    // The parsed sale is thrown away: the reading only proves that it works. The stored JSON
    // itself is returned, so keys that Sale does not read are kept.
    try {
        (void)Sale::fromJson(stored.toObject());
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return stored.toObject();
}

} // namespace

bool PendingSale::matches(const Sale &recorded, const QDateTime &notBefore) const
{
    // A sale without a time can't be shown to be recent enough, so it is refused; one recorded
    // exactly at the limit passes.
    if (!recorded.createdAt || recorded.createdAt->toUTC() < notBefore)
        return false;
    // The cashier can only rule a sale out: when either side does not name one, the check is
    // skipped.
    if (userId && recorded.cashierId && *userId != *recorded.cashierId)
        return false;
    // Place is proved by the shift when both sides know it, and the till is then not looked at.
    // Otherwise both sides must name the same till, and an unknown till on either side refuses the
    // match. Without this, an equal cart rung up elsewhere could be taken for this sale.
    if (shiftId && recorded.shiftId) {
        if (*shiftId != *recorded.shiftId)
            return false;
    } else if (!terminalId || !recorded.posTerminalId || *terminalId != *recorded.posTerminalId) {
        return false;
    }
    // Place and time alone do not identify a sale, so the total and the full set of lines must
    // agree too.
    return numfmt::toSatang(recorded.total) == numfmt::toSatang(body.value(u"total").toDouble())
        && lineKeys(recorded.items) == lineKeys(linesOfBody(body));
}

// The offset is added to the device's time, and kOffsetError is then taken off to allow for a
// measurement that is slightly wrong. With an offset of 120 s, a sale made at 10:00:00 is searched
// from 10:02:00 less that margin. With no measured offset the start moves back by `unmeasured`
// instead: 3600 s gives 09:00:00 less the margin.
QDateTime PendingSale::lookUpStart(
    std::optional<std::chrono::seconds> clockOffset, std::chrono::seconds unmeasured) const
{
    const qint64 offset = clockOffset ? qint64(clockOffset->count()) : -qint64(unmeasured.count());
    return createdAt.toUTC().addSecs(offset - qint64(kOffsetError.count()));
}

// The held forms are used because the posted ones drop what the records need to judge themselves
// later: a payment's method name tells cash from debt, and a discount's promotion type tells a
// points redemption.
QJsonObject PendingSale::saleRecord(const Sale &recorded)
{
    QJsonArray items;
    for (const CartItem &item : recorded.items)
        items.append(item.toHeldJson());
    QJsonArray payments;
    for (const Payment &payment : recorded.payments)
        payments.append(payment.toHeldJson());
    QJsonArray discounts;
    for (const Discount &discount : recorded.discounts)
        discounts.append(discount.toHeldJson());
    QJsonObject json { { QStringLiteral("items"), items }, { QStringLiteral("payments"), payments },
        { QStringLiteral("discounts"), discounts }, { QStringLiteral("subtotal"), recorded.subtotal },
        { QStringLiteral("tax"), recorded.tax }, { QStringLiteral("total"), recorded.total },
        { QStringLiteral("received_amount"), recorded.receivedAmount },
        { QStringLiteral("change_amount"), recorded.changeAmount }, { QStringLiteral("status"), recorded.status },
        { QStringLiteral("has_discount"), recorded.hasDiscount }, { QStringLiteral("is_refund"), recorded.isRefund },
        { QStringLiteral("is_debt"), recorded.isDebt } };
    // Writes a key only when its optional holds a value, so an unknown field stays absent and is
    // not stored as 0 or empty text.
    const auto put = [&json](const char *key, const auto &value) {
        if (value)
            json.insert(QLatin1String(key), *value);
    };
    put("id", recorded.id);
    put("bill_number", recorded.billNumber);
    // The cashier's id goes under "user_id", the name this record also uses for its own cashier.
    put("user_id", recorded.cashierId);
    put("shift_id", recorded.shiftId);
    put("pos_terminal_id", recorded.posTerminalId);
    put("cashier_name", recorded.cashierName);
    put("customer_id", recorded.customerId);
    put("points_earned", recorded.pointsEarned);
    put("pricelist_id", recorded.pricelistId);
    put("remarks", recorded.remarks);
    put("paid_amount", recorded.paidAmount);
    put("remaining_amount", recorded.remainingAmount);
    put("sale_note1", recorded.saleNote1);
    put("sale_note2", recorded.saleNote2);
    // Times need converting to text, so they can't go through put(); they are written in UTC,
    // independent of the device's time zone.
    if (recorded.createdAt)
        json.insert(QStringLiteral("created_at"), datetime::toIsoUtc(*recorded.createdAt));
    if (recorded.dueDate)
        json.insert(QStringLiteral("due_date"), datetime::toIsoUtc(*recorded.dueDate));
    if (recorded.refundInfo)
        json.insert(QStringLiteral("refund_info"), recorded.refundInfo->toJson());
    // Name, phone and points sit in a nested "customer" object, made when at least one of them is
    // known. The customer's id stays at the top level.
    if (recorded.customerName || recorded.customerPhone || recorded.customerTotalPoints) {
        QJsonObject customer;
        if (recorded.customerName)
            customer.insert(QStringLiteral("name"), *recorded.customerName);
        if (recorded.customerPhone)
            customer.insert(QStringLiteral("phone"), *recorded.customerPhone);
        if (recorded.customerTotalPoints)
            customer.insert(QStringLiteral("total_points"), *recorded.customerTotalPoints);
        json.insert(QStringLiteral("customer"), customer);
    }
    return json;
}

// Compares two posted bodies by total and lines alone: a different payment, discount list or
// customer does not make them differ as long as the total is the same.
bool PendingSale::sameSale(const QJsonObject &a, const QJsonObject &b)
{
    return numfmt::toSatang(a.value(u"total").toDouble()) == numfmt::toSatang(b.value(u"total").toDouble())
        && lineKeys(linesOfBody(a)) == lineKeys(linesOfBody(b));
}

// Each call draws a new random key, so one sale needs one call; a repeated attempt must reuse the
// stored record to keep its key.
PendingSale PendingSale::make(QJsonObject body, HeldBill cart, std::optional<qint64> userId, const QDateTime &now,
    std::optional<qint64> terminalId)
{
    PendingSale pending;
    pending.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    pending.body = std::move(body);
    pending.cart = std::move(cart);
    pending.userId = userId;
    // Read from pending.body, because the parameter has already been moved from at this point.
    pending.shiftId = shiftOfBody(pending.body);
    pending.terminalId = terminalId;
    pending.createdAt = now.toUTC();
    return pending;
}

// Key, body, cart and creation time are required, and a record lacking one of them throws. The
// recorded sale is treated more gently: an unreadable one is dropped and the rest still loads.
PendingSale PendingSale::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("pending sale"));
    PendingSale pending;
    pending.key = reader.requireString(QStringLiteral("key"));
    if (pending.key.isEmpty())
        throw core::JsonError(QStringLiteral("pending sale: empty \"key\""));
    pending.body = reader.requireObject(QStringLiteral("body"));
    pending.cart = HeldBill::fromJson(reader.requireObject(QStringLiteral("cart")));
    pending.userId = reader.maybeInt(QStringLiteral("user_id"));
    // The shift is taken from the body again and has no key of its own in the stored record, so
    // the two can't disagree.
    pending.shiftId = shiftOfBody(pending.body);
    pending.terminalId = reader.maybeInt(QStringLiteral("terminal_id"));
    pending.createdAt = datetime::parseIso(reader.requireString(QStringLiteral("created_at")));
    if (!pending.createdAt.isValid())
        throw core::JsonError(QStringLiteral("pending sale: \"created_at\" is not a time"));
    pending.sale = readableSale(json.value(u"sale"));
    // A record without "done" has no finished steps; the order of the stored steps is kept.
    for (const QJsonValue &step : reader.maybeArray(QStringLiteral("done")).value_or(QJsonArray()))
        pending.done.append(step.toString());
    return pending;
}

QJsonObject PendingSale::toJson() const
{
    QJsonObject json { { QStringLiteral("key"), key }, { QStringLiteral("body"), body },
        { QStringLiteral("cart"), cart.toJson() }, { QStringLiteral("created_at"), datetime::toIsoUtc(createdAt) },
        { QStringLiteral("done"), QJsonArray::fromStringList(done) } };
    if (userId)
        json.insert(QStringLiteral("user_id"), *userId);
    if (terminalId)
        json.insert(QStringLiteral("terminal_id"), *terminalId);
    // The key "sale" is present only once the recorded sale is known, so its absence after a
    // reload means that the sale still has to be settled.
    if (sale)
        json.insert(QStringLiteral("sale"), *sale);
    return json;
}
