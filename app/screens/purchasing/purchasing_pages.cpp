#include "screens/purchasing/purchasing_pages.h"

#include "core/ui/navigator.h"
#include "shell/route_pages.h"

namespace purchasing {

// Until the order detail and the order form are in this build, each opens the page that says so.
QCoro::Task<void> showOrderDetail(QWidget *from, core::AppScope &scope, PurchaseOrder order)
{
    Q_UNUSED(scope);
    Q_UNUSED(order);
    co_await core::openPage(from,
        route_pages::notInThisBuild(
            QStringLiteral("Purchase Order Detail"), QStringLiteral("PurchaseOrderDetailScreen")));
}

QCoro::Task<void> startNewOrder(QWidget *from, core::AppScope &scope)
{
    Q_UNUSED(scope);
    co_await core::openPage(from,
        route_pages::notInThisBuild(QStringLiteral("Purchase Order Form"), QStringLiteral("PurchaseOrderFormScreen")));
}

} // namespace purchasing
