#include "screens/purchasing/purchasing_pages.h"

#include "core/ui/navigator.h"
#include "screens/purchasing/purchase_order_detail_screen.h"
#include "shell/route_pages.h"

namespace purchasing {

QCoro::Task<void> showOrderDetail(QWidget *from, core::AppScope &scope, PurchaseOrder order)
{
    co_await core::openPage(from, new PurchaseOrderDetailScreen(scope, std::move(order)));
}

// Until the order form is in this build, a new order opens the page that says so.
QCoro::Task<void> startNewOrder(QWidget *from, core::AppScope &scope)
{
    Q_UNUSED(scope);
    co_await core::openPage(from,
        route_pages::notInThisBuild(QStringLiteral("Purchase Order Form"), QStringLiteral("PurchaseOrderFormScreen")));
}

} // namespace purchasing
