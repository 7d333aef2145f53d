#include "screens/purchasing/purchase_order_form_link.h"

#include "core/app_scope.h"
#include "core/console_log.h"

#include <QWidget>

QCoro::Task<bool> purchasing::openOrderFormForEdit(QWidget *from, core::AppScope &scope, PurchaseOrder order)
{
    // The purchase order form joins this build with its own branch; until then editing opens
    // nothing.
    Q_UNUSED(from);
    Q_UNUSED(scope);
    core::Logger(QStringLiteral("PurchaseOrderDetailScreen"))
        .warning(QStringLiteral("The purchase order form is not in this build: ") + order.orderNumber);
    co_return false;
}
