/*
 * Serves the worker list and its changes from the workers table, and gives other code single
 * workers through workerOf. install binds each handler to the server's connection name, and the
 * connection is looked up again for each request. Reads go through kWorkerColumns and workerRow,
 * so the list, the single record and the answers to writes share one shape. Create and update read
 * the row back after saving, and removal only sets deleted_at, which the list, update and delete
 * then respect.
 */
#include "routes/worker_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "router.h"
#include "routes/warmup_routes.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace standin {

namespace {

// The order is a contract with workerRow, which reads these columns by position 0 to 6. A new
// column belongs at the end, or the positions there must change too.
const QString kWorkerColumns = QStringLiteral("id, name, phone, is_active, created_at, updated_at, deleted_at");

// The query must already stand on a row selected with kWorkerColumns.
QJsonObject workerRow(const QSqlQuery &query)
{
    // A NULL time has to become JSON null and not an empty string, because update and delete tell
    // a removed worker by testing this value with isNull().
    const QVariant deleted = query.value(6);
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("name"), query.value(1).toString() },
        { QStringLiteral("phone"), query.value(2).toString() },
        { QStringLiteral("is_active"), query.value(3).toInt() != 0 },
        { QStringLiteral("created_at"), query.value(4).toString() },
        { QStringLiteral("updated_at"), query.value(5).toString() },
        { QStringLiteral("deleted_at"), deleted.isNull() ? QJsonValue(QJsonValue::Null) : deleted.toString() },
    };
}

// One general text with status 500 for each failed statement; the SQL error itself is not passed
// to the client.
QHttpServerResponse workerDbFailure()
{
    return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("ฐานข้อมูลผิดพลาด"));
}

// The name and phone of a write body, both required texts; the errors by field otherwise.
QMap<QString, QStringList> workerBodyErrors(const QJsonObject &body)
{
    // Both fields are checked before returning, so a client sees both errors at once. A missing
    // key yields an undefined value, which isString() rejects just like a number.
    QMap<QString, QStringList> errors;
    if (!body.value(u"name").isString() || body.value(u"name").toString().isEmpty())
        errors.insert(QStringLiteral("name"), { QStringLiteral("กรุณาระบุชื่อ") });
    if (!body.value(u"phone").isString() || body.value(u"phone").toString().isEmpty())
        errors.insert(QStringLiteral("phone"), { QStringLiteral("กรุณาระบุเบอร์โทร") });
    return errors;
}

// Reads the row back instead of echoing the request, so the answer shows the stored id, status and
// times. A row that cannot be read at this point is answered as a database failure.
QHttpServerResponse workerAnswer(QSqlDatabase &db, qint64 id, HttpStatus status)
{
    const std::optional<QJsonObject> worker = WorkerRoutes::workerOf(db, id);
    if (!worker)
        return workerDbFailure();
    return JsonReply::success(QJsonObject { { QStringLiteral("worker"), *worker } }, status);
}

QHttpServerResponse listWorkers(QSqlDatabase &db, const RequestContext &context)
{
    // Conditions and their values grow side by side: each "?" added to `where` needs its value
    // appended to `values` in the same order.
    QString where = QStringLiteral(" WHERE deleted_at IS NULL");
    QVariantList values;
    const QString search = context.queryValue(QStringLiteral("search"));
    if (!search.isEmpty()) {
        where += QStringLiteral(" AND (name LIKE ? ESCAPE '\\' OR phone LIKE ? ESCAPE '\\')");
        // Escapes the LIKE wildcards so they match literally. The backslash must go first, or the
        // ones added for % and _ would be doubled. A search for "5%" becomes "5\%" and then
        // "%5\%%".
        QString pattern = search;
        pattern.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'%', QStringLiteral("\\%"))
            .replace(u'_', QStringLiteral("\\_"));
        pattern = u'%' + pattern + u'%';
        // Appended twice, once for the name and once for the phone.
        values << pattern << pattern;
    }
    // Presence decides whether to filter: without the parameter both kinds are listed, and a value
    // other than exactly "true" selects the inactive ones.
    if (context.hasQuery(QStringLiteral("is_active"))) {
        where += QStringLiteral(" AND is_active = ?");
        values << (context.queryValue(QStringLiteral("is_active")) == u"true" ? 1 : 0);
    }
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT ") + kWorkerColumns + QStringLiteral(" FROM workers") + where
                + QStringLiteral(" ORDER BY id"),
            values))
        return workerDbFailure();
    // All matches are loaded and page() cuts out the slice, so "total" counts the filtered
    // workers. The ORDER BY id keeps a worker from moving between pages from one request to the
    // next.
    QJsonArray found;
    while (query.next())
        found.append(workerRow(query));
    return WarmupRoutes::page(context, found, QStringLiteral("workers"));
}

QHttpServerResponse createWorker(QSqlDatabase &db, const RequestContext &context)
{
    // A body that cannot be read as a JSON object is refused as a bad request; a readable one with
    // wrong fields gets the errors by field.
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    if (const auto errors = workerBodyErrors(*body); !errors.isEmpty())
        return JsonReply::validationFailed(errors);
    // Taken once, so a new worker's created_at and updated_at are the same text. The status is
    // fixed at 1, so an "isActive" in the body has no effect here.
    const QString now = ResourceSql::nowText();
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral(
                "INSERT INTO workers (name, phone, is_active, created_at, updated_at) VALUES (?, ?, 1, ?, ?)"),
            { body->value(u"name").toString(), body->value(u"phone").toString(), now, now }))
        return workerDbFailure();
    // lastInsertId() belongs to the query that did the insert, so that query must not be used for
    // anything else in between.
    return workerAnswer(db, query.lastInsertId().toLongLong(), HttpStatus::Created);
}

QHttpServerResponse updateWorker(QSqlDatabase &db, const RequestContext &context)
{
    // A missing or non-numeric id becomes 0, which neither the seed nor AUTOINCREMENT hands out,
    // so it ends in the not-found answer below.
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    const std::optional<QJsonObject> stored = WorkerRoutes::workerOf(db, id);
    // Tested before the body, so an unknown or removed worker gives not found even when the body
    // is bad too.
    if (!stored || !stored->value(u"deleted_at").isNull())
        return JsonReply::notFound(QStringLiteral("ไม่พบ Worker"));
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    // Name and phone are required on each update; only the status may be left out.
    QMap<QString, QStringList> errors = workerBodyErrors(*body);
    // The request says "isActive" while the stored record says "is_active". An explicit null
    // counts as present and is refused.
    if (body->contains(u"isActive") && !body->value(u"isActive").isBool())
        errors.insert(QStringLiteral("isActive"), { QStringLiteral("isActive ต้องเป็น true หรือ false") });
    if (!errors.isEmpty())
        return JsonReply::validationFailed(errors);
    // toBool() returns its argument when the key is missing, so an inactive worker stays inactive
    // when only the phone changes.
    const bool active = body->value(u"isActive").toBool(stored->value(u"is_active").toBool());
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("UPDATE workers SET name = ?, phone = ?, is_active = ?, updated_at = ? WHERE id = ?"),
            { body->value(u"name").toString(), body->value(u"phone").toString(), active ? 1 : 0, ResourceSql::nowText(),
                id }))
        return workerDbFailure();
    return workerAnswer(db, id, HttpStatus::Ok);
}

QHttpServerResponse deleteWorker(QSqlDatabase &db, const RequestContext &context)
{
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    const std::optional<QJsonObject> stored = WorkerRoutes::workerOf(db, id);
    // Removing a worker a second time gives not found, and the first deletion time stays.
    if (!stored || !stored->value(u"deleted_at").isNull())
        return JsonReply::notFound(QStringLiteral("ไม่พบ Worker"));
    QSqlQuery query(db);
    // One instant for both columns. is_active is left as it was, since the list hides the worker
    // by deleted_at alone.
    const QString now = ResourceSql::nowText();
    if (!ResourceSql::run(
            query, QStringLiteral("UPDATE workers SET deleted_at = ?, updated_at = ? WHERE id = ?"), { now, now, id }))
        return workerDbFailure();
    return JsonReply::done(QStringLiteral("ลบ Worker สำเร็จ"));
}

} // namespace

bool WorkerRoutes::seed(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM workers")) || !query.next())
        return false;
    // Removed workers are counted too, so a shop that removed all of its workers does not get the
    // demo ones back.
    if (query.value(0).toLongLong() > 0)
        return true;
    // The ids are inserted explicitly, so the demo workers keep 1 to 3 and AUTOINCREMENT continues
    // after them. deleted_at is not named and stays NULL.
    for (const QJsonValue &value : WarmupRoutes::workers()) {
        const QJsonObject worker = value.toObject();
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO workers (id, name, phone, is_active, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?, ?)"),
                { worker.value(u"id").toInteger(), worker.value(u"name").toString(), worker.value(u"phone").toString(),
                    worker.value(u"is_active").toBool() ? 1 : 0, worker.value(u"created_at").toString(),
                    worker.value(u"updated_at").toString() }))
            return false;
    }
    return true;
}

std::optional<QJsonObject> WorkerRoutes::workerOf(QSqlDatabase &db, qint64 id)
{
    // A failed statement and an unknown id both give an empty result, so a caller cannot tell them
    // apart.
    QSqlQuery query(db);
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT ") + kWorkerColumns + QStringLiteral(" FROM workers WHERE id = ?"), { id })
        || !query.next())
        return std::nullopt;
    return workerRow(query);
}

void WorkerRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // Wraps a plain handler into a route callback. The name and the function pointer are captured
    // by value because the callbacks outlive this call.
    const auto withDb = [connection](QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        return [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            // `false` asks for the connection without opening it, so it must have been opened
            // before a request arrives.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        };
    };
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/workers"), withDb(&listWorkers));
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/workers"), withDb(&createWorker));
    // The ":id" in the path is the parameter the handlers read through intParam("id").
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/workers/:id"), withDb(&updateWorker));
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/workers/:id"), withDb(&deleteWorker));
}

} // namespace standin
