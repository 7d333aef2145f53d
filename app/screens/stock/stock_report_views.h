#pragma once
// The stock report's pieces besides the table: the product group tab's summary card and its
// expandable group cards, the status chip, and a product's details dialog.
#include "models/stock/product_group_stock_report.h"
#include "models/stock/stock_location.h"

#include <QJsonObject>

class QDialog;
class QFrame;
class QLabel;
class QWidget;

namespace stockreportviews {

// The status label on a tint of its colour.
QLabel *statusChip(const QString &status, QWidget *parent);
// "สรุปข้อมูล กลุ่มสินค้า": groups, stock, value at cost and at price.
QFrame *groupSummaryCard(const QJsonObject &summary, QWidget *parent);
// A group's tile, closed at first: name, category and stock; opened, its variants and total.
QFrame *groupCard(const ProductGroupStockItem &group, QWidget *parent);
// The details of one product line, titled with its name; deleted when closed.
QDialog *productDetailsDialog(const StockLocationProduct &product, QWidget *parent);

} // namespace stockreportviews
