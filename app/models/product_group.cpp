/*
 * Reads a product group into typed fields and keeps the remaining keys of the record in
 * otherFields, so that writing it back does not drop them. fromJson splits the record in two,
 * toJson joins the parts again, and copyWith changes the image, the generated flag or the variant
 * count on a full copy.
 */
#include "models/product_group.h"

#include "core/json_reader.h"
#include "models/product.h"
#include "models/record_json.h"

namespace {

// Both branches are spelled out as QJsonValue because the two sides of the conditional need a
// common type.
QJsonValue groupTextOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

ProductGroup ProductGroup::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_group"));
    ProductGroup group;
    group.id = reader.optInt(QStringLiteral("id"), 0);
    group.name = reader.optString(QStringLiteral("name"));
    group.description = reader.maybeString(QStringLiteral("description"));
    group.basePrice = Product::parsePrice(json.value(u"base_price"));
    group.categoryId = reader.optInt(QStringLiteral("category_id"), 0);
    group.categoryName = reader.maybeString(QStringLiteral("category_name"));
    // A text of blanks only becomes an empty but set image, which toJson still writes; a null or
    // absent one stays unset.
    if (const std::optional<QString> image = reader.maybeString(QStringLiteral("image_url")))
        group.imageUrl = image->trimmed();
    group.isVariantsGenerated = reader.optBool(QStringLiteral("is_variants_generated"), false);
    group.isActive = reader.optBool(QStringLiteral("is_active"), true);
    group.variantCount = reader.maybeInt(QStringLiteral("variant_count"));
    // This list must match the keys read above. A key missing from it would live both in its field
    // and in otherFields, and for an unset "image_url" or "variant_count" the old entry would come
    // back in toJson.
    group.otherFields = recordjson::withoutKeys(json,
        { QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("base_price"),
            QStringLiteral("category_id"), QStringLiteral("category_name"), QStringLiteral("image_url"),
            QStringLiteral("is_variants_generated"), QStringLiteral("is_active"), QStringLiteral("variant_count") });
    return group;
}

QJsonObject ProductGroup::toJson() const
{
    QJsonObject own { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("description"), groupTextOrNull(description) }, { QStringLiteral("base_price"), basePrice },
        { QStringLiteral("category_id"), categoryId },
        { QStringLiteral("category_name"), groupTextOrNull(categoryName) },
        { QStringLiteral("is_variants_generated"), isVariantsGenerated }, { QStringLiteral("is_active"), isActive } };
    if (imageUrl)
        own.insert(QStringLiteral("image_url"), *imageUrl);
    if (variantCount)
        own.insert(QStringLiteral("variant_count"), *variantCount);
    return recordjson::overlay(otherFields, own);
}

ProductGroup ProductGroup::copyWith(std::optional<QString> newImageUrl, std::optional<bool> newIsVariantsGenerated,
    std::optional<qint64> newVariantCount) const
{
    ProductGroup copy = *this;
    // Nothing given means "keep", so this method can replace an image address but cannot unset it;
    // the same holds for the variant count.
    if (newImageUrl)
        copy.imageUrl = std::move(newImageUrl);
    copy.isVariantsGenerated = newIsVariantsGenerated.value_or(isVariantsGenerated);
    if (newVariantCount)
        copy.variantCount = newVariantCount;
    return copy;
}
