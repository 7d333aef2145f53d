#pragma once
// The REST client of the bills of materials ("/bom/product/{id}"): a bill is read whole and
// written whole. The materials on offer come from its own ProductService.
#include "models/products/bom_item.h"
#include "models/products/product.h"
#include "services/api/base_api_service.h"
#include "services/products/product_service.h"

#include <QList>

class BomService final : public BaseApiService
{
public:
    BomService();

    // GET: the product's bill. Failures pass through handleError and propagate.
    QCoro::Task<BomResponse> getBomItems(qint64 productId) const;
    // POST {"items": [...]}: the server replaces the whole bill (an empty list removes it) and
    // answers the bill as it now stores it.
    QCoro::Task<BomResponse> createOrUpdateBomItems(qint64 productId, QList<BomItem> items) const;
    // The active products of type 1 or 5, in the order received.
    QCoro::Task<QList<Product>> getStockableProducts(QString search = {}) const;

private:
    ProductService m_productService;
};
