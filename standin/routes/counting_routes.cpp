/*
 * Answers the requests for stock counts and their product lines straight from the stock_counts and
 * stock_count_items tables. A write first passes refuseUnlessDraft on the counting of the route,
 * then checks the body, then runs its SQL and reads the row back, so the answer shows what is
 * stored. A change to a line also moves the counting's own updated_at. The row builders read
 * columns by position and so depend on the two SELECT texts above them.
 */
#include "routes/counting_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// countingRow reads these columns by index, so the order here and there must change together. The
// LEFT JOIN keeps a counting whose creator has no users row; its username then reads as empty
// text. The subquery counts the lines without a GROUP BY, so callers can append their own WHERE
// and ORDER BY.
const QString kCountingColumns = QStringLiteral(
    "SELECT c.id, c.counting_name, c.status, c.attach_document_type, c.attach_document_id, c.created_by,"
    " u.username, c.created_datetime, c.created_at, c.updated_at,"
    " (SELECT COUNT(*) FROM stock_count_items i WHERE i.counting_id = c.id)"
    " FROM stock_counts c LEFT JOIN users u ON u.id = c.created_by");

// countingItemRow depends on this column order. The LEFT JOIN keeps a line on the sheet even when
// its product row is gone.
const QString kCountingItemColumns = QStringLiteral(
    "SELECT i.id, i.counting_id, i.product_id, p.name, p.barcode, i.qty, i.created_datetime, i.created_at,"
    " i.updated_at FROM stock_count_items i LEFT JOIN products p ON p.id = i.product_id");

// Keeps SQL NULL as JSON null. Without the check toLongLong would turn it into 0, which a client
// could not tell from a real number.
QJsonValue countingNumberOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue() : QJsonValue(value.toLongLong());
}

QJsonObject countingRow(const QSqlQuery &query)
{
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("counting_name"), query.value(1).toString() },
        { QStringLiteral("status"), query.value(2).toLongLong() },
        { QStringLiteral("attach_document_type"), countingNumberOrNull(query.value(3)) },
        { QStringLiteral("attach_document_id"), countingNumberOrNull(query.value(4)) },
        { QStringLiteral("created_by"), query.value(5).toLongLong() },
        { QStringLiteral("created_by_username"), query.value(6).toString() },
        { QStringLiteral("created_datetime"), query.value(7).toString() },
        { QStringLiteral("created_at"), query.value(8).toString() },
        { QStringLiteral("updated_at"), query.value(9).toString() },
        { QStringLiteral("total_items"), query.value(10).toLongLong() },
    };
}

QJsonObject countingItemRow(const QSqlQuery &query)
{
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("counting_id"), query.value(1).toLongLong() },
        { QStringLiteral("product_id"), query.value(2).toLongLong() },
        { QStringLiteral("product_name"), query.value(3).toString() },
        { QStringLiteral("product_barcode"), textOrNull(query.value(4)) },
        { QStringLiteral("qty"), query.value(5).toDouble() },
        { QStringLiteral("created_datetime"), query.value(6).toString() },
        { QStringLiteral("created_at"), query.value(7).toString() },
        { QStringLiteral("updated_at"), query.value(8).toString() },
    };
}

// Reads one line in the same shape as the lines of a whole counting. A missing line and a failed
// query both give none; the callers have just written the line, so they answer none as a database
// failure.
std::optional<QJsonObject> countingItemOf(QSqlDatabase &db, qint64 itemId)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kCountingItemColumns + QStringLiteral(" WHERE i.id = ?"), { itemId }) || !query.next())
        return std::nullopt;
    return countingItemRow(query);
}

// The counting's status, or none when there is no such counting.
std::optional<qint64> countingStatus(QSqlDatabase &db, qint64 id)
{
    // Reads only the status, so the draft check needs neither the joins nor the lines.
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT status FROM stock_counts WHERE id = ?"), { id })
        || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// None when the counting exists and is a draft; else the refusal.
std::optional<QHttpServerResponse> refuseUnlessDraft(QSqlDatabase &db, const std::optional<qint64> &id)
{
    // An id that did not parse goes the same way as a counting that does not exist. Once this
    // function returns none, the id surely holds a value, which is why the callers dereference it
    // without another check.
    const std::optional<qint64> status = id ? countingStatus(db, *id) : std::nullopt;
    // Status 4 marks a deleted counting, so writes to it are answered as if it were missing rather
    // than as a conflict.
    if (!status || *status == 4)
        return JsonReply::notFound(QStringLiteral("ไม่พบเอกสารนับสินค้า"));
    // A counting that exists with another status, such as the seeded one with status 2, is a
    // conflict.
    if (*status != 1)
        return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("แก้ไขได้เฉพาะการนับที่เป็นแบบร่าง"));
    return std::nullopt;
}

// Line changes are stored in another table, so the counting's updated_at has to be moved by hand.
// The handlers call this after the line itself was written.
bool touchCounting(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    return ResourceSql::run(
        query, QStringLiteral("UPDATE stock_counts SET updated_at = ? WHERE id = ?"), { ResourceSql::nowText(), id });
}

// Create and rename share this rule: the name must be a JSON string with something left after
// trimming. "  Shelf A " gives "Shelf A", while "   ", a number or a missing body gives none.
std::optional<QString> countingNameOf(const std::optional<QJsonObject> &body)
{
    if (!body || !body->value(u"counting_name").isString())
        return std::nullopt;
    const QString name = body->value(u"counting_name").toString().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// Reads the counting back with its lines after a write. The caller has just inserted or updated
// the row, so none here is answered as a database failure and not as not found.
QHttpServerResponse answerCounting(QSqlDatabase &db, qint64 id, HttpStatus status = HttpStatus::Ok)
{
    const std::optional<QJsonObject> counting = CountingRoutes::countingOf(db, id, true);
    if (!counting)
        return databaseFailure();
    return JsonReply::success(*counting, status);
}

QHttpServerResponse listCountings(QSqlDatabase &db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 20, 100, QStringLiteral("limit"));
    // The same condition and values go into both the total and the page query, so the page count
    // always fits the filter. Both queries must therefore name the table c.
    QString where;
    QVariantList values;
    if (ctx.hasQuery(QStringLiteral("status"))) {
        bool ok = false;
        // A status that is present but not a whole number is refused instead of being ignored,
        // which would return the unfiltered list.
        const qint64 status = ctx.queryValue(QStringLiteral("status")).toLongLong(&ok);
        if (!ok)
            return JsonReply::badRequest(QStringLiteral("status ไม่ถูกต้อง"));
        where = QStringLiteral(" WHERE c.status = ?");
        values << status;
    }
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM stock_counts c") + where, values)
        || !query.next())
        return databaseFailure();
    const qint64 total = query.value(0).toLongLong();
    // The newest counting comes first. The values for LIMIT and OFFSET are appended last because
    // the placeholders are bound by position, after that of the filter.
    if (!ResourceSql::run(query, kCountingColumns + where + QStringLiteral(" ORDER BY c.id DESC LIMIT ? OFFSET ?"),
            values + QVariantList { page.perPage, page.offset() }))
        return databaseFailure();
    QJsonArray countings;
    while (query.next())
        countings.append(countingRow(query));
    // Rounds up, so a part-filled last page counts: 41 records at 20 a page give (41 + 19) / 20 =
    // 3 pages, and 40 give 2.
    const qint64 pages = total == 0 ? 0 : (total + page.perPage - 1) / page.perPage;
    return JsonReply::success(QJsonObject { { QStringLiteral("countings"), countings },
        { QStringLiteral("pagination"),
            QJsonObject { { QStringLiteral("current_page"), page.page }, { QStringLiteral("total_pages"), pages },
                { QStringLiteral("total_records"), total }, { QStringLiteral("limit"), page.perPage } } } });
}

QHttpServerResponse readCounting(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    // An unreadable id skips the query and ends in the same not-found answer as an unknown one.
    const std::optional<QJsonObject> counting = id ? CountingRoutes::countingOf(db, *id, true) : std::nullopt;
    if (!counting)
        return JsonReply::notFound(QStringLiteral("ไม่พบเอกสารนับสินค้า"));
    return JsonReply::success(*counting);
}

QHttpServerResponse createCounting(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<QString> name = countingNameOf(ctx.jsonBody());
    if (!name)
        return JsonReply::validationFailed(
            { { QStringLiteral("counting_name"), { QStringLiteral("กรุณากรอกชื่อการนับ") } } });
    // One timestamp is taken for the three date columns, so a new counting has equal created and
    // updated times.
    const QString now = ResourceSql::nowText();
    QSqlQuery query(db);
    // A new counting starts as a draft with status 1, which lets lines be added to it. Without a
    // signed-in user created_by is stored as 0.
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO stock_counts (counting_name, status, created_by, created_datetime, created_at,"
                           " updated_at) VALUES (?, 1, ?, ?, ?, ?)"),
            { *name, ctx.user() ? ctx.user()->id : 0, now, now, now }))
        return databaseFailure();
    // The new id is taken from the query that ran the INSERT; answerCounting works with a query of
    // its own.
    return answerCounting(db, query.lastInsertId().toLongLong(), HttpStatus::Created);
}

QHttpServerResponse renameCounting(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    // The draft check comes before the name check, so a confirmed counting answers with the
    // conflict even when the name sent is blank. The move is needed because QHttpServerResponse
    // cannot be copied.
    if (auto refusal = refuseUnlessDraft(db, id))
        return std::move(*refusal);
    const std::optional<QString> name = countingNameOf(ctx.jsonBody());
    if (!name)
        return JsonReply::validationFailed(
            { { QStringLiteral("counting_name"), { QStringLiteral("กรุณากรอกชื่อการนับ") } } });
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("UPDATE stock_counts SET counting_name = ?, updated_at = ? WHERE id = ?"),
            { *name, ResourceSql::nowText(), *id }))
        return databaseFailure();
    return answerCounting(db, *id);
}

QHttpServerResponse deleteCounting(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    if (auto refusal = refuseUnlessDraft(db, id))
        return std::move(*refusal);
    QSqlQuery query(db);
    // The row and its lines stay in the tables; only the status changes. A second delete of the
    // same counting is then refused as not found by the check above.
    if (!ResourceSql::run(query, QStringLiteral("UPDATE stock_counts SET status = 4, updated_at = ? WHERE id = ?"),
            { ResourceSql::nowText(), *id }))
        return databaseFailure();
    return JsonReply::done(QStringLiteral("ลบเอกสารนับสินค้าสำเร็จ"));
}

// A finite count of at least 0, or none.
std::optional<double> countedQty(const std::optional<QJsonObject> &body)
{
    if (!body || !finiteNumber(body->value(u"qty")) || body->value(u"qty").toDouble() < 0)
        return std::nullopt;
    return body->value(u"qty").toDouble();
}

QHttpServerResponse qtyRefusal()
{
    return JsonReply::validationFailed({ { QStringLiteral("qty"), { QStringLiteral("จำนวนต้องเป็นตัวเลขไม่ติดลบ") } } });
}

QHttpServerResponse addCountingItem(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    if (auto refusal = refuseUnlessDraft(db, id))
        return std::move(*refusal);
    const std::optional<QJsonObject> body = ctx.jsonBody();
    const std::optional<double> qty = countedQty(body);
    if (!qty)
        return qtyRefusal();
    // The body can be dereferenced here because countedQty returns a value only when there is one.
    const QJsonValue product = body->value(u"product_id");
    QSqlQuery query(db);
    // toInteger gives 0 for a value that is not a number, so isDouble is tested first. The lookup
    // then makes sure that the line will point at an existing product.
    if (!product.isDouble()
        || !ResourceSql::run(query, QStringLiteral("SELECT id FROM products WHERE id = ?"), { product.toInteger() })
        || !query.next())
        return JsonReply::validationFailed({ { QStringLiteral("product_id"), { QStringLiteral("ไม่พบสินค้า") } } });
    const QString now = ResourceSql::nowText();
    // A sheet lists a product once: a product sent again (a save repeated after its answer was
    // lost) takes the count sent, which is the product's whole count, on its line.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT id FROM stock_count_items WHERE counting_id = ? AND product_id = ? LIMIT 1"),
            { *id, product.toInteger() }))
        return databaseFailure();
    // The line exists, so its quantity is replaced and not added up: a line at 5 that is sent 8
    // ends at 8, not 13. The answer is then a plain success instead of Created.
    if (query.next()) {
        // The line's id is copied out first, because the UPDATE runs on the same query object and
        // discards the SELECT's result.
        const qint64 line = query.value(0).toLongLong();
        if (!ResourceSql::run(query,
                QStringLiteral("UPDATE stock_count_items SET qty = ?, updated_at = ? WHERE id = ?"),
                { *qty, now, line }))
            return databaseFailure();
        const std::optional<QJsonObject> item = countingItemOf(db, line);
        if (!item || !touchCounting(db, *id))
            return databaseFailure();
        return JsonReply::success(*item);
    }
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO stock_count_items (counting_id, product_id, qty, created_datetime, created_at,"
                           " updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
            { *id, product.toInteger(), *qty, now, now, now }))
        return databaseFailure();
    // lastInsertId must be read before this query object runs another statement. The answer
    // carries the line with its product name and barcode, which the request did not send.
    const std::optional<QJsonObject> item = countingItemOf(db, query.lastInsertId().toLongLong());
    if (!item || !touchCounting(db, *id))
        return databaseFailure();
    return JsonReply::success(*item, HttpStatus::Created);
}

// The line's id when it belongs to the counting of the route.
std::optional<qint64> lineOfCounting(QSqlDatabase &db, qint64 countingId, const RequestContext &ctx)
{
    const std::optional<qint64> itemId = ctx.intParam(QStringLiteral("itemId"));
    QSqlQuery query(db);
    if (!itemId
        || !ResourceSql::run(query, QStringLiteral("SELECT id FROM stock_count_items WHERE id = ? AND counting_id = ?"),
            { *itemId, countingId })
        || !query.next())
        return std::nullopt;
    return itemId;
}

QHttpServerResponse updateCountingItem(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    if (auto refusal = refuseUnlessDraft(db, id))
        return std::move(*refusal);
    // The line is looked up before the quantity is checked, so an unknown line answers not found
    // even if the quantity is invalid as well.
    const std::optional<qint64> itemId = lineOfCounting(db, *id, ctx);
    if (!itemId)
        return JsonReply::notFound(QStringLiteral("ไม่พบรายการสินค้า"));
    const std::optional<double> qty = countedQty(ctx.jsonBody());
    if (!qty)
        return qtyRefusal();
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("UPDATE stock_count_items SET qty = ?, updated_at = ? WHERE id = ?"),
            { *qty, ResourceSql::nowText(), *itemId }))
        return databaseFailure();
    const std::optional<QJsonObject> item = countingItemOf(db, *itemId);
    if (!item || !touchCounting(db, *id))
        return databaseFailure();
    return JsonReply::success(*item);
}

QHttpServerResponse deleteCountingItem(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<qint64> id = ctx.intParam(QStringLiteral("id"));
    if (auto refusal = refuseUnlessDraft(db, id))
        return std::move(*refusal);
    const std::optional<qint64> itemId = lineOfCounting(db, *id, ctx);
    if (!itemId)
        return JsonReply::notFound(QStringLiteral("ไม่พบรายการสินค้า"));
    QSqlQuery query(db);
    // Unlike a counting, a line is really removed, and total_items drops with it because it is
    // counted on each read. The counting is touched only if the DELETE succeeded.
    if (!ResourceSql::run(query, QStringLiteral("DELETE FROM stock_count_items WHERE id = ?"), { *itemId })
        || !touchCounting(db, *id))
        return databaseFailure();
    return JsonReply::done(QStringLiteral("ลบรายการสินค้าสำเร็จ"));
}

} // namespace

// Reads the head row and, when asked, adds the lines under "items". Without them the result still
// tells their number in total_items. A failure while reading the lines gives none, so a caller
// never gets a counting with its lines silently left out.
std::optional<QJsonObject> CountingRoutes::countingOf(QSqlDatabase &db, qint64 id, bool withItems)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kCountingColumns + QStringLiteral(" WHERE c.id = ?"), { id }) || !query.next())
        return std::nullopt;
    // The row is copied into JSON before the query object is used again for the lines.
    QJsonObject counting = countingRow(query);
    if (!withItems)
        return counting;
    if (!ResourceSql::run(
            query, kCountingItemColumns + QStringLiteral(" WHERE i.counting_id = ? ORDER BY i.id"), { id }))
        return std::nullopt;
    QJsonArray items;
    // A counting without lines gets an empty array, so "items" is present whenever lines were
    // asked for.
    while (query.next())
        items.append(countingItemRow(query));
    counting.insert(QStringLiteral("items"), items);
    return counting;
}

bool CountingRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    // Reports the last error of the shared query, so the statements of the seeding have to run on
    // that object for the reason to be right.
    const auto fail = [&] {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    // Gives 0 when the query fails, finds no row or yields NULL, as MIN does over no rows.
    const auto firstId = [&](const QString &sql) -> qint64 {
        return ResourceSql::run(query, sql, {}) && query.next() ? query.value(0).toLongLong() : 0;
    };
    const qint64 manager = firstId(QStringLiteral("SELECT id FROM users WHERE role = 'manager' ORDER BY id"));
    // The seeding needs a product of type 1 and stops without one, while a missing manager only
    // leaves created_by at 0.
    const qint64 first = firstId(QStringLiteral("SELECT MIN(id) FROM products WHERE product_type = 1"));
    if (!first)
        return fail();
    struct Seeded
    {
        const char *name;
        qint64 status;
        double qty;
    };
    // The quantity is that of the first line and the second gets one more: the draft holds 12 and
    // 13, the counting with status 2 holds 30 and 31.
    const Seeded countings[] = { { "นับสต็อกหน้าร้าน (แบบร่าง)", 1, 12.0 }, { "นับสต็อกประจำเดือน", 2, 30.0 } };
    for (const Seeded &seeded : countings) {
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO stock_counts (counting_name, status, created_by, created_datetime,"
                               " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
                { QString::fromUtf8(seeded.name), seeded.status, manager, now, now, now }))
            return fail();
        // Kept in a variable because the line INSERTs below reuse the query and change its last
        // insert id.
        const qint64 counting = query.lastInsertId().toLongLong();
        // The second line uses the product id right after the first one, so the demo products are
        // expected to have consecutive ids.
        for (qint64 offset = 0; offset < 2; ++offset) {
            if (!ResourceSql::run(query,
                    QStringLiteral("INSERT INTO stock_count_items (counting_id, product_id, qty, created_datetime,"
                                   " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
                    { counting, first + offset, seeded.qty + double(offset), now, now, now }))
                return fail();
        }
    }
    return true;
}

void CountingRoutes::install(StandinServer &server)
{
    // The handlers get the database and the request from addDatabaseRoute. The names ":id" and
    // ":itemId" in the paths must match the texts the handlers pass to intParam.
    Router &router = server.router();
    const QString connection = server.connectionName();
    addDatabaseRoute(router, connection, HttpMethod::Get, QStringLiteral("/api/countings"), &listCountings);
    addDatabaseRoute(router, connection, HttpMethod::Post, QStringLiteral("/api/countings"), &createCounting);
    addDatabaseRoute(router, connection, HttpMethod::Get, QStringLiteral("/api/countings/:id"), &readCounting);
    addDatabaseRoute(router, connection, HttpMethod::Put, QStringLiteral("/api/countings/:id"), &renameCounting);
    addDatabaseRoute(router, connection, HttpMethod::Delete, QStringLiteral("/api/countings/:id"), &deleteCounting);
    addDatabaseRoute(
        router, connection, HttpMethod::Post, QStringLiteral("/api/countings/:id/items"), &addCountingItem);
    addDatabaseRoute(
        router, connection, HttpMethod::Put, QStringLiteral("/api/countings/:id/items/:itemId"), &updateCountingItem);
    addDatabaseRoute(router, connection, HttpMethod::Delete, QStringLiteral("/api/countings/:id/items/:itemId"),
        &deleteCountingItem);
}

} // namespace standin
