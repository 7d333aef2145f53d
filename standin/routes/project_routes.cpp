/*
 * Serves the projects resource, from listing to deletion, and offers seed(), projectOf() and
 * nameOf() to other code. install() wraps each handler so that it gets the server's named database
 * connection per request. Create and update send the body through projectWriteOf(), which yields a
 * complete set of column values or errors by field, and then answer with the row as projectOf()
 * reads it back, so the worker's name comes from the join. Deletion is refused while requisitions
 * still refer to the project.
 */
#include "routes/project_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/warmup_routes.h"
#include "routes/worker_routes.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDate>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// projectRow() reads these columns by position. The LEFT JOIN keeps projects that have no worker,
// and it does not look at deleted_at, so a worker marked as deleted still shows by name.
const QString kProjectSelect = QStringLiteral(
    "SELECT p.id, p.name, p.description, p.start_date, p.end_date, p.responsible_worker_id, w.name,"
    " p.created_at, p.updated_at FROM projects p LEFT JOIN workers w ON w.id = p.responsible_worker_id");

QJsonObject projectRow(const QSqlQuery &query)
{
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("name"), query.value(1).toString() },
        { QStringLiteral("description"), textOrNull(query.value(2)) },
        { QStringLiteral("start_date"), textOrNull(query.value(3)) },
        { QStringLiteral("end_date"), textOrNull(query.value(4)) },
        { QStringLiteral("responsible_worker_id"),
            query.value(5).isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(query.value(5).toLongLong()) },
        { QStringLiteral("responsible_worker_name"), textOrNull(query.value(6)) },
        { QStringLiteral("created_at"), query.value(7).toString() },
        { QStringLiteral("updated_at"), query.value(8).toString() },
    };
}

// Refuses days that do not exist, such as 2023-02-29, as well as texts in another layout.
bool isCalendarDate(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// The columns a create or update writes. A QVariant left unset is bound as NULL, so a field that
// projectWriteOf() skips clears its column on an update.
struct ProjectWrite
{
    QString name;
    QVariant description;
    QVariant startDate;
    QVariant endDate;
    QVariant workerId;
};

// The body's fields, or the errors by field.
std::optional<ProjectWrite> projectWriteOf(
    QSqlDatabase &db, const QJsonObject &body, QMap<QString, QStringList> &errors)
{
    // Goes through every field before giving up, so one answer can name several faults. The result
    // depends on `errors` being empty at the end, so the caller must pass in an empty map.
    ProjectWrite write;
    const QJsonValue name = body.value(u"name");
    if (!name.isString() || name.toString().trimmed().isEmpty())
        errors.insert(QStringLiteral("name"), { QStringLiteral("กรุณาระบุชื่อโครงการ") });
    else
        write.name = name.toString().trimmed();
    const QJsonValue description = body.value(u"description");
    // A missing, null or empty description leaves the column NULL; a number or a list is an error.
    // Unlike the name, the text is stored untrimmed.
    if (description.isString() && !description.toString().isEmpty())
        write.description = description.toString();
    else if (!description.isUndefined() && !description.isNull() && !description.isString())
        errors.insert(QStringLiteral("description"), { QStringLiteral("รายละเอียดต้องเป็นข้อความ") });
    // Both dates take the same path; `into` points at the member of `write` that receives the
    // value.
    for (const auto &[key, into] : { std::pair { QStringLiteral("start_date"), &write.startDate },
             std::pair { QStringLiteral("end_date"), &write.endDate } }) {
        const QJsonValue value = body.value(key);
        if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty()))
            continue;
        // Just the first ten characters count, so "2024-05-01T08:30:00" is stored as "2024-05-01".
        // This keeps the column in the form that listProjects() compares as text.
        if (!value.isString() || !isCalendarDate(value.toString().left(10)))
            errors.insert(key, { QStringLiteral("วันที่ไม่ถูกต้อง") });
        else
            *into = value.toString().left(10);
    }
    const QJsonValue worker = body.value(u"responsible_worker_id");
    if (!worker.isUndefined() && !worker.isNull()) {
        const double id = worker.toDouble(-1);
        // Refuses text, negative numbers and fractions such as 2.5. A 0 passes this test but skips
        // the lookup below, which leaves the worker unset.
        if (!worker.isDouble() || id < 0 || id != std::floor(id)) {
            errors.insert(QStringLiteral("responsible_worker_id"), { QStringLiteral("ผู้รับผิดชอบไม่ถูกต้อง") });
        } else if (id > 0) {
            QSqlQuery query(db);
            if (!ResourceSql::run(
                    query, QStringLiteral("SELECT 1 FROM workers WHERE id = ? AND deleted_at IS NULL"), { qint64(id) })
                || !query.next())
                errors.insert(QStringLiteral("responsible_worker_id"), { QStringLiteral("ไม่พบผู้รับผิดชอบ") });
            else
                write.workerId = qint64(id);
        }
    }
    if (!errors.isEmpty())
        return std::nullopt;
    return write;
}

// Reads the row back after a write. The callers have just stored or found the project, so a miss
// here is answered as a database failure, not as "not found".
QHttpServerResponse projectAnswer(QSqlDatabase &db, qint64 id, HttpStatus status)
{
    const std::optional<QJsonObject> project = ProjectRoutes::projectOf(db, id);
    if (!project)
        return databaseFailure();
    return JsonReply::success(QJsonObject { { QStringLiteral("project"), *project } }, status);
}

QHttpServerResponse listProjects(QSqlDatabase &db, const RequestContext &context)
{
    // The condition that is always true lets each filter append its own AND without knowing
    // whether it is the first.
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    const QString search = context.queryValue(QStringLiteral("search"));
    if (!search.isEmpty()) {
        where += QStringLiteral(" AND p.name LIKE ? ESCAPE '\\'");
        // Clause and value are added together, since placeholders are filled in order. The clause
        // names the backslash as escape character, and the pattern has to follow that.
        values << ResourceSql::likePattern(search);
    }
    // Both bounds are inclusive. Dates in year-month-day form sort as text the way they do in
    // time, "2024-05-09" before "2024-05-10". A NULL date meets no comparison, so an end date
    // filter drops projects without an end date.
    const struct
    {
        const char16_t *key;
        const char16_t *clause;
    } dates[] = {
        { u"start_date_from", u" AND p.start_date >= ?" },
        { u"start_date_to", u" AND p.start_date <= ?" },
        { u"end_date_from", u" AND p.end_date >= ?" },
        { u"end_date_to", u" AND p.end_date <= ?" },
    };
    for (const auto &date : dates) {
        const QString value = context.queryValue(QString::fromUtf16(date.key));
        if (value.isEmpty())
            continue;
        // The whole value must be a date here; a trailing time, which a project body may carry, is
        // refused.
        if (!isCalendarDate(value))
            return JsonReply::badRequest(QStringLiteral("วันที่ไม่ถูกต้อง"));
        where += QString::fromUtf16(date.clause);
        values << value;
    }
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kProjectSelect + where + QStringLiteral(" ORDER BY p.id DESC"), values))
        return databaseFailure();
    QJsonArray found;
    while (query.next())
        found.append(projectRow(query));
    // All matches are collected first, and page() gets them together with the request.
    return WarmupRoutes::page(context, found, QStringLiteral("projects"));
}

QHttpServerResponse getProject(QSqlDatabase &db, const RequestContext &context)
{
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    // Looked up here first because projectAnswer() would report an unknown id as a database
    // failure.
    if (!ProjectRoutes::projectOf(db, id))
        return JsonReply::notFound(QStringLiteral("ไม่พบโครงการ"));
    return projectAnswer(db, id, HttpStatus::Ok);
}

QHttpServerResponse createProject(QSqlDatabase &db, const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    QMap<QString, QStringList> errors;
    const std::optional<ProjectWrite> write = projectWriteOf(db, *body, errors);
    if (!write)
        return JsonReply::validationFailed(errors);
    const QString now = ResourceSql::nowText();
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO projects (name, description, start_date, end_date, responsible_worker_id,"
                           " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { write->name, write->description, write->startDate, write->endDate, write->workerId, now, now }))
        return databaseFailure();
    return projectAnswer(db, query.lastInsertId().toLongLong(), HttpStatus::Created);
}

QHttpServerResponse updateProject(QSqlDatabase &db, const RequestContext &context)
{
    // The stored row serves twice: it proves that the project exists, and it supplies the worker
    // when the body does not mention one.
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    const std::optional<QJsonObject> stored = ProjectRoutes::projectOf(db, id);
    if (!stored)
        return JsonReply::notFound(QStringLiteral("ไม่พบโครงการ"));
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    QMap<QString, QStringList> errors;
    // Not const, as the worker may still be filled in below. The rest is a full replacement: the
    // name is required, and a description or date left out becomes NULL. With worker 3 stored, a
    // body without the key keeps 3, null or 0 clears it, and 5 sets 5 if that worker exists. The
    // kept worker is not checked again.
    std::optional<ProjectWrite> write = projectWriteOf(db, *body, errors);
    if (!write)
        return JsonReply::validationFailed(errors);
    // Without "responsible_worker_id" the worker stays; 0 clears it.
    if (!body->contains(u"responsible_worker_id") && !stored->value(u"responsible_worker_id").isNull())
        write->workerId = stored->value(u"responsible_worker_id").toInteger();
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("UPDATE projects SET name = ?, description = ?, start_date = ?, end_date = ?,"
                           " responsible_worker_id = ?, updated_at = ? WHERE id = ?"),
            { write->name, write->description, write->startDate, write->endDate, write->workerId,
                ResourceSql::nowText(), id }))
        return databaseFailure();
    return projectAnswer(db, id, HttpStatus::Ok);
}

QHttpServerResponse deleteProject(QSqlDatabase &db, const RequestContext &context)
{
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    if (!ProjectRoutes::projectOf(db, id))
        return JsonReply::notFound(QStringLiteral("ไม่พบโครงการ"));
    QSqlQuery query(db);
    // COUNT(*) yields a row even when nothing matches, so a missing row means a failure rather
    // than "no requisitions".
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM requisitions WHERE project_id = ?"), { id })
        || !query.next())
        return databaseFailure();
    // Copied before `query` is reused for the DELETE; the refusal gives the count both in its text
    // and as a number.
    const qint64 used = query.value(0).toLongLong();
    if (used > 0)
        return JsonReply::deleteRefused(QStringLiteral("ไม่สามารถลบโครงการที่มีรายการเบิกได้"),
            { QStringLiteral("รายการเบิก ") + QString::number(used) + QStringLiteral(" รายการ") },
            QJsonArray { QJsonObject {
                { QStringLiteral("table"), QStringLiteral("requisitions") }, { QStringLiteral("count"), used } } });
    if (!ResourceSql::run(query, QStringLiteral("DELETE FROM projects WHERE id = ?"), { id }))
        return databaseFailure();
    return JsonReply::done(QStringLiteral("ลบโครงการสำเร็จ"));
}

} // namespace

bool ProjectRoutes::seed(QSqlDatabase &db, QString *error)
{
    const QString now = ResourceSql::nowText();
    // The dates move with the shop's day: on 2024-06-15 the first project runs from 2024-06-01 to
    // 2024-07-15.
    const QDate today = ShopDay::today();
    QSqlQuery query(db);
    // The ten values fill six placeholders of the first row and four of the second. The UPDATE
    // then clears a worker id that has no row in workers, so the workers must be in place
    // beforehand for the first project to keep worker 1. It is skipped if the INSERT fails, which
    // leaves that error in lastError().
    const bool ok = ResourceSql::run(query,
                        QStringLiteral("INSERT INTO projects (id, name, description, start_date, end_date,"
                                       " responsible_worker_id, created_at, updated_at) VALUES"
                                       " (1, ?, ?, ?, ?, 1, ?, ?), (2, ?, NULL, ?, NULL, NULL, ?, ?)"),
                        { QStringLiteral("ปรับปรุงหน้าร้าน"), QStringLiteral("ทาสีใหม่และจัดชั้นวางสินค้า"),
                            today.addDays(-14).toString(Qt::ISODate), today.addDays(30).toString(Qt::ISODate), now, now,
                            QStringLiteral("งานออกบูธตลาดนัด"), today.addDays(-3).toString(Qt::ISODate), now, now })
        && query.exec(QStringLiteral("UPDATE projects SET responsible_worker_id = NULL"
                                     " WHERE responsible_worker_id NOT IN (SELECT id FROM workers)"));
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

// An empty result stands for both an unknown id and a failed query; callers cannot tell the two
// apart.
std::optional<QJsonObject> ProjectRoutes::projectOf(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kProjectSelect + QStringLiteral(" WHERE p.id = ?"), { id }) || !query.next())
        return std::nullopt;
    return projectRow(query);
}

// Reads the name alone, without the join to workers; an empty result again covers a missing row
// and a failed query.
std::optional<QString> ProjectRoutes::nameOf(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT name FROM projects WHERE id = ?"), { id }) || !query.next())
        return std::nullopt;
    return query.value(0).toString();
}

void ProjectRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // Turns a plain handler function into a route callback. It copies the connection's name and
    // looks the connection up on each request, so no database handle is stored in the routes.
    const auto withDb = [connection](QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        return [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            // The false keeps the lookup from opening a closed connection. Qt ties a connection to
            // the thread that created it, so the routes have to run on that thread. The handle
            // needs a name of its own because the handlers take it by non-const reference.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        };
    };
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/projects"), withDb(&listProjects));
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/projects"), withDb(&createProject));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/projects/:id"), withDb(&getProject));
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/projects/:id"), withDb(&updateProject));
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/projects/:id"), withDb(&deleteProject));
}

} // namespace standin
