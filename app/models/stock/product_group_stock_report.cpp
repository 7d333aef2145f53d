/*
 * Turns the product-group stock reply into nested values and sums them up. The report reader first
 * finds the body, then passes the elements of "report" to the group reader, which in turn passes
 * the elements of "products" to the variant reader. The two value sums run over the variants kept
 * in a group and change nothing, so they follow whatever that list holds at the time of the call.
 */
#include "models/stock/product_group_stock_report.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

ProductGroupVariantStock ProductGroupVariantStock::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_group_variant"));
    ProductGroupVariantStock variant;
    variant.productId = reader.optInt(QStringLiteral("product_id"));
    variant.productName = reader.optString(QStringLiteral("product_name"));
    variant.barcode = reader.maybeString(QStringLiteral("barcode"));
    variant.price = reader.optDouble(QStringLiteral("price"));
    variant.cost = reader.optDouble(QStringLiteral("cost"));
    variant.stockQuantity = reader.optDouble(QStringLiteral("stock_quantity"));
    return variant;
}

ProductGroupStockItem ProductGroupStockItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_group_stock"));
    ProductGroupStockItem item;
    item.groupId = reader.optInt(QStringLiteral("group_id"));
    item.groupName = reader.optString(QStringLiteral("group_name"));
    item.categoryId = reader.optInt(QStringLiteral("category_id"));
    item.categoryName = reader.optString(QStringLiteral("category_name"));
    item.totalStock = reader.optDouble(QStringLiteral("total_stock"));
    // The result is dropped, so a base price does not reach the item.
    reader.maybeDouble(QStringLiteral("base_price")); // kind only
    // Without the list the products stay empty, and both value sums give 0.
    if (const auto items = reader.maybeArray(QStringLiteral("products")))
        item.products = recordjson::listOf<ProductGroupVariantStock>(*items, QStringLiteral("products"));
    return item;
}

double ProductGroupStockItem::totalValueAtPrice() const
{
    // Stock 3 at price 20.0 and stock 2 at 5.5 give 60 + 11 = 71; totalStock plays no part.
    double sum = 0.0;
    for (const ProductGroupVariantStock &variant : products)
        sum += variant.stockQuantity * variant.price;
    return sum;
}

double ProductGroupStockItem::totalValueAtCost() const
{
    double sum = 0.0;
    for (const ProductGroupVariantStock &variant : products)
        sum += variant.stockQuantity * variant.cost;
    return sum;
}

ProductGroupStockReport ProductGroupStockReport::fromJson(const QJsonObject &json)
{
    // A missing key gives undefined, which is told apart from an explicit null, yet both leave the
    // reply itself as the body. Any other kind than an object, such as a list, throws.
    const QJsonValue data = json.value(u"data");
    QJsonObject body = json;
    if (!data.isUndefined() && !data.isNull()) {
        if (!data.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"data\": not an object"));
        body = data.toObject();
    }
    const core::JsonReader reader(body, QStringLiteral("product_group_stock_report"));
    reader.maybeInt(QStringLiteral("stock_location_id")); // kind only
    ProductGroupStockReport report;
    if (const auto items = reader.maybeArray(QStringLiteral("report")))
        report.report = recordjson::listOf<ProductGroupStockItem>(*items, QStringLiteral("report"));
    return report;
}
