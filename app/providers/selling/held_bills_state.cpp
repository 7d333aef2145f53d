/*
 * Runs the resuming and deleting of a held bill through the cart and turns its yes or no into an
 * outcome with a text for the page.
 */
#include "providers/selling/held_bills_state.h"

#include "core/coro.h"
#include "providers/selling/cart_provider.h"
#include "utils/translation_provider.h"

HeldBillsState::HeldBillsState(CartProvider &cart, QObject *parent)
    : QObject(parent)
    , m_cart(cart)
{
}

QCoro::Task<Outcome> HeldBillsState::resume(qint64 holdNumber)
{
    // The guard has to exist before the await: the page may destroy this object while the cart is
    // still working.
    auto alive = core::aliveGuard(this);
    CartProvider &cart = m_cart;
    const bool resumed = co_await cart.resumeHeldBill(holdNumber);
    // With the object gone there is nobody to tell, so the cart's message is not read.
    if (!alive)
        co_return Outcome {};
    if (!resumed)
        co_return Outcome { false, cart.errorMessage().value_or(QStringLiteral("Error occurred")) };
    co_return Outcome { true, TranslationExtension::tr(QStringLiteral("bill_resumed_success")) };
}

QCoro::Task<Outcome> HeldBillsState::remove(qint64 holdNumber)
{
    auto alive = core::aliveGuard(this);
    CartProvider &cart = m_cart;
    const bool deleted = co_await cart.deleteHeldBill(holdNumber);
    if (!alive)
        co_return Outcome {};
    if (!deleted)
        co_return Outcome { false, cart.errorMessage().value_or(QStringLiteral("Error occurred")) };
    co_return Outcome { true, TranslationExtension::tr(QStringLiteral("bill_deleted_success")) };
}
