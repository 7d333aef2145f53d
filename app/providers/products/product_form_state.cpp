/*
 * Carries the product form's requests to the catalogue, the stock service and the label scale. The
 * catalogue is held by reference, so it has to outlive this object.
 */
#include "providers/products/product_form_state.h"

#include "services/products/product_service.h"
#include "services/products/scale_service.h"

#include <QPointer>
#include <stdexcept>

ProductFormState::ProductFormState(ProductProvider &products, QObject *parent)
    : QObject(parent)
    , m_products(products)
{
}

QCoro::Task<std::optional<ProductFormState::Saved>> ProductFormState::save(Request request)
{
    // Taken before the first wait, because `this` may be destroyed during it and could not be
    // tested afterwards.
    const QPointer<ProductFormState> owner(this);
    const QPointer<ProductProvider> products(&m_products);
    if (!products)
        throw std::runtime_error("The product catalogue is gone");
    Saved saved;
    if (request.editedId)
        saved.result = co_await products->updateProduct(*request.editedId, request.record, request.image);
    else
        saved.result = co_await products->createProduct(request.record, request.image);
    // From here on only locals and the request are used, so a form closed during the scale's turn
    // does no harm to this coroutine.
    if (!owner)
        co_return std::nullopt;
    const ScaleService scale;
    saved.scaleWarning = co_await sendSavedProductToScale(request.record, request.scaleAddress, scale);
    co_return saved;
}

QCoro::Task<QJsonObject> ProductFormState::stockLevels(qint64 productId)
{
    const ProductService service;
    // Awaited here instead of passing the task on, so that `service` lives until the answer has
    // come.
    co_return co_await service.getProductStockLevels(productId);
}

QCoro::Task<void> ProductFormState::deleteProduct(qint64 id)
{
    co_await m_products.deleteProduct(id);
}
