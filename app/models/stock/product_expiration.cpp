/*
 * Reads and writes product lots with their expiry dates, and sorts the days left into urgency
 * bands. A report reads its items through the lot reader, so an error in one lot ends the whole
 * report. For display, reportDays chooses between the received day count and one computed from the
 * expiry date, and bandOf takes a day count from either source. The current time is passed in by
 * the caller, which keeps the day arithmetic free of the clock.
 */
#include "models/stock/product_expiration.h"

#include "core/clock.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "utils/date_time.h"

#include <QJsonArray>

namespace {

// The error carries the rejected text itself, so a malformed date can be recognised from the
// message.
QDateTime expiryDateOf(const core::JsonReader &reader)
{
    const QString text = reader.requireString(QStringLiteral("expiration_date"));
    const QDateTime parsed = datetime::parseIso(text);
    if (!parsed.isValid())
        throw core::JsonError(QStringLiteral("expiration_date does not parse: ") + text);
    return parsed;
}

// A default-constructed QJsonValue is JSON null, so the key is still written when the text is
// missing.
QJsonValue expiryOptional(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

} // namespace

ProductExpiration ProductExpiration::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_expiration"));
    ProductExpiration lot;
    lot.id = reader.requireInt(QStringLiteral("id"));
    lot.lotNumber = reader.requireString(QStringLiteral("lot_number"));
    lot.productId = reader.requireInt(QStringLiteral("product_id"));
    lot.productName = reader.maybeString(QStringLiteral("product_name"));
    lot.productBarcode = reader.maybeString(QStringLiteral("product_barcode"));
    lot.expirationDate = expiryDateOf(reader);
    lot.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    lot.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    lot.daysUntilExpiration = reader.maybeInt(QStringLiteral("days_until_expiration"));
    return lot;
}

// The expiry is written as a bare date, so its time of day is lost: 15:00 on the 10th comes back
// as the start of the 10th. The date is taken in the value's own time spec, without the inShop
// step that dateText uses.
QJsonObject ProductExpiration::toJson() const
{
    QJsonObject json { { QStringLiteral("id"), id }, { QStringLiteral("lot_number"), lotNumber },
        { QStringLiteral("product_id"), productId }, { QStringLiteral("product_name"), expiryOptional(productName) },
        { QStringLiteral("product_barcode"), expiryOptional(productBarcode) },
        { QStringLiteral("expiration_date"), expirationDate.date().toString(Qt::ISODate) },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) } };
    // Left out rather than written as null when there is no count; fromJson reads a missing key
    // back as none.
    if (daysUntilExpiration)
        json.insert(QStringLiteral("days_until_expiration"), *daysUntilExpiration);
    return json;
}

ExpiringProductsReport ExpiringProductsReport::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("expiring_products"));
    ExpiringProductsReport report;
    report.daysFilter = reader.requireInt(QStringLiteral("days_filter"));
    // The count is kept as received and is not compared with the number of items read below.
    report.count = reader.requireInt(QStringLiteral("count"));
    for (const QJsonValue &item : reader.requireArray(QStringLiteral("items"))) {
        if (!item.isObject())
            throw core::JsonError(QStringLiteral("items holds an element that is not an object"));
        report.items.append(ProductExpiration::fromJson(item.toObject()));
    }
    return report;
}

QJsonObject ExpiringProductsReport::toJson() const
{
    QJsonArray list;
    for (const ProductExpiration &item : items)
        list.append(item.toJson());
    return QJsonObject { { QStringLiteral("days_filter"), daysFilter }, { QStringLiteral("count"), count },
        { QStringLiteral("items"), list } };
}

namespace expiry {

// An expiry 36 hours ahead is 129,600 s and gives 1. Ten hours past it is -36,000 s and gives 0,
// and exactly 24 hours past gives -1.
qint64 daysUntil(const QDateTime &expiration, const QDateTime &now)
{
    // Integer division cuts toward zero, as the count asks.
    return now.secsTo(expiration) / 86400;
}

// A received count of 0 is a set value and wins over the computed one.
qint64 reportDays(const ProductExpiration &lot, const QDateTime &now)
{
    return lot.daysUntilExpiration.value_or(daysUntil(lot.expirationDate, now));
}

// The tests run upward and each relies on the earlier ones having returned. A lot ten hours past
// its expiry instant has daysUntil 0, so it is critical and not yet expired.
Band bandOf(qint64 days)
{
    if (days < 0)
        return Band::expired;
    if (days <= 7)
        return Band::critical;
    if (days <= 30)
        return Band::warning;
    return Band::normal;
}

QString dateText(const QDateTime &expiration)
{
    // The conversion must come before date(): 20:00 UTC on the 9th is already the 10th in a zone
    // seven hours ahead.
    return core::Clock::inShop(expiration).date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace expiry
