#pragma once
// The shop server's customer points ledger and the role checks on customers' money:
//   GET  "/api/customers/:id/points" ("page", "per_page" 20): {"data": {"data": [entries], "pagination"}},
//        newest first;
//   GET  "/api/customers/:id/credit/transactions" ("page", "page_size" 50): {"data": {"transactions",
//        "total", "pagination": {"page", "total_pages", "total"}}}, newest first, a positive amount a
//        "top_up", a negative one a "payment" with a sale and an "adjustment" without;
//   POST "/api/customers/:id/points/manual" {"points" != 0, "description" of 3+ characters}: a
//        "manual" entry is written and the balance follows; {"data": {"new_total_points"}}; bad
//        fields, and a deduction below a balance of 0, are 400 "VALIDATION_ERROR" with their
//        messages;
//   a cashier's update of a customer that changes "max_debt" (the credit limit), or a create that
//        sets a positive one, is refused (403) before the write.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace standin {

class StandinServer;

class CustomerLedgerRoutes final
{
public:
    CustomerLedgerRoutes() = delete;

    // After the customers resource is installed (its write routes are wrapped).
    static void install(StandinServer &server);
    // A few ledger entries of the first demo customer, and an opening entry for every customer
    // whose balance no entry explains.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);

    // One movement of a customer's points: earned by a sale, used on one, taken back by a
    // refund, or given or taken by hand.
    struct PointsEntry
    {
        qint64 customerId = 0;
        double points = 0;
        QString type; // "earned", "used", "refund", "manual"
        QString description;
        QVariant saleId;
        QVariant billNumber;
        QString at;
    };
    // Writes the entry and sets the customer's balance to the sum of their entries, so every
    // balance is explained by its history. False when the database failed.
    static bool addPoints(QSqlQuery &query, const PointsEntry &entry);
};

} // namespace standin
