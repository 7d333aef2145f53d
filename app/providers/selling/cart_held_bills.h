#pragma once
// The cart's held bills: carts parked on the device under "held_bills" and resumed later, with
// the next hold number. The stored list is read bill by bill; a bill that cannot be read is kept
// exactly as it was stored (and written back with every save), so one damaged bill never hides
// or loses the others. A part of CartProvider.
#include "models/selling/held_bill.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>

class CartHost;
class CartPricing;
struct CartState;

class CartHeldBills final
{
public:
    CartHeldBills(CartHost &host, CartState &state, CartPricing &pricing);

    const QList<HeldBill> &bills() const { return m_heldBills; }
    qint64 nextHoldNumber() const { return m_nextHoldNumber; }

    QCoro::Task<void> initialize();
    QCoro::Task<bool> holdCurrent();
    QCoro::Task<bool> resume(qint64 holdNumber);
    QCoro::Task<bool> remove(qint64 holdNumber);
    // Parks a stored cart among the held bills under the next number, the cart in progress
    // untouched.
    void park(HeldBill cart);

private:
    void _save();

    CartHost &m_host;
    CartState &m_state;
    CartPricing &m_pricing;
    QList<HeldBill> m_heldBills;
    QJsonArray m_unreadableHeldBills; // stored bills that cannot be read, written back as they were
    qint64 m_nextHoldNumber = 1;
    bool m_initialized = false;
};
