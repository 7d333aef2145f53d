#pragma once
// The shop server's tax reports over shop days (the end day included): the sales tax of the
// recorded sales and refunds, and the purchase tax of the purchase invoices, each as JSON or as a
// workbook. Nothing is canned.
#include "router.h"

#include <QSqlDatabase>

namespace standin {

class StandinServer;

class TaxReportRoutes final
{
public:
    TaxReportRoutes() = delete;

    // Adds (guarded by the token check and the access rules):
    //   GET "/api/sales/reports/tax-report"  "start_date", "end_date", "format": json | excel
    //       {"summary": {"total_transactions", "total_subtotal", "total_tax", "grand_total"},
    //        "data": [the sales as recorded]}
    //   GET "/api/purchase-orders/reports/purchase-tax-report"  the same over the purchase
    //       invoices: "data": [{"order_date", "order_number", "supplier_name", "subtotal", "tax"}]
    static void install(StandinServer &server);

    static bool addPurchase(QSqlDatabase &db, const QString &number, const QString &supplier, const QString &orderDate,
        double subtotal, double tax);
};

} // namespace standin
