#pragma once
// The shop server's sales:
//   POST "/api/sales": the cart's lines, payments and totals (and optional customer, shift, price
//        list, discounts, points, worker, due date and notes) recorded as one sale with a bill
//        number; each line lowers the stock on hand of the cashier's terminal's location (the
//        default location without one) by its quantity, times the package size for a packaging
//        line. The answer echoes the lines with "product_name" and "product_type", the payments
//        with "method_name", and the customer. Points asked for are taken from the customer (never
//        more than they hold) and the points the bill earns are credited to them; a sale on
//        credit owes only its pay-later payments; the change goes on the cash payment only.
//        Refused unless the money adds up on whole satang: "total" is the lines less the
//        discounts (with the VAT on top when prices exclude it), the payments less
//        "change_amount" are the total, change comes out of cash only and never above it, no
//        other method pays above the bill, and a pay-later payment is at most what the other
//        payments leave of the bill.
//   GET  "/api/sales" paged ("page", "per_page", "bill_number", "start_date", "end_date", "user_id")
//   GET  "/api/sales/:id"
#include "request_context.h"

#include <QDateTime>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <variant>

class QSqlQuery;

namespace standin {

class StandinServer;

class SaleRoutes final
{
public:
    SaleRoutes() = delete;

    static void install(StandinServer &server);

    // The stock location of the signed-in cashier's terminal, else the default location.
    static std::optional<qint64> stockLocation(QSqlQuery &query, const RequestContext &ctx);
    static std::optional<qint64> stockLocation(QSqlQuery &query, const std::optional<AuthUser> &user);
    // Records a sale as "POST /api/sales" does, by `user`, made at `when` (now when none): the
    // recorded sale, or the refusal the route answers. The demo seed makes its history through it.
    static std::variant<QJsonObject, QHttpServerResponse> record(QSqlDatabase &db, const QJsonObject &body,
        const std::optional<AuthUser> &user, const std::optional<QDateTime> &when = std::nullopt);
    // Lowers the location's and the product's stock by each line's quantity (times the package
    // size of a packaging line); a negative quantity raises it.
    static bool lowerStock(QSqlQuery &query, qint64 location, const QJsonArray &items, const QString &now);
    // {"id", "name", "phone", "total_points"} of a customer id, none when it is not one.
    static std::optional<QJsonObject> customerOf(QSqlQuery &query, const QJsonValue &id);
};

} // namespace standin
