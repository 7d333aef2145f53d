/*
 * Answers the HTTP routes for requisitions, the records of stock taken out for projects or
 * workers, and moves the stock they stand for. install binds each handler to the database
 * connection; the handlers check the request, run SQL and turn rows into JSON through one pair of
 * selects and row readers. A requisition starts as a draft, and only a draft can be edited,
 * deleted or approved. Approving takes its lines out of a stock location, and returning, open only
 * to approved requisitions of type 2, puts the same amounts back. The status column is thus what
 * stops stock from moving twice.
 */
#include "routes/requisition_routes.h"
#include "shop_day.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/project_routes.h"
#include "routes/stock_guard.h"
#include "routes/warmup_routes.h"
#include "routes/worker_routes.h"
#include "standin_server.h"

#include <QDate>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace standin {

namespace {

// requisitionRow reads these columns by position, so a column added or moved here must be changed
// there too. The left joins keep requisitions that have no project, worker or location; their
// names come out as NULL.
const QString kRequisitionSelect = QStringLiteral(
    "SELECT r.id, r.project_id, p.name, r.type, r.description, r.created_datetime, r.worker_id, w.name, r.status,"
    " r.stock_location_id, l.name, r.created_at, r.updated_at FROM requisitions r"
    " LEFT JOIN projects p ON p.id = r.project_id LEFT JOIN workers w ON w.id = r.worker_id"
    " LEFT JOIN stock_locations l ON l.id = r.stock_location_id");

// itemRow reads these columns by position. The inner join on requisitions supplies the status and
// lets callers filter on r columns, as projectItems does; the left join keeps a line even when its
// product row is gone.
const QString kItemSelect = QStringLiteral(
    "SELECT i.id, i.requisition_id, i.product_id, pr.name, pr.barcode, pr.unit, i.qty, i.created_datetime,"
    " i.packaging_id, i.packaging_name, i.price_per_package, i.quantity_per_package, i.created_at, i.updated_at,"
    " r.status FROM requisition_items i JOIN requisitions r ON r.id = i.requisition_id"
    " LEFT JOIN products pr ON pr.id = i.product_id");

// A NULL column would read as 0 through toLongLong, which a client could take for a real id, so it
// is sent as JSON null.
QJsonValue idOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toLongLong());
}

// Keeps "no price" or "no pack size" apart from a real 0 in the reply.
QJsonValue numberOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toDouble());
}

// The query must already stand on a row of kRequisitionSelect; the numbers are that select's
// column positions.
QJsonObject requisitionRow(const QSqlQuery &query)
{
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("project_id"), idOrNull(query.value(1)) },
        { QStringLiteral("project_name"), textOrNull(query.value(2)) },
        { QStringLiteral("type"), query.value(3).toLongLong() },
        { QStringLiteral("description"), textOrNull(query.value(4)) },
        { QStringLiteral("created_datetime"), query.value(5).toString() },
        { QStringLiteral("worker_id"), idOrNull(query.value(6)) },
        { QStringLiteral("worker_name"), textOrNull(query.value(7)) },
        { QStringLiteral("status"), query.value(8).toString() },
        { QStringLiteral("stock_location_id"), idOrNull(query.value(9)) },
        { QStringLiteral("stock_location_name"), textOrNull(query.value(10)) },
        { QStringLiteral("created_at"), query.value(11).toString() },
        { QStringLiteral("updated_at"), query.value(12).toString() },
    };
}

// The query must stand on a row of kItemSelect. Pack columns are nullable, since a line may be
// counted in plain units.
QJsonObject itemRow(const QSqlQuery &query)
{
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("requisition_id"), query.value(1).toLongLong() },
        { QStringLiteral("product_id"), query.value(2).toLongLong() },
        { QStringLiteral("product_name"), textOrNull(query.value(3)) },
        { QStringLiteral("barcode"), textOrNull(query.value(4)) },
        { QStringLiteral("unit"), textOrNull(query.value(5)) },
        { QStringLiteral("qty"), query.value(6).toDouble() },
        { QStringLiteral("created_datetime"), query.value(7).toString() },
        { QStringLiteral("packaging_id"), idOrNull(query.value(8)) },
        { QStringLiteral("packaging_name"), textOrNull(query.value(9)) },
        { QStringLiteral("price_per_package"), numberOrNull(query.value(10)) },
        { QStringLiteral("quantity_per_package"), numberOrNull(query.value(11)) },
        { QStringLiteral("created_at"), query.value(12).toString() },
        { QStringLiteral("updated_at"), query.value(13).toString() },
        { QStringLiteral("requisition_status"), query.value(14).toString() },
    };
}

// Gives nullopt both when no row has the id and when the query fails, so the caller decides which
// of the two to report.
std::optional<QJsonObject> requisitionOf(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kRequisitionSelect + QStringLiteral(" WHERE r.id = ?"), { id }) || !query.next())
        return std::nullopt;
    return requisitionRow(query);
}

// The where text is appended to kItemSelect and may use its aliases i, r and pr; values fill its
// placeholders in order. No match gives an empty array, while nullopt means that the query failed.
std::optional<QJsonArray> itemsWhere(QSqlDatabase &db, const QString &where, const QVariantList &values)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kItemSelect + where + QStringLiteral(" ORDER BY i.id"), values))
        return std::nullopt;
    QJsonArray items;
    while (query.next())
        items.append(itemRow(query));
    return items;
}

// A table name cannot be bound as a value, so it is joined into the SQL text. Pass only names
// fixed in the code, never text from a request. A failed query also counts as not existing.
bool exists(QSqlDatabase &db, const QString &table, qint64 id)
{
    QSqlQuery query(db);
    return ResourceSql::run(query, QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE id = ?"), { id })
        && query.next();
}

// One line of a write body.
struct LineWrite
{
    qint64 productId = 0;
    // Counted in packs when quantityPerPackage is set, otherwise in base units.
    double qty = 0;
    QString createdDatetime;
    // This and the other QVariant fields stay null when the body leaves them out, and are then
    // stored as NULL.
    QVariant packagingId;
    QVariant packagingName;
    QVariant pricePerPackage;
    // Base units in one pack: a qty of 2 with 6 here moves 12 units of stock.
    QVariant quantityPerPackage;
};

// A checked write body, built by requisitionWriteOf. Its values are ready to bind, with null
// variants for optional fields that were not given.
struct RequisitionWrite
{
    // Either 1 or 2; only type 2 can later be returned.
    qint64 type = 1;
    QString createdDatetime;
    QVariant description;
    QVariant projectId;
    QVariant workerId;
    // Null leaves the choice open until approval, when the default location is filled in.
    QVariant locationId;
    QList<LineWrite> lines;
};

// Adds a test above zero to the shared quantity check, so a line of 0 or a pack size of 0 is
// refused.
bool positiveNumber(const QJsonValue &value)
{
    return StockGuard::boundedQuantity(value) && value.toDouble() > 0;
}

// An optional id of a record that must exist.
void readReference(QSqlDatabase &db, const QJsonObject &body, const QString &key, const QString &table, QVariant *into,
    QMap<QString, QStringList> &errors)
{
    // A missing key and an explicit null both mean "no reference": the variant stays null and no
    // error is recorded.
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return;
    // A value that is not a number turns into -1 and fails the range test below. The floor test
    // refuses fractions such as 1.5, which the cast would otherwise cut to 1. The lookup comes
    // last, so malformed ids never reach the database.
    const double id = value.toDouble(-1);
    if (!value.isDouble() || id <= 0 || id != std::floor(id) || !exists(db, table, qint64(id)))
        errors.insert(key, { QStringLiteral("ไม่พบข้อมูลที่อ้างถึง") });
    else
        *into = qint64(id);
}

// Gathers errors for the header fields before giving up, so one reply can name several of them.
// Each nullopt comes with at least one entry in errors, and the caller sends those as the
// validation reply.
std::optional<RequisitionWrite> requisitionWriteOf(
    QSqlDatabase &db, const QJsonObject &body, QMap<QString, QStringList> &errors)
{
    RequisitionWrite write;
    const QJsonValue type = body.value(u"type");
    // The comparison is with JSON numbers, so the text "1" is refused.
    if (type != QJsonValue(1) && type != QJsonValue(2))
        errors.insert(QStringLiteral("type"), { QStringLiteral("ประเภทต้องเป็น 1 หรือ 2") });
    else
        write.type = type.toInteger();
    // Parsing only tests the text; it is stored as it was sent. The date filters in
    // listRequisitions compare its first ten characters.
    const QJsonValue created = body.value(u"created_datetime");
    if (!created.isString() || !QDateTime::fromString(created.toString(), Qt::ISODateWithMs).isValid())
        errors.insert(QStringLiteral("created_datetime"), { QStringLiteral("วันที่-เวลาไม่ถูกต้อง") });
    else
        write.createdDatetime = created.toString();
    // A description that is empty or not text is stored as NULL and raises no error.
    const QJsonValue description = body.value(u"description");
    if (description.isString() && !description.toString().isEmpty())
        write.description = description.toString();
    readReference(db, body, QStringLiteral("project_id"), QStringLiteral("projects"), &write.projectId, errors);
    readReference(db, body, QStringLiteral("worker_id"), QStringLiteral("workers"), &write.workerId, errors);
    readReference(
        db, body, QStringLiteral("stock_location_id"), QStringLiteral("stock_locations"), &write.locationId, errors);
    // An approval with no lines would move nothing, so at least one is required. Header errors
    // found above are already in the map and go out together with this one.
    const QJsonValue items = body.value(u"items");
    if (!items.isArray() || items.toArray().isEmpty()) {
        errors.insert(QStringLiteral("items"), { QStringLiteral("ต้องมีรายการสินค้าอย่างน้อย 1 รายการ") });
        return std::nullopt;
    }
    for (const QJsonValue &value : items.toArray()) {
        const QJsonObject item = value.toObject();
        LineWrite line;
        const double product = item.value(u"product_id").toDouble(-1);
        const QJsonValue perPackage = item.value(u"quantity_per_package");
        // A missing or null pack size means plain units. Once a size is given, it must be a
        // positive number.
        const bool packaged = !perPackage.isUndefined() && !perPackage.isNull();
        // toObject turns a non-object into an empty object, hence the separate isObject test. The
        // first bad line ends the reading, with one message for the whole list.
        if (!value.isObject() || product <= 0 || product != std::floor(product)
            || !exists(db, QStringLiteral("products"), qint64(product)) || !positiveNumber(item.value(u"qty"))
            || (packaged && !positiveNumber(perPackage))) {
            errors.insert(QStringLiteral("items"), { QStringLiteral("รายการสินค้าไม่ถูกต้อง") });
            return std::nullopt;
        }
        line.productId = qint64(product);
        line.qty = item.value(u"qty").toDouble();
        // A line without its own time takes the requisition's, which was read above.
        line.createdDatetime = item.value(u"created_datetime").toString(write.createdDatetime);
        if (packaged)
            line.quantityPerPackage = perPackage.toDouble();
        if (item.value(u"packaging_name").isString())
            line.packagingName = item.value(u"packaging_name").toString();
        if (finiteNumber(item.value(u"packaging_id")))
            line.packagingId = item.value(u"packaging_id").toInteger();
        // A negative price is raised to 0 before rounding; a price that is missing or not a finite
        // number leaves the field null.
        if (finiteNumber(item.value(u"price_per_package")))
            line.pricePerPackage = money(std::max(0.0, item.value(u"price_per_package").toDouble()));
        write.lines.append(line);
    }
    // Tested only after the lines, so that faults in the header and in the items can be reported
    // in the same reply.
    if (!errors.isEmpty())
        return std::nullopt;
    return write;
}

// Stops at the first insert that fails and leaves the earlier ones in place, so the caller must
// hold a transaction and roll it back on false.
bool writeLines(QSqlQuery &query, qint64 requisition, const QList<LineWrite> &lines, const QString &now)
{
    for (const LineWrite &line : lines)
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO requisition_items (requisition_id, product_id, qty, created_datetime,"
                               " packaging_id, packaging_name, price_per_package, quantity_per_package, created_at,"
                               " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { requisition, line.productId, line.qty, line.createdDatetime, line.packagingId, line.packagingName,
                    line.pricePerPackage, line.quantityPerPackage, now, now }))
            return false;
    return true;
}

// Reads the row back after a write so that the reply carries the joined names. The row was just
// saved, so its absence is reported as a database failure and not as "not found".
QHttpServerResponse requisitionAnswer(QSqlDatabase &db, qint64 id, HttpStatus status)
{
    const std::optional<QJsonObject> requisition = requisitionOf(db, id);
    if (!requisition)
        return databaseFailure();
    return JsonReply::success(QJsonObject { { QStringLiteral("requisition"), *requisition } }, status);
}

QHttpServerResponse conflict(const QString &message)
{
    return JsonReply::failure(HttpStatus::Conflict, message);
}

QHttpServerResponse listRequisitions(QSqlDatabase &db, const RequestContext &context)
{
    // The condition that is always true lets each filter below add its own " AND ..." without
    // knowing whether it is the first.
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    if (const QString status = context.queryValue(QStringLiteral("status")); !status.isEmpty()) {
        where += QStringLiteral(" AND r.status = ?");
        values << status;
    }
    // The column names come from this fixed list and only the values are bound. A key that is
    // present but empty, as in "type=", does not parse as a number and gets a bad request.
    for (const auto &[key, column] : { std::pair { QStringLiteral("type"), QStringLiteral("r.type") },
             std::pair { QStringLiteral("project_id"), QStringLiteral("r.project_id") } }) {
        if (!context.hasQuery(key))
            continue;
        bool ok = false;
        const qint64 value = context.queryValue(key).toLongLong(&ok);
        if (!ok)
            return JsonReply::badRequest(key + QStringLiteral(" ไม่ถูกต้อง"));
        where += QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
        values << value;
    }
    // Both bounds are inclusive by day. With created_to 2024-05-31, a record of 2024-05-31T18:00
    // is found; comparing the full text would drop it, because the longer string sorts after the
    // bare date. Year-first dates sort as text in calendar order.
    for (const auto &[key, clause] :
        { std::pair { QStringLiteral("created_from"), QStringLiteral(" AND substr(r.created_datetime, 1, 10) >= ?") },
            std::pair {
                QStringLiteral("created_to"), QStringLiteral(" AND substr(r.created_datetime, 1, 10) <= ?") } }) {
        const QString value = context.queryValue(key);
        if (value.isEmpty())
            continue;
        where += clause;
        values << value.left(10);
    }
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kRequisitionSelect + where + QStringLiteral(" ORDER BY r.id DESC"), values))
        return databaseFailure();
    QJsonArray found;
    while (query.next())
        found.append(requisitionRow(query));
    // The page helper receives every matching row, newest id first, and not a slice cut in SQL.
    return WarmupRoutes::page(context, found, QStringLiteral("requisitions"));
}

QHttpServerResponse getRequisition(QSqlDatabase &db, const RequestContext &context)
{
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    const std::optional<QJsonObject> requisition = requisitionOf(db, id);
    if (!requisition)
        return JsonReply::notFound(QStringLiteral("ไม่พบรายการเบิก"));
    const std::optional<QJsonArray> items = itemsWhere(db, QStringLiteral(" WHERE i.requisition_id = ?"), { id });
    if (!items)
        return databaseFailure();
    return JsonReply::success(
        QJsonObject { { QStringLiteral("requisition"), *requisition }, { QStringLiteral("items"), *items } });
}

// Creates when id is empty and replaces when it is set. An update deletes all stored lines and
// inserts those from the body, so line ids do not survive an edit and a line left out of the body
// is gone.
QHttpServerResponse saveRequisition(QSqlDatabase &db, const RequestContext &context, std::optional<qint64> id)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    // Approved lines have already moved stock, and a return works from the stored lines. Editing
    // them later would put back amounts other than those taken.
    if (id) {
        const std::optional<QJsonObject> stored = requisitionOf(db, *id);
        if (!stored)
            return JsonReply::notFound(QStringLiteral("ไม่พบรายการเบิก"));
        if (stored->value(u"status").toString() != u"draft")
            return conflict(QStringLiteral("แก้ไขได้เฉพาะรายการเบิกที่เป็นร่าง"));
    }
    QMap<QString, QStringList> errors;
    const std::optional<RequisitionWrite> write = requisitionWriteOf(db, *body, errors);
    if (!write)
        return JsonReply::validationFailed(errors);
    const QString now = ResourceSql::nowText();
    db.transaction();
    QSqlQuery query(db);
    // The order matches the first six placeholders of both statements below; the extra values for
    // each follow after these.
    const QVariantList fields { write->projectId, write->type, write->description, write->createdDatetime,
        write->workerId, write->locationId };
    bool ok = false;
    qint64 saved = id.value_or(0);
    if (id) {
        ok = ResourceSql::run(query,
                 QStringLiteral("UPDATE requisitions SET project_id = ?, type = ?, description = ?,"
                                " created_datetime = ?, worker_id = ?, stock_location_id = ?, updated_at = ?"
                                " WHERE id = ?"),
                 fields + QVariantList { now, *id })
            && ResourceSql::run(
                query, QStringLiteral("DELETE FROM requisition_items WHERE requisition_id = ?"), { *id });
    } else {
        ok = ResourceSql::run(query,
            QStringLiteral(
                "INSERT INTO requisitions (project_id, type, description, created_datetime, worker_id,"
                " stock_location_id, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'draft', ?, ?)"),
            fields + QVariantList { now, now });
        // Must be read before writeLines, which reuses this query for its own inserts; afterwards
        // the last id would be that of a line.
        saved = query.lastInsertId().toLongLong();
    }
    // Header and lines share one transaction, so a line that fails also undoes the header change
    // and the deletion of the old lines.
    ok = ok && writeLines(query, saved, write->lines, now);
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return requisitionAnswer(db, saved, id ? HttpStatus::Ok : HttpStatus::Created);
}

QHttpServerResponse createRequisition(QSqlDatabase &db, const RequestContext &context)
{
    return saveRequisition(db, context, std::nullopt);
}

// An id that cannot be read becomes 0 and not an empty optional, since an empty one would make
// saveRequisition create a new record.
QHttpServerResponse updateRequisition(QSqlDatabase &db, const RequestContext &context)
{
    return saveRequisition(db, context, context.intParam(QStringLiteral("id")).value_or(0));
}

QHttpServerResponse deleteRequisition(QSqlDatabase &db, const RequestContext &context)
{
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    const std::optional<QJsonObject> stored = requisitionOf(db, id);
    if (!stored)
        return JsonReply::notFound(QStringLiteral("ไม่พบรายการเบิก"));
    // The lines of an approved requisition are the only record here of what a return must put
    // back, so they may not be deleted.
    if (stored->value(u"status").toString() != u"draft")
        return conflict(QStringLiteral("ลบได้เฉพาะรายการเบิกที่เป็นร่าง"));
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("DELETE FROM requisition_items WHERE requisition_id = ?"), { id })
        || !ResourceSql::run(query, QStringLiteral("DELETE FROM requisitions WHERE id = ?"), { id }))
        return databaseFailure();
    return JsonReply::done(QStringLiteral("ลบรายการเบิกสำเร็จ"));
}

// Moves every line's base quantity out of (sign 1) or back into (sign -1) the location.
bool moveStock(QSqlDatabase &db, qint64 requisition, qint64 location, double sign, const QString &now)
{
    // Needs its own query object: running the updates on this one would discard the rows still
    // being read.
    QSqlQuery lines(db);
    if (!ResourceSql::run(lines,
            QStringLiteral("SELECT product_id, qty, quantity_per_package FROM requisition_items"
                           " WHERE requisition_id = ?"),
            { requisition }))
        return false;
    QSqlQuery query(db);
    while (lines.next()) {
        const double perPackage = lines.value(2).isNull() ? 0.0 : lines.value(2).toDouble();
        // For 2 packs of 6, base is 12 when approving and -12 when returning. A missing pack size
        // counts as 1. The same formula is used for the shortfall check in moveRequisition, and
        // the two must stay alike.
        const double base = sign * lines.value(1).toDouble() * (perPackage > 0 ? perPackage : 1.0);
        const qint64 product = lines.value(0).toLongLong();
        // Subtracts base from the location's row, or starts one at -base if the pair has none.
        // With base 12, a stock of 20 becomes 8; on return, 8 minus -12 gives 20 again. The upsert
        // relies on a unique key over location and product. The product's overall total changes by
        // the same amount, so both counts move together.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                               " VALUES (?, ?, ?, ?) ON CONFLICT(stock_location_id, product_id) DO UPDATE SET"
                               " quantity = quantity - ?, updated_at = excluded.updated_at"),
                { location, product, -base, now, base })
            || !ResourceSql::run(query,
                QStringLiteral("UPDATE products SET stock_quantity = stock_quantity - ?, updated_at = ? WHERE id = ?"),
                { base, now, product }))
            return false;
    }
    return true;
}

// Approving and returning share this path and differ in the status they require, the shortfall
// check, the sign of the movement and the new status. A returned requisition passes neither status
// test, so it is final.
QHttpServerResponse moveRequisition(QSqlDatabase &db, const RequestContext &context, bool approving)
{
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    const std::optional<QJsonObject> stored = requisitionOf(db, id);
    if (!stored)
        return JsonReply::notFound(QStringLiteral("ไม่พบรายการเบิก"));
    const QString status = stored->value(u"status").toString();
    if (approving && status != u"draft")
        return conflict(QStringLiteral("อนุมัติได้เฉพาะรายการเบิกที่เป็นร่าง"));
    if (!approving && (status != u"approved" || stored->value(u"type").toInteger() != 2))
        return conflict(QStringLiteral("คืนสินค้าได้เฉพาะรายการเบิกแบบต้องคืนที่อนุมัติแล้ว"));
    QSqlQuery query(db);
    // A JSON null reads as 0, which sends a requisition without a location to the default one.
    // With several defaults, the lowest id wins; with none, the move is refused.
    qint64 location = stored->value(u"stock_location_id").toInteger();
    if (location <= 0) {
        if (!ResourceSql::run(
                query, QStringLiteral("SELECT id FROM stock_locations WHERE is_default = 1 ORDER BY id LIMIT 1"), {})
            || !query.next())
            return conflict(QStringLiteral("ไม่พบสถานที่เก็บเริ่มต้น"));
        location = query.value(0).toLongLong();
    }
    if (approving) {
        // Sums per product before checking, because several lines may name the same one: 5 loose
        // units and 2 packs of 6 must be covered as 17 together, not as 5 and 12 apart.
        QMap<qint64, double> taken;
        if (!ResourceSql::run(query,
                QStringLiteral("SELECT product_id, qty, quantity_per_package FROM requisition_items"
                               " WHERE requisition_id = ?"),
                { id }))
            return databaseFailure();
        while (query.next()) {
            const double perPackage = query.value(2).isNull() ? 0.0 : query.value(2).toDouble();
            taken[query.value(0).toLongLong()] += query.value(1).toDouble() * (perPackage > 0 ? perPackage : 1.0);
        }
        // A refusal is sent as it is, before any stock has changed. Returns skip this check
        // because they only add stock. The response type cannot be copied, so it is moved out.
        if (auto refusal = StockGuard::refuseShortfall(query, location, taken))
            return std::move(*refusal);
    }
    const QString now = ResourceSql::nowText();
    if (!db.transaction())
        return databaseFailure();
    // Stock and status change in one transaction; otherwise a failure between them could leave
    // stock taken for a requisition that is still a draft. COALESCE records the default location
    // used at approval, so a later return goes back there even if the default has changed since.
    const bool ok = moveStock(db, id, location, approving ? 1.0 : -1.0, now)
        && ResourceSql::run(query,
            QStringLiteral("UPDATE requisitions SET status = ?, stock_location_id = COALESCE(stock_location_id, ?),"
                           " updated_at = ? WHERE id = ?"),
            { approving ? QStringLiteral("approved") : QStringLiteral("returned"), location, now, id });
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    // Sends the requisition's fields at the top level, unlike the save replies, which wrap them in
    // "requisition".
    const std::optional<QJsonObject> moved = requisitionOf(db, id);
    return moved ? JsonReply::success(*moved) : databaseFailure();
}

QHttpServerResponse approveRequisition(QSqlDatabase &db, const RequestContext &context)
{
    return moveRequisition(db, context, true);
}

QHttpServerResponse returnRequisition(QSqlDatabase &db, const RequestContext &context)
{
    return moveRequisition(db, context, false);
}

QHttpServerResponse projectRequisitions(QSqlDatabase &db, const RequestContext &context)
{
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    // The name is fetched only to tell whether the project exists: an unknown one gets "not
    // found", while a known one without requisitions gets an empty list.
    if (!ProjectRoutes::nameOf(db, id))
        return JsonReply::notFound(QStringLiteral("ไม่พบโครงการ"));
    QString where = QStringLiteral(" WHERE r.project_id = ?");
    QVariantList values { id };
    if (const QString status = context.queryValue(QStringLiteral("status")); !status.isEmpty()) {
        where += QStringLiteral(" AND r.status = ?");
        values << status;
    }
    if (context.hasQuery(QStringLiteral("type"))) {
        where += QStringLiteral(" AND r.type = ?");
        values << context.queryValue(QStringLiteral("type")).toLongLong();
    }
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kRequisitionSelect + where + QStringLiteral(" ORDER BY r.id DESC"), values))
        return databaseFailure();
    QJsonArray found;
    while (query.next())
        found.append(requisitionRow(query));
    return JsonReply::success(QJsonObject { { QStringLiteral("requisitions"), found } });
}

QHttpServerResponse projectItems(QSqlDatabase &db, const RequestContext &context)
{
    const qint64 id = context.intParam(QStringLiteral("id")).value_or(0);
    if (!ProjectRoutes::nameOf(db, id))
        return JsonReply::notFound(QStringLiteral("ไม่พบโครงการ"));
    // Filters on the requisition's project, which works because kItemSelect joins that table.
    // Lines of every status are included, each carrying its requisition's status.
    const std::optional<QJsonArray> items = itemsWhere(db, QStringLiteral(" WHERE r.project_id = ?"), { id });
    if (!items)
        return databaseFailure();
    return JsonReply::success(QJsonObject { { QStringLiteral("requisition_items"), *items } });
}

} // namespace

// Meant for a fresh database, since ids 1 and 2 are fixed and the closing update sets the worker
// on every requisition. Projects, products, workers and the default stock location must be seeded
// first, because the rows refer to them.
bool RequisitionRoutes::seed(QSqlDatabase &db, QString *error)
{
    const QString now = ResourceSql::nowText();
    const QDateTime today = QDateTime(ShopDay::today(), QTime(9, 30), ShopDay::zone());
    const QString draftTime = ShopDay::text(today);
    const QString approvedTime = ShopDay::text(today.addDays(-2));
    QSqlQuery query(db);
    // The second requisition is inserted as approved without going through moveStock, so no stock
    // is taken here. Its line of 2 packs of 6 would add 12 units when returned.
    const bool ok
        = ResourceSql::run(query,
              QStringLiteral("INSERT INTO requisitions (id, project_id, type, description, created_datetime,"
                             " worker_id, status, stock_location_id, created_at, updated_at) VALUES"
                             " (1, 1, 1, ?, ?, NULL, 'draft', NULL, ?, ?),"
                             " (2, 1, 2, ?, ?, NULL, 'approved',"
                             " (SELECT id FROM stock_locations WHERE is_default = 1 ORDER BY id LIMIT 1), ?, ?)"),
              { QStringLiteral("วัสดุทำความสะอาด"), draftTime, now, now, QStringLiteral("ยืมน้ำดื่มไปงาน"), approvedTime, now,
                  now })
        && ResourceSql::run(query,
            QStringLiteral("INSERT INTO requisition_items (requisition_id, product_id, qty, created_datetime,"
                           " packaging_name, quantity_per_package, created_at, updated_at) VALUES"
                           " (1, 9, 2, ?, NULL, NULL, ?, ?), (1, 8, 5, ?, NULL, NULL, ?, ?),"
                           " (2, 1, 2, ?, 'แพ็ค 6', 6, ?, ?)"),
            { draftTime, now, now, draftTime, now, now, approvedTime, now, now })
        && query.exec(QStringLiteral("UPDATE requisitions SET worker_id = (SELECT MIN(id) FROM workers)"));
    // The chain stops at the first failure, so the shared query still holds that statement's
    // error. The caller may pass a null error pointer.
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

void RequisitionRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // Turns a plain handler function into a route callback. It captures the connection name by
    // value and looks the database up on each request, so no handle is kept between requests. The
    // false argument stops the lookup from opening a closed connection.
    const auto withDb = [connection](QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        return [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        };
    };
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/requisitions"), withDb(&listRequisitions));
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/requisitions"), withDb(&createRequisition));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/requisitions/:id"), withDb(&getRequisition));
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/requisitions/:id"), withDb(&updateRequisition));
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/requisitions/:id"), withDb(&deleteRequisition));
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/requisitions/:id/approve"), withDb(&approveRequisition));
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/requisitions/:id/return"), withDb(&returnRequisition));
    // In these two routes ":id" is the project's id, not a requisition's.
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/projects/:id/requisitions"), withDb(&projectRequisitions));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/projects/:id/requisition-items"), withDb(&projectItems));
}

} // namespace standin
