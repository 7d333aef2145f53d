#pragma once
// The shop server's sales reports over shop days (the end day included), computed from the
// recorded sales and refunds: nothing is canned.
#include "router.h"

#include <QHash>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

namespace standin {

class RequestContext;
class StandinServer;

class SalesReportRoutes final
{
public:
    SalesReportRoutes() = delete;

    // Adds (guarded by the token check and the access rules):
    //   GET "/api/sales/reports/summary"  optional "start_date", "end_date"; "group_by": date |
    //       month | weekday | hour | product | customer. {"summary", "data": [groups]}
    //   GET "/api/sales/reports/payment-methods"  optional dates; "group_by": date | month | year |
    //       terminal. Takings (payments less change) per period and method.
    //   GET "/api/sales/reports/pos-terminals"  "start_date", "end_date", "group_by": day | month |
    //       year. Each terminal (of the shift a bill was sold in) with its periods.
    //   GET "/api/reports/worker-sales"  optional dates; every active worker with the sales put
    //       down to them, best first.
    //   GET "/api/sales/download/transactions" and "/api/sales/download/discounts"  the dates;
    //       workbooks of the sold lines and of the discounts given.
    static void install(StandinServer &server);
    // The request's "start_date" and "end_date", as far as it gives them.
    static QJsonObject periodOf(const RequestContext &ctx);
    // Each product's barcode by id.
    static QHash<qint64, QString> barcodes(QSqlDatabase &db);
};

} // namespace standin
