#pragma once
// The pages the purchase order list opens by pushing them: an order's detail and the form of a
// new order. Each completes when its page has closed, whatever it closed with.
#include "models/purchase_order.h"

#include <QCoroTask>

class QWidget;

namespace core {
class AppScope;
}

namespace purchasing {

QCoro::Task<void> showOrderDetail(QWidget *from, core::AppScope &scope, PurchaseOrder order);
QCoro::Task<void> startNewOrder(QWidget *from, core::AppScope &scope);

} // namespace purchasing
