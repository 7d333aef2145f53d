#pragma once
// The shop server's package reports:
//   GET "/api/customer-packages/report" ?page&per_page&coming_expire&customer_id&useable_status:
//       the packages that expire within the window (expired ones included), newest first, each
//       with its customer's name, the days left, its rights counted and their quantity summed;
//   GET "/api/customer-packages/usage-logs/report" ?page&per_page&customer_id&start_date&end_date:
//       the uses of rights, newest first, with the sale's bill number and the customer's phone;
//   GET "/api/customer-packages/usage-logs/:id/detail": one use with "products_used".
// Both reports answer {"data": {"data": [rows], "pagination": {...}}}.
#include <QSqlDatabase>

namespace standin {

class StandinServer;

class CustomerPackageReportRoutes final
{
public:
    CustomerPackageReportRoutes() = delete;

    static void install(StandinServer &server);
    // Packages and a use for the demo's wholesale customer, when the shop has no package yet.
    static bool seedDemo(QSqlDatabase &db);
};

} // namespace standin
