/*
 * Turns a parked cart into JSON and back, and gives the two figures a list of held bills shows:
 * its item count and its time. Lines, payments and discounts are written in their held form, which
 * carries names and flags that the posted form lacks. Times pass through the shop's clock on
 * reading, writing and display, so they all speak of the same local day.
 */
#include "models/selling/held_bill.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "utils/date_time.h"

#include <QJsonArray>

namespace {

// An absent or null list counts as empty, so a bill stored without the key still loads; any other
// value goes to the strict list reader.
template <class T> QList<T> objectList(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return {};
    return recordjson::listOf<T>(value, key);
}

// The member pointer chooses which JSON form each record is written in, so one helper serves
// lines, payments and discounts. The order of the list is kept.
template <class T> QJsonArray arrayOf(const QList<T> &records, QJsonObject (T::*form)() const)
{
    QJsonArray array;
    for (const T &record : records)
        array.append((record.*form)());
    return array;
}

// "2024-01-15T14:30:45.123", with microseconds only when they are not zero (never here: times
// are kept to the millisecond).
QString localIso(const QDateTime &time)
{
    return core::Clock::inShop(time).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

HeldBill HeldBill::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("held bill"));
    HeldBill bill;
    bill.holdNumber = reader.optInt(QStringLiteral("hold_number"));
    const QDateTime created = datetime::parseIso(reader.optString(QStringLiteral("created_at")));
    // A missing or unreadable time becomes the present moment, so a loaded bill has a valid time
    // to show and to write back.
    bill.createdAt = created.isValid() ? core::Clock::inShop(created) : core::Clock::now();
    bill.items = objectList<CartItem>(json, QStringLiteral("items"));
    bill.payments = objectList<Payment>(json, QStringLiteral("payments"));
    bill.subtotal = reader.optDouble(QStringLiteral("subtotal"));
    bill.tax = reader.optDouble(QStringLiteral("tax"));
    bill.total = reader.optDouble(QStringLiteral("total"));
    bill.totalPayments = reader.optDouble(QStringLiteral("total_payments"));
    if (const auto customer = reader.maybeObject(QStringLiteral("customer")))
        bill.customer = Customer::fromJson(*customer);
    bill.pricelistId = reader.maybeInt(QStringLiteral("pricelist_id"));
    bill.pricelistName = reader.maybeString(QStringLiteral("pricelist_name"));
    bill.discounts = objectList<Discount>(json, QStringLiteral("discounts"));
    bill.pointsToDeduct = reader.optInt(QStringLiteral("points_to_deduct"));
    bill.packageUsage = reader.maybeObject(QStringLiteral("package_usage"));
    return bill;
}

QJsonObject HeldBill::toJson() const
{
    QJsonObject json { { QStringLiteral("hold_number"), holdNumber },
        { QStringLiteral("created_at"), localIso(createdAt) },
        { QStringLiteral("items"), arrayOf(items, &CartItem::toHeldJson) },
        { QStringLiteral("payments"), arrayOf(payments, &Payment::toHeldJson) },
        { QStringLiteral("subtotal"), subtotal }, { QStringLiteral("tax"), tax }, { QStringLiteral("total"), total },
        { QStringLiteral("total_payments"), totalPayments } };
    // Optional parts are left out when unset instead of being written as null; the same holds for
    // the price list and the package rights below.
    if (customer)
        json.insert(QStringLiteral("customer"), customer->toJson());
    if (pricelistId)
        json.insert(QStringLiteral("pricelist_id"), *pricelistId);
    if (pricelistName)
        json.insert(QStringLiteral("pricelist_name"), *pricelistName);
    json.insert(QStringLiteral("discounts"), arrayOf(discounts, &Discount::toHeldJson));
    // 0 is the field's default and means no points to take, so it needs no key.
    if (pointsToDeduct != 0)
        json.insert(QStringLiteral("points_to_deduct"), pointsToDeduct);
    if (packageUsage)
        json.insert(QStringLiteral("package_usage"), *packageUsage);
    return json;
}

// Quantities are added whatever their unit: 2 pieces and 1.5 kg give 3.5.
double HeldBill::itemsCount() const
{
    double count = 0;
    for (const CartItem &item : items)
        count += item.quantity;
    return count;
}

QString HeldBill::formattedTime(const QDateTime &now) const
{
    const QDateTime local = core::Clock::inShop(createdAt);
    const QString time = local.toString(QStringLiteral("HH:mm"));
    // Both moments are brought to shop time before their dates are compared, so "today" changes at
    // the shop's midnight and not at UTC's.
    if (local.date() == core::Clock::inShop(now).date())
        return time;
    // Day and month are written without leading zeros and the year is left out, so bills held a
    // year apart on the same date and time look alike.
    return QString::number(local.date().day()) + u'/' + QString::number(local.date().month()) + u' ' + time;
}
