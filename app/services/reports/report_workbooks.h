#pragma once
// The device-made workbooks of the cost and profit and the purchase expense reports: a title,
// the shop's name and the period merged over the sheet's columns, the headings in row 5, one row
// per group from row 6, an empty row and the totals. Every cell is text, formatted here.
#include "models/reports/cost_profit_report.h"
#include "models/reports/payment_method_report.h"
#include "models/reports/pos_terminal_sales_report.h"
#include "models/reports/purchase_expense_report.h"
#include "models/reports/sales_report.h"
#include "utils/workbook_writer.h"

#include <QDate>
#include <QString>

#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

namespace reportworkbooks {

workbook::Sheet costProfitSheet(const CostProfitReport &report, const QString &shopName, QDate start, QDate end);
workbook::Sheet purchaseExpenseSheet(
    const PurchaseExpenseReport &report, const QString &shopName, QDate start, QDate end);

// The sales report's columns for `groupBy`; an unset day reads "ทั้งหมด". Its title rows merge
// over A to C whatever the columns.
workbook::Sheet salesSheet(const SalesReport &report, const QString &groupBy, const QString &shopName,
    std::optional<QDate> start, std::optional<QDate> end);
// "sales_report_2025-03-01_2025-03-31.xlsx"; an unset day is "all".
QString salesFileName(std::optional<QDate> start, std::optional<QDate> end);

// One block per period (its title, headings, one row per method, its total, an empty row), then
// the grand total; "payment_method_report_<start>_<end>.xlsx".
workbook::Sheet paymentMethodSheet(const PaymentMethodReport &report, const QString &shopName, QDate start, QDate end);
QString paymentMethodFileName(QDate start, QDate end);

// One block per terminal (all of them), then the grand total from the summary;
// "pos_terminal_report_<start>_<end>.xlsx".
workbook::Sheet posTerminalSheet(const PosTerminalSalesReport &report, const QString &shopName, QDate start, QDate end);
QString posTerminalFileName(QDate start, QDate end);

// The worker rows with the summary line in row 4, headings in row 6 and the totals at 8 + n;
// "worker_sales_report_<start>_<end>.xlsx".
workbook::Sheet workerSalesSheet(const QList<QJsonObject> &workers, double totalSales, qint64 totalTransactions,
    double averagePerWorker, const QString &totalShare, const std::function<QString(const QJsonObject &)> &shareOf,
    const QString &shopName, QDate start, QDate end);
QString workerSalesFileName(QDate start, QDate end);

// "cost_profit_report_2025-03-01_2025-03-07.xlsx" and "purchase_expense_report_....xlsx".
QString costProfitFileName(QDate start, QDate end);
QString purchaseExpenseFileName(QDate start, QDate end);

} // namespace reportworkbooks
