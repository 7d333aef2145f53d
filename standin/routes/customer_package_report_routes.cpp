/*
 * Reports on customers' packages and on the use made of them, as two paged lists and one detail
 * view that only read the database. The list handlers build a WHERE clause and its bound values
 * side by side from the query string and give both to pageOf, which runs the count and the page
 * from the same SQL. The two usage handlers share kUsageSelect and usageOf, which have to agree on
 * the order of columns. seedDemo writes sample rows for these reports.
 */
#include "routes/customer_package_report_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <cmath>

namespace standin {

namespace {

QJsonObject pagination(const PageRequest &page, qint64 total)
{
    // Rounds up and gives at least 1, so an empty report is page 1 of 1; 21 rows at 20 a page give
    // (21 + 19) / 20 = 2.
    const qint64 pages = std::max<qint64>(1, (total + page.perPage - 1) / page.perPage);
    return QJsonObject { { QStringLiteral("page"), page.page }, { QStringLiteral("per_page"), page.perPage },
        { QStringLiteral("total"), total }, { QStringLiteral("total_pages"), pages } };
}

// Runs the count and the page of a report whose SQL ends in its WHERE clause.
bool pageOf(QSqlDatabase &db, const QString &select, const QString &where, const QVariantList &values,
    const QString &order, const PageRequest &page, QSqlQuery &rows, qint64 &total)
{
    // Counting over the whole select as a subquery applies the same joins and filters as the page,
    // so total fits the rows listed. The order is left out because it does not change a count.
    QSqlQuery count(db);
    if (!ResourceSql::run(count, QStringLiteral("SELECT COUNT(*) FROM (") + select + where + u')', values)
        || !count.next())
        return false;
    total = count.value(0).toLongLong();
    // Placeholders are matched by position. LIMIT and OFFSET stand last in the SQL, so their two
    // values must follow those of the filters.
    QVariantList paged = values;
    paged << page.perPage << page.offset();
    return ResourceSql::run(rows, select + where + order + QStringLiteral(" LIMIT ? OFFSET ?"), paged);
}

// The filters are optional, apart from the expiry bound that starts the WHERE clause.
QHttpServerResponse packagesReport(QSqlDatabase db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 20, 100);
    bool ok = false;
    const qint64 window = ctx.queryValue(QStringLiteral("coming_expire")).toLongLong(&ok);
    // Read once, so the expiry bound and the days left in one answer are measured from the same
    // moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both sides are compared as points in time rather than as text.
    QString where = QStringLiteral(" WHERE ") + ShopDay::instantSql(QStringLiteral("cp.expire_date"))
        + QStringLiteral(" <= julianday(?)");
    // A window that is missing or not a whole number falls back to 365 days. A window of 0 is
    // valid and keeps the packages that have expired by now.
    QVariantList values { ShopDay::boundOf(now.addDays(ok ? window : 365)) };
    if (ctx.hasQuery(QStringLiteral("customer_id"))) {
        where += QStringLiteral(" AND cp.customer_id = ?");
        // Text that is not a number is read as 0, so it filters on customer 0 rather than dropping
        // the filter.
        values << ctx.queryValue(QStringLiteral("customer_id")).toLongLong();
    }
    // Any value but "true" or "false" leaves the filter out. The two clauses are opposites: a
    // package with useable_status 1 whose status is not 'active' is listed under "false".
    const QString usable = ctx.queryValue(QStringLiteral("useable_status"));
    if (usable == u"true" || usable == u"false") {
        where += usable == u"true" ? QStringLiteral(" AND cp.useable_status = 1 AND cp.status = 'active'")
                                   : QStringLiteral(" AND (cp.useable_status = 0 OR cp.status <> 'active')");
    }
    // The item figures come from subqueries, because joining the items would repeat a package once
    // per item and upset the count and the page. Items with 7 and 0 left give 2 items, 1 with a
    // quantity and a sum of 7; COALESCE makes the sum 0 for a package without items.
    const QString select = QStringLiteral(
        "SELECT cp.id, cp.customer_id, c.name, cp.promotion_id, cp.promotion_name, cp.status, cp.useable_status,"
        " cp.expire_date, cp.created_at,"
        " (SELECT COUNT(*) FROM customer_package_items i WHERE i.customer_package_id = cp.id),"
        " (SELECT COUNT(*) FROM customer_package_items i WHERE i.customer_package_id = cp.id AND i.qty > 0),"
        " (SELECT COALESCE(SUM(qty), 0) FROM customer_package_items i WHERE i.customer_package_id = cp.id)"
        " FROM customer_packages cp LEFT JOIN customers c ON c.id = cp.customer_id");
    QSqlQuery rows(db);
    qint64 total = 0;
    if (!pageOf(db, select, where, values, QStringLiteral(" ORDER BY cp.id DESC"), page, rows, total))
        return databaseFailure();
    QJsonArray list;
    while (rows.next()) {
        const QDateTime expiry = ShopDay::timeOf(rows.value(7).toString());
        // Part days round up: 25 hours left is 1.04 days and shows as 2. Past expiry the same
        // rounding goes towards zero, so 25 hours ago shows as -1 and 1 hour ago as 0. An expiry
        // that cannot be read shows as 0 as well.
        const qint64 days = expiry.isValid() ? qint64(std::ceil(now.secsTo(expiry) / 86400.0)) : 0;
        list.append(QJsonObject { { QStringLiteral("id"), rows.value(0).toLongLong() },
            { QStringLiteral("customer_id"), rows.value(1).toLongLong() },
            { QStringLiteral("customer_name"), textOrNull(rows.value(2)) },
            { QStringLiteral("promotion_id"), rows.value(3).toLongLong() },
            { QStringLiteral("promotion_name"), textOrNull(rows.value(4)) },
            { QStringLiteral("status"), rows.value(5).toString() },
            { QStringLiteral("useable_status"), rows.value(6).toInt() != 0 },
            { QStringLiteral("expire_date"), rows.value(7).toString() },
            { QStringLiteral("created_at"), rows.value(8).toString() }, { QStringLiteral("days_until_expire"), days },
            { QStringLiteral("total_items"), rows.value(9).toLongLong() },
            { QStringLiteral("items_with_qty"), rows.value(10).toLongLong() },
            { QStringLiteral("total_qty_remaining"), rows.value(11).toDouble() } });
    }
    return JsonReply::success(
        QJsonObject { { QStringLiteral("data"), list }, { QStringLiteral("pagination"), pagination(page, total) } });
}

// The package join is an inner one, as the customer is known only through the package. The LEFT
// JOIN on sales keeps a use whose sale is not found. usageOf reads columns 0 to 9 by position and
// usageDetail reads the products at 10, so a new column belongs at the end.
const QString kUsageSelect
    = QStringLiteral("SELECT u.id, u.sale_id, s.bill_number, cp.customer_id, c.name, c.phone, u.customer_package_id,"
                     " cp.promotion_id, cp.promotion_name, u.created_at, u.products"
                     " FROM customer_package_usages u JOIN customer_packages cp ON cp.id = u.customer_package_id"
                     " LEFT JOIN customers c ON c.id = cp.customer_id LEFT JOIN sales s ON s.id = u.sale_id");

// Reads the row the query stands on and does not advance it; the caller must have had a successful
// next() first.
QJsonObject usageOf(const QSqlQuery &row)
{
    return QJsonObject { { QStringLiteral("id"), row.value(0).toLongLong() },
        { QStringLiteral("sale_id"), row.value(1).toLongLong() },
        { QStringLiteral("bill_number"), textOrNull(row.value(2)) },
        { QStringLiteral("customer_id"), row.value(3).toLongLong() },
        { QStringLiteral("customer_name"), textOrNull(row.value(4)) },
        { QStringLiteral("customer_phone"), textOrNull(row.value(5)) },
        { QStringLiteral("customer_package_id"), row.value(6).toLongLong() },
        { QStringLiteral("promotion_id"), row.value(7).toLongLong() },
        { QStringLiteral("promotion_name"), textOrNull(row.value(8)) },
        { QStringLiteral("created_at"), row.value(9).toString() } };
}

QHttpServerResponse usageReport(QSqlDatabase db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 20, 100);
    // A condition that holds for every row lets the filters below start with " AND " whether or
    // not another came before.
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    if (ctx.hasQuery(QStringLiteral("customer_id"))) {
        where += QStringLiteral(" AND cp.customer_id = ?");
        values << ctx.queryValue(QStringLiteral("customer_id")).toLongLong();
    }
    // An empty result ends the request with the refusal before any SQL runs.
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    // Extends the clause and the values together. A filter must add its placeholder and its value
    // in the same step, or later values bind to the wrong places.
    days->appendTo(where, values, QStringLiteral("u.created_at"));
    QSqlQuery rows(db);
    qint64 total = 0;
    if (!pageOf(db, kUsageSelect, where, values, QStringLiteral(" ORDER BY u.id DESC"), page, rows, total))
        return databaseFailure();
    QJsonArray list;
    while (rows.next())
        list.append(usageOf(rows));
    return JsonReply::success(
        QJsonObject { { QStringLiteral("data"), list }, { QStringLiteral("pagination"), pagination(page, total) } });
}

// Finds one use, then reads its stored product list and looks up the products one by one. Names
// and barcodes are therefore those the products have now, not those at the time of use.
QHttpServerResponse usageDetail(QSqlDatabase db, const RequestContext &ctx)
{
    QSqlQuery row(db);
    if (!ResourceSql::run(
            row, kUsageSelect + QStringLiteral(" WHERE u.id = ?"), { ctx.intParam(QStringLiteral("id")).value_or(0) }))
        return databaseFailure();
    if (!row.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบประวัติการใช้สิทธิ์"));
    QJsonObject detail = usageOf(row);
    QJsonArray products;
    QSqlQuery product(db);
    // Text that does not parse as a JSON array gives an empty one, so "products_used" is then an
    // empty list and not an error.
    for (const QJsonValue &used : QJsonDocument::fromJson(row.value(10).toString().toUtf8()).array()) {
        const qint64 id = used[u"product_id"].toInteger();
        ResourceSql::run(product, QStringLiteral("SELECT name, barcode FROM products WHERE id = ?"), { id });
        // A product that is not found stays in the list with its id, unit and quantity; its name
        // and barcode are null.
        const bool known = product.next();
        products.append(QJsonObject { { QStringLiteral("product_id"), id },
            { QStringLiteral("product_name"), known ? textOrNull(product.value(0)) : QJsonValue() },
            { QStringLiteral("barcode"), known ? textOrNull(product.value(1)) : QJsonValue() },
            { QStringLiteral("unit"), used[u"unit"].isString() ? used[u"unit"] : QJsonValue() },
            { QStringLiteral("qty"), used[u"qty"].toDouble() } });
    }
    detail.insert(QStringLiteral("products_used"), products);
    return JsonReply::success(detail);
}

} // namespace

void CustomerPackageReportRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // Looks the connection up by name on each request, without opening it. The handlers copy this
    // lambda, so it goes on working after install returns.
    const auto db = [connection] { return QSqlDatabase::database(connection, false); };
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/customer-packages/report"),
        [db](const RequestContext &ctx) -> QHttpServerResponse { return packagesReport(db(), ctx); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/customer-packages/usage-logs/report"),
        [db](const RequestContext &ctx) -> QHttpServerResponse { return usageReport(db(), ctx); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/customer-packages/usage-logs/:id/detail"),
        [db](const RequestContext &ctx) -> QHttpServerResponse { return usageDetail(db(), ctx); });
}

// Returns false when the shop already has a package as well as when the database fails, so false
// alone is no sign of an error. Once a package exists, a further call adds nothing.
bool CustomerPackageReportRoutes::seedDemo(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM customer_packages"), {}) || !query.next()
        || query.value(0).toLongLong() > 0)
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The packages start 10 days ago and the use below is 2 days old, so it falls within the
    // package's life.
    const QString at = ShopDay::text(now.addDays(-10));
    // The customer and the promotion are fixed in the SQL as 2 and 9, so customer 2 should be the
    // one meant to own the packages. A failed insert gives 0, which the final check on coffee
    // looks for.
    const auto addPackage = [&](const QString &name, int days, const QList<std::pair<qint64, double>> &rights) {
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO customer_packages (customer_id, promotion_id, promotion_name, expire_date,"
                               " created_at, updated_at) VALUES (2, 9, ?, ?, ?, ?)"),
                { name, ShopDay::text(now.addDays(days)), at, at }))
            return qint64(0);
        // Must be read before the item inserts, which reuse the same query and would replace the
        // id.
        const qint64 id = query.lastInsertId().toLongLong();
        for (const auto &[product, qty] : rights)
            ResourceSql::run(query,
                QStringLiteral("INSERT INTO customer_package_items (customer_package_id, product_id, qty, created_at,"
                               " updated_at) VALUES (?, ?, ?, ?, ?)"),
                { id, product, qty, at, at });
        return id;
    };
    // The 7 left here and the 3 used below make up the 10 in the package's name. Product 2 has 0
    // left, so the report shows 2 items but 1 with a quantity.
    const qint64 coffee = addPackage(QStringLiteral("กาแฟ 10 แก้ว"), 20, { { 1, 7 }, { 2, 0 } });
    addPackage(QStringLiteral("ล้างรถ 5 ครั้ง"), 120, { { 3, 5 } });
    return coffee > 0
        && ResourceSql::run(query,
            QStringLiteral("INSERT INTO customer_package_usages (customer_package_id, sale_id, products, created_at)"
                           " VALUES (?, 0, ?, ?)"),
            { coffee, QStringLiteral("[{\"product_id\":1,\"qty\":3}]"), ShopDay::text(now.addDays(-2)) });
}

} // namespace standin
