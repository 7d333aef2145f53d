#pragma once
// What the resource form decides: the service products it offers (product type 2 of the
// catalogue), the link shown and the one sent, the name check and the create or change with its
// message. In a change, what the user cleared (the description, the link by "ไม่ผูกกับสินค้า")
// is sent as null so it goes; a link the form could not show (no catalogue, not a service
// product) is not sent, so it stays. Owns the form's own ResourceProvider. Owned by its screen.
#include "core/change_notifier.h"
#include "models/products/product.h"
#include "providers/bookings/resource_provider.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class ProductProvider;

class ResourceFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceFormState)

public:
    // What the form holds when the save is pressed.
    struct Values
    {
        QString name;
        QString resourceType;
        QString description;
        QString color;
        bool isActive = true;
        QString displayOrder;
    };
    struct Choice
    {
        std::optional<qint64> productId;
        QString text;
    };

    ResourceFormState(ProductProvider &products, std::optional<Resource> resource, QObject *parent = nullptr);

    bool isEditing() const { return m_resource.has_value(); }
    const std::optional<Resource> &resource() const { return m_resource; }
    bool isSaving() const { return m_saving; }

    // The catalogue, once, for the product choices.
    QCoro::Task<void> loadProducts();
    // "ไม่ผูกกับสินค้า", then each service product as "name (barcode)".
    QList<Choice> productChoices() const;
    // The link the drop-down shows: the held one when the catalogue holds it as a service product.
    std::optional<qint64> shownProductId() const;
    void chooseProduct(std::optional<qint64> productId);

    // The display order a text reads as: decimal with a sign, or hexadecimal after "0x"; else 0.
    static qint64 displayOrderOf(const QString &text);
    QCoro::Task<Outcome> save(Values values);

private:
    ProductProvider &m_products;
    ResourceProvider m_resources;
    std::optional<Resource> m_resource;
    QList<Product> m_services;
    bool m_productsLoaded = false;
    std::optional<qint64> m_productId;
    bool m_productChosen = false;
    bool m_saving = false;
};
