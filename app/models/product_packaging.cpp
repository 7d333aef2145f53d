/*
 * Converts one packaging unit between its JSON object and a record, and makes altered copies of
 * it. fromJson fills the record field by field and leaves by exception at the first strict field
 * that fails, so a caller gets a whole record or none. toJson writes the same eleven keys, with
 * absent texts as null instead of leaving their keys out.
 */
#include "models/product_packaging.h"

#include "core/json_reader.h"
#include "models/record_json.h"

namespace {

// Makes a date mandatory: when maybeDateTime yields no value this throws with the full field path,
// for instance "product_packaging.created_at".
QDateTime requireDateTime(const core::JsonReader &reader, const QString &key)
{
    std::optional<QDateTime> time = recordjson::maybeDateTime(reader, key);
    if (!time)
        throw core::JsonError(QStringLiteral("JSON field \"product_packaging.%1\": missing").arg(key));
    return *time;
}

std::optional<QString> cleanBarcode(const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    // Trimming comes before both tests, so " null " and a text of blanks become none too, while "
    // 885 " becomes "885". The comparison is case-sensitive: "NULL" stays a barcode.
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
    unit.quantityPerPackage = reader.lenientDouble(QStringLiteral("quantity_per_package"), 0.0);
    unit.pricePerPackage = reader.lenientDouble(QStringLiteral("price_per_package"), 0.0);
    unit.isActive = reader.optBool(QStringLiteral("is_active"), true);
    unit.createdAt = requireDateTime(reader, QStringLiteral("created_at"));
    unit.updatedAt = requireDateTime(reader, QStringLiteral("updated_at"));
    unit.productName = reader.maybeString(QStringLiteral("product_name"));
    unit.productBarcode = reader.maybeString(QStringLiteral("product_barcode"));
    // Only this barcode is cleaned; productBarcode above keeps its text as read.
    unit.barcode = cleanBarcode(reader.maybeString(QStringLiteral("barcode")));
    return unit;
}

QJsonObject ProductPackaging::toJson() const
{
    using recordjson::orNull;
    return QJsonObject {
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
        { QStringLiteral("barcode"), orNull(barcode) },
    };
}

ProductPackaging ProductPackaging::copyWith(std::optional<QString> newName, std::optional<double> newQuantity,
    std::optional<double> newPrice, std::optional<bool> newIsActive,
    std::optional<std::optional<QString>> newBarcode) const
{
    ProductPackaging copy = *this;
    copy.name = std::move(newName).value_or(name);
    copy.quantityPerPackage = newQuantity.value_or(quantityPerPackage);
    copy.pricePerPackage = newPrice.value_or(pricePerPackage);
    copy.isActive = newIsActive.value_or(isActive);
    // The optional has two levels: an empty outer one keeps the current barcode, an outer one
    // holding an empty inner one removes it. Passing plain std::nullopt therefore means keep.
    copy.barcode = std::move(newBarcode).value_or(barcode);
    return copy;
}
