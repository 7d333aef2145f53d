/*
 * Turns stock report replies into plain records from the outside in: the report over many
 * locations reads a list of single-location reports, and each of those reads its product lines,
 * page details and totals. The readers go through a JsonReader, so a value of the wrong kind stops
 * the whole reply with an exception instead of leaving a half-filled report.
 */
#include "models/stock/stock_location_report.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

namespace {

// Gives an empty list when the key is missing or null, so callers can loop over the result without
// a test.
template <class T> QList<T> listAt(const core::JsonReader &reader, const QString &key)
{
    const auto items = reader.maybeArray(key);
    return items ? recordjson::listOf<T>(*items, key) : QList<T>();
}

} // namespace

StockLocationSummary StockLocationSummary::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("summary"));
    StockLocationSummary summary;
    summary.totalProducts = reader.optInt(QStringLiteral("total_products"));
    summary.productsLowStock = reader.optInt(QStringLiteral("products_low_stock"));
    summary.productsOutOfStock = reader.optInt(QStringLiteral("products_out_of_stock"));
    summary.totalValueAtCost = reader.optDouble(QStringLiteral("total_value_at_cost"));
    summary.totalValueAtPrice = reader.optDouble(QStringLiteral("total_value_at_price"));
    reader.maybeInt(QStringLiteral("products_with_stock")); // kind only
    return summary;
}

StockLocationReport StockLocationReport::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("stock_location_report"));
    StockLocationReport report;
    reader.maybeInt(QStringLiteral("location_id")); // kind only
    report.locationName = reader.optString(QStringLiteral("location_name"));
    report.locationDescription = reader.optString(QStringLiteral("location_description"));
    report.products = listAt<StockLocationProduct>(reader, QStringLiteral("products"));
    if (const auto page = reader.maybeObject(QStringLiteral("pagination")))
        report.pagination = Pagination::fromJson(*page);
    // Without a summary an empty object is read in its place, which leaves the totals at 0;
    // pagination stays unset instead, so a caller can tell that no page was named.
    report.summary
        = StockLocationSummary::fromJson(reader.maybeObject(QStringLiteral("summary")).value_or(QJsonObject()));
    return report;
}

GrandSummary GrandSummary::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("grand_summary"));
    // The returned values are dropped, but the calls must stay: they throw on a wrong kind.
    for (const QString &key : { QStringLiteral("total_locations"), QStringLiteral("total_products"),
             QStringLiteral("total_products_with_stock") })
        reader.maybeInt(key);
    for (const QString &key : { QStringLiteral("total_value_at_cost"), QStringLiteral("total_value_at_price") })
        reader.maybeDouble(key);
    return GrandSummary();
}

AllStockLocationReport AllStockLocationReport::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("all_stock_location_report"));
    AllStockLocationReport report;
    report.locations = listAt<StockLocationReport>(reader, QStringLiteral("locations"));
    // A malformed grand total fails the whole report, although its result is not kept.
    if (const auto grand = reader.maybeObject(QStringLiteral("grand_summary")))
        GrandSummary::fromJson(*grand);
    return report;
}

// A missing description becomes an empty text, so the copy cannot tell the two apart.
SimpleStockLocation SimpleStockLocation::fromStockLocation(const StockLocation &location)
{
    return SimpleStockLocation { location.id, location.name, location.description.value_or(QString()) };
}
