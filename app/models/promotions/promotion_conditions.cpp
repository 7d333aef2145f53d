/*
 * Converts the condition records of promotions between JSON and structs, one fromJson and toJson
 * pair for each kind. Each fromJson gets its reader from readerOf and picks its keys one by one.
 * The conversion is not symmetric: the names that are read are left out on writing, so a record
 * that has been through toJson and fromJson keeps its ids and amounts but loses its names.
 */
#include "models/promotions/promotion_conditions.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

#include <QJsonArray>

namespace {

// The seven conditions share this one label, so the label itself does not tell which kind was
// being read.
core::JsonReader readerOf(const QJsonObject &json)
{
    return core::JsonReader(json, QStringLiteral("promotion condition"));
}

} // namespace

using recordjson::orNull;

PointRedemptionCondition PointRedemptionCondition::fromJson(const QJsonObject &json)
{
    const auto r = readerOf(json);
    // The values fill the struct by position, so their order must follow the order of the fields
    // in the header.
    return { r.maybeInt(QStringLiteral("product_id")), r.maybeString(QStringLiteral("product_name")),
        r.optInt(QStringLiteral("point")) };
}

QJsonObject PointRedemptionCondition::toJson() const
{
    // A missing product does not drop the key: "product_id" is still written, through orNull.
    return { { QStringLiteral("product_id"), orNull(productId) }, { QStringLiteral("point"), point } };
}

PurchaseDiscountCondition PurchaseDiscountCondition::fromJson(const QJsonObject &json)
{
    const auto r = readerOf(json);
    // Both values are doubles and are matched by position. If the two fields changed places in the
    // struct, this would still compile and store the amount as the discount.
    return { r.optDouble(QStringLiteral("purchase_amount")), r.optDouble(QStringLiteral("discount")) };
}

QJsonObject PurchaseDiscountCondition::toJson() const
{
    return { { QStringLiteral("purchase_amount"), purchaseAmount }, { QStringLiteral("discount"), discount } };
}

ProductDiscountCondition ProductDiscountCondition::fromJson(const QJsonObject &json)
{
    const auto r = readerOf(json);
    ProductDiscountCondition c;
    c.conditionProductId = r.maybeInt(QStringLiteral("condition_product_id"));
    c.conditionProductName = r.maybeString(QStringLiteral("condition_product_name"));
    c.conditionQty = r.optInt(QStringLiteral("condition_qty"));
    c.actionProductId = r.maybeInt(QStringLiteral("action_product_id"));
    c.actionProductName = r.maybeString(QStringLiteral("action_product_name"));
    // A record without a type counts as a percentage, and toJson then writes "percent" out
    // explicitly. Other texts are kept as they are; isPercent compares exactly, so "Percent" with
    // a capital is not a percentage.
    c.discountType = r.optString(QStringLiteral("discount_type"), QStringLiteral("percent"));
    c.discountAmount = r.optDouble(QStringLiteral("discount_amount"));
    return c;
}

QJsonObject ProductDiscountCondition::toJson() const
{
    // The product that must be bought and the product that gets the discount have separate ids,
    // which may be equal or differ. Either can be absent and still has its key written.
    return { { QStringLiteral("condition_product_id"), orNull(conditionProductId) },
        { QStringLiteral("condition_qty"), conditionQty },
        { QStringLiteral("action_product_id"), orNull(actionProductId) },
        { QStringLiteral("discount_type"), discountType }, { QStringLiteral("discount_amount"), discountAmount } };
}

ProductGroupDiscountCondition ProductGroupDiscountCondition::fromJson(const QJsonObject &json)
{
    const auto r = readerOf(json);
    ProductGroupDiscountCondition c;
    // One group id serves this condition; unlike the product condition, it has no separate action
    // side.
    c.conditionProductGroupId = r.maybeInt(QStringLiteral("condition_product_group_id"));
    c.conditionProductGroupName = r.maybeString(QStringLiteral("condition_product_group_name"));
    c.conditionQty = r.optInt(QStringLiteral("condition_qty"));
    c.discountType = r.optString(QStringLiteral("discount_type"), QStringLiteral("percent"));
    c.discountAmount = r.optDouble(QStringLiteral("discount_amount"));
    return c;
}

QJsonObject ProductGroupDiscountCondition::toJson() const
{
    return { { QStringLiteral("condition_product_group_id"), orNull(conditionProductGroupId) },
        { QStringLiteral("condition_qty"), conditionQty }, { QStringLiteral("discount_type"), discountType },
        { QStringLiteral("discount_amount"), discountAmount } };
}

PointDiscountCondition PointDiscountCondition::fromJson(const QJsonObject &json)
{
    const auto r = readerOf(json);
    // Filled by position: the points come first and are read as an integer, then the amount, which
    // may have a fraction.
    return { r.optInt(QStringLiteral("point")), r.optDouble(QStringLiteral("discount_amount")) };
}

QJsonObject PointDiscountCondition::toJson() const
{
    return { { QStringLiteral("point"), point }, { QStringLiteral("discount_amount"), discountAmount } };
}

CategoryDiscountCondition CategoryDiscountCondition::fromJson(const QJsonObject &json)
{
    const auto r = readerOf(json);
    // This kind has no quantity, so neither the reading nor the writing has a "condition_qty" key.
    CategoryDiscountCondition c;
    c.conditionProductCategoryId = r.maybeInt(QStringLiteral("condition_product_category_id"));
    c.conditionCategoryName = r.maybeString(QStringLiteral("condition_category_name"));
    c.discountType = r.optString(QStringLiteral("discount_type"), QStringLiteral("percent"));
    c.discountAmount = r.optDouble(QStringLiteral("discount_amount"));
    return c;
}

QJsonObject CategoryDiscountCondition::toJson() const
{
    return { { QStringLiteral("condition_product_category_id"), orNull(conditionProductCategoryId) },
        { QStringLiteral("discount_type"), discountType }, { QStringLiteral("discount_amount"), discountAmount } };
}

ProductSetDiscountCondition ProductSetDiscountCondition::fromJson(const QJsonObject &json)
{
    const auto r = readerOf(json);
    ProductSetDiscountCondition c;
    // When the reader has no array to give, an empty one takes its place: the loop does nothing
    // and the condition has an empty productSet instead of failing.
    const QJsonArray ids = r.maybeArray(QStringLiteral("product_set")).value_or(QJsonArray());
    for (const QJsonValue &id : ids) {
        const auto value = core::JsonReader::toInteger(id);
        // One bad element rejects the whole condition: for [12, 13.5] the 12 is already in the
        // list when 13.5 throws, and the half-filled record is discarded. Skipping the element
        // instead would silently make the set smaller.
        if (!value)
            throw core::JsonError(QStringLiteral("JSON field \"product_set\": an element is not an integer"));
        c.productSet.append(*value);
    }
    c.discountAmount = r.optDouble(QStringLiteral("discount_amount"));
    return c;
}

QJsonObject ProductSetDiscountCondition::toJson() const
{
    QJsonArray ids;
    // Ids go out in list order with repeats kept, as fromJson keeps them: [5, 5, 7] stays three
    // elements. An empty set is written as an empty array. productNames is left out, so it has to
    // be filled again after reading.
    for (const qint64 id : productSet)
        ids.append(id);
    return { { QStringLiteral("product_set"), ids }, { QStringLiteral("discount_amount"), discountAmount } };
}
