/*
 * Turns the stock answer for one product into records and back again. ProductStockLevels::fromJson
 * reads the product's own fields and has recordjson::listOf build the ProductStockLevel rows; its
 * toJson calls toJson on each row. Reading and writing name the same keys, so a key renamed in one
 * direction must be renamed in the other.
 */
#include "models/products/product_stock_level.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

#include <QJsonArray>

ProductStockLevel ProductStockLevel::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_stock_level"));
    ProductStockLevel row;
    row.locationId = reader.requireInt(QStringLiteral("location_id"));
    row.locationName = reader.requireString(QStringLiteral("location_name"));
    row.locationDescription = reader.maybeString(QStringLiteral("location_description"));
    row.quantity = reader.requireDouble(QStringLiteral("quantity"));
    row.lastUpdated = recordjson::maybeDateTime(reader, QStringLiteral("last_updated"));
    return row;
}

QJsonObject ProductStockLevel::toJson() const
{
    // An absent description or date does not drop its key: the optionals go through orNull and
    // dateTimeValue, so the object has the same five keys for each row.
    return QJsonObject {
        { QStringLiteral("location_id"), locationId },
        { QStringLiteral("location_name"), locationName },
        { QStringLiteral("location_description"), recordjson::orNull(locationDescription) },
        { QStringLiteral("quantity"), quantity },
        { QStringLiteral("last_updated"), recordjson::dateTimeValue(lastUpdated) },
    };
}

ProductStockLevels ProductStockLevels::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_stock_levels"));
    ProductStockLevels levels;
    levels.productId = reader.requireInt(QStringLiteral("product_id"));
    levels.productName = reader.requireString(QStringLiteral("product_name"));
    levels.productBarcode = reader.maybeString(QStringLiteral("product_barcode"));
    // The total is taken as sent. It is neither summed from the rows nor compared with them, so
    // code that changes a row's quantity must set totalStock itself.
    levels.totalStock = reader.requireDouble(QStringLiteral("total_stock"));
    levels.stockLevels = recordjson::listOf<ProductStockLevel>(
        reader.requireArray(QStringLiteral("stock_levels")), QStringLiteral("stock_levels"));
    return levels;
}

QJsonObject ProductStockLevels::toJson() const
{
    // With no rows this stays an empty array, so "stock_levels" is still written as a list, which
    // fromJson requires.
    QJsonArray rows;
    for (const ProductStockLevel &row : stockLevels)
        rows.append(row.toJson());
    return QJsonObject {
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("product_name"), productName },
        { QStringLiteral("product_barcode"), recordjson::orNull(productBarcode) },
        { QStringLiteral("total_stock"), totalStock },
        { QStringLiteral("stock_levels"), rows },
    };
}
