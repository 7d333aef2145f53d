/*
 * Prices the cart's lines and works out their subtotal and VAT, all on the CartState shared with
 * the host. A change either restarts the pause through schedule() or calls calculateNow(); both
 * end in _performCalculation, which tries the device first and the server only when that throws.
 * The result lands in m_state.lastCalculation, then the host is notified, the customer display
 * synced and, when asked for, the automatic promotions run last. A coroutine that still needs the
 * host after an await checks an alive guard first, as the host may be gone by then.
 */
#include "providers/selling/cart_pricing.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "providers/selling/cart_display_push.h"
#include "providers/selling/cart_host.h"
#include "providers/selling/cart_state.h"
#include "services/api/api_exceptions.h"
#include "services/sales/sale_service.h"

#include <QHash>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };
const QString kOwner = QStringLiteral("CartProvider");
const QString kRepriceFailed = QStringLiteral("ไม่สามารถคำนวณราคาใหม่ได้: ");

} // namespace

CartPricing::CartPricing(CartHost &host, CartState &state, std::shared_ptr<SaleService> sales, int pauseMs,
    CartDisplayPush &display, std::function<void()> automaticPromotions)
    : m_host(host)
    , m_state(state)
    , m_saleService(std::move(sales))
    , m_display(display)
    , m_automaticPromotions(std::move(automaticPromotions))
{
    // Starting a running single-shot timer begins its countdown again, so a burst of changes gives
    // one calculation: with a 300 ms pause, calls at 0, 100 and 200 ms calculate once, at about
    // 500 ms.
    m_timer.setSingleShot(true);
    m_timer.setInterval(pauseMs);
    // The host object is the connection's context, so the connection ends with it. A slot cannot
    // await, hence the detached run.
    QObject::connect(&m_timer, &QTimer::timeout, host.hostObject(),
        [this] { core::runDetached(_performCalculation(true), kOwner); });
}

double CartPricing::effectivePrice(const Product &product) const
{
    // A price list that has no price for this product falls through to the product's own price.
    if (const std::optional<qint64> list = m_state.effectivePricelistId()) {
        if (const std::optional<double> listed = product.getPriceFromPricelist(*list))
            return *listed;
    }
    return product.price;
}

CartItem CartPricing::lineFor(const Product &product, double quantity) const
{
    const bool customerList = m_state.customer && m_state.customer->pricelistId;
    CartItem item;
    item.productId = product.id;
    item.productName = product.name;
    item.price = effectivePrice(product);
    item.quantity = quantity;
    item.useTax = product.useTax;
    item.isWeight = product.isWeight;
    item.isSerial = product.isSerial;
    item.productType = product.productType;
    item.productGroupId = product.productGroupId;
    item.categoryId = product.categoryId;
    item.imageUrl = product.fullImageUrl();
    item.appliedPricelistId = m_state.effectivePricelistId();
    if (m_state.pricelistName)
        item.pricelistName = m_state.pricelistName;
    else if (customerList)
        item.pricelistName = QStringLiteral("Customer Pricelist");
    // Under a price list the base price is kept beside the line's price even when the list does
    // not know the product: base 100 and listed 80 gives price 80, original 100; unlisted gives
    // 100 and 100.
    if (m_state.pricelistId || customerList)
        item.originalPrice = product.price;
    return item;
}

void CartPricing::relabelLines()
{
    if (m_state.items.isEmpty())
        return;
    m_host.notifyCartChanged();
    const std::optional<qint64> id = m_state.effectivePricelistId();
    const std::optional<QString> name = m_state.effectivePricelistName();
    for (CartItem &item : m_state.items) {
        item.appliedPricelistId = id;
        item.pricelistName = name;
        // Only the labels change here: a line at 80 with an original price of 100 stays at 80 and
        // no longer carries the 100.
        item.originalPrice.reset();
    }
    kLog.info(QStringLiteral("Relabelled the lines with price list ") + name.value_or(QStringLiteral("(none)")));
    m_host.notifyCartChanged();
}

QCoro::Task<void> CartPricing::repriceWith(QList<Product> products)
{
    auto alive = core::aliveGuard(m_host.hostObject());
    try {
        m_host.notifyCartChanged();
        const std::optional<qint64> id = m_state.effectivePricelistId();
        const std::optional<QString> name = m_state.effectivePricelistName();
        // Maps a product id to its position in `products`; when an id occurs twice the later
        // product wins.
        QHash<qint64, qsizetype> byId;
        for (qsizetype i = 0; i < products.size(); ++i)
            byId.insert(products.at(i).id, i);
        for (CartItem &item : m_state.items) {
            const auto found = byId.constFind(item.productId);
            // A package's price is the package's own, which no price list knows.
            if (found == byId.cend() || item.packagingId != 0)
                continue;
            const Product &product = products.at(*found);
            // Each line starts again from the base price, so nothing of an earlier list remains.
            // With base 100, a list price of 80 gives 80 and original 100; a product not on the
            // list gives 100 and no original price.
            item.price = product.price;
            item.originalPrice.reset();
            if (id) {
                if (const std::optional<double> listed = product.getPriceFromPricelist(*id)) {
                    item.price = *listed;
                    item.originalPrice = product.price;
                }
            }
            item.appliedPricelistId = id;
            item.pricelistName = name;
        }
        m_host.notifyCartChanged();
        if (!m_state.items.isEmpty())
            co_await calculateNow(true);
    } catch (...) {
        // The text is taken inside the handler, while the exception is still the current one.
        // Logging needs no member, so only the error message waits on the guard.
        const QString text = describeCurrentFailure();
        kLog.failure(kRepriceFailed + text);
        if (alive)
            m_host._setError(kRepriceFailed + text);
    }
}

void CartPricing::schedule()
{
    m_timer.start();
}

void CartPricing::stop()
{
    m_timer.stop();
}

QCoro::Task<void> CartPricing::calculateNow(bool calculateAutoPromotion)
{
    // A pause still running would otherwise repeat this calculation shortly afterwards.
    m_timer.stop();
    co_await _performCalculation(calculateAutoPromotion);
}

QCoro::Task<void> CartPricing::_performCalculation(bool calculateAutoPromotion)
{
    auto alive = core::aliveGuard(m_host.hostObject());
    // An empty cart drops the last calculation, so no totals of removed lines linger, and skips
    // the promotions even when they were asked for.
    if (m_state.items.isEmpty()) {
        m_state.lastCalculation.reset();
        m_state.isCalculating = false;
        m_host.notifyCartChanged();
        m_display.sync();
        co_return;
    }
    m_state.isCalculating = true;
    m_host.notifyCartChanged();
    std::exception_ptr failure;
    try {
        co_await _performLocalCalculation();
        if (!alive)
            co_return;
        m_state.isCalculating = false;
        m_host.notifyCartChanged();
        m_display.sync();
        // Runs after the new calculation is stored and announced, so the promotions work from
        // current totals.
        if (calculateAutoPromotion)
            m_automaticPromotions();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // A failed calculation leaves the previous lastCalculation in place, as it is assigned only on
    // success.
    kLog.warning(QStringLiteral("Failed to calculate cart: ") + describeFailure(failure));
    m_state.isCalculating = false;
    m_host.notifyCartChanged();
    m_display.sync();
}

QCoro::Task<void> CartPricing::_performLocalCalculation()
{
    try {
        m_state.lastCalculation = CartCalculation::local(m_state.items, VatSettings::from(m_shopSettings.get()));
        co_return;
    } catch (const std::exception &e) {
        kLog.failure(QStringLiteral("Local calculation failed: ") + QString::fromUtf8(e.what()));
    }
    // A handler cannot contain co_await, so success returns inside the try and a failure falls
    // through to here. Only std::exception types take this road; anything else goes up to
    // _performCalculation.
    co_await _performApiCalculation();
}

QCoro::Task<void> CartPricing::_performApiCalculation()
{
    auto alive = core::aliveGuard(m_host.hostObject());
    // The local copy keeps the service alive across the await, even if this object is destroyed
    // meanwhile.
    const std::shared_ptr<SaleService> service = m_saleService;
    QList<QJsonObject> lines;
    for (const CartItem &item : std::as_const(m_state.items)) {
        lines.append({ { QStringLiteral("product_id"), item.productId }, { QStringLiteral("quantity"), item.quantity },
            { QStringLiteral("price"), item.price } });
    }
    try {
        const CartCalculation calculation = co_await service->calculateCart(lines);
        if (!alive)
            co_return;
        m_state.lastCalculation = calculation;
        kLog.success(QStringLiteral("API Calculation Complete"));
    } catch (...) {
        kLog.failure(QStringLiteral("API calculation failed: ") + describeCurrentFailure());
        // Passed on so that _performCalculation clears isCalculating and notifies.
        throw;
    }
}
