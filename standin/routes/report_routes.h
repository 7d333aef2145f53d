#pragma once
// The shop server's computed figures: the dashboard's sales summary and its sales by hour, weekday,
// product and member of staff over a named period, and the cost and profit and purchase expense
// reports over a date range by grouping. Every figure is computed from the recorded sales and
// received purchases; nothing is canned.
#include "router.h"

#include <QSqlDatabase>

namespace standin {

class StandinServer;

class ReportRoutes final
{
public:
    ReportRoutes() = delete;

    // Adds (guarded by the token check and the access rules):
    //   GET "/api/dashboard/summary"            "period": today | yesterday | 7days | 30days
    //       {"summary": {...}, "daily_breakdown": [{"date", "total_amount"}]}
    //   GET "/api/dashboard/sales-by-hour"      "period"; {"data": [{"hour", "total_amount"}]}
    //   GET "/api/dashboard/sales-by-weekday"   "period": 7days | 28days; Monday first
    //   GET "/api/dashboard/top-products"       "period"; the ten best sellers, then "อื่นๆ"
    //   GET "/api/dashboard/sales-by-staff"     "period"; best first
    //   GET "/api/sales/reports/cost-profit"    "start_date", "end_date" (yyyy-MM-dd), "group_by"
    //   GET "/api/sales/reports/purchase-expense" the same query, over received purchases
    static void install(StandinServer &server);
};

} // namespace standin
