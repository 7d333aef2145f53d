#pragma once
// The REST client of the shop server's "/stock-locations" resource: the locations (paged, all,
// the default one), their changes, the stock of one location (whole, for the counter's cache, or
// as report pages), the report of every location and a location's report workbook. Keeps no
// state; each owner makes its own.
#include "models/shared/pagination.h"
#include "models/stock/stock_location.h"
#include "models/stock/stock_location_report.h"
#include "services/api/base_api_service.h"

#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

class StockLocationService final : public BaseApiService
{
public:
    StockLocationService();

    // Gets the product maps of a location's whole stock as they are read.
    using RecordSink = std::function<void(const QJsonObject &record)>;

    // Every failure passes through handleError with the operation's name and reaches the caller;
    // a refused delete (409) reaches it as a SmartDeleteException.
    QCoro::Task<PaginationResponse<StockLocation>> getStockLocations(
        std::optional<bool> isActive, int perPage, int page, std::optional<QString> search) const;
    // The first default, active location; a failure when the server has none.
    QCoro::Task<StockLocation> getDefaultStockLocation() const;
    QCoro::Task<QList<StockLocation>> getAllStockLocations(std::optional<bool> isActive = std::nullopt) const;
    QCoro::Task<StockLocation> createStockLocation(StockLocation location) const;
    QCoro::Task<StockLocation> updateStockLocation(qint64 id, StockLocation location) const;
    QCoro::Task<void> deleteStockLocation(qint64 id) const;
    // One page (50 products) of a location's report.
    QCoro::Task<StockLocationReport> getStockLocationProducts(qint64 locationId, std::optional<qint64> categoryId,
        int page, std::optional<QString> search, std::optional<QString> stockStatus) const;
    // GET "/stock-locations/<id>/products" without paging, read as it streams: `each` gets every
    // product map (any form readStockData reads) in order, on the request's reading thread, so it
    // must touch nothing but its own; a throw refuses the answer. Answers how many there were.
    QCoro::Task<qint64> getAllProductsInStockLocation(qint64 stockLocationId, RecordSink each) const;
    QCoro::Task<AllStockLocationReport> getAllStockLocationProducts() const;
    // The workbook's bytes in the answer's rawBody.
    QCoro::Task<ApiResponse> downloadStockLocationReport(std::optional<qint64> categoryId, qint64 locationId,
        std::optional<QString> search, std::optional<QString> stockStatus) const;

    // The answer's "data" of a whole location: a list of product maps (as they are), a map
    // holding such a list under "products", or a map from product id to quantity (turned into
    // maps of "product_id" and "current_quantity"). Another form, a key that is not a decimal
    // integer or a quantity that is not a number throws core::JsonError.
    static QList<QJsonObject> readStockData(const QJsonValue &data);
};
