/*
 * Defines the customers resource, its delete rules and demo rows, and serves the routes for a
 * customer's credit wallet and packages. A wallet movement changes customers.credit_balance and
 * adds a row to customer_credit_transactions; using a package lowers its item quantities and adds
 * a usage row. install adds the resource first and calls the ledger, report and import installers
 * last, since the ledger wraps the customer write routes. For demo data, seed comes first, and
 * settleSeeded is meant for when sales and points history are in place, as it dates customers by
 * them.
 */
#include "routes/customer_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_registry.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/customer_import_routes.h"
#include "routes/customer_ledger_routes.h"
#include "routes/customer_package_report_routes.h"
#include "routes/debt_routes.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace standin {

namespace {

using F = ColumnFlag;

// Only describes the resource; the database is not touched until deleteBlockers is called with a
// customer's id.
ResourceDef customers()
{
    ResourceDef def;
    def.path = QStringLiteral("/api/customers");
    def.table = QStringLiteral("customers");
    def.title = QStringLiteral("ลูกค้า");
    // total_points and credit_balance are read-only because they move through the ledger and
    // wallet routes, which record the movement. Writing them as plain fields would let a balance
    // part from its history. pricelist_name is not stored in customers but looked up by a
    // subselect through pricelist_id.
    def.columns = {
        { QStringLiteral("name"), ColumnType::Text, F::Required },
        { QStringLiteral("phone"), ColumnType::Text, F::Required },
        { QStringLiteral("email"), ColumnType::Text },
        { QStringLiteral("address"), ColumnType::Text },
        { QStringLiteral("birth_date"), ColumnType::Text },
        { QStringLiteral("tax_id"), ColumnType::Text },
        { QStringLiteral("total_points"), ColumnType::Real, F::ReadOnly },
        { QStringLiteral("is_active"), ColumnType::Bool },
        { QStringLiteral("pricelist_id"), ColumnType::Integer, F::NoFlag, QString(), QStringLiteral("pricelists") },
        { QStringLiteral("pricelist_name"), ColumnType::Text, F::NoFlag,
            QStringLiteral("(SELECT name FROM pricelists WHERE pricelists.id = customers.pricelist_id)") },
        { QStringLiteral("credit_balance"), ColumnType::Real, F::ReadOnly },
        { QStringLiteral("max_debt"), ColumnType::Real },
        { QStringLiteral("default_payment_term"), ColumnType::Integer },
        { QStringLiteral("created_at"), ColumnType::DateTime, F::ReadOnly },
        { QStringLiteral("updated_at"), ColumnType::DateTime, F::ReadOnly },
    };
    def.searchColumns = { QStringLiteral("name"), QStringLiteral("phone") };
    def.filterColumns = { QStringLiteral("is_active") };
    def.orderBy = QStringLiteral("created_at");
    def.descending = true;
    def.allRoute = false;
    // A customer the books name stays, as a payment method a bill names does: their bills,
    // quotations, bookings, packages and ledgers keep pointing at the record, so a shop switches
    // such a customer off instead; one nothing names may go.
    def.blockingReferences = {
        { QStringLiteral("sales"), QStringLiteral("customer_id"), QStringLiteral("บิลขาย") },
        { QStringLiteral("quotations"), QStringLiteral("customer_id"), QStringLiteral("ใบเสนอราคา") },
        { QStringLiteral("bookings"), QStringLiteral("customer_id"), QStringLiteral("การจอง") },
        { QStringLiteral("customer_packages"), QStringLiteral("customer_id"), QStringLiteral("แพ็กเกจของลูกค้า") },
        { QStringLiteral("customer_point_history"), QStringLiteral("customer_id"), QStringLiteral("ประวัติแต้มสะสม") },
        { QStringLiteral("customer_credit_transactions"), QStringLiteral("customer_id"),
            QStringLiteral("รายการเครดิตของลูกค้า") },
    };
    // And what the customer still owes or is owed is said by name: an open debt, a wallet
    // balance, points left to spend.
    def.deleteBlockers = [](QSqlDatabase &db, qint64 id) {
        // One line of text is added for each reason found, and an empty list means this check has
        // no objection.
        QStringList blockers;
        QSqlQuery query(db);
        // The sales are read into a list before any debt is worked out, because remainingOf is
        // given the same query and running it would replace the result being walked.
        QList<QJsonObject> sales;
        if (ResourceSql::run(query, QStringLiteral("SELECT record FROM sales WHERE customer_id = ?"), { id }))
            while (query.next())
                sales.append(recordOf(query.value(0)));
        qint64 open = 0;
        // Counts the sales with something left to pay, not the money owed. as_const keeps the loop
        // from detaching the Qt list.
        for (const QJsonObject &sale : std::as_const(sales))
            if (DebtRoutes::remainingOf(query, sale) > 0)
                ++open;
        if (open > 0)
            blockers.append(QStringLiteral("หนี้ค้างชำระ ") + QString::number(open) + QStringLiteral(" รายการ"));
        // Only money the shop holds for the customer is named here, so a negative wallet does not
        // add this line. In hundredths, 0.004 rounds to 0 and does not block, while 0.01 does.
        if (ResourceSql::run(query, QStringLiteral("SELECT credit_balance FROM customers WHERE id = ?"), { id })
            && query.next() && std::llround(query.value(0).toDouble() * 100) > 0)
            blockers.append(QStringLiteral("ยอดเครดิตคงเหลือ"));
        // The test is for any balance other than 0, so points below zero block a delete as well.
        if (ResourceSql::run(query, QStringLiteral("SELECT total_points FROM customers WHERE id = ?"), { id })
            && query.next() && std::llround(query.value(0).toDouble() * 100) != 0)
            blockers.append(QStringLiteral("แต้มสะสมคงเหลือ"));
        return blockers;
    };
    return def;
}

// A missing, non-numeric, infinite, zero or negative amount gives the same empty result. The
// request thus cannot choose the direction of the movement; moveCredit sets the sign.
std::optional<double> positiveAmount(const QJsonObject &body)
{
    const QJsonValue value = body.value(u"amount");
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() <= 0)
        return std::nullopt;
    return value.toDouble();
}

// A key that is missing or not a number gives an empty QVariant, which is bound as NULL. The
// ledger's credit page depends on this: it tells a "payment" from an "adjustment" by whether
// sale_id is null, and a 0 would count as a sale.
QVariant optionalInt(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isDouble() ? QVariant(value.toInteger()) : QVariant();
}

// Moves the wallet by `delta` (negative for a deduction) and records the movement.
QHttpServerResponse moveCredit(const QString &connection, const RequestContext &ctx, bool topUp)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
    const std::optional<double> amount = positiveAmount(body);
    if (!id || !amount)
        return JsonReply::badRequest(QStringLiteral("จำนวนเงินไม่ถูกต้อง"));
    // Only a top-up has to say how it was paid. A deduction may carry a payment method too, and it
    // is stored if it is a number.
    if (topUp && !body.value(u"payment_method_id").isDouble())
        return JsonReply::badRequest(QStringLiteral("ต้องระบุ payment_method_id"));
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT credit_balance FROM customers WHERE id = ?"), { *id }))
        return databaseFailure();
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบลูกค้า"));
    const double balance = query.value(0).toDouble();
    // A wallet at -250.5 topped up by 300 ends at 49.5. Any deduction from a negative wallet fails
    // the next check.
    const double delta = topUp ? *amount : -*amount;
    // Compares in hundredths so that a customer can spend the whole balance: 0.3 less 0.1 is held
    // as 0.19999999999999998, yet 0.2 may still be taken, as both sides round to 20.
    if (!topUp && std::llround(*amount * 100) > std::llround(balance * 100))
        return JsonReply::badRequest(QStringLiteral("ยอด credit balance ไม่เพียงพอ"));
    // The same figure goes into the customer's row, into the movement's balance_after and into the
    // reply.
    const double after = balance + delta;
    const QString now = ResourceSql::nowText();
    if (!ResourceSql::run(query, QStringLiteral("UPDATE customers SET credit_balance = ?, updated_at = ? WHERE id = ?"),
            { after, now, *id })
        || !ResourceSql::run(query,
            QStringLiteral("INSERT INTO customer_credit_transactions (customer_id, amount, payment_method_id, sale_id,"
                           " description, balance_after, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { *id, delta, optionalInt(body, "payment_method_id"), optionalInt(body, "sale_id"),
                body.value(u"description").toString(), after, now }))
        return databaseFailure();
    return JsonReply::success(QJsonObject { { QStringLiteral("new_balance"), after } });
}

// Turns the current row of a kPackageSelect query into JSON, reading the columns by position; the
// caller must have had a successful next(). Without withItems the "items" key is left out
// altogether, not sent empty, and a list of packages saves one query per package.
QJsonObject readPackage(QSqlDatabase &db, const QSqlQuery &row, bool withItems)
{
    const qint64 id = row.value(0).toLongLong();
    QJsonObject package { { QStringLiteral("id"), id }, { QStringLiteral("customer_id"), row.value(1).toLongLong() },
        { QStringLiteral("promotion_id"), row.value(2).toLongLong() },
        { QStringLiteral("promotion_name"), ResourceSql::toJson(ColumnType::Text, row.value(3)) },
        { QStringLiteral("customer_name"), ResourceSql::toJson(ColumnType::Text, row.value(4)) },
        { QStringLiteral("expire_date"), row.value(5).toString() },
        { QStringLiteral("useable_status"), row.value(6).toInt() != 0 },
        { QStringLiteral("status"), row.value(7).toString() },
        { QStringLiteral("created_at"), row.value(8).toString() },
        { QStringLiteral("updated_at"), row.value(9).toString() } };
    if (!withItems)
        return package;
    // A query of its own, because row may belong to a result the caller is still using.
    QSqlQuery items(db);
    // The LEFT JOIN keeps a right to a product that no longer has a row; its name and barcode are
    // then empty.
    ResourceSql::run(items,
        QStringLiteral("SELECT i.id, i.product_id, p.name, p.barcode, i.qty, i.created_at, i.updated_at"
                       " FROM customer_package_items i LEFT JOIN products p ON p.id = i.product_id"
                       " WHERE i.customer_package_id = ? ORDER BY i.id"),
        { id });
    QJsonArray list;
    while (items.next()) {
        list.append(QJsonObject { { QStringLiteral("id"), items.value(0).toLongLong() },
            { QStringLiteral("product_id"), items.value(1).toLongLong() },
            { QStringLiteral("product_name"), ResourceSql::toJson(ColumnType::Text, items.value(2)) },
            { QStringLiteral("barcode"), ResourceSql::toJson(ColumnType::Text, items.value(3)) },
            { QStringLiteral("qty"), items.value(4).toDouble() },
            { QStringLiteral("created_at"), items.value(5).toString() },
            { QStringLiteral("updated_at"), items.value(6).toString() } });
    }
    package.insert(QStringLiteral("items"), list);
    return package;
}

// Stops before the WHERE clause so that callers can add their own. readPackage depends on this
// order of columns, with the customer's name at 4 and the expiry at 5, so a change here has to be
// made there too. The LEFT JOIN keeps a package whose customer is not found.
const QString kPackageSelect = QStringLiteral(
    "SELECT cp.id, cp.customer_id, cp.promotion_id, cp.promotion_name, c.name, cp.expire_date, cp.useable_status,"
    " cp.status, cp.created_at, cp.updated_at FROM customer_packages cp LEFT JOIN customers c ON c.id = cp.customer_id");

// Checks that the package exists, that it can be used, that the body is complete and that the
// rights suffice, in that order, and writes after that. The quantities are worked out on a copy in
// memory, so one product that falls short refuses the whole request with nothing written.
QHttpServerResponse usePackage(QSqlDatabase &db, qint64 packageId, const QJsonObject &body)
{
    QSqlQuery query(db);
    ResourceSql::run(query, kPackageSelect + QStringLiteral(" WHERE cp.id = ?"), { packageId });
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบแพ็คเกจ"));
    const QJsonObject package = readPackage(db, query, true);
    // The status, the useable flag and the expiry must all allow the use, whichever of them is out
    // of date. A package that expires at this very moment counts as expired.
    const QDateTime expiry = ShopDay::timeOf(package.value(u"expire_date").toString());
    if (package.value(u"status").toString() != u"active" || !package.value(u"useable_status").toBool()
        || expiry <= ShopDay::now())
        return JsonReply::badRequest(QStringLiteral("แพ็คเกจนี้ใช้งานไม่ได้"));
    if (!body.value(u"sale_id").isDouble() || !body.value(u"products").isArray())
        return JsonReply::badRequest(QStringLiteral("ต้องระบุ sale_id และ products"));
    // Holds what is left of each product in the package and is lowered as the request's lines are
    // read.
    QHash<qint64, double> left;
    for (const QJsonValue &item : package.value(u"items").toArray())
        left.insert(item[u"product_id"].toInteger(), item[u"qty"].toDouble());
    const QJsonArray products = body.value(u"products").toArray();
    // A product listed twice is charged twice: with 7 left, a line of 4 leaves 3 and a second line
    // of 4 is refused.
    for (const QJsonValue &product : products) {
        const qint64 productId = product[u"product_id"].toInteger();
        const double qty = product[u"qty"].toDouble();
        // A product the package does not hold gets the same answer as one with too little left.
        // The slack of 1e-9 allows for rounding in fractional quantities.
        if (!left.contains(productId) || qty < 0 || qty > left.value(productId) + 1e-9)
            return JsonReply::badRequest(QStringLiteral("สิทธิ์ในแพ็คเกจไม่พอ"));
        left[productId] -= qty;
    }
    const QString now = ResourceSql::nowText();
    // The lowered quantities and the usage row belong together; without the transaction, rights
    // could be spent with no record of the use.
    if (!db.transaction())
        return databaseFailure();
    bool ok = true;
    // Writes back every product in the map, used or not, so updated_at moves for all of them. The
    // loop ends at the first failure.
    for (auto it = left.constBegin(); it != left.constEnd() && ok; ++it)
        ok = ResourceSql::run(query,
            QStringLiteral("UPDATE customer_package_items SET qty = ?, updated_at = ?"
                           " WHERE customer_package_id = ? AND product_id = ?"),
            { it.value(), now, packageId, it.key() });
    // The request's product list is kept as compact JSON, as it was sent. The usage detail report
    // later reads "product_id", "unit" and "qty" back out of it.
    ok = ok
        && ResourceSql::run(query,
            QStringLiteral("INSERT INTO customer_package_usages (customer_package_id, sale_id, products, created_at)"
                           " VALUES (?, ?, ?, ?)"),
            { packageId, body.value(u"sale_id").toInteger(),
                QString::fromUtf8(QJsonDocument(products).toJson(QJsonDocument::Compact)), now });
    // A failed write skips the commit, and either failure restores the quantities.
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return JsonReply::success(QJsonObject {
        { QStringLiteral("customer_package_id"), packageId }, { QStringLiteral("sale_id"), body.value(u"sale_id") } });
}

} // namespace

// Moves created_at back to the customer's first sale or first points entry when one of them is
// earlier, so that no customer is younger than their own records. Created on the 10th, with a
// first sale on the 3rd and a first entry on the 5th, a customer ends up dated the 3rd; one with
// neither stays at the 10th.
bool CustomerRoutes::settleSeeded(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    // SQLite's MIN over several arguments gives NULL if one of them is NULL, so COALESCE puts the
    // customer's own date in place of a missing sale or entry. The second statement works on the
    // settled dates and raises an updated_at that lies before created_at.
    const bool ok = ResourceSql::run(query,
                        QStringLiteral("UPDATE customers SET created_at = MIN(created_at,"
                                       " COALESCE((SELECT MIN(created_at) FROM sales WHERE customer_id = customers.id),"
                                       " created_at), COALESCE((SELECT MIN(created_at) FROM customer_point_history"
                                       " WHERE customer_id = customers.id), created_at))"),
                        {})
        && ResourceSql::run(query, QStringLiteral("UPDATE customers SET updated_at = MAX(updated_at, created_at)"), {});
    // The second statement is skipped when the first fails, so query holds the error that matters.
    // The caller may pass a null pointer if it does not want the text.
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

// The order of the inserts matters. In an empty table these customers should become 1, 2 and 3;
// the ledger's seed writes its entries for customer 1, and the demo packages go to customer 2.
bool CustomerRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    const auto add = [&](const QString &name, const QString &phone, double points, QVariant pricelist, double credit,
                         QVariant maxDebt, QVariant term) {
        return ResourceSql::run(query,
            QStringLiteral("INSERT INTO customers (name, phone, total_points, pricelist_id, credit_balance, max_debt,"
                           " default_payment_term, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { name, phone, points, pricelist, credit, maxDebt, term, now, now });
    };
    // The first customer's 150 points equal the sum of the ledger's three demo entries. The second
    // one's 40 have no entry and get an opening one, and the third has none to explain. An empty
    // QVariant stores null, here for no price list, limit or payment term.
    const bool ok
        = add(QStringLiteral("สมชาย ใจดี"), QStringLiteral("0811111111"), 150, QVariant(), 0, QVariant(), QVariant())
        && add(QStringLiteral("ร้านส่งดี"), QStringLiteral("0822222222"), 40, QVariant(qint64(2)), 500, QVariant(5000.0),
            QVariant(qint64(30)))
        && add(QStringLiteral("มานี มีหนี้"), QStringLiteral("0833333333"), 0, QVariant(), -250.5, QVariant(1000.0),
            QVariant(qint64(15)));
    if (!ok && error)
        *error = query.lastError().text();
    // Runs once all the customers are in, as it compares the balance of each with its history.
    return ok && CustomerLedgerRoutes::seed(db, now, error);
}

void CustomerRoutes::install(StandinServer &server)
{
    // Has to come before CustomerLedgerRoutes::install at the end, which asks the router for the
    // customer write handlers and adds no credit limit check where it finds none.
    server.resources().add(customers());
    Router &router = server.router();
    const QString connection = server.connectionName();
    // Top-up and deduction share moveCredit; the last argument picks the sign of the movement and
    // which checks apply.
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/customers/:id/credit/top-up"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse { return moveCredit(connection, ctx, true); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/customers/:id/credit/deduct"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse { return moveCredit(connection, ctx, false); });

    // Lists all of a customer's packages in order of id, expired and inactive ones included, so
    // the client has to look at "status" and "expire_date". A customer without packages gets an
    // empty list, not a 404.
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/customer-packages/customer/:id"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            QSqlQuery query(db);
            if (!ResourceSql::run(query, kPackageSelect + QStringLiteral(" WHERE cp.customer_id = ? ORDER BY cp.id"),
                    { ctx.intParam(QStringLiteral("id")).value_or(0) }))
                return databaseFailure();
            QJsonArray list;
            while (query.next())
                list.append(readPackage(db, query, false));
            return JsonReply::success(QJsonObject { { QStringLiteral("data"), list } });
        });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/customer-packages/:id"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            QSqlQuery query(db);
            if (!ResourceSql::run(query, kPackageSelect + QStringLiteral(" WHERE cp.id = ?"),
                    { ctx.intParam(QStringLiteral("id")).value_or(0) }))
                return databaseFailure();
            if (!query.next())
                return JsonReply::notFound(QStringLiteral("ไม่พบแพ็คเกจ"));
            // A single package is sent with its items, unlike those in the customer's list.
            return JsonReply::success(readPackage(db, query, true));
        });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/customer-packages"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse {
            const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
            if (!body.value(u"customer_id").isDouble() || !body.value(u"promotion_id").isDouble())
                return JsonReply::badRequest(QStringLiteral("ต้องระบุ customer_id และ promotion_id"));
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            QSqlQuery query(db);
            const QString now = ResourceSql::nowText();
            // The package runs for 30 days from now, whatever the promotion; the promotion is not
            // looked up, and the name stored is a fixed text.
            const QString expiry = ShopDay::text(ShopDay::now().addDays(30));
            // status and useable_status are not set here, so the table's defaults decide whether
            // usePackage will accept the new package.
            if (!ResourceSql::run(query,
                    QStringLiteral("INSERT INTO customer_packages (customer_id, promotion_id, promotion_name,"
                                   " expire_date, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
                    { body.value(u"customer_id").toInteger(), body.value(u"promotion_id").toInteger(),
                        QStringLiteral("แพ็คเกจ"), expiry, now, now }))
                return databaseFailure();
            // Must be read before the query is used again, which would replace the id.
            const qint64 id = query.lastInsertId().toLongLong();
            // Reads the row back so that the reply shows what was stored, with the defaults and
            // the customer's name. This route adds no items to the package.
            ResourceSql::run(query, kPackageSelect + QStringLiteral(" WHERE cp.id = ?"), { id });
            query.next();
            return JsonReply::success(readPackage(db, query, true), HttpStatus::Created);
        });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/customer-packages/:id/use"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            // A missing body becomes an empty object, which usePackage refuses for lack of
            // "sale_id" and "products" once the package itself has passed.
            return usePackage(
                db, ctx.intParam(QStringLiteral("id")).value_or(0), ctx.jsonBody().value_or(QJsonObject()));
        });
    CustomerLedgerRoutes::install(server);
    CustomerPackageReportRoutes::install(server);
    CustomerImportRoutes::install(server);
}

} // namespace standin
