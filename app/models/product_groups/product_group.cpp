/*
 * Converts product groups and their companion records to and from JSON, nested records included. A
 * group reads its attributes, and each attribute its values; a preview answer reads a group plus
 * the proposed variants, and a generation answer reads the new product ids. An error thrown at any
 * depth ends the whole read, so callers get a complete record or none. In the other direction,
 * arrayOf calls toJson on each nested item, and optional keys are left out when unset.
 */
#include "models/product_groups/product_group.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/products/product.h"
#include "models/shared/record_json.h"

#include <QJsonArray>

namespace {

// Serves the error text in ProductGroupAttributeInfo::fromJson. A whole number such as 3 is named
// "int" and 2.5 "double". Texts and objects have no case of their own because that caller accepts
// both before it asks for a name.
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return core::JsonReader::toInteger(value) ? QStringLiteral("int") : QStringLiteral("double");
    case QJsonValue::Array:
        return QStringLiteral("List");
    default:
        return QStringLiteral("undefined");
    }
}

// Reads the clock at each call. A group without dates therefore gets different ones on each read,
// and as ProductGroup compares all its fields, two reads of the same record may be unequal.
QDateTime dateOrNow(const core::JsonReader &reader, const QString &key)
{
    return recordjson::maybeDateTime(reader, key).value_or(core::Clock::now());
}

// Works for any record with a const toJson. Order is kept, and an empty list gives an empty array
// rather than null.
template <class T> QJsonArray arrayOf(const QList<T> &items)
{
    QJsonArray out;
    for (const T &item : items)
        out.append(item.toJson());
    return out;
}

QList<qint64> integerList(const QJsonArray &items, const QString &what)
{
    QList<qint64> out;
    out.reserve(items.size());
    for (const QJsonValue &item : items) {
        // Nothing is rounded or skipped: [4, 2.5] throws at the second element and the 4 already
        // collected is discarded.
        const std::optional<qint64> id = core::JsonReader::toInteger(item);
        if (!id)
            throw core::JsonError(QStringLiteral("JSON field \"%1\": an element is not an integer").arg(what));
        out.append(*id);
    }
    return out;
}

} // namespace

AttributeValueInfo AttributeValueInfo::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("attribute_value_info"));
    // The braces fill the fields by position, so this order must follow the declaration in the
    // struct. Swapping productCount and totalStock there would still compile and mix up the two
    // numbers.
    return AttributeValueInfo { reader.requireInt(QStringLiteral("id")), reader.requireString(QStringLiteral("value")),
        reader.maybeInt(QStringLiteral("product_count")), reader.maybeInt(QStringLiteral("total_stock")) };
}

QJsonObject AttributeValueInfo::toJson() const
{
    QJsonObject out { { QStringLiteral("id"), id }, { QStringLiteral("value"), value } };
    if (productCount)
        out.insert(QStringLiteral("product_count"), *productCount);
    if (totalStock)
        out.insert(QStringLiteral("total_stock"), *totalStock);
    return out;
}

ProductGroupAttributeInfo ProductGroupAttributeInfo::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_group_attribute"));
    ProductGroupAttributeInfo info;
    info.id = reader.requireInt(QStringLiteral("id"));
    info.name = reader.requireString(QStringLiteral("name"));
    info.displayOrder = reader.requireInt(QStringLiteral("display_order"));
    // Taken from the record, not counted from "values", so it can be set even when no values were
    // sent.
    info.valueCount = reader.requireInt(QStringLiteral("value_count"));
    // Absent values stay unset, while an empty array gives a set, empty list; toJson keeps that
    // difference.
    if (const std::optional<QJsonArray> items = reader.maybeArray(QStringLiteral("values"))) {
        QList<AttributeValueInfo> values;
        for (const QJsonValue &item : *items) {
            // A bare text such as "Red" becomes a value with id 0 and no counts. toJson then
            // writes it as an object with "id" 0 and "value" "Red", which reads back as the same
            // record. Code that looks values up by id must expect several with 0.
            if (item.isString())
                values.append(AttributeValueInfo { 0, item.toString(), std::nullopt, std::nullopt });
            else if (item.isObject())
                values.append(AttributeValueInfo::fromJson(item.toObject()));
            else
                throw core::JsonError(QStringLiteral("Unexpected value type: ") + typeName(item));
        }
        // Assigned after the loop, once every item has been read without an error.
        info.values = std::move(values);
    }
    return info;
}

QJsonObject ProductGroupAttributeInfo::toJson() const
{
    QJsonObject out { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("display_order"), displayOrder }, { QStringLiteral("value_count"), valueCount } };
    if (values)
        out.insert(QStringLiteral("values"), arrayOf(*values));
    return out;
}

ProductGroup ProductGroup::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_group"));
    ProductGroup group;
    group.id = reader.maybeInt(QStringLiteral("id")).value_or(0);
    group.name = reader.optString(QStringLiteral("name"));
    group.description = reader.maybeString(QStringLiteral("description"));
    // Taken from the raw JSON because the price rule, not the reader, decides which kinds are
    // accepted.
    group.basePrice = Product::parsePrice(json.value(u"base_price"));
    group.categoryId = reader.maybeInt(QStringLiteral("category_id")).value_or(0);
    group.categoryName = reader.maybeString(QStringLiteral("category_name"));
    // A text of blanks only ends up as an empty but set image, and toJson still writes it.
    if (const std::optional<QString> image = reader.maybeString(QStringLiteral("image_url")))
        group.imageUrl = image->trimmed();
    group.isVariantsGenerated = reader.optBool(QStringLiteral("is_variants_generated"), false);
    group.isActive = reader.optBool(QStringLiteral("is_active"), true);
    group.userId = reader.maybeInt(QStringLiteral("user_id")).value_or(0);
    group.createdAt = dateOrNow(reader, QStringLiteral("created_at"));
    group.updatedAt = dateOrNow(reader, QStringLiteral("updated_at"));
    // Has no fallback to the current time, unlike the two dates above: a made-up date would make
    // the group look deleted.
    group.deletedAt = recordjson::maybeDateTime(reader, QStringLiteral("deleted_at"));
    group.variantCount = reader.maybeInt(QStringLiteral("variant_count"));
    // Without the key the field stays unset and toJson omits it, so a group read without
    // attributes differs from one read with an empty array.
    if (reader.has(QStringLiteral("attributes")))
        group.attributes
            = recordjson::listOf<ProductGroupAttributeInfo>(json.value(u"attributes"), QStringLiteral("attributes"));
    return group;
}

QJsonObject ProductGroup::toJson() const
{
    // Keys unknown to this struct are not kept, so a new field has to be added both here and in
    // fromJson, or it is lost when the group passes through the cache.
    QJsonObject out { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("description"), recordjson::orNull(description) }, { QStringLiteral("base_price"), basePrice },
        { QStringLiteral("category_id"), categoryId },
        { QStringLiteral("category_name"), recordjson::orNull(categoryName) },
        { QStringLiteral("is_variants_generated"), isVariantsGenerated }, { QStringLiteral("is_active"), isActive },
        { QStringLiteral("user_id"), userId }, { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) } };
    if (imageUrl)
        out.insert(QStringLiteral("image_url"), *imageUrl);
    if (deletedAt)
        out.insert(QStringLiteral("deleted_at"), recordjson::dateTimeText(*deletedAt));
    if (variantCount)
        out.insert(QStringLiteral("variant_count"), *variantCount);
    if (attributes)
        out.insert(QStringLiteral("attributes"), arrayOf(*attributes));
    return out;
}

QJsonObject ProductGroup::toCreateJson() const
{
    // The image, the flags and the owner are not part of a creation, even if they are set on this
    // object.
    QJsonObject out { { QStringLiteral("name"), name }, { QStringLiteral("base_price"), basePrice },
        { QStringLiteral("category_id"), categoryId } };
    if (description)
        out.insert(QStringLiteral("description"), *description);
    return out;
}

ProductGroup ProductGroup::copyWith(std::optional<QString> newImageUrl, std::optional<bool> newIsVariantsGenerated,
    std::optional<qint64> newVariantCount) const
{
    ProductGroup copy = *this;
    // An omitted argument keeps the old value, so the image and the variant count can be replaced
    // here but not unset. updatedAt stays as it was.
    if (newImageUrl)
        copy.imageUrl = std::move(newImageUrl);
    copy.isVariantsGenerated = newIsVariantsGenerated.value_or(isVariantsGenerated);
    if (newVariantCount)
        copy.variantCount = newVariantCount;
    return copy;
}

QJsonObject ProductGroupAttribute::toJson() const
{
    // The ids go out in list order, with duplicates kept; an empty choice is sent as an empty
    // array.
    QJsonArray ids;
    for (const qint64 id : valueIds)
        ids.append(id);
    return QJsonObject { { QStringLiteral("attribute_id"), attributeId }, { QStringLiteral("value_ids"), ids } };
}

VariantAttributeInfo VariantAttributeInfo::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("variant_attribute"));
    // Filled by position, in the order the struct declares its fields. The names may be absent,
    // but a missing id throws.
    return VariantAttributeInfo { reader.requireInt(QStringLiteral("attribute_id")),
        reader.maybeString(QStringLiteral("attribute_name")), reader.requireInt(QStringLiteral("value_id")),
        reader.maybeString(QStringLiteral("value_name")) };
}

QJsonObject VariantAttributeInfo::toJson() const
{
    // Because the names are dropped, reading this output back gives a record that differs from the
    // original if that had names.
    return QJsonObject { { QStringLiteral("attribute_id"), attributeId }, { QStringLiteral("value_id"), valueId } };
}

ProductVariantPreview ProductVariantPreview::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("variant"));
    ProductVariantPreview variant;
    variant.name = reader.requireString(QStringLiteral("name"));
    variant.price = Product::parsePrice(json.value(u"price"));
    // Checked first so that an absent cost stays unset; the price rule returns a plain number,
    // which could not be told from a real cost.
    if (reader.has(QStringLiteral("cost")))
        variant.cost = Product::parsePrice(json.value(u"cost"));
    // The array itself is required, though it may be empty; one bad attribute fails the variant
    // and with it the preview that holds it.
    variant.attributes = recordjson::listOf<VariantAttributeInfo>(
        reader.requireArray(QStringLiteral("attributes")), QStringLiteral("attributes"));
    return variant;
}

QJsonObject ProductVariantPreview::toJson() const
{
    // isSelected is not written, so a deselected variant looks like any other in the output. The
    // caller must filter the variants before building the list to send.
    QJsonObject out { { QStringLiteral("name"), name }, { QStringLiteral("price"), price } };
    if (cost)
        out.insert(QStringLiteral("cost"), *cost);
    out.insert(QStringLiteral("attributes"), arrayOf(attributes));
    return out;
}

ProductGroupPreviewResponse ProductGroupPreviewResponse::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("preview"));
    // Braced values are evaluated from left to right, so a faulty group throws before the total or
    // the variants are looked at. The total is taken as sent and is not compared with the number
    // of variants.
    return ProductGroupPreviewResponse { ProductGroup::fromJson(reader.requireObject(QStringLiteral("product_group"))),
        reader.requireInt(QStringLiteral("total_variants")),
        recordjson::listOf<ProductVariantPreview>(
            reader.requireArray(QStringLiteral("variants")), QStringLiteral("variants")) };
}

ProductGroupGenerateResponse ProductGroupGenerateResponse::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("generation"));
    // The count and the id list are read independently and not compared, so code that needs one
    // entry per product should go by the length of the list.
    return ProductGroupGenerateResponse { reader.requireInt(QStringLiteral("product_group_id")),
        reader.requireInt(QStringLiteral("created_products_count")),
        integerList(
            reader.requireArray(QStringLiteral("created_product_ids")), QStringLiteral("created_product_ids")) };
}
