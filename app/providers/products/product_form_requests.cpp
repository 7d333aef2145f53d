/*
 * Saves a product form through the catalogue and reads a product's stock; the save then offers the
 * product to the label scale, but only while the form that asked still exists.
 */
#include "providers/products/product_form_requests.h"

#include "services/products/product_service.h"
#include "services/products/scale_service.h"

#include <stdexcept>

namespace productrequests {

QCoro::Task<std::optional<Saved>> save(QPointer<ProductProvider> products, QPointer<QObject> owner, Request request)
{
    if (!products)
        throw std::runtime_error("The product catalogue is gone");
    Saved saved;
    if (request.editedId)
        saved.result = co_await products->updateProduct(*request.editedId, request.record, request.image);
    else
        saved.result = co_await products->createProduct(request.record, request.image);
    // The owner can be destroyed while the catalogue answers. The product is saved by then, so the
    // empty result means only that the scale was not asked.
    if (!owner)
        co_return std::nullopt;
    const ScaleService scale;
    saved.scaleWarning = co_await sendSavedProductToScale(request.record, request.scaleAddress, scale);
    co_return saved;
}

QCoro::Task<QJsonObject> stockLevels(qint64 productId)
{
    const ProductService service;
    co_return co_await service.getProductStockLevels(productId);
}

} // namespace productrequests
