/*
 * Serves the sales counter's small lists: product notes, price lists and the board of pinned
 * products. The notes are a table description given to the resource registry, and the price list
 * routes wrap the registry's own handlers. Pins have handwritten SQL: each row is a board position
 * that gets filled, overwritten or emptied, and never deleted here. The seeding functions prepare
 * the same tables; seed has to run before seedBoard, which fills the positions still missing.
 */
#include "routes/counter_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_registry.h"
#include "resource_sql.h"
#include "router.h"
#include "routes/product_group_routes.h"
#include "routes/warmup_routes.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

using F = ColumnFlag;

// A date column that is shown but marked as not writable by the client.
Column stamp(const QString &name)
{
    return Column { name, ColumnType::DateTime, F::ReadOnly };
}

// Describes the notes table for the registry; the message is the one column marked as required,
// and the list is ordered by "sequence".
ResourceDef productNotes()
{
    ResourceDef def;
    def.path = QStringLiteral("/api/product-notes");
    def.table = QStringLiteral("product_notes");
    def.title = QStringLiteral("หมายเหตุสินค้า");
    def.columns = {
        { QStringLiteral("note_message"), ColumnType::Text, F::Required },
        { QStringLiteral("sequence"), ColumnType::Integer },
        stamp(QStringLiteral("created_at")),
        stamp(QStringLiteral("updated_at")),
    };
    def.searchColumns = { QStringLiteral("note_message") };
    def.orderBy = QStringLiteral("sequence");
    def.listStyle = ListStyle::Plain;
    return def;
}

// The price lists without the switched-off ones, unless "include_inactive" is "true" or the
// caller filters by "is_active" itself.
QHttpServerResponse listPricelists(const ResourceRegistry &registry, const RequestContext &context)
{
    // The result is used without a null test, so a resource has to be registered under this path
    // before the first request arrives; install does not add it.
    const ResourceDef *def = registry.find(QStringLiteral("/api/pricelists"));
    QHttpServerResponse all = registry.handleList(*def, context);
    // A failed answer is passed on untouched, so its status and message reach the client instead
    // of an empty list.
    if (context.queryValue(QStringLiteral("include_inactive")) == u"true"
        || context.hasQuery(QStringLiteral("is_active")) || all.statusCode() != HttpStatus::Ok)
        return all;
    // The filter works on the finished answer: its JSON is parsed again and a new answer is built
    // from "data" alone.
    const QJsonObject body = QJsonDocument::fromJson(all.data()).object();
    QJsonArray active;
    for (const QJsonValue &list : body.value(u"data").toArray()) {
        // A list without a boolean "is_active" counts as switched on.
        if (list.toObject().value(u"is_active").toBool(true))
            active.append(list);
    }
    return JsonReply::success(active);
}

// ---- Pins: one row per position; the position number is the client's ----

using GroupNames = ProductGroupRoutes::GroupNames;

constexpr int kRawMaterial = 5; // product_type of what production uses, never sold

// Expects the query to stand on a row of kPinSelect and reads it by index. For an emptied position
// the product id, name, barcode and price are all null.
QJsonObject pinRecord(const QSqlQuery &row, const GroupNames &groupName)
{
    const QJsonValue productId = ResourceSql::toJson(ColumnType::Integer, row.value(1));
    const qint64 type = row.value(2).toLongLong();
    QJsonObject pin { { QStringLiteral("id"), row.value(0).toLongLong() }, { QStringLiteral("product_id"), productId },
        { QStringLiteral("type"), type }, { QStringLiteral("user_id"), row.value(3).toLongLong() },
        { QStringLiteral("created_at"), row.value(4).toString() },
        { QStringLiteral("updated_at"), row.value(5).toString() },
        { QStringLiteral("product_name"), ResourceSql::toJson(ColumnType::Text, row.value(6)) },
        { QStringLiteral("product_barcode"), ResourceSql::toJson(ColumnType::Text, row.value(7)) },
        { QStringLiteral("product_price"), ResourceSql::toJson(ColumnType::Real, row.value(8)) } };
    // The select fills in names for products only, so the name of a group is asked for here. An
    // unknown group gives null, and a group's barcode and price stay null.
    if (type != 1 && !productId.isNull()) {
        const auto name = groupName(productId.toInteger());
        pin.insert(QStringLiteral("product_name"), name ? QJsonValue(*name) : QJsonValue(QJsonValue::Null));
    }
    return pin;
}

// product_id holds a product's or a group's id depending on the type. The join matches on the
// number alone, so without the CASE tests a pin of group 7 would show the name and price of
// product 7. LEFT JOIN keeps emptied positions in the list.
const QString kPinSelect
    = QStringLiteral("SELECT pp.id, pp.product_id, pp.type, pp.user_id, pp.created_at, pp.updated_at,"
                     " CASE WHEN pp.type = 1 THEN p.name END, CASE WHEN pp.type = 1 THEN p.barcode END,"
                     " CASE WHEN pp.type = 1 THEN p.price END FROM product_pins pp"
                     " LEFT JOIN products p ON p.id = pp.product_id");

QHttpServerResponse listPins(const QString &connection, const GroupNames &groupName)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kPinSelect + QStringLiteral(" ORDER BY pp.id"), {}))
        return JsonReply::failure(HttpStatus::InternalServerError, query.lastError().text());
    QJsonArray pins;
    while (query.next())
        pins.append(pinRecord(query, groupName));
    return JsonReply::success(pins);
}

// Used by savePin for its answer and by clearPin to test for the position. Empty when there is no
// such row or the query fails.
std::optional<QJsonObject> onePin(QSqlDatabase &db, qint64 id, const GroupNames &groupName)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kPinSelect + QStringLiteral(" WHERE pp.id = ?"), { id }) || !query.next())
        return std::nullopt;
    return pinRecord(query, groupName);
}

// Only what the counter can sell goes on the board: an active product that is no raw material,
// or a product group whose variants are made.
QHttpServerResponse savePin(const QString &connection, const RequestContext &context, const GroupNames &groupName)
{
    // Without a readable body the values below are null, so the request ends in the ordinary field
    // errors and needs no case of its own.
    const std::optional<QJsonObject> body = context.jsonBody();
    const auto position = body ? body->value(u"id") : QJsonValue();
    const auto item = body ? body->value(u"product_id") : QJsonValue();
    // Left out, the type means a single product.
    const auto type = body ? body->value(u"type").toInteger(1) : 1;
    QMap<QString, QStringList> errors;
    // A position must be a whole number from 1 to the board size. For 2.5 toInteger gives 0, which
    // differs from 2.5, so it is refused. The errors are gathered first, so one answer names all
    // the bad fields.
    if (!position.isDouble() || position.toDouble() != double(position.toInteger()) || position.toInteger() < 1
        || position.toInteger() > CounterRoutes::kBoardSize)
        errors.insert(
            QStringLiteral("id"), { QStringLiteral("ตำแหน่งต้องอยู่ระหว่าง 1 ถึง %1").arg(CounterRoutes::kBoardSize) });
    if (type != 1 && type != 2)
        errors.insert(QStringLiteral("type"), { QStringLiteral("ประเภทการปักหมุดไม่ถูกต้อง") });
    if (!item.isDouble())
        errors.insert(QStringLiteral("product_id"), { QStringLiteral("ต้องระบุสินค้า") });
    if (!errors.isEmpty())
        return JsonReply::validationFailed(errors);
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    if (type == 1) {
        ResourceSql::run(
            query, QStringLiteral("SELECT product_type, is_active FROM products WHERE id = ?"), { item.toInteger() });
        // A failed query has no row either and is answered as an unknown product.
        if (!query.next())
            return JsonReply::validationFailed({ { QStringLiteral("product_id"), { QStringLiteral("ไม่พบสินค้า") } } });
        if (query.value(0).toInt() == kRawMaterial || !query.value(1).toBool())
            return JsonReply::validationFailed(
                { { QStringLiteral("product_id"), { QStringLiteral("สินค้านี้ไม่ได้เปิดขาย") } } });
    } else if (!groupName(item.toInteger())) {
        // Existence is tested before the variants, so that an unknown group gets its own message.
        return JsonReply::validationFailed({ { QStringLiteral("product_id"), { QStringLiteral("ไม่พบกลุ่มสินค้า") } } });
    } else if (!ProductGroupRoutes::isGenerated(connection, item.toInteger())) {
        return JsonReply::validationFailed(
            { { QStringLiteral("product_id"), { QStringLiteral("กลุ่มสินค้านี้ยังไม่ได้สร้างสินค้า Variant") } } });
    }
    const QString now = ResourceSql::nowText();
    // 0 stands for a request without a user.
    const qint64 userId = context.user() ? context.user()->id : 0;
    // One statement covers a new position and an occupied one. On a conflict the product, type,
    // user and change time are replaced, while created_at keeps the time the position was first
    // made.
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO product_pins (id, product_id, type, user_id, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET product_id = excluded.product_id,"
                           " type = excluded.type, user_id = excluded.user_id, updated_at = excluded.updated_at"),
            { position.toInteger(), item.toInteger(), type, userId, now, now }))
        return JsonReply::failure(HttpStatus::InternalServerError, query.lastError().text());
    // Read back so that the answer carries the name and the kept created_at; if that read fails,
    // the pin is saved all the same and the answer is an empty object.
    return JsonReply::success(onePin(db, position.toInteger(), groupName).value_or(QJsonObject()));
}

QHttpServerResponse clearPin(const QString &connection, const RequestContext &context, const GroupNames &groupName)
{
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // The position has to exist as a row; one that is already empty passes and is simply emptied
    // again.
    if (!id || !onePin(db, *id, groupName))
        return JsonReply::notFound(QStringLiteral("ไม่พบตำแหน่งที่ปักหมุด"));
    QSqlQuery query(db);
    // The position stays on the board, empty.
    ResourceSql::run(query, QStringLiteral("UPDATE product_pins SET product_id = NULL, updated_at = ? WHERE id = ?"),
        { ResourceSql::nowText(), *id });
    return JsonReply::done(QStringLiteral("ลบการปักหมุดสำเร็จ"));
}

} // namespace

// Inserts the demo notes and pins, stopping at the first failure. Product groups and their
// variants must be in place by then, or the pins of those groups are skipped.
bool CounterRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    // Reads the error from the shared query, so it has to be called right after the run that
    // failed, before the query is used again.
    const auto fail = [&] {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    const char *const notes[] = { "ไม่หวาน", "หวานน้อย", "ไม่ใส่น้ำแข็ง" };
    qint64 sequence = 1;
    for (const char *note : notes) {
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO product_notes (note_message, sequence, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?)"),
                { QString::fromUtf8(note), sequence++, now, now }))
            return fail();
    }
    for (const QJsonValue &value : WarmupRoutes::productPins()) {
        const QJsonObject pin = value.toObject();
        // The demo pins only what the pin route would take: a group whose variants are made.
        if (pin.value(u"type").toInteger() == 2
            && !ProductGroupRoutes::isGenerated(db.connectionName(), pin.value(u"product_id").toInteger()))
            continue;
        // A plain insert, unlike the route's: a position that is already present makes the seeding
        // fail instead of being overwritten.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO product_pins (id, product_id, type, user_id, created_at, updated_at)"
                               " VALUES (?, ?, ?, 1, ?, ?)"),
                { pin.value(u"id").toInteger(), pin.value(u"product_id").toInteger(), pin.value(u"type").toInteger(),
                    now, now }))
            return fail();
    }
    return true;
}

// Gives the board a row for each position from 1 to kBoardSize, empty where nothing is pinned.
// Existing rows are ignored by the insert, so it can be repeated without losing pins. Run before
// seed, it would occupy ids that seed then fails to insert.
bool CounterRoutes::seedBoard(QSqlDatabase &db, const QString &now, QString *error)
{
    QSqlQuery query(db);
    for (qint64 position = 1; position <= kBoardSize; ++position) {
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT OR IGNORE INTO product_pins (id, product_id, type, user_id, created_at,"
                               " updated_at) VALUES (?, NULL, 1, 1, ?, ?)"),
                { position, now, now })) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

// Registers the notes with the registry and adds the routes. The function for group names is
// copied into each pin route, as the routes outlive this call.
void CounterRoutes::install(StandinServer &server, ProductGroupRoutes::GroupNames groupNames)
{
    ResourceRegistry &registry = server.resources();
    registry.add(productNotes());
    Router &router = server.router();
    // The route lambdas keep this pointer, so the server's registry must live as long as its
    // routes.
    const ResourceRegistry *resources = &registry;
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/pricelists"),
        [resources](
            const RequestContext &context) -> QHttpServerResponse { return listPricelists(*resources, context); });
    // Switches a price list on or off. The body must hold a boolean "is_active"; then the same
    // request, with the id in its path, goes to the registry's ordinary update.
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/pricelists/:id/status"),
        [resources](const RequestContext &context) -> QHttpServerResponse {
            const std::optional<QJsonObject> body = context.jsonBody();
            if (!body || !body->value(u"is_active").isBool())
                return JsonReply::validationFailed(
                    { { QStringLiteral("is_active"), { QStringLiteral("ต้องเป็น true หรือ false") } } });
            return resources->handleUpdate(*resources->find(QStringLiteral("/api/pricelists")), context);
        });
    // The routes keep the connection's name and look the database up on each request, not a handle
    // taken now.
    const QString connection = server.connectionName();
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/product-pins"),
        [connection, groupNames](
            const RequestContext &) -> QHttpServerResponse { return listPins(connection, groupNames); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/product-pins"),
        [connection, groupNames](
            const RequestContext &context) -> QHttpServerResponse { return savePin(connection, context, groupNames); });
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/product-pins/:id"),
        [connection, groupNames](const RequestContext &context) -> QHttpServerResponse {
            return clearPin(connection, context, groupNames);
        });
}

} // namespace standin
