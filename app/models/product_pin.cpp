/*
 * Converts one pinned position between JSON and a record without losing keys the record has no
 * field for. fromJson splits the object into three typed fields and a remainder, toJson joins them
 * again, and copyWith carries the remainder along.
 */
#include "models/product_pin.h"

#include "core/json_reader.h"
#include "models/record_json.h"

ProductPin ProductPin::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_pin"));
    ProductPin pin;
    pin.id = reader.requireInt(QStringLiteral("id"));
    pin.productId = reader.maybeInt(QStringLiteral("product_id"));
    pin.type = reader.optInt(QStringLiteral("type"), kProductType);
    // The typed keys are taken out so that otherFields never holds a second, outdated value for
    // them after copyWith changes a field.
    pin.otherFields
        = recordjson::withoutKeys(json, { QStringLiteral("id"), QStringLiteral("product_id"), QStringLiteral("type") });
    return pin;
}

QJsonObject ProductPin::toJson() const
{
    return recordjson::overlay(otherFields,
        QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("product_id"), recordjson::orNull(productId) },
            { QStringLiteral("type"), type } });
}

ProductPin ProductPin::copyWith(
    std::optional<qint64> newId, std::optional<std::optional<qint64>> newProductId, std::optional<qint64> newType) const
{
    ProductPin copy = *this;
    copy.id = newId.value_or(id);
    // An outer optional holding an empty one clears the product id; an empty outer one keeps it.
    copy.productId = newProductId.value_or(productId);
    copy.type = newType.value_or(type);
    return copy;
}
