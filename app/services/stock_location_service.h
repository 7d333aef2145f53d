#pragma once
// The REST client of the shop server's "/stock-locations" resource, as far as the session needs
// it: the on-hand quantities of every product in one location.
#include "services/base_api_service.h"

#include <QJsonObject>
#include <QList>

class StockLocationService final : public BaseApiService
{
public:
    StockLocationService();

    // GET "/stock-locations/<id>/products" without paging. The answer's "data" may be a list of
    // maps with "product_id" and "current_quantity" (answered as they are), a map holding such a
    // list under "products", or a map from product id to quantity (turned into such maps); any
    // other form is a failure. Failures pass through handleError and reach the caller.
    QCoro::Task<QList<QJsonObject>> getAllProductsInStockLocation(qint64 stockLocationId) const;

    // The reading of "data" above, on its own; throws core::JsonError for another form.
    static QList<QJsonObject> readStockData(const QJsonValue &data);
};
