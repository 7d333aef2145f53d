/*
 * Answers the log's query, stores new records and fills the demo log, all on the database
 * connection named at install. One joined select serves both the list and the re-reading of a
 * stored record, and readLog turns its rows into JSON by column position. The list builds a single
 * condition text with its bound values and runs it for the count, the page and the per-type
 * totals, so the three describe the same set of records. A create checks the body first, then
 * inserts with the server's own time and the caller's id, and answers the row as the database now
 * holds it.
 */
#include "routes/dubious_log_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "shop_day.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace standin {

namespace {

// readLog takes these columns by position, so a change in their order must be made there too. The
// left joins keep a record whose user or shift is not found; the terminal is reached through the
// shift, so a record without one has neither a start time nor a terminal name.
const QString kSelect = QStringLiteral(
    "SELECT d.id, d.user_id, users.username, d.operation_type, d.amount, d.date_time, d.shift_id, d.related_id,"
    " d.notes, d.created_at, shifts.start_time, pos_terminals.name"
    " FROM dubious_logs d LEFT JOIN users ON users.id = d.user_id"
    " LEFT JOIN shifts ON shifts.id = d.shift_id"
    " LEFT JOIN pos_terminals ON pos_terminals.id = shifts.pos_terminal_id");

// Keeps "not recorded" apart from 0 or an empty text: an SQL NULL becomes a JSON null. Otherwise
// `integer` wins over `number`, and with neither set the value is answered as text.
QJsonValue nullable(const QVariant &value, bool number = false, bool integer = false)
{
    // Has to come first, since a null variant would convert to 0 or an empty text below.
    if (value.isNull())
        return QJsonValue::Null;
    if (integer)
        return value.toLongLong();
    if (number)
        return value.toDouble();
    return value.toString();
}

// Expects a query standing on a row of kSelect. The username alone of the joined columns is not
// passed through nullable, so a user that is not found gives an empty text instead of null.
QJsonObject readLog(const QSqlQuery &q)
{
    return QJsonObject {
        { QStringLiteral("id"), q.value(0).toLongLong() },
        { QStringLiteral("user_id"), q.value(1).toLongLong() },
        { QStringLiteral("username"), q.value(2).toString() },
        { QStringLiteral("operation_type"), q.value(3).toString() },
        { QStringLiteral("amount"), nullable(q.value(4), true) },
        { QStringLiteral("date_time"), ShopDay::sentOf(q.value(5).toString()) },
        { QStringLiteral("shift_id"), nullable(q.value(6), false, true) },
        { QStringLiteral("related_id"), nullable(q.value(7), false, true) },
        { QStringLiteral("notes"), nullable(q.value(8)) },
        { QStringLiteral("created_at"), q.value(9).toString() },
        { QStringLiteral("shift_start_time"), nullable(q.value(10)) },
        { QStringLiteral("pos_terminal_name"), nullable(q.value(11)) },
    };
}

// toInteger() answers 0 for a number that has a fraction or does not fit 64 bits, so the
// comparison fails for it: 2.5 is compared with 0 and refused, 7.0 with 7 and accepted. Text such
// as "7" is refused by isDouble().
bool isWholeNumber(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == double(value.toInteger());
}

QHttpServerResponse handleList(const QString &connectionName, const RequestContext &context)
{
    // The false only looks the connection up without opening it; on a closed one the first query
    // fails and the database failure is answered.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const PageRequest page = PageRequest::read(context, 100, 1000, QStringLiteral("limit"));

    // The always true condition lets each filter add itself with AND, whichever of them are sent.
    // Values must be appended in the order of their placeholders.
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    if (context.hasQuery(QStringLiteral("user_id"))) {
        bool ok = false;
        const qint64 id = context.queryValue(QStringLiteral("user_id")).toLongLong(&ok);
        // A user_id that is no whole number, such as "12a", is refused rather than ignored, which
        // would answer the records of all users.
        if (!ok)
            return JsonReply::badRequest(QStringLiteral("user_id ไม่ถูกต้อง"));
        where += QStringLiteral(" AND d.user_id = ?");
        values << id;
    }
    // Compared exactly and not checked against a list of types, so an unknown type answers an
    // empty log.
    if (context.hasQuery(QStringLiteral("operation_type"))) {
        where += QStringLiteral(" AND d.operation_type = ?");
        values << context.queryValue(QStringLiteral("operation_type"));
    }
    const std::optional<ShopDays> days = ShopDays::read(context);
    if (!days)
        return ShopDays::refusal();
    days->appendTo(where, values, QStringLiteral("d.date_time"));

    // The conditions name columns of d alone, which is why the count and the totals can run
    // without the joins.
    QSqlQuery count(db);
    if (!ResourceSql::run(count, QStringLiteral("SELECT COUNT(*) FROM dubious_logs d") + where, values)
        || !count.next())
        return databaseFailure();
    const qint64 total = count.value(0).toLongLong();

    // The ids stand in for the time here, so newest first means last inserted first. The two
    // paging values go last, as their placeholders do, and are added to a copy, so `values` still
    // fits the totals query.
    QSqlQuery rows(db);
    if (!ResourceSql::run(rows, kSelect + where + QStringLiteral(" ORDER BY d.id DESC LIMIT ? OFFSET ?"),
            values + QVariantList { page.perPage, page.offset() }))
        return databaseFailure();
    QJsonArray logs;
    while (rows.next())
        logs.append(readLog(rows));

    // The totals cover all the records the filter matches, not just the page. Records without an
    // amount are counted but add nothing, and COALESCE makes the sum 0 where a whole type has
    // none.
    QSqlQuery totals(db);
    if (!ResourceSql::run(totals,
            QStringLiteral("SELECT d.operation_type, COUNT(*), COALESCE(SUM(d.amount), 0) FROM dubious_logs d") + where
                + QStringLiteral(" GROUP BY d.operation_type ORDER BY d.operation_type"),
            values))
        return databaseFailure();
    QJsonArray summary;
    while (totals.next())
        summary.append(QJsonObject { { QStringLiteral("operation_type"), totals.value(0).toString() },
            { QStringLiteral("count"), totals.value(1).toLongLong() },
            { QStringLiteral("total_amount"), totals.value(2).toDouble() } });

    // Rounds up: 201 records at 100 a page give (201 + 99) / 100 = 3 pages. An empty log still has
    // one page, so page 1 reports no next page.
    const qint64 totalPages = qMax<qint64>(1, (total + page.perPage - 1) / page.perPage);
    const QJsonObject pagination { { QStringLiteral("current_page"), page.page },
        { QStringLiteral("per_page"), page.perPage }, { QStringLiteral("total_pages"), totalPages },
        { QStringLiteral("total"), total }, { QStringLiteral("has_next"), page.page < totalPages },
        { QStringLiteral("has_prev"), page.page > 1 } };
    return JsonReply::success(QJsonObject { { QStringLiteral("logs"), logs }, { QStringLiteral("summary"), summary },
        { QStringLiteral("pagination"), pagination } });
}

QHttpServerResponse handleCreate(const QString &connectionName, const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    const QJsonValue type = body->value(QStringLiteral("operation_type"));
    const QJsonValue amount = body->value(QStringLiteral("amount"));
    const QJsonValue shiftId = body->value(QStringLiteral("shift_id"));
    const QJsonValue relatedId = body->value(QStringLiteral("related_id"));
    const QJsonValue notes = body->value(QStringLiteral("notes"));
    // A missing key and an explicit null mean the same, and both are stored as NULL.
    const auto absent = [](const QJsonValue &v) { return v.isUndefined() || v.isNull(); };
    // Collected over all the fields, so the client learns of each bad one in a single answer.
    QMap<QString, QStringList> errors;
    if (!type.isString() || type.toString().trimmed().isEmpty())
        errors.insert(QStringLiteral("operation_type"), { QStringLiteral("กรุณาระบุประเภทการดำเนินการ") });
    if (!absent(amount) && !amount.isDouble())
        errors.insert(QStringLiteral("amount"), { QStringLiteral("จำนวนเงินต้องเป็นตัวเลข") });
    if (!absent(shiftId) && !isWholeNumber(shiftId))
        errors.insert(QStringLiteral("shift_id"), { QStringLiteral("shift_id ต้องเป็นจำนวนเต็ม") });
    if (!absent(relatedId) && !isWholeNumber(relatedId))
        errors.insert(QStringLiteral("related_id"), { QStringLiteral("related_id ต้องเป็นจำนวนเต็ม") });
    if (!absent(notes) && !notes.isString())
        errors.insert(QStringLiteral("notes"), { QStringLiteral("หมายเหตุต้องเป็นข้อความ") });
    if (!errors.isEmpty())
        return JsonReply::validationFailed(errors);

    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // A default variant is null and is bound as SQL NULL.
    const QVariant none;
    // One stamp for both time columns, so they are equal; a time in the body is not read.
    const QString now = ResourceSql::nowText();
    QSqlQuery insert(db);
    // The caller's id is taken without a test for a missing user, so this handler must stay behind
    // the token check.
    if (!ResourceSql::run(insert,
            QStringLiteral("INSERT INTO dubious_logs (user_id, operation_type, amount, date_time, shift_id, related_id,"
                           " notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { context.user()->id, type.toString(), absent(amount) ? none : QVariant(amount.toDouble()), now,
                absent(shiftId) ? none : QVariant(shiftId.toInteger()),
                absent(relatedId) ? none : QVariant(relatedId.toInteger()),
                absent(notes) ? none : QVariant(notes.toString()), now }))
        return databaseFailure();
    // Read back through kSelect because the answer carries the username, shift start and terminal
    // name, which only the joins supply.
    QSqlQuery stored(db);
    if (!ResourceSql::run(stored, kSelect + QStringLiteral(" WHERE d.id = ?"), { insert.lastInsertId() })
        || !stored.next())
        return databaseFailure();
    return JsonReply::success(readLog(stored), HttpStatus::Created);
}

} // namespace

bool DubiousLogRoutes::seedDemo(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM dubious_logs"), {}) || !query.next())
        return false;
    // Entries already there count as success, so a repeated seeding adds nothing.
    if (query.value(0).toLongLong() > 0)
        return true;
    struct SeedEntry
    {
        const char *type;
        double amount; // 0: none
        const char *notes;
    };
    const QList<SeedEntry> kinds { { "cash_in", 500, "เติมเงินทอน" }, { "cash_out", 200, "จ่ายค่าน้ำแข็ง" },
        { "open_drawer", 0, "เปิดลิ้นชักโดยไม่มีการขาย" }, { "clear_bill_items", 350, "ล้างรายการในบิล 3 รายการ" },
        { "cancel_bill", 120, "ยกเลิกบิลหลังชำระเงิน" } };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Oldest first, so the ids follow the times.
    int step = int(kinds.size()) * 2 - 1;
    // With five kinds, step runs from 9 down to 0 over the ten entries, falling by one for each,
    // so both entries of the first kind are the oldest.
    for (const SeedEntry &kind : kinds) {
        for (int turn = 0; turn < 2; ++turn, --step) {
            // Spread over the last seven days, at shop hours.
            const QDateTime at = now.addSecs(-qint64(step) * 15 * 3600 - 40 * 60);
            const QString stamp = ShopDay::text(at);
            // The first entry of a kind belongs to user 3 on shift 1, the second to user 2 on
            // shift 2. These ids are fixed, so they have to match the demo's users and shifts.
            const bool cashier = turn == 0;
            if (!ResourceSql::run(query,
                    QStringLiteral("INSERT INTO dubious_logs (user_id, operation_type, amount, date_time, shift_id,"
                                   " related_id, notes, created_at) VALUES (?, ?, ?, ?, ?, NULL, ?, ?)"),
                    { cashier ? 3 : 2, QString::fromUtf8(kind.type),
                        kind.amount > 0 ? QVariant(kind.amount) : QVariant(), stamp, cashier ? 1 : 2,
                        QString::fromUtf8(kind.notes), stamp }))
                return false;
        }
    }
    return true;
}

// The handlers outlive this call, so they hold the connection's name by value and look the
// connection up at each request.
void DubiousLogRoutes::install(Router &router, const QString &connectionName)
{
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/dubious-logs"),
        [connectionName](
            const RequestContext &context) -> QHttpServerResponse { return handleList(connectionName, context); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/dubious-logs"),
        [connectionName](
            const RequestContext &context) -> QHttpServerResponse { return handleCreate(connectionName, context); });
}

} // namespace standin
