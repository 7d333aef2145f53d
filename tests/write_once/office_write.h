#pragma once
// One back-office write kind as its form or dialog makes it, for the write-once table: what it
// needs on the server first, the user's action (true when the form says done) and how many times
// the server applied it.
#include "../common/standin_session.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_location_provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <memory>

namespace standin {
class StandinServer;
}

class OfficeWrite
{
public:
    explicit OfficeWrite(const standin::StandinServer &shop)
        : m_shop(shop)
    {
    }
    virtual ~OfficeWrite() = default;
    OfficeWrite(const OfficeWrite &) = delete;
    OfficeWrite &operator=(const OfficeWrite &) = delete;

    virtual QCoro::Task<bool> prepare() { co_return true; }
    virtual QByteArray path() const = 0;
    virtual QCoro::Task<bool> act() = 0;
    virtual int applied() const = 0;
    // After an attempt that ended unclear: the form takes no change (what it sent is what its
    // retry sends). A confirmation without fields of its own has nothing to lock.
    virtual bool isLockedUntilSettled() { return true; }

protected:
    int count(const QString &sql, const QVariantList &values = {}) const
    {
        return standintest::cell(m_shop, sql, values).toInt();
    }
    const standin::StandinServer &m_shop;
};

// A purchase order's detail as its screen opens it, on the holders it reads and writes through.
struct OrderDetail
{
    PurchaseOrderProvider orders;
    StockLocationProvider locations;
    SettingsProvider settings;
    std::unique_ptr<PurchaseOrderDetailState> state;

    // The order as the server has it now.
    QCoro::Task<PurchaseOrder> open(qint64 id)
    {
        const PurchaseOrder order = co_await orders.getPurchaseOrder(id);
        state = std::make_unique<PurchaseOrderDetailState>(
            order, PurchaseOrderDetailState::Links { &orders, &locations, &settings });
        co_return order;
    }
};

// The refund, the manual points, the goods receipt, the purchase-order create (and retried from
// the form opened again) and the counting's confirmation; none for another kind.
std::unique_ptr<OfficeWrite> goodsAndMoneyWrite(const QString &kind, const standin::StandinServer &shop);
