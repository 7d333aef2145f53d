#pragma once
// The shop server's debts, the sales recorded with a due date, and the payments made against them:
//   GET  "/api/sales/debts" paged ("page", "per_page", "status", "start_date", "end_date",
//        "customer_id", "due_date_filter" "overdue" or "coming_due" with "coming_due_days"), with a
//        "summary" of what the filter matches ("filtered_amount" still owed, "filtered_count")
//   GET  "/api/sales/debts/:id": the sale with its customer, "payment_summary" and "debt_payments"
//   POST "/api/debt-payments" {"sale_ids", "amount", "payment_type"}: the amount shared out over the
//        sales in order, each one's remaining amount lowered and its status set to "partial" or
//        "completed"; refused for an amount of 0 or less, above what the sales still owe, a type
//        other than 1 to 4 or a sale that is no open debt. A sale owes its pay-later payments only
//        (its "total" stays the bill's), less what its refunds took off the debt. A type 1 payment (cash put in the
//        drawer) is a drawer "in" of the taker's open shift, so the shift's expected cash holds it.
//   GET  "/api/debt-payments" paged ("page", "limit", "payment_type", "start_date", "end_date")
//   GET  "/api/debt-payments/:id" with "sales_details"
// Every figure is worked out from the recorded sales and payments.
#include "request_context.h"

#include <QDateTime>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>
#include <variant>

namespace standin {

class StandinServer;

class DebtRoutes final
{
public:
    DebtRoutes() = delete;

    static void install(StandinServer &server);
    // The demo's pay-later method, and credit sales of the seeded customers: overdue, due today,
    // due in 5 days, partly paid and paid, with payments of each type.
    static bool seed(QSqlDatabase &db, QString *error);
    // Records a debt payment as "POST /api/debt-payments" does, taken by `user` at `when` (now
    // when none): the payment as the route answers it, or its refusal.
    // What a credit sale still owes: its pay-later part less its debt payments and what its
    // refunds took off ("debt_reduced"); 0 for a sale with no due date.
    static double remainingOf(QSqlQuery &query, const QJsonObject &sale);
    // The sale with its debt figures ("paid_amount", "remaining_amount", "status") worked out
    // again; a sale with no due date as it is.
    static QJsonObject withFigures(QSqlQuery &query, const QJsonObject &sale);
    static std::variant<QJsonObject, QHttpServerResponse> pay(QSqlDatabase &db, const QJsonObject &body,
        const std::optional<AuthUser> &user, const std::optional<QDateTime> &when = std::nullopt);
};

} // namespace standin
