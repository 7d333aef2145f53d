/*
 * Reads the cart's customer from JSON and writes it back without losing keys it does not know.
 * fromJson() splits the record into typed fields and otherFields; toJson() lays the fields over
 * otherFields again.
 */
#include "models/customer.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/record_json.h"
#include "models/sale.h"

Customer Customer::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("customer"));
    Customer customer;
    customer.id = reader.optInt(QStringLiteral("id"));
    customer.name = reader.optString(QStringLiteral("name"));
    customer.phone = reader.maybeString(QStringLiteral("phone"));
    // Takes the raw value instead of going through the reader, because numeric texts are accepted
    // too; what yields no number counts as 0.
    customer.totalPoints = salejson::_parseDoubleSafely(json.value(u"total_points")).value_or(0);
    customer.createdAt = recordjson::maybeDateTime(reader, QStringLiteral("created_at")).value_or(core::Clock::now());
    customer.pricelistId = reader.maybeInt(QStringLiteral("pricelist_id"));
    customer.pricelistName = reader.maybeString(QStringLiteral("pricelist_name"));
    customer.creditBalance = salejson::_parseDoubleSafely(json.value(u"credit_balance")).value_or(0);
    // This list must match the keys read above and written in toJson(). A new field belongs in all
    // three places, so that otherFields holds only what no field covers.
    customer.otherFields = recordjson::withoutKeys(json,
        { QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("total_points"),
            QStringLiteral("created_at"), QStringLiteral("pricelist_id"), QStringLiteral("pricelist_name"),
            QStringLiteral("credit_balance") });
    return customer;
}

QJsonObject Customer::toJson() const
{
    return recordjson::overlay(otherFields,
        QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
            { QStringLiteral("phone"), recordjson::orNull(phone) }, { QStringLiteral("total_points"), totalPoints },
            { QStringLiteral("created_at"), recordjson::dateTimeValue(createdAt) },
            { QStringLiteral("pricelist_id"), recordjson::orNull(pricelistId) },
            { QStringLiteral("pricelist_name"), recordjson::orNull(pricelistName) },
            { QStringLiteral("credit_balance"), creditBalance } });
}
