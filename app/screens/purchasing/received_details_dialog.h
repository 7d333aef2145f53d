#pragma once
// What was received against a purchase order, as the server lists it: one table row per received
// row (product, ordered, received, unit price, value received) and the count of rows and of goods
// received under it. Only shows; a tap outside, the close icon or "ปิด" closes it.
#include "models/purchasing/purchase_order.h"

#include <QJsonObject>
#include <QList>

class QDialog;
class QWidget;

namespace purchasing {

// Opens the dialog over the middle of `parent`'s window (90 % of its width, 80 % of its height);
// it deletes itself when closed.
QDialog *openReceivedDetailsDialog(QWidget *parent, const PurchaseOrder &order, const QList<QJsonObject> &rows);

} // namespace purchasing
