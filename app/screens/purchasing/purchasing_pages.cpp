#include "screens/purchasing/purchasing_pages.h"

#include "core/ui/navigator.h"
#include "shell/route_pages.h"

namespace purchasing {

// Until the detail and form screens are in this build, each opens the page that says so.
QCoro::Task<void> openOrderDetail(QWidget *from, core::AppScope &scope, PurchaseOrder order)
{
    Q_UNUSED(scope);
    Q_UNUSED(order);
    co_await core::openPage(from,
        route_pages::notInThisBuild(
            QStringLiteral("Purchase Order Detail"), QStringLiteral("PurchaseOrderDetailScreen")));
}

QCoro::Task<void> openOrderForm(QWidget *from, core::AppScope &scope)
{
    Q_UNUSED(scope);
    co_await core::openPage(from,
        route_pages::notInThisBuild(QStringLiteral("Purchase Order Form"), QStringLiteral("PurchaseOrderFormScreen")));
}

} // namespace purchasing
