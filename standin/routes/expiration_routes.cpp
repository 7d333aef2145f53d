/*
 * Answers requests about product lots and their expiry dates straight from the table
 * product_expirations, keeping nothing in memory. Each reply that carries lots goes through
 * lotsWhere, which runs one shared SELECT with the caller's condition and turns the rows into JSON
 * by column position. Creation checks the body, inserts the row and reads it back along that same
 * path, so a new lot has the same fields as a listed one. The days left are worked out by the
 * database on each read and are not stored. The installed handlers hold a pointer to the server,
 * which has to outlive them.
 */
#include "routes/expiration_routes.h"
#include "shop_day.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "router.h"
#include "standin_server.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// lotOf reads these columns by position, so a change of order here needs the same change there.
// The LEFT JOIN keeps a lot in the list even when its product row is gone. The last column counts
// whole days: with today at 2025-03-10, a lot of 2025-03-15 gives 5 and one of 2025-03-07 gives
// -3. The text is put together once at program start, so the piece from todaySql() has to stay
// right on later days too.
const QString kLotSelect
    = QStringLiteral(
          "SELECT e.id, e.lot_number, e.product_id, p.name, p.barcode, e.expiration_date, e.created_at, e.updated_at,"
          " CAST(julianday(e.expiration_date) - julianday(")
    + ShopDay::todaySql()
    + QStringLiteral(") AS INTEGER)"
                     " FROM product_expirations e LEFT JOIN products p ON p.id = e.product_id");

QJsonObject lotOf(const QSqlQuery &row)
{
    return QJsonObject { { QStringLiteral("id"), row.value(0).toLongLong() },
        { QStringLiteral("lot_number"), row.value(1).toString() },
        { QStringLiteral("product_id"), row.value(2).toLongLong() },
        { QStringLiteral("product_name"), ResourceSql::toJson(ColumnType::Text, row.value(3)) },
        { QStringLiteral("product_barcode"), ResourceSql::toJson(ColumnType::Text, row.value(4)) },
        { QStringLiteral("expiration_date"), row.value(5).toString() },
        { QStringLiteral("created_at"), row.value(6).toString() },
        { QStringLiteral("updated_at"), row.value(7).toString() },
        { QStringLiteral("days_until_expiration"), row.value(8).toLongLong() } };
}

QHttpServerResponse enveloped(const QJsonValue &data, HttpStatus status = HttpStatus::Ok)
{
    return JsonReply::object(
        QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), data } }, status);
}

QHttpServerResponse lotFailure(HttpStatus status, const QString &message)
{
    return JsonReply::object(
        QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), message } }, status);
}

// The condition is pasted into the SQL as it stands, so it must be fixed text starting with a
// space, with request values passed only through the bound list. An empty condition lists all
// lots. A failed query has no rows to step through and gives an empty array.
QJsonArray lotsWhere(QSqlDatabase db, const QString &where, const QVariantList &values)
{
    QSqlQuery query(db);
    ResourceSql::run(query, kLotSelect + where + QStringLiteral(" ORDER BY e.expiration_date, e.id"), values);
    QJsonArray lots;
    while (query.next())
        lots.append(lotOf(query));
    return lots;
}

// Collects the refusals instead of stopping at the first, so an empty body is answered with three
// messages at once. Nothing is written until the list has proved empty.
QHttpServerResponse createLot(QSqlDatabase db, const RequestContext &context)
{
    const QJsonObject body = context.jsonBody().value_or(QJsonObject());
    QJsonArray errors;
    const auto refuse = [&errors](const QString &message) {
        errors.append(QJsonObject { { QStringLiteral("message"), message } });
    };
    const QJsonValue lot = body.value(u"lot_number");
    if (!lot.isString() || lot.toString().isEmpty())
        refuse(QStringLiteral("ต้องระบุเลขล็อต"));
    const QJsonValue product = body.value(u"product_id");
    QSqlQuery query(db);
    // The order of the tests matters: the lookup runs only for a JSON number, and next() only
    // after a query that worked. A fraction such as 2.5 has no integer value and is looked up as
    // 0.
    if (!product.isDouble()
        || !ResourceSql::run(query, QStringLiteral("SELECT id FROM products WHERE id = ?"), { product.toInteger() })
        || !query.next())
        refuse(QStringLiteral("ไม่พบสินค้าที่ระบุ"));
    // A missing date becomes an empty string and an impossible one such as 2025-02-30 does not
    // parse; both give an invalid QDate. Storing the parsed day in ISO form keeps the text order
    // of the column equal to the date order that lotsWhere sorts by.
    const QDate day = QDate::fromString(body.value(u"expiration_date").toString(), Qt::ISODate);
    if (!day.isValid())
        refuse(QStringLiteral("วันหมดอายุต้องเป็นวันที่ (YYYY-MM-DD)"));
    if (!errors.isEmpty())
        return JsonReply::object(
            QJsonObject { { QStringLiteral("success"), false },
                { QStringLiteral("error"), QStringLiteral("ข้อมูลไม่ถูกต้อง") }, { QStringLiteral("errors"), errors } },
            HttpStatus::UnprocessableEntity);
    const QString now = ResourceSql::nowText();
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO product_expirations (lot_number, product_id, expiration_date, created_at,"
                           " updated_at) VALUES (?, ?, ?, ?, ?)"),
            { lot.toString(), product.toInteger(), day.toString(Qt::ISODate), now, now }))
        return lotFailure(HttpStatus::InternalServerError, QStringLiteral("ฐานข้อมูลขัดข้อง"));
    // The id has to come from the query object that ran the insert, before that object is used for
    // another statement.
    const QJsonArray created = lotsWhere(db, QStringLiteral(" WHERE e.id = ?"), { query.lastInsertId() });
    return enveloped(created.first(), HttpStatus::Created);
}

QHttpServerResponse deleteLot(QSqlDatabase db, const RequestContext &context)
{
    QSqlQuery query(db);
    // An id that is not a number is replaced by -1, so the request ends in the not-found answer
    // rather than in a separate error.
    ResourceSql::run(query, QStringLiteral("DELETE FROM product_expirations WHERE id = ?"),
        { context.intParam(QStringLiteral("id")).value_or(-1) });
    // The count is -1 when the statement failed and 0 when no row matched, so one test covers
    // both.
    if (query.numRowsAffected() <= 0)
        return lotFailure(HttpStatus::NotFound, QStringLiteral("ไม่พบล็อตวันหมดอายุ"));
    return JsonReply::object(QJsonObject {
        { QStringLiteral("success"), true }, { QStringLiteral("message"), QStringLiteral("ลบล็อตวันหมดอายุแล้ว") } });
}

QHttpServerResponse expiringLots(QSqlDatabase db, const RequestContext &context)
{
    bool ok = false;
    const qint64 days = context.queryValue(QStringLiteral("days")).toLongLong(&ok);
    // A missing or non-numeric "days" leaves ok false and is refused here, as there is no default
    // period.
    if (!ok || days < 0 || days > 36500)
        return lotFailure(HttpStatus::BadRequest, QStringLiteral("days must be a whole number of days"));
    // There is no lower bound, so lots already expired are included: with days = 7, lots at -3, 0
    // and 5 days match and one at 15 does not.
    const QJsonArray items = lotsWhere(db,
        QStringLiteral(" WHERE julianday(e.expiration_date) - julianday(") + ShopDay::todaySql()
            + QStringLiteral(") <= ?"),
        { days });
    return enveloped(QJsonObject { { QStringLiteral("days_filter"), days }, { QStringLiteral("count"), items.size() },
        { QStringLiteral("items"), items } });
}

} // namespace

// Needs the products to be stored first, because each lot takes its product from that table.
bool ExpirationRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    const QDate today = ShopDay::today();
    const int offsets[] = { -3, 0, 5, 15, 45, 200 };
    int lot = 1;
    for (const int offset : offsets) {
        // Pass n gives its lot to the n-th active product by id: the third pass stores LOT-003 for
        // the third product, expiring today + 5. When there are fewer active products than
        // offsets, the inner SELECT finds no row and the statement succeeds without inserting.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO product_expirations (lot_number, product_id, expiration_date, created_at,"
                               " updated_at) SELECT ?, id, ?, ?, ? FROM products WHERE is_active = 1 ORDER BY id"
                               " LIMIT 1 OFFSET ?"),
                { QStringLiteral("LOT-%1").arg(lot, 3, 10, QLatin1Char('0')),
                    today.addDays(offset).toString(Qt::ISODate), now, now, lot - 1 })) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
        ++lot;
    }
    return true;
}

void ExpirationRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    StandinServer *self = &server;
    const QString path = QStringLiteral("/api/product-expirations");
    // The handlers ask the server for its database on each request instead of keeping a handle
    // from the time of installation.
    router.addRoute(HttpMethod::Get, path, [self](const RequestContext &) -> QHttpServerResponse {
        return enveloped(lotsWhere(self->database(), QString(), {}));
    });
    router.addRoute(HttpMethod::Post, path,
        [self](const RequestContext &context) -> QHttpServerResponse { return createLot(self->database(), context); });
    router.addRoute(HttpMethod::Delete, path + QStringLiteral("/:id"),
        [self](const RequestContext &context) -> QHttpServerResponse { return deleteLot(self->database(), context); });
    router.addRoute(HttpMethod::Get, path + QStringLiteral("/expiring"),
        [self](
            const RequestContext &context) -> QHttpServerResponse { return expiringLots(self->database(), context); });
}

} // namespace standin
