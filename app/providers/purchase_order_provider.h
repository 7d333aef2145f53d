#pragma once
// The application-wide holder of purchase orders. It passes the list, detail, confirm, cancel and
// goods-receipt operations of its PurchaseOrderService through to the screens, keeping nothing of
// their results and letting every failure reach the caller. Lives as long as the application.
#include "core/change_notifier.h"
#include "models/pagination.h"
#include "models/purchase_order.h"
#include "services/purchase_order_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

class PurchaseOrderProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderProvider)

public:
    explicit PurchaseOrderProvider(QObject *parent = nullptr);
    ~PurchaseOrderProvider() override;

    QCoro::Task<PaginationResponse<PurchaseOrder>> getPurchaseOrders(
        int page, int perPage, PurchaseOrderFilters filters = {});
    QCoro::Task<PurchaseOrder> getPurchaseOrder(qint64 id);
    QCoro::Task<void> confirmPurchaseOrder(qint64 id);
    QCoro::Task<PurchaseOrder> cancelPurchaseOrder(qint64 id);
    QCoro::Task<QList<QJsonObject>> getReceivedDetails(qint64 id);
    // The receipt payload under `idempotencyKey`: the goods-receipt dialog keeps one key per
    // receipt, so the same receipt sent again after an unclear failure is received once.
    QCoro::Task<PurchaseOrder> confirmReceivedWithDetails(qint64 id, QJsonObject payload, QString idempotencyKey = {});

private:
    PurchaseOrderService m_service;
};
