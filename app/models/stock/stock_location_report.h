#pragma once
// The stock report replies of one location (a page of its products with the server's totals) and
// of every location at once, and the report screen's light copy of a location for its picker.
// Plain values made only by their readers; never cached.
#include "models/shared/pagination.h"
#include "models/stock/stock_location.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Reading rules of every report record: integers and texts by kind, reals from any number,
// lists of objects; missing or null keys take the defaults; anything else throws core::JsonError.

struct StockLocationSummary final
{
    qint64 totalProducts = 0;
    qint64 productsLowStock = 0;
    qint64 productsOutOfStock = 0;
    double totalValueAtCost = 0.0;
    double totalValueAtPrice = 0.0;

    static StockLocationSummary fromJson(const QJsonObject &json);
};

struct StockLocationReport final
{
    QString locationName;
    QString locationDescription;
    QList<StockLocationProduct> products;
    std::optional<Pagination> pagination;
    StockLocationSummary summary;

    static StockLocationReport fromJson(const QJsonObject &json);
};

// The server's grand total; read for its kinds only (the screens compute their own totals).
struct GrandSummary final
{
    static GrandSummary fromJson(const QJsonObject &json);
};

struct AllStockLocationReport final
{
    QList<StockLocationReport> locations;

    static AllStockLocationReport fromJson(const QJsonObject &json);
};

struct SimpleStockLocation final
{
    qint64 id = 0;
    QString name;
    QString description;

    static SimpleStockLocation fromStockLocation(const StockLocation &location);
};
