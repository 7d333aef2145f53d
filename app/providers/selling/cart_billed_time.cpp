// CartProvider's part in keeping a resource timer's billed time until the sale that holds it is
// recorded (ResourceTimerStore): what the cart holds, the cashier's removals, and the billed time
// brought back at the counter's start.
#include "providers/selling/cart_provider.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "providers/products/product_provider.h"
#include "services/api/api_exceptions.h"
#include "services/bookings/resource_timer_store.h"

namespace {

const core::Logger kBilledLog { QStringLiteral("CartProvider") };

void addProducts(QSet<qint64> &into, const QList<CartItem> &lines)
{
    for (const CartItem &line : lines)
        into.insert(line.productId);
}

} // namespace

// The line goes before the billed times are compared: dropBilledTimeNotHeld looks at what is still
// held, so in the other order it would find the product in the cart and keep its time.
void CartProvider::removeItem(qint64 productId)
{
    m_lines.remove(productId);
    dropBilledTimeNotHeld();
}

void CartProvider::removeItemAt(qsizetype index)
{
    m_lines.removeAt(index);
    dropBilledTimeNotHeld();
}

QCoro::Task<bool> CartProvider::deleteHeldBill(qint64 holdNumber)
{
    // The provider can be destroyed while the removal is awaited, so the guard is taken before it
    // and asked before any member is used again.
    auto alive = core::aliveGuard(this);
    const bool deleted = co_await m_heldBills.remove(holdNumber);
    if (alive && deleted)
        dropBilledTimeNotHeld();
    co_return deleted;
}

QCoro::Task<void> CartProvider::clearCartByHand()
{
    auto alive = core::aliveGuard(this);
    co_await clearCart();
    if (alive)
        dropBilledTimeNotHeld();
}

// Gathers product ids from the cart, the held bills and the open lines of the pending sale.
// Quantities play no part: one remaining line anywhere is enough to keep a product's billed time.
QSet<qint64> CartProvider::productsHeld()
{
    QSet<qint64> held;
    addProducts(held, m_state.items);
    for (const HeldBill &bill : m_heldBills.bills())
        addProducts(held, bill.items);
    addProducts(held, m_pending.openLines());
    return held;
}

// Forgets the billed times whose product is held nowhere: with times for products 7 and 9 and only
// 9 held, 7 is forgotten. A failure of the store is logged and goes no further, so the removal
// that led here still stands.
void CartProvider::dropBilledTimeNotHeld()
{
    try {
        const QList<BilledTime> billed = ResourceTimerStore::billed();
        if (billed.isEmpty())
            return;
        const QSet<qint64> held = productsHeld();
        QSet<qint64> gone;
        for (const BilledTime &time : billed) {
            if (!held.contains(time.productId))
                gone.insert(time.productId);
        }
        if (!gone.isEmpty())
            ResourceTimerStore::forgetBilled(gone);
    } catch (const std::exception &failure) {
        kBilledLog.failure(QStringLiteral("Billed time not updated: ") + describeFailure(failure));
    }
}

// Answers how many billed times became cart lines; 0 also when the store could not be read or an
// object went away during the load.
QCoro::Task<int> CartProvider::restoreBilledTime(ProductProvider &products)
{
    auto alive = core::aliveGuard(this);
    QList<BilledTime> billed;
    try {
        billed = ResourceTimerStore::billed();
    } catch (const std::exception &failure) {
        kBilledLog.failure(QStringLiteral("Billed time not read: ") + describeFailure(failure));
        co_return 0;
    }
    // One store wins: a time whose product a restored cart, a held bill or the pending sale
    // already holds is billed there, never again here.
    const QSet<qint64> held = productsHeld();
    billed.removeIf([&held](const BilledTime &time) { return held.contains(time.productId); });
    if (billed.isEmpty())
        co_return 0;
    // The catalogue came by reference and may be destroyed during the load, so it is watched and
    // checked together with the provider.
    const QPointer<ProductProvider> catalogue(&products);
    if (catalogue->products().isEmpty())
        co_await catalogue->loadProducts();
    if (!alive || !catalogue)
        co_return 0;
    int added = 0;
    for (const BilledTime &time : std::as_const(billed)) {
        const QList<Product> &known = catalogue->products();
        const auto found = std::find_if(
            known.cbegin(), known.cend(), [&time](const Product &product) { return product.id == time.productId; });
        if (found == known.cend()) {
            kBilledLog.warning(QStringLiteral("Billed time kept: its product is not in the catalogue: ")
                + QString::number(time.productId));
            // Nothing is forgotten here, so the time stays in the store for a later start.
            continue;
        }
        // The hours become the line's quantity: 2 hours give quantity 2. A refused line is not
        // counted.
        if (addProductWithQuantity(*found, time.hours))
            ++added;
    }
    co_return added;
}
