#pragma once
// The REST client of the shop server's "/product-pins" resource, as far as the session needs it:
// the pinned positions of the selling grid.
#include "models/product_pin.h"
#include "services/base_api_service.h"

#include <QList>

class ProductPinService final : public BaseApiService
{
public:
    ProductPinService();

    // GET "/product-pins"; the "data" list. Failures pass through handleError
    // ("ไม่สามารถดึงข้อมูล Product Pins ได้") and reach the caller.
    QCoro::Task<QList<ProductPin>> getProductPins() const;
};
