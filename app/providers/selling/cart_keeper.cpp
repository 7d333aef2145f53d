/*
 * Turns each cart change into a job for a worker thread, either saving a copy of the cart or
 * removing the kept row, and decides at the next start whether the row may come back. Two flags
 * steer this: m_armed holds back jobs until keeping may begin, and m_keptEmpty avoids asking for
 * the same removal twice.
 */
#include "providers/selling/cart_keeper.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "providers/selling/cart_pending_sale.h"
#include "providers/selling/cart_state.h"
#include "services/api/api_exceptions.h"
#include "services/selling/kept_cart_store.h"

namespace {

const core::Logger kLog { QStringLiteral("CartKeeper") };

} // namespace

CartKeeper::CartKeeper(CartState &state, CartPendingSale &pending)
    : m_state(state)
    , m_pending(pending)
{
}

CartKeeper::~CartKeeper()
{
    // The last change asked is written before the cart goes (the program's close).
    m_worker.waitForDone();
}

void CartKeeper::cartChanged()
{
    const bool empty = m_state.items.isEmpty() || m_pending.holdsThisCart();
    if (!m_armed && m_state.items.isEmpty())
        return;
    m_armed = true;
    if (empty) {
        if (m_keptEmpty)
            return;
        m_keptEmpty = true;
        m_worker.post(&KeptCartStore::clear);
        return;
    }
    m_keptEmpty = false;
    // The snapshot and notes are copied on the calling thread, so the worker does not read the
    // live state while the cashier changes it.
    m_worker.post([cart = m_state.snapshot(core::Clock::now()), note1 = m_state.saleNote1, note2 = m_state.saleNote2] {
        KeptCartStore::save(cart, note1, note2);
    });
}

QCoro::Task<void> CartKeeper::flush()
{
    co_await m_worker.flush();
}

std::optional<KeptCart> CartKeeper::takeKept()
{
    // Set before reading, so keeping starts even when nothing can be restored.
    m_armed = true;
    std::optional<KeptCart> kept;
    try {
        kept = KeptCartStore::load();
        if (!kept || kept->cart.items.isEmpty())
            return std::nullopt;
        const std::optional<qint64> user = KeptCartStore::currentUserId();
        const std::optional<qint64> shift = KeptCartStore::openShiftId();
        // User and shift must both be known and match: a cart kept in shift 12 is refused while
        // shift 13 is open.
        if (!user || kept->userId != user || !shift || kept->shiftId != shift) {
            kLog.info(QStringLiteral("Kept cart not restored: another user or shift"));
            return std::nullopt;
        }
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Kept cart not read: ") + describeFailure(failure));
        return std::nullopt;
    }
    return kept;
}

void CartKeeper::forget()
{
    m_armed = true;
    m_keptEmpty = true;
    m_worker.post(&KeptCartStore::clear);
}
