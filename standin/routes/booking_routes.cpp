/*
 * Answers the HTTP requests that list, create, change and remove bookable resources and their
 * bookings, with the database as the only state shared between requests. A write first passes
 * through readResourceWrite or checkBooking, which hand back either values ready for SQL or a
 * refusal; the handler returns a refusal before it writes anything. Rows become JSON through
 * resourceRow and bookingRow, which read columns by position and so depend on the column order of
 * the two select constants. Creates and updates read the row back after the write and answer with
 * that. Removing a resource or a booking is an UPDATE, so the row stays in its table.
 */
#include "routes/booking_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

// Roles that updateResource lets change any column it accepts; a caller with neither role is held
// to the metadata.
const QStringList kManagement { QStringLiteral("admin"), QStringLiteral("manager") };
// The statuses checkBooking accepts. The last two release the resource's time and must stay in
// step with kLive, with the subquery in kResourceSelect and with the test before overlaps is
// called.
const QStringList kStatuses { QStringLiteral("pending"), QStringLiteral("confirmed"), QStringLiteral("completed"),
    QStringLiteral("cancelled"), QStringLiteral("no_show") };
// A booking that still holds its resource's time.
const QString kLive = QStringLiteral("status NOT IN ('cancelled', 'no_show')");

// resourceRow reads these columns by index, so a column added in the middle shifts the later ones.
// The two placeholders stand in the select list, ahead of any WHERE clause, so the day bounds have
// to be bound before the filter's values. The lower bound is inclusive and the upper one
// exclusive: a booking that starts exactly at the next day's start is not counted.
const QString kResourceSelect
    = QStringLiteral(
          "SELECT r.id, r.name, r.resource_type, r.description, r.color, r.is_active, r.service_product_id,"
          " r.display_order, r.metadata, r.created_at, r.updated_at, r.deleted_at,"
          " (SELECT COUNT(*) FROM bookings b WHERE b.resource_id = r.id AND b.status NOT IN ('cancelled', 'no_show')"
          "  AND ")
    + ShopDay::instantSql(QStringLiteral("b.start_time")) + QStringLiteral(" >= julianday(?) AND ")
    + ShopDay::instantSql(QStringLiteral("b.start_time")) + QStringLiteral(" < julianday(?)) FROM resources r");

// bookingRow reads these columns by index. The join does not look at deleted_at, so a booking of a
// removed resource still shows that resource's name and colour, and the LEFT JOIN keeps a booking
// whose resource row does not exist.
const QString kBookingSelect
    = QStringLiteral("SELECT b.id, b.booking_number, b.resource_id, r.name, r.resource_type, r.color, b.customer_id,"
                     " b.customer_name, b.customer_phone, b.start_time, b.end_time, b.status, b.notes, b.services,"
                     " b.created_by, b.updated_by, b.created_at, b.updated_at, b.cancelled_at"
                     " FROM bookings b LEFT JOIN resources r ON r.id = b.resource_id");

// The values for kResourceSelect's two placeholders, in their order: the start of today and the
// start of tomorrow.
QVariantList todayBounds()
{
    // The day is read once, so both bounds belong to the same day even when midnight passes in
    // between.
    const QDate today = ShopDay::today();
    return { ShopDay::startOf(today), ShopDay::startOf(today.addDays(1)) };
}

// Keeps SQL NULL apart from zero, which toLongLong alone would turn into 0.
QJsonValue intOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toLongLong());
}

// Expects the query to stand on a row of kResourceSelect. A NULL metadata is answered as null, not
// as an empty object, so a client can tell "none" from "{}".
QJsonObject resourceRow(const QSqlQuery &q)
{
    const QJsonObject metadata = recordOf(q.value(8));
    return QJsonObject {
        { QStringLiteral("id"), q.value(0).toLongLong() },
        { QStringLiteral("name"), q.value(1).toString() },
        { QStringLiteral("resource_type"), q.value(2).toString() },
        { QStringLiteral("description"), textOrNull(q.value(3)) },
        { QStringLiteral("color"), textOrNull(q.value(4)) },
        { QStringLiteral("is_active"), q.value(5).toInt() != 0 },
        { QStringLiteral("service_product_id"), intOrNull(q.value(6)) },
        { QStringLiteral("display_order"), q.value(7).toLongLong() },
        { QStringLiteral("metadata"), q.value(8).isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(metadata) },
        { QStringLiteral("created_at"), q.value(9).toString() },
        { QStringLiteral("updated_at"), q.value(10).toString() },
        { QStringLiteral("deleted_at"), textOrNull(q.value(11)) },
        { QStringLiteral("bookings_today"), q.value(12).toLongLong() },
    };
}

// Finds a resource that is not removed. An empty result covers an unknown id, a removed resource
// and a failed query alike; callers read it as "not found" before a write and as a database
// failure after one.
std::optional<QJsonObject> resourceOf(QSqlDatabase &db, qint64 id)
{
    QSqlQuery q(db);
    // The id comes last because its placeholder follows the two in the select list.
    if (!ResourceSql::run(q, kResourceSelect + QStringLiteral(" WHERE r.id = ? AND r.deleted_at IS NULL"),
            todayBounds() + QVariantList { id })
        || !q.next())
        return std::nullopt;
    return resourceRow(q);
}

// Expects the query to stand on a row of kBookingSelect. checkBooking also takes this object as
// the stored booking on an update, so renaming one of the keys it reads breaks updates as well as
// the answer.
QJsonObject bookingRow(const QSqlQuery &q)
{
    // A booking has a customer when either the id or the name is set. With a name alone the object
    // carries id 0, while "customer_id" beside it stays null.
    const QJsonValue customer = q.value(6).isNull() && q.value(7).isNull()
        ? QJsonValue(QJsonValue::Null)
        : QJsonValue(QJsonObject { { QStringLiteral("id"), q.value(6).toLongLong() },
            { QStringLiteral("name"), q.value(7).toString() }, { QStringLiteral("phone"), textOrNull(q.value(8)) } });
    // Whole minutes between the two instants: 09:00 to 10:30 is 5400 seconds, divided by 60 gives
    // 90. Leftover seconds are dropped.
    const qint64 minutes = ShopDay::timeOf(q.value(9).toString()).secsTo(ShopDay::timeOf(q.value(10).toString())) / 60;
    return QJsonObject {
        { QStringLiteral("id"), q.value(0).toLongLong() },
        { QStringLiteral("booking_number"), q.value(1).toString() },
        { QStringLiteral("resource_id"), q.value(2).toLongLong() },
        { QStringLiteral("resource"),
            QJsonObject { { QStringLiteral("id"), q.value(2).toLongLong() },
                { QStringLiteral("name"), q.value(3).toString() },
                { QStringLiteral("resource_type"), q.value(4).toString() },
                { QStringLiteral("color"), textOrNull(q.value(5)) } } },
        { QStringLiteral("customer_id"), intOrNull(q.value(6)) },
        { QStringLiteral("customer"), customer },
        { QStringLiteral("start_time"), ShopDay::sentOf(q.value(9).toString()) },
        { QStringLiteral("end_time"), ShopDay::sentOf(q.value(10).toString()) },
        { QStringLiteral("duration_minutes"), minutes },
        { QStringLiteral("status"), q.value(11).toString() },
        { QStringLiteral("notes"), textOrNull(q.value(12)) },
        { QStringLiteral("services"), QJsonDocument::fromJson(q.value(13).toString().toUtf8()).array() },
        { QStringLiteral("created_by_username"), textOrNull(q.value(14)) },
        { QStringLiteral("updated_by_username"), textOrNull(q.value(15)) },
        { QStringLiteral("created_at"), q.value(16).toString() },
        { QStringLiteral("updated_at"), q.value(17).toString() },
        { QStringLiteral("cancelled_at"), textOrNull(q.value(18)) },
    };
}

// Finds a booking whatever its status, so cancelled ones are found too. Empty for an unknown id
// and for a failed query.
std::optional<QJsonObject> bookingOf(QSqlDatabase &db, qint64 id)
{
    QSqlQuery q(db);
    if (!ResourceSql::run(q, kBookingSelect + QStringLiteral(" WHERE b.id = ?"), { id }) || !q.next())
        return std::nullopt;
    return bookingRow(q);
}

QJsonObject pageObject(const PageRequest &page, qint64 total)
{
    // Division rounded up, with at least one page: 21 rows at 10 a page give (21 + 9) / 10 = 3,
    // and 0 rows give 9 / 10 = 0, raised to 1. perPage must not be zero.
    const qint64 pages = std::max<qint64>(1, (total + page.perPage - 1) / page.perPage);
    return QJsonObject { { QStringLiteral("current_page"), page.page }, { QStringLiteral("limit"), page.perPage },
        { QStringLiteral("total"), total }, { QStringLiteral("total_pages"), pages },
        { QStringLiteral("has_next"), page.page < pages }, { QStringLiteral("has_prev"), page.page > 1 } };
}

// Runs the count and the page of a list; the answer {"data":{"data":[...],"pagination":{...}}}.
// The select's own values come before the filter's.
QHttpServerResponse pageAnswer(QSqlDatabase &db, const QString &table, const SqlWhere &where, const QString &select,
    const QVariantList &selectValues, const QString &order, const PageRequest &page,
    QJsonObject (*row)(const QSqlQuery &))
{
    // The count has none of the select's placeholders, so it takes the filter's values alone. The
    // table text must carry the alias that the filter's columns use, such as "bookings b".
    QSqlQuery count(db);
    if (!ResourceSql::run(count, QStringLiteral("SELECT COUNT(*) FROM ") + table + where.sql(), where.values)
        || !count.next())
        return databaseFailure();
    QSqlQuery q(db);
    // Values are bound in the order their placeholders appear in the text: select list, filter,
    // then LIMIT and OFFSET.
    if (!ResourceSql::run(q, select + where.sql() + order + QStringLiteral(" LIMIT ? OFFSET ?"),
            selectValues + where.values + QVariantList { page.perPage, page.offset() }))
        return databaseFailure();
    QJsonArray items;
    while (q.next())
        items.append(row(q));
    // The total is still readable here because the count query has its own object and stays on its
    // single row while the page is read.
    return JsonReply::success(QJsonObject { { QStringLiteral("data"), items },
        { QStringLiteral("pagination"), pageObject(page, count.value(0).toLongLong()) } });
}

QHttpServerResponse listResources(QSqlDatabase &db, const RequestContext &ctx)
{
    // Only the keys tested below become filters, joined to the condition that hides removed
    // resources.
    const PageRequest page = PageRequest::read(ctx, 10, 500, QStringLiteral("limit"));
    SqlWhere where;
    where.add(QStringLiteral("r.deleted_at IS NULL"), {});
    // A present "is_active" has to be exactly "true" or "false"; another spelling is refused
    // instead of being ignored, which would silently return the unfiltered list.
    if (ctx.hasQuery(QStringLiteral("is_active"))) {
        const QString active = ctx.queryValue(QStringLiteral("is_active"));
        if (active != u"true" && active != u"false")
            return JsonReply::badRequest(QStringLiteral("is_active ต้องเป็น true หรือ false"));
        where.add(QStringLiteral("r.is_active = ?"), { active == u"true" ? 1 : 0 });
    }
    // An empty value means no filter, the same as a missing key.
    if (const QString type = ctx.queryValue(QStringLiteral("resource_type")); !type.isEmpty())
        where.add(QStringLiteral("r.resource_type = ?"), { type });
    // The pattern is bound twice, once for the name and once for the description. ESCAPE makes the
    // backslash the character that lets a pattern hold a literal % or _.
    if (const QString search = ctx.queryValue(QStringLiteral("search")); !search.isEmpty())
        where.add(QStringLiteral("(r.name LIKE ? ESCAPE '\\' OR r.description LIKE ? ESCAPE '\\')"),
            { ResourceSql::likePattern(search), ResourceSql::likePattern(search) });
    return pageAnswer(db, QStringLiteral("resources r"), where, kResourceSelect, todayBounds(),
        QStringLiteral(" ORDER BY r.display_order, r.id"), page, &resourceRow);
}

// A text value of a write: none when absent, SQL NULL for null, the text otherwise.
std::optional<QVariant> textValue(const QJsonObject &body, const QString &key, bool *wrongKind)
{
    // On an update, an absent key has to leave its column untouched, which is why it differs from
    // null.
    if (!body.contains(key))
        return std::nullopt;
    const QJsonValue value = body.value(key);
    if (value.isNull())
        return QVariant();
    // The flag is set and never cleared here, so one flag can gather the outcome of several calls.
    if (!value.isString())
        *wrongKind = true;
    // A value of another kind comes back as empty text together with the raised flag; the caller
    // must look at the flag before it stores the text.
    return QVariant(value.toString());
}

// The columns a resource write sets, checked; the first refusal as text.
struct ResourceWrite
{
    // Column names come from literals in this file, not from the keys of the request, because they
    // are joined into the SQL text unquoted.
    QStringList columns;
    // Each value belongs to the column at the same index, so the two lists must always grow
    // together.
    QVariantList values;
    // Empty when the write may go ahead. When it is set, the lists can hold placeholder values and
    // must not be used.
    QString refusal;
};

// Turns a request body into column and value lists for createResource and updateResource. With
// `creating` set, the name and the type must be present; otherwise an absent key is simply left
// out. Keys it does not know are ignored.
ResourceWrite readResourceWrite(const QJsonObject &body, bool creating)
{
    ResourceWrite write;
    bool wrong = false;
    for (const QString &key : { QStringLiteral("name"), QStringLiteral("resource_type") }) {
        const std::optional<QVariant> text = textValue(body, key, &wrong);
        // A missing key is refused on a create alone, but a key that was sent must hold visible
        // text in both cases. Null, a number and "   " all end up as empty text here and are
        // refused.
        if ((creating && !text) || (text && text->toString().trimmed().isEmpty()))
            write.refusal
                = key == u"name" ? QStringLiteral("กรุณากรอกชื่อทรัพยากร") : QStringLiteral("กรุณาเลือกประเภททรัพยากร");
        else if (text) {
            write.columns << key;
            write.values << text->toString().trimmed();
        }
    }
    for (const QString &key : { QStringLiteral("description"), QStringLiteral("color") }) {
        // These two are optional: null clears the column, and the text is stored as sent, without
        // the trimming that the name gets.
        if (const std::optional<QVariant> text = textValue(body, key, &wrong)) {
            write.columns << key;
            write.values << *text;
        }
    }
    if (body.contains(u"is_active")) {
        // A value that is no boolean raises the flag; the 0 stored for it below never reaches the
        // database, since the flag turns into a refusal at the end.
        wrong = wrong || !body.value(u"is_active").isBool();
        write.columns << QStringLiteral("is_active");
        write.values << (body.value(u"is_active").toBool() ? 1 : 0);
    }
    for (const QString &key : { QStringLiteral("service_product_id"), QStringLiteral("display_order") }) {
        if (!body.contains(key))
            continue;
        const QJsonValue value = body.value(key);
        // Only the product link may be cleared. A null "display_order" falls through to the number
        // check and is refused there.
        if (value.isNull() && key == u"service_product_id") {
            write.columns << key;
            write.values << QVariant();
            continue;
        }
        // JSON numbers arrive as doubles, so wholeness is tested against the floor: 3 and 3.0
        // pass, 3.5 does not, and neither does text such as "3".
        const std::optional<qint64> whole = value.isDouble() && value.toDouble() == std::floor(value.toDouble())
            ? std::optional<qint64>(qint64(value.toDouble()))
            : std::nullopt;
        wrong = wrong || !whole;
        write.columns << key;
        // The 0 keeps the lists the same length when the value was no whole number; that write is
        // refused anyway.
        write.values << whole.value_or(0);
    }
    if (body.contains(u"metadata")) {
        const QJsonValue value = body.value(u"metadata");
        // The metadata is an object or null and replaces the stored one whole; nothing is merged.
        // An empty object is kept as "{}", and null becomes SQL NULL.
        wrong = wrong || !(value.isNull() || value.isObject());
        write.columns << QStringLiteral("metadata");
        write.values << (value.isObject()
                ? QVariant(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)))
                : QVariant());
    }
    // The general message is used when no more precise one is set: a name sent as 5 raises the
    // flag too, but keeps the message about the name.
    if (wrong && write.refusal.isEmpty())
        write.refusal = QStringLiteral("ข้อมูลไม่ถูกต้อง");
    return write;
}

QHttpServerResponse createResource(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    ResourceWrite write = readResourceWrite(*body, true);
    if (!write.refusal.isEmpty())
        return JsonReply::badRequest(write.refusal);
    const QString now = ResourceSql::nowText();
    // The timestamps are added after the check, so they come from the server even when the body
    // has keys of these names.
    write.columns << QStringLiteral("created_at") << QStringLiteral("updated_at");
    write.values << now << now;
    // One mark per column, so the statement follows whichever optional columns were sent; a column
    // left out takes the table's default.
    QStringList marks;
    for (qsizetype i = 0; i < write.columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    if (!ResourceSql::run(q,
            QStringLiteral("INSERT INTO resources (") + write.columns.join(u", ") + QStringLiteral(") VALUES (")
                + marks.join(u", ") + u')',
            write.values))
        return databaseFailure();
    // Reading the row back gives the client the new id, the defaults and the computed
    // "bookings_today".
    const std::optional<QJsonObject> created = resourceOf(db, q.lastInsertId().toLongLong());
    return created ? JsonReply::success(*created, HttpStatus::Created) : databaseFailure();
}

QHttpServerResponse updateResource(QSqlDatabase &db, const RequestContext &ctx)
{
    // An id that cannot be read from the path is looked up as 0.
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    if (!resourceOf(db, id))
        return JsonReply::notFound(QStringLiteral("ไม่พบทรัพยากร"));
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    // The counter's roles time a resource: they change its metadata and nothing else.
    if (!ctx.hasAnyRole(kManagement) && (body->size() != 1 || !body->contains(u"metadata")))
        return JsonReply::failure(HttpStatus::Forbidden, QStringLiteral("ไม่มีสิทธิ์ทำรายการนี้"));
    ResourceWrite write = readResourceWrite(*body, false);
    if (!write.refusal.isEmpty())
        return JsonReply::badRequest(write.refusal);
    QStringList sets;
    for (const QString &column : std::as_const(write.columns))
        sets << column + QStringLiteral(" = ?");
    // This entry also keeps the SET list from being empty: a body of {} from the management passes
    // the check with no columns, and the statement is still valid.
    sets << QStringLiteral("updated_at = ?");
    QSqlQuery q(db);
    // The values follow the marks: the changed columns first, then the time, then the id of the
    // WHERE clause.
    if (!ResourceSql::run(q,
            QStringLiteral("UPDATE resources SET ") + sets.join(u", ") + QStringLiteral(" WHERE id = ?"),
            write.values + QVariantList { ResourceSql::nowText(), id }))
        return databaseFailure();
    const std::optional<QJsonObject> changed = resourceOf(db, id);
    return changed ? JsonReply::success(*changed) : databaseFailure();
}

QHttpServerResponse deleteResource(QSqlDatabase &db, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    if (!resourceOf(db, id))
        return JsonReply::notFound(QStringLiteral("ไม่พบทรัพยากร"));
    QSqlQuery booked(db);
    // Counts live bookings that end after the present moment, so one now in progress holds the
    // resource back while a finished one does not.
    if (!ResourceSql::run(booked,
            QStringLiteral("SELECT COUNT(*) FROM bookings WHERE resource_id = ? AND ") + kLive + QStringLiteral(" AND ")
                + ShopDay::instantSql(QStringLiteral("end_time")) + QStringLiteral(" > julianday(?)"),
            { id, ShopDay::boundOf(ShopDay::now()) })
        || !booked.next())
        return databaseFailure();
    // Force has to be exactly "true". It skips the refusal but leaves the bookings as they are.
    if (booked.value(0).toLongLong() > 0 && ctx.queryValue(QStringLiteral("force")) != u"true")
        return JsonReply::failure(HttpStatus::Conflict, QStringLiteral("ไม่สามารถลบทรัพยากรได้ เนื่องจากมีการจองที่ยังไม่สิ้นสุด"));
    QSqlQuery q(db);
    // The row is marked as removed and switched off, not erased, so that existing bookings can
    // still show its name. From here on resourceOf no longer finds it.
    if (!ResourceSql::run(q, QStringLiteral("UPDATE resources SET deleted_at = ?, is_active = 0 WHERE id = ?"),
            { ResourceSql::nowText(), id }))
        return databaseFailure();
    return JsonReply::done(QStringLiteral("ลบทรัพยากรสำเร็จ"));
}

QHttpServerResponse listBookings(QSqlDatabase &db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 10, 1000, QStringLiteral("limit"));
    // The range is read before the filters are built, so a bad one is refused without touching the
    // database.
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    SqlWhere where;
    // Text that is no number becomes 0 and is still applied as a filter, so it does not widen the
    // list to all resources.
    if (ctx.hasQuery(QStringLiteral("resource_id")))
        where.add(QStringLiteral("b.resource_id = ?"), { ctx.queryValue(QStringLiteral("resource_id")).toLongLong() });
    if (const QString status = ctx.queryValue(QStringLiteral("status")); !status.isEmpty())
        where.add(QStringLiteral("b.status = ?"), { status });
    // A single day is a range from that day to itself. It adds to the range below instead of
    // replacing it, so a booking has to satisfy both.
    if (const QString date = ctx.queryValue(QStringLiteral("date")); !date.isEmpty()) {
        const QDate day = QDate::fromString(date, u"yyyy-MM-dd");
        if (!day.isValid())
            return ShopDays::refusal();
        ShopDays(day, day).addTo(where, QStringLiteral("b.start_time"));
    }
    days->addTo(where, QStringLiteral("b.start_time"));
    // Sorting goes by instant, since stored times may differ in their text form. The id settles
    // equal starts, which keeps the order the same from page to page.
    return pageAnswer(db, QStringLiteral("bookings b"), where, kBookingSelect, {},
        QStringLiteral(" ORDER BY ") + ShopDay::instantSql(QStringLiteral("b.start_time")) + QStringLiteral(", b.id"),
        page, &bookingRow);
}

// The live booking of the resource that overlaps the span, other than `self`; none when free.
std::optional<bool> overlaps(QSqlDatabase &db, qint64 resourceId, const QString &start, const QString &end, qint64 self)
{
    QSqlQuery q(db);
    // Two spans overlap when each starts before the other ends, so the new end is bound first and
    // the new start second. Against a stored 10:00 to 11:00, a new 10:30 to 11:30 is taken, while
    // 11:00 to 12:00 is free because 11:00 is not after 11:00. An empty result means that the
    // query failed, not that the time is free.
    if (!ResourceSql::run(q,
            QStringLiteral("SELECT COUNT(*) FROM bookings WHERE resource_id = ? AND id <> ? AND ") + kLive
                + QStringLiteral(" AND ") + ShopDay::instantSql(QStringLiteral("start_time"))
                + QStringLiteral(" < julianday(?) AND ") + ShopDay::instantSql(QStringLiteral("end_time"))
                + QStringLiteral(" > julianday(?)"),
            { resourceId, self, ShopDay::boundOf(ShopDay::timeOf(end)), ShopDay::boundOf(ShopDay::timeOf(start)) })
        || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong() > 0;
}

// The checked span, resource and status of a booking write; the refusal when they do not hold.
struct BookingWrite
{
    qint64 resourceId = 0;
    // Text for the start_time column; empty when no usable time was given.
    QString start;
    QString end;
    QString status;
    // When this is set, the other fields may be unchecked. The response type can be moved but not
    // copied, which is why callers keep the struct non-const and move it out.
    std::optional<QHttpServerResponse> refusal;
};

// Serves both writes: a create passes an empty `stored` and self 0, an update passes the current
// booking and its id. A key missing from the body is taken from `stored`, so the checks run on the
// booking as it would be after the write. They run in order and the first failure decides the
// answer.
BookingWrite checkBooking(QSqlDatabase &db, const QJsonObject &body, const QJsonObject &stored, qint64 self)
{
    BookingWrite write;
    const QJsonValue resource
        = body.contains(u"resource_id") ? body.value(u"resource_id") : stored.value(u"resource_id");
    write.resourceId = qint64(resource.toDouble());
    // A time that was not sent comes from bookingRow's object, so it is in the form
    // ShopDay::sentOf gives and is written back that way.
    write.start = body.contains(u"start_time") ? ShopDay::storedOf(body.value(u"start_time").toString())
                                               : stored.value(u"start_time").toString();
    write.end = body.contains(u"end_time") ? ShopDay::storedOf(body.value(u"end_time").toString())
                                           : stored.value(u"end_time").toString();
    // Falls back from the body to the stored status and then to "pending"; a status that is not
    // text counts as not sent.
    write.status = body.value(u"status").toString(stored.value(u"status").toString(QStringLiteral("pending")));
    // On an update this covers the stored resource too: once a resource is removed, its bookings
    // can be changed here only by moving them to another one. cancelBooking does not come through
    // this check.
    if (!resource.isDouble() || !resourceOf(db, write.resourceId))
        write.refusal = JsonReply::badRequest(QStringLiteral("ไม่พบทรัพยากรที่เลือก"));
    else if (write.start.isEmpty() || write.end.isEmpty())
        write.refusal = JsonReply::badRequest(QStringLiteral("เวลาไม่ถูกต้อง"));
    else if (ShopDay::timeOf(write.start) >= ShopDay::timeOf(write.end))
        write.refusal = JsonReply::badRequest(QStringLiteral("เวลาสิ้นสุดต้องอยู่หลังเวลาเริ่มต้น"));
    else if (!kStatuses.contains(write.status))
        write.refusal = JsonReply::badRequest(QStringLiteral("สถานะไม่ถูกต้อง"));
    else if (write.status != u"cancelled" && write.status != u"no_show") {
        // Runs for statuses that hold time. Bringing a cancelled booking back to "confirmed"
        // therefore checks the span again, since another booking may have taken it meanwhile.
        const std::optional<bool> taken = overlaps(db, write.resourceId, write.start, write.end, self);
        if (!taken)
            write.refusal = databaseFailure();
        else if (*taken)
            write.refusal
                = JsonReply::failure(HttpStatus::Conflict, QStringLiteral("ช่วงเวลานี้มีการจองทรัพยากรนี้แล้ว กรุณาเลือกเวลาอื่น"));
    }
    return write;
}

// Trimmed text, or SQL NULL for anything absent, blank or not text. Unlike textValue it reports no
// wrong kind, so such a value never refuses a booking.
QVariant optionalText(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    return value.isString() && !value.toString().trimmed().isEmpty() ? QVariant(value.toString().trimmed())
                                                                     : QVariant();
}

QHttpServerResponse createBooking(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    // No row has been made yet, so self is 0 and the overlap check leaves no booking of the
    // resource out.
    BookingWrite write = checkBooking(db, *body, {}, 0);
    if (write.refusal)
        return std::move(*write.refusal);
    const QVariant customerId = body->value(u"customer_id").isDouble()
        ? QVariant(qint64(body->value(u"customer_id").toDouble()))
        : QVariant();
    QVariant customerName = optionalText(*body, QStringLiteral("customer_name"));
    QVariant customerPhone = optionalText(*body, QStringLiteral("customer_phone"));
    // A known customer's name and phone replace the ones sent and are copied into the booking, so
    // later changes to the customer do not alter it. If the lookup finds nothing, the sent name
    // and phone stay and the id is stored as given.
    if (!customerId.isNull()) {
        QSqlQuery customer(db);
        if (ResourceSql::run(customer, QStringLiteral("SELECT name, phone FROM customers WHERE id = ?"), { customerId })
            && customer.next()) {
            customerName = customer.value(0);
            customerPhone = customer.value(1);
        }
    }
    const QString now = ResourceSql::nowText();
    const QString user = ctx.user() ? ctx.user()->username : QString();
    QSqlQuery q(db);
    // The number starts out empty because it is built from the row's id, which exists only after
    // the insert. Services that are no array are stored as "[]".
    if (!ResourceSql::run(q,
            QStringLiteral("INSERT INTO bookings (booking_number, resource_id, customer_id, customer_name,"
                           " customer_phone, start_time, end_time, status, notes, services, created_by, updated_by,"
                           " created_at, updated_at) VALUES ('', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { write.resourceId, customerId, customerName, customerPhone, write.start, write.end, write.status,
                optionalText(*body, QStringLiteral("notes")),
                QString::fromUtf8(QJsonDocument(body->value(u"services").toArray()).toJson(QJsonDocument::Compact)),
                user, user, now, now }))
        return databaseFailure();
    const qint64 id = q.lastInsertId().toLongLong();
    QSqlQuery number(db);
    // The id is padded to six digits: 42 becomes BK-000042. A longer id is not cut, so 1234567
    // becomes BK-1234567 and numbers stay distinct.
    if (!ResourceSql::run(number, QStringLiteral("UPDATE bookings SET booking_number = ? WHERE id = ?"),
            { QStringLiteral("BK-%1").arg(id, 6, 10, QLatin1Char('0')), id }))
        return databaseFailure();
    const std::optional<QJsonObject> created = bookingOf(db, id);
    return created ? JsonReply::success(*created, HttpStatus::Created) : databaseFailure();
}

// Changes the resource, span, status and notes; the customer and services are not part of the
// statement and keep their stored values.
QHttpServerResponse updateBooking(QSqlDatabase &db, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    const std::optional<QJsonObject> stored = bookingOf(db, id);
    if (!stored)
        return JsonReply::notFound(QStringLiteral("ไม่พบการจอง"));
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    // The booking's own id is passed so that it does not collide with the time it already holds.
    BookingWrite write = checkBooking(db, *body, *stored, id);
    if (write.refusal)
        return std::move(*write.refusal);
    // Notes left out stay; notes sent as null or empty are cleared.
    const QVariant notes = body->contains(u"notes") ? optionalText(*body, QStringLiteral("notes"))
        : stored->value(u"notes").isNull()          ? QVariant()
                                                    : QVariant(stored->value(u"notes").toString());
    const QString now = ResourceSql::nowText();
    // True only on the step into "cancelled". Sending that status again keeps the first
    // cancellation time, because the CASE below then leaves the column alone.
    const bool cancelling = write.status == u"cancelled" && stored->value(u"status") != QJsonValue(write.status);
    QSqlQuery q(db);
    if (!ResourceSql::run(q,
            QStringLiteral("UPDATE bookings SET resource_id = ?, start_time = ?, end_time = ?, status = ?, notes = ?,"
                           " updated_by = ?, updated_at = ?, cancelled_at = CASE WHEN ? THEN ? ELSE cancelled_at END"
                           " WHERE id = ?"),
            { write.resourceId, write.start, write.end, write.status, notes,
                ctx.user() ? ctx.user()->username : QString(), now, cancelling ? 1 : 0, now, id }))
        return databaseFailure();
    const std::optional<QJsonObject> changed = bookingOf(db, id);
    return changed ? JsonReply::success(*changed) : databaseFailure();
}

// Frees the resource's time by status alone, since kLive leaves cancelled bookings out. No span or
// resource is checked, so a booking of a removed resource can be cancelled too.
QHttpServerResponse cancelBooking(QSqlDatabase &db, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    // An already cancelled booking passes this test; it is stamped anew and answered as a success.
    if (!bookingOf(db, id))
        return JsonReply::notFound(QStringLiteral("ไม่พบการจอง"));
    const QString now = ResourceSql::nowText();
    QSqlQuery q(db);
    if (!ResourceSql::run(q,
            QStringLiteral("UPDATE bookings SET status = 'cancelled', cancelled_at = ?, updated_at = ? WHERE id = ?"),
            { now, now, id }))
        return databaseFailure();
    return JsonReply::done(QStringLiteral("ยกเลิกการจองสำเร็จ"));
}

} // namespace

void BookingRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // Wraps a handler so that it gets the database along with the request. The inner lambda copies
    // the connection name because it runs long after install has returned; the router reference is
    // used only while install runs.
    const auto on = [&router, connection](HttpMethod method, const QString &pattern,
                        QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        router.addRoute(method, pattern, [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            // Looked up by name on each request; the false means that a closed connection is not
            // opened here.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        });
    };
    on(HttpMethod::Get, QStringLiteral("/api/resources"), &listResources);
    on(HttpMethod::Post, QStringLiteral("/api/resources"), &createResource);
    on(HttpMethod::Put, QStringLiteral("/api/resources/:id"), &updateResource);
    on(HttpMethod::Delete, QStringLiteral("/api/resources/:id"), &deleteResource);
    on(HttpMethod::Get, QStringLiteral("/api/bookings"), &listBookings);
    on(HttpMethod::Post, QStringLiteral("/api/bookings"), &createBooking);
    on(HttpMethod::Put, QStringLiteral("/api/bookings/:id"), &updateBooking);
    on(HttpMethod::Delete, QStringLiteral("/api/bookings/:id"), &cancelBooking);
}

} // namespace standin
