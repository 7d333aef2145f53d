#pragma once
// The REST client of the shop server's "/product-pins" resource: the pinned positions of the
// selling screen's favourites board. Keeps no state.
#include "models/pins/product_pin.h"
#include "services/api/base_api_service.h"

#include <QList>

class ProductPinService final : public BaseApiService
{
public:
    ProductPinService();

    // Failures pass through handleError and reach the caller.
    QCoro::Task<QList<ProductPin>> getProductPins() const;
    // POST {"id", "product_id", "type"}: the server creates the position or replaces its item.
    QCoro::Task<ProductPin> createOrUpdatePin(qint64 pinId, qint64 productId, qint64 type) const;
    QCoro::Task<void> deletePin(qint64 pinId) const;
};
