/*
 * Reads and writes a price-list entry under the same six keys; a failed read throws, so no partly
 * filled entry is returned.
 */
#include "models/products/product_pricelist_price.h"

#include "core/json_reader.h"
#include "models/products/catalogue_price.h"
#include "models/shared/record_json.h"

ProductPricelistPrice ProductPricelistPrice::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_pricelist_price"));
    ProductPricelistPrice entry;
    entry.id = reader.requireInt(QStringLiteral("id"));
    entry.pricelistId = reader.requireInt(QStringLiteral("pricelist_id"));
    entry.pricelistName = reader.requireString(QStringLiteral("pricelist_name"));
    // Read past the strict reader, so a malformed price does not by itself reject the entry.
    entry.price = catalogue::parsePrice(json.value(u"price"));
    entry.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    entry.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    return entry;
}

QJsonObject ProductPricelistPrice::toJson() const
{
    // These keys match kPriceKeyNames in the quick row reader; a key added only here would send
    // each cached product row holding an entry to the slower full reader.
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("pricelist_id"), pricelistId },
        { QStringLiteral("pricelist_name"), pricelistName },
        { QStringLiteral("price"), price },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) },
    };
}
