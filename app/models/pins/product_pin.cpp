/*
 * Reads, writes and empties the pins of the favourites board. A position outlives its product:
 * clearProduct gives a new record with the same id and no product, leaving the original untouched.
 * Equality looks only at id and productId, so a changed price or name alone does not make two pins
 * differ.
 */
#include "models/pins/product_pin.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"

ProductPin ProductPin::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_pin"));
    ProductPin pin;
    pin.id = reader.requireInt(QStringLiteral("id"));
    pin.productId = reader.maybeInt(QStringLiteral("product_id"));
    // A pin without a type counts as a product pin.
    pin.type = reader.optInt(QStringLiteral("type"), kProductType);
    pin.userId = reader.requireInt(QStringLiteral("user_id"));
    // Missing dates take the clock's time, read separately for each field, so the two may differ
    // slightly.
    pin.createdAt = recordjson::maybeDateTime(reader, QStringLiteral("created_at")).value_or(core::Clock::now());
    pin.updatedAt = recordjson::maybeDateTime(reader, QStringLiteral("updated_at")).value_or(core::Clock::now());
    pin.productName = reader.maybeString(QStringLiteral("product_name"));
    pin.productBarcode = reader.maybeString(QStringLiteral("product_barcode"));
    pin.productPrice = reader.maybeDouble(QStringLiteral("product_price"));
    return pin;
}

QJsonObject ProductPin::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("product_id"), recordjson::orNull(productId) },
        { QStringLiteral("type"), type },
        { QStringLiteral("user_id"), userId },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) },
        { QStringLiteral("product_name"), recordjson::orNull(productName) },
        { QStringLiteral("product_barcode"), recordjson::orNull(productBarcode) },
        { QStringLiteral("product_price"), recordjson::orNull(productPrice) },
    };
}

// Starts from a default pin and copies over what belongs to the position, so a newly added field
// is cleared unless it is copied here. The type stays, so an emptied group pin still answers true
// to isGroup.
ProductPin ProductPin::clearProduct() const
{
    ProductPin empty;
    empty.id = id;
    empty.type = type;
    empty.userId = userId;
    empty.createdAt = createdAt;
    empty.updatedAt = core::Clock::now();
    return empty;
}

QString ProductPin::toString() const
{
    return QStringLiteral("ProductPin(id: ") + QString::number(id) + QStringLiteral(", productId: ")
        + (productId ? QString::number(*productId) : QStringLiteral("null")) + QStringLiteral(", productName: ")
        + productName.value_or(QStringLiteral("null")) + QStringLiteral(", type: ") + QString::number(type) + u')';
}
