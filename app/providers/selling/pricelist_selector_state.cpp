/*
 * Keeps the price-list options for the selling screen and puts a picked one into effect on the
 * cart. The list in effect is not stored here: it is read from the cart on each question, so the
 * answers follow changes made elsewhere. loadOptions has to finish before apply can show a list's
 * name, because apply finds it by id among the loaded options.
 */
#include "providers/selling/pricelist_selector_state.h"

#include "core/console_log.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "services/pricelists/pricelist_service.h"

PricelistSelectorState::PricelistSelectorState(CartProvider &cart, ProductProvider &products, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_cart(&cart)
    , m_products(&products)
{
}

QString PricelistSelectorState::normalName()
{
    return QStringLiteral("ราคาปกติ");
}

std::optional<qint64> PricelistSelectorState::idOf(const QJsonObject &option)
{
    // A missing, null or text id gives nullopt, the same value that stands for the normal price.
    const QJsonValue id = option.value(u"id");
    return id.isDouble() ? std::optional<qint64>(qint64(id.toDouble())) : std::nullopt;
}

std::optional<qint64> PricelistSelectorState::effectiveId() const
{
    return m_cart ? m_cart->effectivePricelistId() : std::nullopt;
}

std::optional<QString> PricelistSelectorState::mismatchedCustomer(std::optional<qint64> id) const
{
    if (!m_cart)
        return std::nullopt;
    const auto &customer = m_cart->selectedCustomer();
    // With a customer on list 3, a pick of list 5 or of no list returns the name; a pick of 3
    // returns nothing.
    if (customer && customer->pricelistId != id)
        return customer->name;
    return std::nullopt;
}

QCoro::Task<void> PricelistSelectorState::loadOptions()
{
    // This object may be destroyed during the wait, so members are touched afterwards only while
    // self is set.
    const QPointer<PricelistSelectorState> self(this);
    m_loading = true;
    try {
        QList<QJsonObject> options = co_await PricelistService().getPricelistOptions();
        if (!self)
            co_return;
        m_options = std::move(options);
    } catch (...) {
        if (!self)
            co_return;
    }
    m_loading = false;
}

QCoro::Task<void> PricelistSelectorState::apply(std::optional<qint64> id, bool dropCustomer)
{
    if (!m_cart)
        co_return;
    QPointer<CartProvider> cart = m_cart;
    if (dropCustomer)
        cart->clearCustomer();
    // Stays the normal name when id is empty or matches no loaded option.
    QString name = normalName();
    for (const QJsonObject &o : std::as_const(m_options))
        if (idOf(o) == id)
            name = o.value(u"name").toString();
    cart->setSelectedPricelist(id, name);
    const QList<Product> products = m_products ? m_products->products() : QList<Product>();
    try {
        co_await cart->recalculateCartPricesWithProducts(products);
    } catch (const std::exception &e) {
        core::Logger(QStringLiteral("PricelistSelectorNew"))
            .given(QStringLiteral("❌ Error changing pricelist: ") + QString::fromUtf8(e.what()));
    }
}
