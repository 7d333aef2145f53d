/*
 * Passes purchase order requests to m_service and hands back what it returns. Nothing is stored
 * and no listener is notified here, so a caller has to use the awaited result or fetch again to
 * see a change. No exception is caught either: one thrown by the service reaches whoever awaits
 * the task.
 */
#include "providers/purchase_order_provider.h"

PurchaseOrderProvider::PurchaseOrderProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

PurchaseOrderProvider::~PurchaseOrderProvider() = default;

QCoro::Task<PaginationResponse<PurchaseOrder>> PurchaseOrderProvider::getPurchaseOrders(
    int page, int perPage, PurchaseOrderFilters filters)
{
    co_return co_await m_service.getPurchaseOrders(page, perPage, std::move(filters));
}

QCoro::Task<PurchaseOrder> PurchaseOrderProvider::getPurchaseOrder(qint64 id)
{
    co_return co_await m_service.getPurchaseOrder(id);
}

QCoro::Task<void> PurchaseOrderProvider::confirmPurchaseOrder(qint64 id)
{
    co_await m_service.confirmPurchaseOrder(id);
}

QCoro::Task<PurchaseOrder> PurchaseOrderProvider::cancelPurchaseOrder(qint64 id)
{
    co_return co_await m_service.cancelPurchaseOrder(id);
}

QCoro::Task<QList<QJsonObject>> PurchaseOrderProvider::getReceivedDetails(qint64 id)
{
    co_return co_await m_service.getPurchaseOrderReceivedDetails(id);
}

QCoro::Task<PurchaseOrder> PurchaseOrderProvider::confirmReceivedWithDetails(
    qint64 id, QJsonObject payload, QString idempotencyKey)
{
    // The key is passed on as given and none is generated here, so choosing it is up to the
    // caller.
    co_return co_await m_service.confirmPurchaseOrderReceivedWithDetails(
        id, std::move(payload), std::move(idempotencyKey));
}
