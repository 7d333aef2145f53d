/*
 * Answers three kinds of shift request: reading a terminal's open shift, opening a shift and
 * closing one. Each handler checks the request first, then the state in the database, and writes
 * last, so a refusal leaves the shifts table as it was. Rows are read through one shared SELECT
 * and turned into one JSON shape. After an insert or update the row is read again, so the answer
 * shows what was stored. Closing also takes the shift's sales total from ShiftSales and writes it
 * into the record.
 */
#include "routes/shift_routes.h"

#include "json_reply.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "routes/shift_sales.h"

#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace standin {

namespace {

// readShift picks these columns by position, so a column added, dropped or moved here needs the
// same change there. The LEFT JOINs keep a shift whose terminal or user row is gone, with a null
// name. The text stops before WHERE because findShift adds its own condition.
const QString kShiftRowSelect = QStringLiteral(
    "SELECT shifts.id, shifts.pos_terminal_id, pos_terminals.name, shifts.user_id, users.username,"
    " shifts.start_time, shifts.end_time, shifts.opening_balance, shifts.closing_balance, shifts.total_sales,"
    " shifts.notes, shifts.status, shifts.created_at, shifts.machine_timestamp"
    " FROM shifts LEFT JOIN pos_terminals ON pos_terminals.id = shifts.pos_terminal_id"
    " LEFT JOIN users ON users.id = shifts.user_id");

QJsonValue realOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toDouble());
}

// The query must already stand on a row of kShiftRowSelect. The handlers also read "user_id",
// "status" and "username" back out of this object, so renaming a key changes their checks as well
// as the answer.
QJsonObject readShift(const QSqlQuery &query)
{
    return QJsonObject {
        { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("pos_terminal_id"), query.value(1).toLongLong() },
        { QStringLiteral("pos_terminal_name"), textOrNull(query.value(2)) },
        { QStringLiteral("user_id"), query.value(3).toLongLong() },
        { QStringLiteral("username"), textOrNull(query.value(4)) },
        { QStringLiteral("start_time"), query.value(5).toString() },
        { QStringLiteral("end_time"), textOrNull(query.value(6)) },
        { QStringLiteral("opening_balance"), query.value(7).toDouble() },
        { QStringLiteral("closing_balance"), realOrNull(query.value(8)) },
        { QStringLiteral("total_sales"), realOrNull(query.value(9)) },
        { QStringLiteral("notes"), textOrNull(query.value(10)) },
        { QStringLiteral("status"), query.value(11).toString() },
        { QStringLiteral("created_at"), query.value(12).toString() },
        { QStringLiteral("machine_timestamp"), textOrNull(query.value(13)) },
    };
}

// One shift selected by the condition, or none.
std::optional<QJsonObject> findShift(
    QSqlDatabase &db, const QString &condition, const QVariantList &values, bool *failed)
{
    // The condition goes into the SQL as text, so it must stay a fixed string of the code;
    // anything from a request belongs in values, which are bound.
    QSqlQuery query(db);
    *failed = !ResourceSql::run(
        query, kShiftRowSelect + QStringLiteral(" WHERE ") + condition + QStringLiteral(" LIMIT 1"), values);
    // None has two meanings, a failed query and no matching row, and only *failed tells them
    // apart. Callers test it before they treat the shift as absent.
    if (*failed || !query.next())
        return std::nullopt;
    return readShift(query);
}

// False can also mean that the query failed, so look at *failed before answering that the terminal
// is unknown.
bool terminalExists(QSqlDatabase &db, qint64 terminalId, bool *failed)
{
    QSqlQuery query(db);
    *failed = !ResourceSql::run(query, QStringLiteral("SELECT 1 FROM pos_terminals WHERE id = ?"), { terminalId });
    return !*failed && query.next();
}

// A money amount of a body: a number that is not negative.
std::optional<double> amountOf(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    // A missing key, null or a text such as "100" is not a JSON number and gives none, as does -1.
    // Zero passes, because a drawer may start or end empty.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0)
        return std::nullopt;
    return value.toDouble();
}

QHttpServerResponse handleCurrentShift(const QString &connectionName, const RequestContext &context)
{
    const std::optional<qint64> terminalId = context.intParam(QStringLiteral("id"));
    if (!terminalId)
        return JsonReply::badRequest(QStringLiteral("รหัสเครื่อง POS ไม่ถูกต้อง"));
    // The false stops database() from opening the connection by itself; the handler takes the
    // named connection in whatever state it is.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    bool failed = false;
    // The terminal is looked up before its shift so that an unknown terminal gets 404, while a
    // known one with no open shift gets a success with null data.
    const bool known = terminalExists(db, *terminalId, &failed);
    if (failed)
        return databaseFailure();
    if (!known)
        return JsonReply::notFound(QStringLiteral("ไม่พบเครื่อง POS"));
    const std::optional<QJsonObject> shift = findShift(
        db, QStringLiteral("shifts.pos_terminal_id = ? AND shifts.status = 'open'"), { *terminalId }, &failed);
    if (failed)
        return databaseFailure();
    return JsonReply::success(shift ? QJsonValue(*shift) : QJsonValue(QJsonValue::Null));
}

QHttpServerResponse handleOpen(const QString &connectionName, const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    const std::optional<double> opening = amountOf(*body, QStringLiteral("opening_balance"));
    const QJsonValue notes = body->value(QStringLiteral("notes"));
    // Both fields are checked before answering, so a body with a bad balance and bad notes gets
    // both messages at once.
    QMap<QString, QStringList> errors;
    if (!opening)
        errors.insert(QStringLiteral("opening_balance"), { QStringLiteral("ยอดเงินเปิดกะต้องเป็นตัวเลขที่ไม่ติดลบ") });
    // Notes may be left out or null; only a value of another type, such as a number, is refused.
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        errors.insert(QStringLiteral("notes"), { QStringLiteral("หมายเหตุต้องเป็นข้อความ") });
    if (!errors.isEmpty())
        return JsonReply::validationFailed(errors);

    // The pointer is used without a test because the route is installed behind the token check,
    // which has to supply the user.
    const AuthUser &user = *context.user();
    // The terminal comes from the user's record and not from the body, so a caller cannot open a
    // shift on a terminal of their choice.
    if (!user.defaultPosTerminalId)
        return JsonReply::badRequest(QStringLiteral("ผู้ใช้นี้ยังไม่ได้รับการกำหนดเครื่อง POS"));
    const qint64 terminalId = *user.defaultPosTerminalId;

    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    bool failed = false;
    // The id on the user's record does not prove that the terminal still exists. The answer here
    // is 400 and not 404, as the request itself named no terminal.
    const bool known = terminalExists(db, terminalId, &failed);
    if (failed)
        return databaseFailure();
    if (!known)
        return JsonReply::badRequest(QStringLiteral("ไม่พบเครื่อง POS ที่กำหนดให้ผู้ใช้นี้"));
    const std::optional<QJsonObject> open = findShift(
        db, QStringLiteral("shifts.pos_terminal_id = ? AND shifts.status = 'open'"), { terminalId }, &failed);
    if (failed)
        return databaseFailure();
    // Both cases are conflicts, but the text differs: owners learn that their own shift is still
    // open, others learn who is using the terminal.
    if (open) {
        if (open->value(QStringLiteral("user_id")).toInteger() == user.id)
            return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("คุณมีกะที่เปิดอยู่แล้วในเครื่องนี้"));
        return JsonReply::failure(HttpStatus::Conflict,
            QStringLiteral("เครื่อง POS นี้กำลังถูกใช้งานโดย ") + open->value(QStringLiteral("username")).toString());
    }

    // One reading of the clock fills start_time, machine_timestamp, created_at and updated_at, so
    // the four agree exactly on a new shift.
    const QString now = ResourceSql::nowText();
    QSqlQuery insert(db);
    // The values follow the order of the question marks; 'open' is written in the SQL and takes
    // none. Absent or null notes are bound as a null string and stored as NULL, while an empty
    // text stays an empty text.
    if (!ResourceSql::run(insert,
            QStringLiteral("INSERT INTO shifts (pos_terminal_id, user_id, start_time, opening_balance,"
                           " notes, status, machine_timestamp, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, ?, 'open', ?, ?, ?)"),
            { terminalId, user.id, now, *opening,
                notes.isString() ? QVariant(notes.toString()) : QVariant(QMetaType(QMetaType::QString)), now, now,
                now }))
        return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("เครื่อง POS นี้มีกะที่เปิดอยู่แล้ว"));
    // Reading the row by its new id adds the terminal's name and the username, which the insert
    // does not have.
    const std::optional<QJsonObject> created
        = findShift(db, QStringLiteral("shifts.id = ?"), { insert.lastInsertId() }, &failed);
    if (failed || !created)
        return databaseFailure();
    return JsonReply::success(*created, HttpStatus::Created);
}

// The order of the checks decides the answer: an unknown shift gives 404, then a foreign one 403,
// then a closed one 409. Someone else's closed shift therefore gives 403.
QHttpServerResponse handleClose(const QString &connectionName, const RequestContext &context)
{
    const std::optional<qint64> shiftId = context.intParam(QStringLiteral("id"));
    if (!shiftId)
        return JsonReply::badRequest(QStringLiteral("รหัสกะไม่ถูกต้อง"));
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    const std::optional<double> closing = amountOf(*body, QStringLiteral("closing_balance"));
    if (!closing) {
        return JsonReply::validationFailed(
            { { QStringLiteral("closing_balance"), { QStringLiteral("ยอดเงินปิดกะต้องเป็นตัวเลขที่ไม่ติดลบ") } } });
    }

    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    bool failed = false;
    const std::optional<QJsonObject> shift = findShift(db, QStringLiteral("shifts.id = ?"), { *shiftId }, &failed);
    if (failed)
        return databaseFailure();
    if (!shift)
        return JsonReply::notFound(QStringLiteral("ไม่พบกะ"));
    if (shift->value(QStringLiteral("user_id")).toInteger() != context.user()->id)
        return JsonReply::failure(HttpStatus::Forbidden, QStringLiteral("ปิดกะได้เฉพาะผู้ที่เปิดกะเท่านั้น"));
    if (shift->value(QStringLiteral("status")).toString() != QLatin1String("open"))
        return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("กะนี้ปิดไปแล้ว"));

    // The record keeps the shift's sales as its reports count them.
    const std::optional<ShiftSales> sales = ShiftSales::of(db, *shiftId);
    // None means that the database failed, and the shift stays open. A shop without sales tables
    // gets an object of zeros instead, so its shift closes with a total of 0.
    if (!sales)
        return databaseFailure();
    const QString now = ResourceSql::nowText();
    QSqlQuery update(db);
    // The repeated status = 'open' keeps a shift that was closed after the check above from
    // getting a second end time and closing balance.
    if (!ResourceSql::run(update,
            QStringLiteral("UPDATE shifts SET status = 'closed', end_time = ?, closing_balance = ?,"
                           " total_sales = ?, updated_at = ? WHERE id = ? AND status = 'open'"),
            { now, *closing, sales->totalSales(), now, *shiftId }))
        return databaseFailure();
    const std::optional<QJsonObject> closed = findShift(db, QStringLiteral("shifts.id = ?"), { *shiftId }, &failed);
    if (failed || !closed)
        return databaseFailure();
    return JsonReply::success(*closed);
}

} // namespace

// Each handler keeps its own copy of the connection name and looks the connection up per request.
// The ":id" in the paths is the name that the handlers pass to intParam.
void ShiftRoutes::install(Router &router, const QString &connectionName)
{
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/pos-terminals/:id/current-shift"),
        [connectionName](const RequestContext &context) -> QHttpServerResponse {
            return handleCurrentShift(connectionName, context);
        });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/shifts/open"),
        [connectionName](
            const RequestContext &context) -> QHttpServerResponse { return handleOpen(connectionName, context); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/shifts/:id/close"),
        [connectionName](
            const RequestContext &context) -> QHttpServerResponse { return handleClose(connectionName, context); });
}

} // namespace standin
