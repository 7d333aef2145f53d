#pragma once
// The one way the purchase order detail opens the purchase order form to edit a draft: opens it
// over the page that holds `from` and completes with true once the draft was saved, false when
// the form was left without a save.
#include "models/purchase_order.h"

#include <QCoroTask>

class QWidget;

namespace core {
class AppScope;
}

namespace purchasing {

QCoro::Task<bool> openOrderFormForEdit(QWidget *from, core::AppScope &scope, PurchaseOrder order);

} // namespace purchasing
