/*
 * Holds what a resource form offers and sends, above all its link to a service product. The shared
 * catalogue is loaded and filtered into the form's own list, which feeds both the choices and the
 * link shown. A save sends the user's choice, or else the shown link, and leaves out a link the
 * form could not show. The form can close during either request, so each checks that it still
 * exists before changing its state.
 */
#include "providers/bookings/resource_form_state.h"

#include "providers/products/product_provider.h"
#include "services/api/api_exceptions.h"

#include <QPointer>

ResourceFormState::ResourceFormState(ProductProvider &products, std::optional<Resource> resource, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_products(products)
    , m_resource(std::move(resource))
{
    if (m_resource)
        m_productId = m_resource->serviceProductId;
}

QCoro::Task<void> ResourceFormState::loadProducts()
{
    const QPointer<ResourceFormState> alive(this);
    // A failure here goes to the caller and leaves the previous choices in place.
    co_await m_products.loadProducts();
    if (!alive)
        co_return;
    // Emptied first so that a second load does not list each product twice.
    m_services.clear();
    for (const Product &product : m_products.products())
        if (product.productType == Product::kService)
            m_services.append(product);
    m_productsLoaded = true;
    notifyListeners();
}

QList<ResourceFormState::Choice> ResourceFormState::productChoices() const
{
    // The choice without a product comes first and is there even when no service products are
    // loaded.
    QList<Choice> choices { Choice { std::nullopt, QStringLiteral("ไม่ผูกกับสินค้า") } };
    for (const Product &product : m_services)
        choices.append(Choice { product.id,
            product.name + QStringLiteral(" (")
                + (product.barcode && !product.barcode->isEmpty() ? *product.barcode : QStringLiteral("No Barcode"))
                + u')' });
    return choices;
}

std::optional<qint64> ResourceFormState::shownProductId() const
{
    if (!m_productId)
        return std::nullopt;
    // A held link to a product missing from the loaded services shows as none, while m_productId
    // keeps it.
    for (const Product &product : m_services)
        if (product.id == *m_productId)
            return m_productId;
    return std::nullopt;
}

void ResourceFormState::chooseProduct(std::optional<qint64> productId)
{
    m_productId = productId;
    // Tells "the user chose no product" apart from "nothing was chosen"; both can leave
    // m_productId empty, but only the first may remove a stored link.
    m_productChosen = true;
    notifyListeners();
}

qint64 ResourceFormState::displayOrderOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // "0x1F" reads as 31, " 12 " as 12 and "-3" as -3. The prefix is cut off before the base 16
    // reading; an empty, malformed or too large text leaves ok false and gives 0.
    const qint64 value = trimmed.startsWith(u"0x") || trimmed.startsWith(u"0X") ? trimmed.mid(2).toLongLong(&ok, 16)
                                                                                : trimmed.toLongLong(&ok, 10);
    return ok ? value : 0;
}

QCoro::Task<Outcome> ResourceFormState::save(Values values)
{
    if (m_saving)
        co_return Outcome {};
    if (values.name.isEmpty())
        co_return Outcome { false, QStringLiteral("กรุณากรอกชื่อทรัพยากร") };
    const QPointer<ResourceFormState> alive(this);
    m_saving = true;
    notifyListeners();
    const std::optional<QString> description
        = values.description.isEmpty() ? std::nullopt : std::optional<QString>(values.description);
    // The link sent: the one chosen, else the one shown; a link the form never showed is kept.
    const std::optional<qint64> link = m_productChosen ? m_productId : shownProductId();
    Outcome outcome;
    try {
        if (m_resource) {
            ResourceUpdate update;
            update.name = values.name;
            update.resourceType = values.resourceType;
            update.description = description;
            update.color = std::optional<QString>(values.color);
            update.isActive = values.isActive;
            // With a stored link 7 that is not among the services and no choice made, link is
            // empty and the field is left unset, so 7 stays. Choosing no product makes the first
            // test true and sends the empty link, which removes it.
            if (m_productChosen || link || !m_resource->serviceProductId)
                update.serviceProductId = link;
            update.displayOrder = displayOrderOf(values.displayOrder);
            co_await m_resources.updateResource(m_resource->id, update);
        } else {
            ResourceInput input { values.name, values.resourceType, description, values.color, values.isActive, link,
                displayOrderOf(values.displayOrder) };
            co_await m_resources.createResource(input);
        }
        outcome
            = Outcome { true, isEditing() ? QStringLiteral("อัปเดตทรัพยากรสำเร็จ") : QStringLiteral("สร้างทรัพยากรสำเร็จ") };
    } catch (...) {
        outcome = Outcome { false, QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure() };
    }
    // The outcome is dropped when the form has closed, since no one is left to show it and the
    // members below are gone.
    if (!alive)
        co_return Outcome {};
    m_saving = false;
    notifyListeners();
    co_return outcome;
}
