#pragma once
// What the held bills page decides: resuming a held bill onto the counter and deleting one, each
// through the cart, and what the page tells after it. Owned by HeldBillsScreen.
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QObject>

class CartProvider;

class HeldBillsState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldBillsState)

public:
    explicit HeldBillsState(CartProvider &cart, QObject *parent = nullptr);

    // The cart whose held bills the page shows.
    CartProvider &cart() const { return m_cart; }

    // The bill back on the counter: ok with "bill_resumed_success", else the cart's error.
    QCoro::Task<Outcome> resume(qint64 holdNumber);
    // The bill gone: ok with "bill_deleted_success", else the cart's error.
    QCoro::Task<Outcome> remove(qint64 holdNumber);

private:
    CartProvider &m_cart;
};
