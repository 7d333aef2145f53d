#pragma once
// The one way the purchase order detail opens the purchase order form to edit a draft: opens it
// over the page that holds `from` and completes with the form's pop result (true after a save),
// or none when it was left without one.
#include "models/purchase_order.h"

#include <QCoroTask>
#include <QVariant>
#include <optional>

class QWidget;

namespace core {
class AppScope;
}

namespace purchasing {

QCoro::Task<std::optional<QVariant>> openOrderFormForEdit(QWidget *from, core::AppScope &scope, PurchaseOrder order);

} // namespace purchasing
