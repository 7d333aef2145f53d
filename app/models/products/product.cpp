/*
 * Reads a catalogue product from JSON and writes it in three forms that differ in what they leave
 * out. toJson is the complete cache form with nulls for absent values, toCreateJson drops many
 * values that equal a default, and toUpdateJson writes zeros and nulls for most fields so that an
 * edit can set them. Both request bodies filter their price-list entries through positivePrices.
 * The remaining methods answer questions about a loaded product or copy it; none of them changes
 * the product itself.
 */
#include "models/products/product.h"

#include "config/api_config.h"
#include "core/json_reader.h"
#include "models/products/catalogue_price.h"
#include "models/shared/record_json.h"

#include <QJsonArray>

namespace {

// The price-list entries of a create or update body: only positive prices, possibly none.
QJsonArray positivePrices(const QList<ProductPricelistPrice> &entries)
{
    // Entries at 0 or below are dropped: prices of 0 for list 1 and 15 for list 2 give one entry,
    // for list 2. When nothing passes, the result is an empty array, not a missing key.
    QJsonArray prices;
    for (const ProductPricelistPrice &entry : entries) {
        if (entry.price > 0)
            prices.append(QJsonObject {
                { QStringLiteral("pricelist_id"), entry.pricelistId }, { QStringLiteral("price"), entry.price } });
    }
    return prices;
}

// Treats an empty text like an absent one. Blanks are not trimmed, so " " counts as present.
bool presentText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

double Product::parsePrice(const QJsonValue &value)
{
    return catalogue::parsePrice(value);
}

Product Product::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product"));
    Product product;
    product.id = reader.requireInt(QStringLiteral("id"));
    product.name = reader.requireString(QStringLiteral("name"));
    product.barcode = reader.maybeString(QStringLiteral("barcode"));
    // The raw value is passed because the amount may be a number or a numeric text: 25 and "25"
    // both give 25.0, and a missing price gives 0 without an exception.
    product.price = parsePrice(json.value(u"price"));
    product.cost = parsePrice(json.value(u"cost"));
    product.minStock = reader.optInt(QStringLiteral("min_stock"), 0);
    product.maxStock = reader.maybeInt(QStringLiteral("max_stock"));
    product.useTax = reader.optBool(QStringLiteral("use_tax"), true);
    product.categoryId = reader.requireInt(QStringLiteral("category_id"));
    product.categoryName = reader.optString(QStringLiteral("category_name"));
    product.userId = reader.requireInt(QStringLiteral("user_id"));
    product.description = reader.maybeString(QStringLiteral("description"));
    product.imageUrl = reader.maybeString(QStringLiteral("image_url"));
    product.isActive = reader.optBool(QStringLiteral("is_active"), true);
    product.productType = reader.optInt(QStringLiteral("product_type"), kGeneral);
    product.hasBom = reader.optBool(QStringLiteral("has_bom"), false);
    product.hasPackage = reader.optBool(QStringLiteral("has_package"), false);
    product.isWeight = reader.optBool(QStringLiteral("is_weight"), false);
    product.isSerial = reader.optBool(QStringLiteral("is_serial"), false);
    product.productGroupId = reader.maybeInt(QStringLiteral("product_group_id"));
    product.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    product.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    // A missing list leaves the field empty. In a list that is there, one unreadable entry fails
    // the whole product, since nothing here catches the exception.
    if (const auto prices = reader.maybeArray(QStringLiteral("pricelist_prices")))
        product.pricelistPrices
            = recordjson::listOf<ProductPricelistPrice>(*prices, QStringLiteral("pricelist_prices"));
    if (const auto units = reader.maybeArray(QStringLiteral("packagings")))
        product.packagings = recordjson::listOf<ProductPackaging>(*units, QStringLiteral("packagings"));
    return product;
}

QJsonObject Product::toJson() const
{
    using recordjson::orNull;
    QJsonArray prices;
    for (const ProductPricelistPrice &entry : pricelistPrices)
        prices.append(entry.toJson());
    // fromJson reads these keys back, so a key renamed on one side must be renamed on the other.
    // Because packagings are not written, a product read from this form has none until they are
    // filled in separately.
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("barcode"), orNull(barcode) },
        { QStringLiteral("price"), price },
        { QStringLiteral("cost"), cost },
        { QStringLiteral("min_stock"), minStock },
        { QStringLiteral("max_stock"), orNull(maxStock) },
        { QStringLiteral("use_tax"), useTax },
        { QStringLiteral("category_id"), categoryId },
        { QStringLiteral("category_name"), categoryName },
        { QStringLiteral("user_id"), userId },
        { QStringLiteral("description"), orNull(description) },
        { QStringLiteral("image_url"), orNull(imageUrl) },
        { QStringLiteral("is_active"), isActive },
        { QStringLiteral("product_type"), productType },
        { QStringLiteral("has_bom"), hasBom },
        { QStringLiteral("has_package"), hasPackage },
        { QStringLiteral("is_weight"), isWeight },
        { QStringLiteral("is_serial"), isSerial },
        { QStringLiteral("product_group_id"), orNull(productGroupId) },
        { QStringLiteral("created_at"), recordjson::dateTimeValue(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeValue(updatedAt) },
        { QStringLiteral("pricelist_prices"), prices },
    };
}

QJsonObject Product::toCreateJson() const
{
    QJsonObject json {
        { QStringLiteral("name"), name },
        { QStringLiteral("price"), price },
        // No category (0 is no category's id) goes as null, which the server files in its own.
        { QStringLiteral("category_id"), categoryId > 0 ? QJsonValue(categoryId) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("product_type"), productType },
        { QStringLiteral("is_weight"), isWeight },
        { QStringLiteral("is_serial"), isSerial },
        { QStringLiteral("barcode"), presentText(barcode) ? QJsonValue(*barcode) : QJsonValue(QJsonValue::Null) },
    };
    // From here on a key is added only when its value says more than the default: a cost or
    // minimum stock of 0 or below is left out, and so is use_tax when it is true.
    if (cost > 0)
        json.insert(QStringLiteral("cost"), cost);
    if (minStock > 0)
        json.insert(QStringLiteral("min_stock"), minStock);
    // Tested for presence only, so a maximum stock of 0 is sent, unlike a minimum stock of 0.
    if (maxStock)
        json.insert(QStringLiteral("max_stock"), *maxStock);
    if (!useTax)
        json.insert(QStringLiteral("use_tax"), false);
    if (presentText(description))
        json.insert(QStringLiteral("description"), *description);
    if (presentText(imageUrl))
        json.insert(QStringLiteral("image_url"), *imageUrl);
    if (!packagings.isEmpty()) {
        QJsonArray units;
        for (const ProductPackaging &unit : packagings) {
            // Units go out without their id, product id and dates; an empty barcode leaves its key
            // out, whereas the product's own empty barcode goes as null.
            QJsonObject body { { QStringLiteral("name"), unit.name },
                { QStringLiteral("quantity_per_package"), unit.quantityPerPackage },
                { QStringLiteral("price_per_package"), unit.pricePerPackage } };
            if (presentText(unit.barcode))
                body.insert(QStringLiteral("barcode"), *unit.barcode);
            body.insert(QStringLiteral("is_active"), unit.isActive);
            units.append(body);
        }
        json.insert(QStringLiteral("packagings"), units);
    }
    // The key depends on the unfiltered list: no entries leave it out, while entries that all have
    // price 0 send an empty array.
    if (!pricelistPrices.isEmpty())
        json.insert(QStringLiteral("pricelist_prices"), positivePrices(pricelistPrices));
    return json;
}

QJsonObject Product::toUpdateJson() const
{
    using recordjson::orNull;
    // Values that toCreateJson would drop are written here: lowering the cost from 12 to 0 sends
    // "cost" 0, and a removed maximum stock goes as null. Packaging units are not part of this
    // body, so changes to them do not travel with it.
    QJsonObject json {
        { QStringLiteral("name"), name },
        { QStringLiteral("barcode"), orNull(barcode) },
        { QStringLiteral("price"), price },
        { QStringLiteral("cost"), cost },
        { QStringLiteral("min_stock"), minStock },
        { QStringLiteral("max_stock"), orNull(maxStock) },
        { QStringLiteral("use_tax"), useTax },
        { QStringLiteral("category_id"), categoryId },
        { QStringLiteral("product_type"), productType },
        { QStringLiteral("is_weight"), isWeight },
        { QStringLiteral("is_serial"), isSerial },
        { QStringLiteral("is_active"), isActive },
    };
    // The test is for presence, not for content: an emptied description goes out as an empty text,
    // but one set to none leaves the key out. The image address below follows the same rule.
    if (description)
        json.insert(QStringLiteral("description"), *description);
    if (imageUrl)
        json.insert(QStringLiteral("image_url"), *imageUrl);
    if (!pricelistPrices.isEmpty())
        json.insert(QStringLiteral("pricelist_prices"), positivePrices(pricelistPrices));
    return json;
}

Product Product::copyWith(std::optional<bool> newIsActive, std::optional<QDateTime> newUpdatedAt) const
{
    Product copy = *this;
    copy.isActive = newIsActive.value_or(isActive);
    copy.updatedAt = std::move(newUpdatedAt).value_or(updatedAt);
    // Dropped even when the source has units, so a caller that still needs them must take them
    // from the original.
    copy.packagings.clear();
    return copy;
}

std::optional<QString> Product::fullImageUrl() const
{
    // An empty address counts as no image, so the server address is never joined to nothing.
    if (!presentText(imageUrl))
        return std::nullopt;
    return ApiConfig::getFullImageUrl(imageUrl);
}

std::optional<double> Product::getPriceFromPricelist(qint64 pricelistId) const
{
    // The first match wins if a list id occurs twice. A stored price of 0 is returned as 0.0,
    // which a caller must tell apart from none, meaning the list has no entry.
    for (const ProductPricelistPrice &entry : pricelistPrices) {
        if (entry.pricelistId == pricelistId)
            return entry.price;
    }
    return std::nullopt;
}
