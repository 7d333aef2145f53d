#pragma once
// Keeps the cart in progress on the device as it changes (KeptCartStore, one row), so that a
// killed or restarted program brings back what the cashier had rung up: each change hands a copy
// to a worker thread that writes only the newest (within a moment of the change, in order); an
// empty cart, or one that became a pending sale (kept by the pending sale itself), removes the
// row. Nothing is written or removed before the counter has tried to restore the row or the cart
// gained a line, so the empty cart of a starting program never removes what it is to restore. A
// part of CartProvider.
#include "core/coalescing_worker.h"
#include "services/selling/kept_cart_store.h"

#include <QCoroTask>
#include <optional>

class CartPendingSale;
struct CartState;

class CartKeeper final
{
public:
    CartKeeper(CartState &state, CartPendingSale &pending);
    ~CartKeeper();
    CartKeeper(const CartKeeper &) = delete;
    CartKeeper &operator=(const CartKeeper &) = delete;

    // The cart changed.
    void cartChanged();
    // Every write asked before has reached the store.
    QCoro::Task<void> flush();
    // The kept cart to bring back: only one of the signed-in user with the shift still open on
    // this terminal; from then on every change is kept. None otherwise.
    std::optional<KeptCart> takeKept();
    // The row goes (the cart it held was settled another way).
    void forget();

private:
    CartState &m_state;
    CartPendingSale &m_pending;
    bool m_armed = false;
    bool m_keptEmpty = false; // the last job asked removed the row
    core::CoalescingWorker m_worker { QStringLiteral("CartKeeper") };
};
