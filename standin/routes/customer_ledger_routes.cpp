/*
 * Serves a customer's points history, credit movements and manual points changes, and puts a role
 * check in front of the customer write routes. The handlers find the server's database connection
 * by name, run their SQL through ResourceSql and answer with JsonReply. The balance in
 * customers.total_points is derived data: addPoints writes a history row and then recomputes the
 * sum, so code that moves points should go through it. install has to run after the customers
 * resource is installed, because wrapWrite fetches that resource's handlers. seed needs the
 * customer rows to exist first, since it compares their balances with the history.
 */
#include "routes/customer_ledger_routes.h"

#include "access_rules.h"
#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_def.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace standin {

namespace {

// The text goes out under both "message" and "error", so a client that reads either key shows the
// same sentence.
QHttpServerResponse forbidden(const QString &message)
{
    return JsonReply::object(QJsonObject { { QStringLiteral("success"), false },
                                 { QStringLiteral("error_code"), AccessRules::forbiddenCode() },
                                 { QStringLiteral("message"), message }, { QStringLiteral("error"), message } },
        HttpStatus::Forbidden);
}

// The user is tested first because the role is read through it; a request without a user counts as
// not being a cashier's.
bool isCashier(const RequestContext &ctx)
{
    return ctx.user() && ctx.user()->role == u"cashier";
}

// Counts first and then reads one page, so the pagination figures describe the customer's whole
// history. An unknown customer is not told apart from one without entries: both get an empty list
// and a total of 0.
QHttpServerResponse pointsPage(const QString &connection, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    const PageRequest request = PageRequest::read(ctx, 20, 100);
    // The false stops Qt from opening the connection here; it is looked up by name and has to be
    // open already.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT COUNT(*) FROM customer_point_history WHERE customer_id = ?"), { id })
        || !query.next())
        return databaseFailure();
    const qint64 total = query.value(0).toLongLong();
    // Rounds up in whole numbers: 41 entries at 20 a page give (41 + 19) / 20 = 3 pages, and no
    // entries give 0. The division needs perPage to be at least 1.
    const qint64 totalPages = (total + request.perPage - 1) / request.perPage;
    // The count's result is replaced by this run, so total had to be read out before it. Sorting
    // by id rather than created_at keeps entries with the same timestamp in one fixed order from
    // page to page.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT id, customer_id, sale_id, points, type, description, expires_at, created_at,"
                           " bill_number FROM customer_point_history WHERE customer_id = ? ORDER BY id DESC"
                           " LIMIT ? OFFSET ?"),
            { id, request.perPage, request.offset() }))
        return databaseFailure();
    QJsonArray entries;
    while (query.next()) {
        // toLongLong would turn a missing sale into the id 0, so the columns that may be empty
        // hand their raw value to ResourceSql::toJson instead.
        entries.append(QJsonObject { { QStringLiteral("id"), query.value(0).toLongLong() },
            { QStringLiteral("customer_id"), query.value(1).toLongLong() },
            { QStringLiteral("sale_id"), ResourceSql::toJson(ColumnType::Integer, query.value(2)) },
            { QStringLiteral("points"), query.value(3).toDouble() },
            { QStringLiteral("type"), query.value(4).toString() },
            { QStringLiteral("description"), ResourceSql::toJson(ColumnType::Text, query.value(5)) },
            { QStringLiteral("expires_at"), ResourceSql::toJson(ColumnType::Text, query.value(6)) },
            { QStringLiteral("created_at"), query.value(7).toString() },
            { QStringLiteral("bill_number"), ResourceSql::toJson(ColumnType::Text, query.value(8)) } });
    }
    // The count is sent under two names, "total_records" and "total". With no entries totalPages
    // is 0, so page 1 has neither a next nor a previous page.
    const QJsonObject pagination { { QStringLiteral("current_page"), request.page },
        { QStringLiteral("per_page"), request.perPage }, { QStringLiteral("total_pages"), totalPages },
        { QStringLiteral("total_records"), total }, { QStringLiteral("total"), total },
        { QStringLiteral("has_next"), request.page < totalPages },
        { QStringLiteral("has_previous"), request.page > 1 } };
    return JsonReply::success(
        QJsonObject { { QStringLiteral("data"), entries }, { QStringLiteral("pagination"), pagination } });
}

// Works in the same two steps as pointsPage, but takes the page size from "page_size". The
// transaction type is not stored; it is worked out for each row below.
QHttpServerResponse creditPage(const QString &connection, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    const PageRequest request = PageRequest::read(ctx, 50, 100, QStringLiteral("page_size"));
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT COUNT(*) FROM customer_credit_transactions WHERE customer_id = ?"), { id })
        || !query.next())
        return databaseFailure();
    const qint64 total = query.value(0).toLongLong();
    const qint64 totalPages = (total + request.perPage - 1) / request.perPage;
    // The LEFT JOINs keep a movement that has no payment method or sale, or whose row there is
    // gone. Inner joins would drop it, and the list would then disagree with the count, which
    // reads the transactions table alone.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT t.amount, t.sale_id, t.description, t.created_at, p.name, s.bill_number"
                           " FROM customer_credit_transactions t"
                           " LEFT JOIN payment_methods p ON p.id = t.payment_method_id"
                           " LEFT JOIN sales s ON s.id = t.sale_id"
                           " WHERE t.customer_id = ? ORDER BY t.id DESC LIMIT ? OFFSET ?"),
            { id, request.perPage, request.offset() }))
        return databaseFailure();
    QJsonArray transactions;
    while (query.next()) {
        const double amount = query.value(0).toDouble();
        const bool withSale = !query.value(1).isNull();
        // The sign is tested before the sale: 500 is a "top_up" even with a sale, -120 with a sale
        // is a "payment" and -120 without one an "adjustment". An amount of 0 falls under
        // "top_up".
        const QString type = amount >= 0 ? QStringLiteral("top_up")
            : withSale                   ? QStringLiteral("payment")
                                         : QStringLiteral("adjustment");
        transactions.append(
            QJsonObject { { QStringLiteral("amount"), amount }, { QStringLiteral("transaction_type"), type },
                { QStringLiteral("description"), ResourceSql::toJson(ColumnType::Text, query.value(2)) },
                { QStringLiteral("created_at"), query.value(3).toString() },
                { QStringLiteral("created_by_name"), QJsonValue::Null },
                { QStringLiteral("payment_method_name"), ResourceSql::toJson(ColumnType::Text, query.value(4)) },
                { QStringLiteral("sale_bill_number"), ResourceSql::toJson(ColumnType::Text, query.value(5)) } });
    }
    return JsonReply::success(
        QJsonObject { { QStringLiteral("transactions"), transactions }, { QStringLiteral("total"), total },
            { QStringLiteral("pagination"),
                QJsonObject { { QStringLiteral("page"), request.page }, { QStringLiteral("total_pages"), totalPages },
                    { QStringLiteral("total"), total } } } });
}

// Checks the fields, then the customer, then the balance, and opens the transaction after that, so
// a refused request writes nothing. The total in the reply is the old balance plus the points,
// while the stored one is the sum addPoints recomputes; the two agree as long as the history
// already explained the old balance.
QHttpServerResponse manualPoints(const QString &connection, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    // A missing or unreadable body becomes an empty object, which then fails both field checks and
    // gets their messages in one answer.
    const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
    QMap<QString, QStringList> errors;
    const QJsonValue points = body.value(u"points");
    // isDouble holds for JSON numbers alone, so "5" sent as text is refused, while negative and
    // fractional numbers pass.
    if (!points.isDouble() || !std::isfinite(points.toDouble()) || points.toDouble() == 0)
        errors[QStringLiteral("points")].append(QStringLiteral("จำนวนแต้มต้องเป็นตัวเลขที่ไม่ใช่ 0"));
    // Trimmed before it is measured, so three spaces do not count as a reason. A value that is not
    // text reads as empty and fails too.
    const QString description = body.value(u"description").toString().trimmed();
    if (description.size() < 3)
        errors[QStringLiteral("description")].append(QStringLiteral("เหตุผลต้องมีอย่างน้อย 3 ตัวอักษร"));
    if (!errors.isEmpty())
        return JsonReply::validationFailed(errors);
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT total_points FROM customers WHERE id = ?"), { id }))
        return databaseFailure();
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบลูกค้า"));
    const double before = query.value(0).toDouble();
    const double after = before + points.toDouble();
    // With a balance of 10, taking 10 leaves 0 and passes, and taking 10.5 leaves -0.5 and is
    // refused. The small slack lets through floating-point residue, such as the -5.6e-17 left by
    // 0.3 - (0.1 + 0.2).
    if (after < -1e-9)
        return JsonReply::validationFailed({ { QStringLiteral("points"),
            { QStringLiteral("แต้มคงเหลือไม่พอ: ลูกค้ามี ") + QString::number(before, 'g', 12)
                + QStringLiteral(" แต้ม") } } });
    // addPoints runs two statements and opens no transaction itself, so this one ties the entry
    // and the new balance together.
    if (!db.transaction())
        return databaseFailure();
    // The two empty braces are the sale and the bill number; both are stored as null for an entry
    // made by hand.
    const bool ok = CustomerLedgerRoutes::addPoints(
        query, { id, points.toDouble(), QStringLiteral("manual"), description, {}, {}, ResourceSql::nowText() });
    // A failed write skips the commit, and either failure rolls back, so the entry cannot stay
    // without its balance.
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return JsonReply::success(QJsonObject { { QStringLiteral("new_total_points"), after } });
}

// A cashier may add and edit customers at the counter but not set their credit limit.
std::optional<QHttpServerResponse> creditLimitRefusal(
    const QString &connection, const RequestContext &ctx, bool creating)
{
    // An empty result means the write may go on; a response means it is refused.
    if (!isCashier(ctx))
        return std::nullopt;
    const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
    if (!body.contains(u"max_debt"))
        return std::nullopt;
    const QJsonValue wanted = body.value(u"max_debt");
    // A new customer without a limit, or with none to spend, takes the shop's default.
    if (creating && (!wanted.isDouble() || std::llround(wanted.toDouble() * 100) <= 0))
        return std::nullopt;
    // Stays null on a create, so a positive limit is compared with null below and refused. It is
    // also null for a customer without a limit.
    QJsonValue stored = QJsonValue::Null;
    if (!creating) {
        QSqlQuery query(QSqlDatabase::database(connection, false));
        ResourceSql::run(query, QStringLiteral("SELECT max_debt FROM customers WHERE id = ?"),
            { ctx.intParam(QStringLiteral("id")).value_or(0) });
        if (query.next() && !query.value(0).isNull())
            stored = query.value(0).toDouble();
    }
    // Compares in hundredths, so a form that sends the unchanged record back is not refused over
    // rounding: 5000 and 5000.001 both become 500000, while 5000.01 becomes 500001 and is a
    // change. Null matches null alone, so clearing a stored limit counts as a change too.
    const bool same = (wanted.isNull() && stored.isNull())
        || (wanted.isDouble() && stored.isDouble()
            && std::llround(wanted.toDouble() * 100) == std::llround(stored.toDouble() * 100));
    if (same)
        return std::nullopt;
    return forbidden(QStringLiteral("ไม่มีสิทธิ์เปลี่ยนวงเงินเครดิตของลูกค้า"));
}

// Registers a new handler under the same method and pattern that asks creditLimitRefusal first and
// then calls the old one. The old handler is copied into the closure, as it has to outlive this
// call.
void wrapWrite(Router &router, HttpMethod method, const QString &pattern, const QString &connection, bool creating)
{
    const RouteHandler inner = router.handler(method, pattern);
    // With no handler registered there is nothing to wrap, and no check is added. This is why the
    // order in install matters.
    if (!inner)
        return;
    router.addRoute(method, pattern, [inner, connection, creating](const RequestContext &ctx) -> QHttpServerResponse {
        // A refused request does not reach the inner handler. The response type can be moved but
        // not copied, hence the move out of the optional.
        if (std::optional<QHttpServerResponse> refusal = creditLimitRefusal(connection, ctx, creating))
            return std::move(*refusal);
        return inner(ctx);
    });
}

} // namespace

// Writes history rows and leaves total_points as it is, so the customers must already carry their
// final balances.
bool CustomerLedgerRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    const auto add = [&](double points, const QString &type, const QString &description, QVariant bill) {
        return ResourceSql::run(query,
            QStringLiteral("INSERT INTO customer_point_history (customer_id, points, type, description, bill_number,"
                           " created_at) VALUES (1, ?, ?, ?, ?, ?)"),
            { points, type, description, bill, now });
    };
    // The three entries add up to 100 + 60 - 10 = 150. A customer 1 with 150 points therefore
    // needs no opening entry, while one with 40 points and no history gets an entry of 40.
    const bool ok = add(100, QStringLiteral("earned"), QStringLiteral("ซื้อสินค้า"), QStringLiteral("B0001"))
        && add(60, QStringLiteral("earned"), QStringLiteral("ซื้อสินค้า"), QStringLiteral("B0002"))
        && add(-10, QStringLiteral("used"), QStringLiteral("ใช้แต้มเป็นส่วนลด"), QStringLiteral("B0003"))
        // Balances brought in with the customers are their first entry.
        && ResourceSql::run(query,
            QStringLiteral("INSERT INTO customer_point_history (customer_id, points, type, description, created_at)"
                           " SELECT c.id, c.total_points - COALESCE((SELECT SUM(h.points) FROM customer_point_history h"
                           " WHERE h.customer_id = c.id), 0), 'manual', 'ยอดแต้มยกมา', ? FROM customers c"
                           " WHERE ABS(c.total_points - COALESCE((SELECT SUM(h.points) FROM customer_point_history h"
                           " WHERE h.customer_id = c.id), 0)) > 1e-9"),
            { now });
    // The chain of && stops at the first failure, so query still holds the error of the statement
    // that failed.
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

// Inserts first, so that the sum in the update includes the new row. The balance is rebuilt rather
// than adjusted: a history of 100, 60 and -10 with a new entry of -30 gives 120, whatever the
// column held before. A caller that needs both writes to stand or fall together opens the
// transaction, as manualPoints does.
bool CustomerLedgerRoutes::addPoints(QSqlQuery &query, const PointsEntry &entry)
{
    // With two arguments SQLite's MAX returns the larger one, so an entry dated in the past does
    // not move updated_at back. The customer's id is bound twice, for the sum and for the row to
    // update.
    return ResourceSql::run(query,
               QStringLiteral("INSERT INTO customer_point_history (customer_id, sale_id, points, type, description,"
                              " bill_number, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               { entry.customerId, entry.saleId, entry.points, entry.type, entry.description, entry.billNumber,
                   entry.at })
        && ResourceSql::run(query,
            QStringLiteral(
                "UPDATE customers SET total_points = (SELECT COALESCE(SUM(points), 0) FROM"
                " customer_point_history WHERE customer_id = ?), updated_at = MAX(updated_at, ?) WHERE id = ?"),
            { entry.customerId, entry.at, entry.customerId });
}

void CustomerLedgerRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    // The handlers keep the connection's name, not a database object, and look it up on each
    // request.
    const QString connection = server.connectionName();
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/customers/:id/points"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse { return pointsPage(connection, ctx); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/customers/:id/credit/transactions"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse { return creditPage(connection, ctx); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/customers/:id/points/manual"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse { return manualPoints(connection, ctx); });
    // The flag marks the create, which is let through when its limit is absent or not above 0. PUT
    // and PATCH are both wrapped, as either may carry a new limit, and they compare it with the
    // stored one.
    wrapWrite(router, HttpMethod::Post, QStringLiteral("/api/customers"), connection, true);
    wrapWrite(router, HttpMethod::Put, QStringLiteral("/api/customers/:id"), connection, false);
    wrapWrite(router, HttpMethod::Patch, QStringLiteral("/api/customers/:id"), connection, false);
}

} // namespace standin
