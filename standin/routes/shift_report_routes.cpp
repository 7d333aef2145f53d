/*
 * Serves the shift pages from the recorded shifts, sales and drawer movements, plus the
 * dashboard's list of products low on stock. The handlers under a shift's id first load that shift
 * through shiftOf, which hands back either the row or a finished error reply, and then add figures
 * from ShiftSales and the drawer report. The history walks the shifts matching its filters,
 * summing over them all while keeping one page. Figures are worked out anew on each request; the
 * one write is a drawer movement, allowed to the shift's own user while it is open.
 */
#include "routes/shift_report_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "routes/shift_sales.h"
#include "shop_day.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSqlQuery>

#include <cmath>
#include <variant>

namespace standin {

// Should a user have several open shifts, the newest by id wins. An empty result means either that
// none is open or that the query failed; a caller cannot tell the two apart.
std::optional<qint64> ShiftReportRoutes::openShiftOf(QSqlDatabase &db, qint64 userId)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT id FROM shifts WHERE status = 'open' AND user_id = ? ORDER BY id DESC LIMIT 1"),
            { userId })
        || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// Stores what it is given without checking it. The amount is meant to be positive, with the
// direction held in the operation ("in" or "out"), as drawerReport sums it; handleAddDrawerCash
// checks both before it calls this.
bool ShiftReportRoutes::recordDrawerCash(QSqlDatabase &db, qint64 shiftId, qint64 userId, const QString &operation,
    double amount, const QString &reason, const QString &when)
{
    QSqlQuery query(db);
    return ResourceSql::run(query,
        QStringLiteral("INSERT INTO drawer_cash (shift_id, user_id, operation, amount, reason, date_time)"
                       " VALUES (?, ?, ?, ?, ?, ?)"),
        { shiftId, userId, operation, amount, reason, when });
}

namespace {

// A copy of one row of kShiftSelect, so the values stay usable after the query has moved on.
struct ShiftRow
{
    qint64 id = 0;
    qint64 userId = 0;
    QString username;
    QString userRole;
    qint64 terminalId = 0;
    QString terminalName;
    QString startTime;
    QString endTime; // empty while open
    double openingBalance = 0;
    // Empty while the column is NULL, which keeps "no closing balance" apart from a drawer closed
    // with 0.
    std::optional<double> closingBalance;
    QString status;
    QString notes;
};

// The column order is the one readShiftRow reads by index, so change the two together. The left
// joins keep a shift whose user or terminal row no longer exists; its names then come out empty.
const QString kShiftSelect = QStringLiteral(
    "SELECT s.id, s.user_id, users.username, users.role, s.pos_terminal_id, pos_terminals.name, s.start_time,"
    " s.end_time, s.opening_balance, s.closing_balance, s.status, s.notes"
    " FROM shifts s LEFT JOIN users ON users.id = s.user_id"
    " LEFT JOIN pos_terminals ON pos_terminals.id = s.pos_terminal_id");

// A NULL end time turns into an empty string, which the rest of the code takes as "still open".
ShiftRow readShiftRow(const QSqlQuery &q)
{
    ShiftRow row;
    row.id = q.value(0).toLongLong();
    row.userId = q.value(1).toLongLong();
    row.username = q.value(2).toString();
    row.userRole = q.value(3).toString();
    row.terminalId = q.value(4).toLongLong();
    row.terminalName = q.value(5).toString();
    row.startTime = q.value(6).toString();
    row.endTime = q.value(7).toString();
    row.openingBalance = q.value(8).toDouble();
    if (!q.value(9).isNull())
        row.closingBalance = q.value(9).toDouble();
    row.status = q.value(10).toString();
    row.notes = q.value(11).toString();
    return row;
}

// The shift of the route's ":id"; a response when there is none (or the database failed).
std::variant<ShiftRow, QHttpServerResponse> shiftOf(QSqlDatabase &db, const RequestContext &context)
{
    // Three ways to fail, each with its own reply: an id that is no number is a bad request, a
    // failed query a database failure, and an unknown id not found.
    const std::optional<qint64> id = context.intParam(QStringLiteral("id"));
    if (!id)
        return JsonReply::badRequest(QStringLiteral("รหัสกะไม่ถูกต้อง"));
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kShiftSelect + QStringLiteral(" WHERE s.id = ?"), { *id }))
        return databaseFailure();
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบกะ"));
    return readShiftRow(query);
}

double hoursOf(const ShiftRow &row)
{
    const QDateTime start = ShopDay::timeOf(row.startTime);
    // An open shift is measured up to the present moment, so its hours grow from one request to
    // the next.
    const QDateTime end = row.endTime.isEmpty() ? ShopDay::now() : ShopDay::timeOf(row.endTime);
    // A time that cannot be read gives 0 hours instead of failing the whole report.
    if (!start.isValid() || !end.isValid())
        return 0;
    // An hour has 3600 seconds, so dividing by 36 gives hundredths of an hour to round: 5000 s is
    // 138.9, rounded to 139, hence 1.39.
    return std::round(start.secsTo(end) / 36.0) / 100.0; // hours with two decimals
}

// Checks run from the cheapest to the most specific: the body, its fields, the shift, its owner,
// its state. Nothing is written until all have passed. The request must carry a signed-in user,
// whose id is compared with the shift's.
QHttpServerResponse handleAddDrawerCash(const QString &connectionName, const RequestContext &context)
{
    const std::optional<QJsonObject> body = context.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    const QJsonValue operation = body->value(QStringLiteral("operation"));
    const QJsonValue amount = body->value(QStringLiteral("amount"));
    const QJsonValue reason = body->value(QStringLiteral("reason"));
    // Errors are gathered by field rather than returned at the first one, so a single reply can
    // mark all the wrong inputs of a form.
    QMap<QString, QStringList> errors;
    // The comparison is by JSON type and exact text, so an absent field, a number or "IN" is
    // refused.
    if (operation != QJsonValue(QStringLiteral("in")) && operation != QJsonValue(QStringLiteral("out")))
        errors.insert(QStringLiteral("operation"), { QStringLiteral("ประเภทต้องเป็น in หรือ out") });
    // The type is tested first, so an amount sent as the text "100" is refused. The finite test is
    // needed as well, since NaN <= 0 is false and would slip past the last condition.
    if (!amount.isDouble() || !std::isfinite(amount.toDouble()) || amount.toDouble() <= 0)
        errors.insert(QStringLiteral("amount"), { QStringLiteral("จำนวนเงินต้องมากกว่า 0") });
    if (!reason.isString() || reason.toString().trimmed().isEmpty())
        errors.insert(QStringLiteral("reason"), { QStringLiteral("กรุณาระบุเหตุผล") });
    if (!errors.isEmpty())
        return JsonReply::validationFailed(errors);

    // The false keeps Qt from opening a closed connection here; the connection of this name has to
    // be open already.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    auto found = shiftOf(db, context);
    // The reply is moved out because QHttpServerResponse cannot be copied, which is also why
    // "found" is not const.
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    const ShiftRow shift = std::get<ShiftRow>(found);
    // Ownership comes before the state, so another user gets Forbidden whether the shift is open
    // or closed.
    if (shift.userId != context.user()->id)
        return JsonReply::failure(HttpStatus::Forbidden, QStringLiteral("บันทึกเงินได้เฉพาะผู้ที่เปิดกะเท่านั้น"));
    if (shift.status != QLatin1String("open"))
        return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("กะนี้ปิดไปแล้ว"));

    // Taken once, so that the reply shows exactly the time that was stored.
    const QString now = ResourceSql::nowText();
    QSqlQuery insert(db);
    // last_insert_rowid() belongs to the connection and tells of its latest insert, so it has to
    // follow directly on the same database. The || chain asks for it only after the insert has
    // succeeded.
    if (!ShiftReportRoutes::recordDrawerCash(
            db, shift.id, context.user()->id, operation.toString(), amount.toDouble(), reason.toString(), now)
        || !ResourceSql::run(insert, QStringLiteral("SELECT last_insert_rowid()"), {}) || !insert.next())
        return databaseFailure();
    return JsonReply::success(
        QJsonObject { { QStringLiteral("id"), insert.value(0).toLongLong() }, { QStringLiteral("shift_id"), shift.id },
            { QStringLiteral("operation"), operation }, { QStringLiteral("amount"), amount },
            { QStringLiteral("reason"), reason }, { QStringLiteral("date_time"), now } },
        HttpStatus::Created);
}

// The drawer movements of a shift with their totals; none when the database failed.
std::optional<QJsonObject> drawerReport(QSqlDatabase &db, qint64 shiftId)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT d.operation, d.amount, d.reason, d.date_time, u.username FROM drawer_cash d"
                           " LEFT JOIN users u ON u.id = d.user_id WHERE d.shift_id = ? ORDER BY d.id"),
            { shiftId }))
        return std::nullopt;
    QJsonArray records;
    double in = 0;
    double out = 0;
    while (query.next()) {
        // Whatever is not "in" is added to the outgoing total. Movements of 500 in and 120 out
        // give a net change of 380.
        const QString operation = query.value(0).toString();
        const double amount = query.value(1).toDouble();
        (operation == u"in" ? in : out) += amount;
        records.append(QJsonObject { { QStringLiteral("operation"), operation }, { QStringLiteral("amount"), amount },
            { QStringLiteral("reason"), query.value(2).toString() },
            { QStringLiteral("date_time"), query.value(3).toString() },
            { QStringLiteral("username"), ResourceSql::toJson(ColumnType::Text, query.value(4)) } });
    }
    return QJsonObject { { QStringLiteral("records"), records },
        { QStringLiteral("summary"),
            QJsonObject { { QStringLiteral("total_in"), in }, { QStringLiteral("total_out"), out },
                { QStringLiteral("net_change"), in - out } } } };
}

// The pieces the shift's bills sold ("total_items") and the refunds taken in the shift
// ("refund_count", kept as bills of a negative total); none when the database failed.
std::optional<QJsonObject> itemAndRefundCounts(QSqlDatabase &db, qint64 shiftId)
{
    // json_each turns the items inside a bill's JSON record into rows, so their quantities can be
    // summed in SQL: bills with quantities 2 and 1.5 give 3.5. COALESCE makes a shift without
    // bills count 0 instead of NULL. A bill of exactly 0 counts as a sale here, not as a refund.
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT COALESCE(SUM(json_extract(i.value, '$.quantity')), 0) FROM sales s,"
                           " json_each(s.record, '$.items') i WHERE s.shift_id = ? AND s.total_amount >= 0"),
            { shiftId })
        || !query.next())
        return std::nullopt;
    // Read before the query object is used again, because the next run replaces its result.
    const double items = query.value(0).toDouble();
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT COUNT(*) FROM sales WHERE shift_id = ? AND total_amount < 0"), { shiftId })
        || !query.next())
        return std::nullopt;
    return QJsonObject { { QStringLiteral("total_items"), items },
        { QStringLiteral("refund_count"), query.value(0).toLongLong() } };
}

QHttpServerResponse handleDrawerCash(const QString &connectionName, const RequestContext &context)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    auto found = shiftOf(db, context);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    // The shift was looked up first so that an unknown id is answered with not found; the drawer
    // query alone would return an empty report with zero totals.
    const std::optional<QJsonObject> report = drawerReport(db, std::get<ShiftRow>(found).id);
    return report ? JsonReply::success(*report) : databaseFailure();
}

QHttpServerResponse handlePayments(const QString &connectionName, const RequestContext &context)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    auto found = shiftOf(db, context);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    const std::optional<ShiftSales> sales = ShiftSales::of(db, std::get<ShiftRow>(found).id);
    return sales ? JsonReply::success(sales->paymentsReport()) : databaseFailure();
}

// Gives the same shift in two shapes: nested under "shift" and "summary", and as flat fields at
// the top level. A change to a field such as "closing_balance" has to be made in both places.
QHttpServerResponse handleReport(const QString &connectionName, const RequestContext &context)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    auto found = shiftOf(db, context);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    const ShiftRow shift = std::get<ShiftRow>(found);
    const std::optional<ShiftSales> sales = ShiftSales::of(db, shift.id);
    const std::optional<QJsonObject> drawer = drawerReport(db, shift.id);
    if (!sales || !drawer)
        return databaseFailure();
    // An open shift is reported with null rather than an empty text or a made-up 0, here and for
    // the closing balance.
    const QJsonValue endTime = shift.endTime.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(shift.endTime);
    const QJsonValue closing = shift.closingBalance ? QJsonValue(*shift.closingBalance) : QJsonValue(QJsonValue::Null);
    // The shift record and the sales figures the shift detail reads.
    const QJsonObject record { { QStringLiteral("id"), shift.id }, { QStringLiteral("user_id"), shift.userId },
        { QStringLiteral("username"), shift.username }, { QStringLiteral("pos_terminal_id"), shift.terminalId },
        { QStringLiteral("pos_terminal_name"), shift.terminalName }, { QStringLiteral("started_at"), shift.startTime },
        { QStringLiteral("ended_at"), endTime }, { QStringLiteral("status"), shift.status },
        { QStringLiteral("opening_balance"), shift.openingBalance }, { QStringLiteral("closing_balance"), closing },
        { QStringLiteral("total_sales"), sales->totalSales() },
        { QStringLiteral("notes"), shift.notes.isEmpty() ? QJsonValue(QJsonValue::Null) : shift.notes } };
    // A separate copy that takes the extra figures; "sales_summary" further down is fetched anew
    // and stays without them.
    QJsonObject summary = sales->salesSummary();
    summary.insert(QStringLiteral("total_sales_amount"), sales->totalSales());
    const std::optional<QJsonObject> counts = itemAndRefundCounts(db, shift.id);
    if (!counts)
        return databaseFailure();
    // Adds "total_items" and "refund_count" to the summary; insert() would replace a key of the
    // same name.
    for (auto it = counts->constBegin(); it != counts->constEnd(); ++it)
        summary.insert(it.key(), it.value());
    return JsonReply::success(QJsonObject {
        { QStringLiteral("shift"), record },
        { QStringLiteral("summary"), summary },
        { QStringLiteral("shift_id"), shift.id },
        { QStringLiteral("username"), shift.username },
        { QStringLiteral("user_role"), shift.userRole },
        { QStringLiteral("terminal_name"), shift.terminalName },
        { QStringLiteral("status"), shift.status },
        { QStringLiteral("started_at"), shift.startTime },
        { QStringLiteral("ended_at"), shift.endTime.isEmpty() ? QJsonValue(QJsonValue::Null) : shift.endTime },
        { QStringLiteral("opening_balance"), shift.openingBalance },
        { QStringLiteral("closing_balance"),
            shift.closingBalance ? QJsonValue(*shift.closingBalance) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("duration_hours"), hoursOf(shift) },
        { QStringLiteral("sales_summary"), sales->salesSummary() },
        { QStringLiteral("drawer_summary"), drawer->value(QStringLiteral("summary")) },
    });
}

// Reads all shifts that match, not just one page, because the summary covers the whole selection.
// Sales are looked up shift by shift, so the cost grows with the number of matching shifts and not
// with the page size.
QHttpServerResponse handleHistory(const QString &connectionName, const RequestContext &context)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const PageRequest page = PageRequest::read(context, 10);
    // An always-true start lets each filter be appended with AND, whether or not another came
    // before it.
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    // The column names come from this fixed list and only the ids come from the request, bound as
    // values.
    for (const auto &[key, column] : { std::pair { QStringLiteral("user_id"), QStringLiteral("s.user_id") },
             std::pair { QStringLiteral("pos_terminal_id"), QStringLiteral("s.pos_terminal_id") } }) {
        if (!context.hasQuery(key))
            continue;
        // A filter that is present but no whole number is refused. Ignoring it would show the
        // shifts of all users or terminals as if they were the chosen one's.
        bool ok = false;
        const qint64 id = context.queryValue(key).toLongLong(&ok);
        if (!ok)
            return JsonReply::badRequest(key + QStringLiteral(" ไม่ถูกต้อง"));
        where += QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
        values << id;
    }
    const std::optional<ShopDays> days = ShopDays::read(context);
    if (!days)
        return ShopDays::refusal();
    // The day filter is handed both the text and the values, since placeholders and values have to
    // grow in the same order.
    days->appendTo(where, values, QStringLiteral("s.start_time"));
    QSqlQuery all(db);
    if (!ResourceSql::run(all, kShiftSelect + where + QStringLiteral(" ORDER BY s.id DESC"), values))
        return databaseFailure();
    QJsonArray rows;
    qint64 total = 0;
    double totalSales = 0;
    double totalHours = 0;
    while (all.next()) {
        const ShiftRow shift = readShiftRow(all);
        const std::optional<ShiftSales> sales = ShiftSales::of(db, shift.id);
        if (!sales)
            return databaseFailure();
        // The sums come before the page test, so shifts on other pages are counted too.
        totalSales += sales->totalSales();
        totalHours += hoursOf(shift);
        // total is compared before it goes up, so it acts as the row's index from 0. With an
        // offset of 10 and 10 per page, rows 0 to 9 are passed over, 10 to 19 are kept and later
        // ones are only counted.
        if (total++ < page.offset() || rows.size() >= page.perPage)
            continue;
        rows.append(QJsonObject {
            { QStringLiteral("id"), shift.id },
            { QStringLiteral("start_time"), shift.startTime },
            { QStringLiteral("end_time"), shift.endTime.isEmpty() ? QJsonValue(QJsonValue::Null) : shift.endTime },
            { QStringLiteral("user_id"), shift.userId },
            { QStringLiteral("username"), shift.username },
            { QStringLiteral("user_role"), shift.userRole },
            { QStringLiteral("pos_terminal_id"), shift.terminalId },
            { QStringLiteral("pos_terminal_name"), shift.terminalName },
            { QStringLiteral("opening_balance"), shift.openingBalance },
            { QStringLiteral("closing_balance"),
                shift.closingBalance ? QJsonValue(*shift.closingBalance) : QJsonValue(QJsonValue::Null) },
            { QStringLiteral("total_sales"), sales->totalSales() },
            { QStringLiteral("status"), shift.status },
            { QStringLiteral("duration_hours"), hoursOf(shift) },
            { QStringLiteral("total_transactions"), sales->transactionCount() },
            { QStringLiteral("notes"), shift.notes.isEmpty() ? QJsonValue(QJsonValue::Null) : shift.notes },
            { QStringLiteral("shift_date"), ShopDay::dayOf(shift.startTime).toString(Qt::ISODate) },
        });
    }
    // Rounds up: 21 shifts at 10 per page give (21 + 9) / 10 = 3 pages. An empty result still
    // reports one page.
    const qint64 totalPages = qMax<qint64>(1, (total + page.perPage - 1) / page.perPage);
    // Hours and average are rounded to two decimals, so 1000 over 3 shifts gives 333.33. The
    // average is 0 for an empty selection, which avoids dividing by zero.
    return JsonReply::success(QJsonObject {
        { QStringLiteral("data"), rows },
        { QStringLiteral("summary"),
            QJsonObject { { QStringLiteral("total_shifts"), total }, { QStringLiteral("total_sales"), totalSales },
                { QStringLiteral("total_hours"), std::round(totalHours * 100) / 100 },
                { QStringLiteral("avg_sales_per_shift"),
                    total > 0 ? std::round(totalSales / double(total) * 100) / 100 : 0.0 } } },
        { QStringLiteral("pagination"),
            QJsonObject { { QStringLiteral("current_page"), page.page }, { QStringLiteral("per_page"), page.perPage },
                { QStringLiteral("total_pages"), totalPages }, { QStringLiteral("total"), total } } },
    });
}

// Both "threshold" and "limit" must be given as numbers; there are no defaults, so leaving one out
// is a bad request.
QHttpServerResponse handleLowStock(const QString &connectionName, const RequestContext &context)
{
    bool thresholdOk = false;
    bool limitOk = false;
    const double threshold = context.queryValue(QStringLiteral("threshold")).toDouble(&thresholdOk);
    const qint64 limit = context.queryValue(QStringLiteral("limit")).toLongLong(&limitOk);
    if (!thresholdOk || !limitOk)
        return JsonReply::badRequest(QStringLiteral("threshold และ limit ต้องเป็นตัวเลข"));
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    QSqlQuery query(db);
    // Stock is summed over the locations: 3 in one and 2 in another make 5, which a threshold of 5
    // still includes. The left join with COALESCE keeps active products that have no stock row at
    // all, counted as 0, and the lowest stock comes first.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT p.id, p.name, p.price, COALESCE(SUM(ls.quantity), 0) AS stock FROM products p"
                           " LEFT JOIN location_stock ls ON ls.product_id = p.id WHERE p.is_active = 1"
                           " GROUP BY p.id HAVING stock <= ? ORDER BY stock, p.id"),
            { threshold }))
        return databaseFailure();
    QJsonArray products;
    qint64 total = 0;
    while (query.next()) {
        ++total;
        // Rows past the limit are still counted, so "total_products" tells how many there are in
        // all. A negative limit means no limit, and 0 returns the count alone.
        if (limit >= 0 && products.size() >= limit)
            continue;
        // Stock can be below zero as well as zero; both are reported as out of stock.
        const double stock = query.value(3).toDouble();
        products.append(QJsonObject { { QStringLiteral("product_id"), query.value(0).toLongLong() },
            { QStringLiteral("product_name"), query.value(1).toString() },
            { QStringLiteral("price"), query.value(2).toDouble() }, { QStringLiteral("total_stock"), stock },
            { QStringLiteral("status"), stock <= 0 ? QStringLiteral("out_of_stock") : QStringLiteral("low_stock") } });
    }
    return JsonReply::success(
        QJsonObject { { QStringLiteral("products"), products }, { QStringLiteral("total_products"), total } });
}

// Turns a handler taking a connection name into one the router can call. The name is copied into
// the lambda, so it outlives the install call, and each request looks up its connection by that
// name rather than sharing a stored handle.
template <typename Handler> RouteHandler bound(const QString &connectionName, Handler handler)
{
    return [connectionName, handler](
               const RequestContext &context) -> QHttpServerResponse { return handler(connectionName, context); };
}

} // namespace

// The named connection must exist by the time a request arrives, not yet when the routes are
// added.
void ShiftReportRoutes::install(Router &router, const QString &connectionName)
{
    router.addRoute(
        HttpMethod::Post, QStringLiteral("/api/shifts/:id/drawer-cash"), bound(connectionName, handleAddDrawerCash));
    router.addRoute(
        HttpMethod::Get, QStringLiteral("/api/shifts/:id/drawer-cash"), bound(connectionName, handleDrawerCash));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/shifts/:id/payments"), bound(connectionName, handlePayments));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/shifts/:id/report"), bound(connectionName, handleReport));
    // Has as many segments as the ":id" routes, with "reports" standing where they take an id. Its
    // last segment keeps it apart from them, so it must not be renamed to "report", "payments" or
    // "drawer-cash".
    router.addRoute(
        HttpMethod::Get, QStringLiteral("/api/shifts/reports/history"), bound(connectionName, handleHistory));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/dashboard/low-stock"), bound(connectionName, handleLowStock));
}

} // namespace standin
