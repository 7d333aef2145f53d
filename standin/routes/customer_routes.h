#pragma once
// The shop server's customers and their prepaid packages:
//   "/api/customers" (generic list with "search" over name and phone, one, create, update), with
//   "pricelist_name" joined and the point balance and credit wallet read-only; a delete is refused
//   (409 with "related_records") while bills, quotations, bookings, packages or ledger entries
//   name the customer, or they owe a debt, hold credit or have points left;
//   POST "/api/customers/:id/credit/top-up" {"amount" > 0, "payment_method_id", "sale_id"?, "description"}
//   POST "/api/customers/:id/credit/deduct" {"amount" > 0, "description", "sale_id"?}; a deduction
//        larger than the wallet is refused (400); both answer {"data": {"new_balance"}};
//   GET  "/api/customer-packages/customer/:id"  {"data": {"data": [packages]}}
//   GET  "/api/customer-packages/:id"           {"data": package with "items"}
//   POST "/api/customer-packages" {"customer_id", "promotion_id"}: a package valid 30 days,
//        created without rights (tests and the demo add them to customer_package_items);
//   POST "/api/customer-packages/:id/use" {"sale_id", "products": [{"product_id", "qty"}]}: the
//        rights are lowered; more than is left, an unknown product or an unusable package is 400.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class CustomerRoutes final
{
public:
    CustomerRoutes() = delete;

    static void install(StandinServer &server);
    // Three demo customers: a walk-in member, one with a price list and credit, one in debt.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
    // After every seed: a seeded customer has been a member since no later than their first
    // bill or points entry, and was last changed no earlier than that.
    static bool settleSeeded(QSqlDatabase &db, QString *error);
};

} // namespace standin
