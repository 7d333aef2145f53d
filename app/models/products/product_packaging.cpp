/*
 * Turns JSON into packaging units and units back into three JSON forms, one for the cache and two
 * for request bodies. Reading is where values are checked and the barcode is cleaned; the writers
 * put out the fields as they stand. The writers differ mainly in which keys they carry and in how
 * they show a missing barcode.
 */
#include "models/products/product_packaging.h"

#include "core/json_reader.h"
#include "models/products/catalogue_price.h"
#include "models/shared/record_json.h"

namespace {

// Trims before comparing, so " 885 " gives "885" while "  " and " null " give none. The comparison
// is case-sensitive: "NULL" stays a barcode.
std::optional<QString> cleanBarcode(const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    const QString trimmed = raw->trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return std::nullopt;
    return trimmed;
}

} // namespace

ProductPackaging ProductPackaging::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_packaging"));
    ProductPackaging unit;
    unit.id = reader.requireInt(QStringLiteral("id"));
    unit.productId = reader.requireInt(QStringLiteral("product_id"));
    unit.name = reader.requireString(QStringLiteral("name"));
    unit.quantityPerPackage = catalogue::parsePrice(json.value(u"quantity_per_package"));
    unit.pricePerPackage = catalogue::parsePrice(json.value(u"price_per_package"));
    unit.isActive = reader.optBool(QStringLiteral("is_active"), true);
    unit.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    unit.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    unit.productName = reader.maybeString(QStringLiteral("product_name"));
    unit.productBarcode = reader.maybeString(QStringLiteral("product_barcode"));
    // Only the unit's own barcode is cleaned; productBarcode above stays as the reader gives it.
    unit.barcode = cleanBarcode(reader.maybeString(QStringLiteral("barcode")));
    return unit;
}

QJsonObject ProductPackaging::toJson() const
{
    using recordjson::orNull;
    QJsonObject json {
        { QStringLiteral("id"), id },
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("name"), name },
        { QStringLiteral("quantity_per_package"), quantityPerPackage },
        { QStringLiteral("price_per_package"), pricePerPackage },
        { QStringLiteral("is_active"), isActive },
        { QStringLiteral("created_at"), recordjson::dateTimeValue(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeValue(updatedAt) },
        { QStringLiteral("product_name"), orNull(productName) },
        { QStringLiteral("product_barcode"), orNull(productBarcode) },
    };
    // The key is left out when there is no barcode, unlike the two product texts above, whose keys
    // are always written.
    if (barcode)
        json.insert(QStringLiteral("barcode"), *barcode);
    return json;
}

QJsonObject ProductPackaging::toCreateJson() const
{
    QJsonObject json {
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("name"), name },
        { QStringLiteral("quantity_per_package"), quantityPerPackage },
        { QStringLiteral("price_per_package"), pricePerPackage },
        { QStringLiteral("is_active"), isActive },
    };
    // fromJson never yields an empty barcode, but the field is public and other code can set one.
    if (barcode && !barcode->isEmpty())
        json.insert(QStringLiteral("barcode"), *barcode);
    return json;
}

QJsonObject ProductPackaging::toUpdateJson() const
{
    // As the product id is not sent, one changed through copyWith does not reach this body.
    return QJsonObject {
        { QStringLiteral("name"), name },
        { QStringLiteral("quantity_per_package"), quantityPerPackage },
        { QStringLiteral("price_per_package"), pricePerPackage },
        { QStringLiteral("is_active"), isActive },
        { QStringLiteral("barcode"), recordjson::orNull(barcode) },
    };
}

ProductPackaging ProductPackaging::copyWith(std::optional<qint64> newProductId) const
{
    ProductPackaging copy = *this;
    // Zero counts as a given id: copyWith(0) sets 0, while copyWith() keeps the current one. The
    // unit's own id is copied too.
    copy.productId = newProductId.value_or(productId);
    return copy;
}
