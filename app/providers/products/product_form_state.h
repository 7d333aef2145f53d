#pragma once
// The requests of the product form, owned by the form. Its save: the product updated (with its
// picture when it changed) or created through the catalogue holder, then a weighed product sent
// on to the label scale, whose outcome never undoes the save. Failures are thrown (a field
// refusal of the save as ValidationException).
#include "models/products/product.h"
#include "providers/products/product_provider.h"
#include "services/products/label_scale_upload.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <optional>

class ProductFormState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductFormState)

public:
    struct Saved
    {
        ProductSaveResult result;
        std::optional<LabelScaleWarning> scaleWarning; // the orange message of the scale, if any
    };

    struct Request
    {
        std::optional<qint64> editedId; // none: a new product
        Product record;
        std::optional<QString> image; // the picture file to send, none to keep it
        std::optional<QString> scaleAddress;
    };

    explicit ProductFormState(ProductProvider &products, QObject *parent = nullptr);

    // None when the state (with its form) went before the scale's turn: the scale is then not
    // asked.
    QCoro::Task<std::optional<Saved>> save(Request request);

    // The product's stock in every location as the server answers it; a failure is thrown.
    static QCoro::Task<QJsonObject> stockLevels(qint64 productId);

    // Deletes the product from the catalogue; a failure is thrown.
    QCoro::Task<void> deleteProduct(qint64 id);

private:
    ProductProvider &m_products;
};
