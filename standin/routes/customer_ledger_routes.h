#pragma once
// The shop server's customer points ledger and the role checks on customers' money:
//   GET  "/api/customers/:id/points" ("page", "per_page" 20): {"data": {"data": [entries], "pagination"}},
//        newest first;
//   GET  "/api/customers/:id/credit/transactions" ("page", "page_size" 50): {"data": {"transactions",
//        "total", "pagination": {"page", "total_pages", "total"}}}, newest first, a positive amount a
//        "top_up", a negative one a "payment" with a sale and an "adjustment" without;
//   POST "/api/customers/:id/points/manual" {"points" != 0, "description" of 3+ characters}: the
//        balance moves and a "manual" entry is written; {"data": {"new_total_points"}}; a cashier is
//        refused (403, by the access rules), bad fields are 422 with their messages;
//   a cashier's update of a customer that changes "max_debt" (the credit limit), or a create that
//        sets a positive one, is refused (403) before the write.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class CustomerLedgerRoutes final
{
public:
    CustomerLedgerRoutes() = delete;

    // After the customers resource is installed (its write routes are wrapped).
    static void install(StandinServer &server);
    // A few ledger entries of the first demo customer.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
};

} // namespace standin
