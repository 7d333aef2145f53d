/*
 * Creates, lists, reads and re-states quotations, each kept as one row whose record column holds
 * the whole quotation as JSON, next to a few columns repeated for filtering and ordering. Creation
 * prices the lines first, then checks the other fields, and only then opens the transaction that
 * numbers and inserts the row. Each answer passes through withRelations, which adds the customer
 * and worker as they are now; the saved record keeps their ids alone. A change to a repeated value
 * must therefore be written to both the column and the record.
 */
#include "routes/quotation_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/worker_routes.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <cmath>

namespace standin {

namespace {

// The states a PATCH may set. No order between them is enforced: each can follow any other.
const QStringList kStatuses { QStringLiteral("draft"), QStringLiteral("sent"), QStringLiteral("accepted"),
    QStringLiteral("rejected"), QStringLiteral("expired") };

bool wholeNumber(const QJsonValue &value)
{
    return finiteNumber(value) && value.toDouble() == std::floor(value.toDouble());
}

// A key left out and a key sent as null count the same: not given, so neither checked nor stored.
bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// Runs on the caller's query object, which discards the result the caller was reading from it.
// Finish reading rows before calling this.
std::optional<QJsonObject> customerOf(QSqlQuery &query, qint64 id)
{
    ResourceSql::run(query,
        QStringLiteral("SELECT id, name, phone, email, address, tax_id, total_points FROM customers WHERE id = ?"),
        { id });
    if (!query.next())
        return std::nullopt;
    // Keeps a database null as JSON null for the optional columns; name and phone turn a null into
    // an empty string instead.
    const auto text = [&query](int column) {
        return query.value(column).isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(query.value(column).toString());
    };
    return QJsonObject { { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("name"), query.value(1).toString() }, { QStringLiteral("phone"), query.value(2).toString() },
        { QStringLiteral("email"), text(3) }, { QStringLiteral("address"), text(4) },
        { QStringLiteral("tax_id"), text(5) }, { QStringLiteral("total_points"), query.value(6).toDouble() } };
}

// The stored record with the live customer and worker objects joined in.
QJsonObject withRelations(QSqlDatabase &db, QSqlQuery &query, QJsonObject record)
{
    // Works on its own copy of the record, so the joined objects never reach the caller's copy or
    // the table. A customer or worker that is no longer found leaves its key out and the id in
    // place.
    if (record.value(u"customer_id").isDouble()) {
        if (const auto customer = customerOf(query, record.value(u"customer_id").toInteger()))
            record.insert(QStringLiteral("customer"), *customer);
    }
    if (record.value(u"worker_id").isDouble()) {
        if (const auto worker = WorkerRoutes::workerOf(db, record.value(u"worker_id").toInteger()))
            record.insert(QStringLiteral("worker"), *worker);
    }
    return record;
}

// The lines of a create body checked and priced; a refusal text when one is malformed.
QString priceLines(QSqlQuery &query, const QJsonValue &value, QJsonArray &lines, double &total, double &tax)
{
    // lines, total and tax are filled as the loop goes, so after a refusal they may hold part of
    // the cart and must not be used. An empty return text means that all lines passed.
    if (!value.isArray() || value.toArray().isEmpty())
        return QStringLiteral("ต้องมีรายการสินค้าอย่างน้อยหนึ่งรายการ");
    for (const QJsonValue &entry : value.toArray()) {
        // An entry that is not an object becomes an empty one here and is refused by the
        // product_id test below.
        QJsonObject line = entry.toObject();
        if (!wholeNumber(line.value(u"product_id")) || !finiteNumber(line.value(u"quantity"))
            || line.value(u"quantity").toDouble() <= 0 || !finiteNumber(line.value(u"price"))
            || line.value(u"price").toDouble() < 0)
            return QStringLiteral("รายการสินค้าไม่ถูกต้อง");
        const qint64 productId = line.value(u"product_id").toInteger();
        // One lookup serves three needs: proof that the product exists, its name as a fallback,
        // and whether it is taxed.
        ResourceSql::run(query, QStringLiteral("SELECT name, use_tax FROM products WHERE id = ?"), { productId });
        if (!query.next())
            return QStringLiteral("ไม่พบสินค้า ID ") + QString::number(productId);
        // A name sent with the line wins over the product's current one.
        if (!line.value(u"product_name").isString() || line.value(u"product_name").toString().isEmpty())
            line.insert(QStringLiteral("product_name"), query.value(0).toString());
        // Each line is rounded before it is added, so the quotation's total equals the sum of the
        // line totals it shows.
        const double lineTotal = money(line.value(u"price").toDouble() * line.value(u"quantity").toDouble());
        // The price already contains 7 % VAT, so the tax is 7/107 of the line and not 7/100: a
        // line of 214 holds 14 of VAT. An untaxed product gives 0.
        const double lineTax = query.value(1).toInt() != 0 ? money(lineTotal * 7 / 107) : 0.0;
        // insert() replaces a total or tax_amount the client may have sent, so the stored figures
        // are the server's own. Other keys of the line are kept as sent.
        line.insert(QStringLiteral("total"), lineTotal);
        line.insert(QStringLiteral("tax_amount"), lineTax);
        // Stored lines carry a numeric packaging_id in every case, with 0 where none was given.
        if (!line.value(u"packaging_id").isDouble())
            line.insert(QStringLiteral("packaging_id"), 0);
        lines.append(line);
        total += lineTotal;
        tax += lineTax;
    }
    return {};
}

QHttpServerResponse createQuotation(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<QJsonObject> maybeBody = ctx.jsonBody();
    if (!maybeBody)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งมาไม่ใช่ JSON object"));
    const QJsonObject &body = *maybeBody;
    QSqlQuery query(db);
    QJsonArray lines;
    double total = 0;
    double tax = 0;
    // A bad line is refused at once with a single text, so the field errors below are reported
    // only for a cart that passed.
    const QString refusal = priceLines(query, body.value(u"items"), lines, total, tax);
    if (!refusal.isEmpty())
        return JsonReply::badRequest(refusal);

    // Field errors are gathered by field name and answered together, so the client can show all of
    // them after one request.
    QMap<QString, QStringList> errors;
    const QJsonValue status = body.value(u"status");
    if (!absent(status) && status != QJsonValue(QStringLiteral("draft")))
        errors.insert(QStringLiteral("status"), { QStringLiteral("ใบเสนอราคาใหม่ต้องเป็นฉบับร่าง") });
    if (!absent(body.value(u"has_discount")) && !body.value(u"has_discount").isBool())
        errors.insert(QStringLiteral("has_discount"), { QStringLiteral("has_discount ต้องเป็น true หรือ false") });
    for (const QString key :
        { QStringLiteral("customer_id"), QStringLiteral("worker_id"), QStringLiteral("shift_id") }) {
        if (!absent(body.value(key)) && !wholeNumber(body.value(key)))
            errors.insert(key, { key + QStringLiteral(" ต้องเป็นจำนวนเต็ม") });
    }
    if (!absent(body.value(u"notes")) && !body.value(u"notes").isString())
        errors.insert(QStringLiteral("notes"), { QStringLiteral("หมายเหตุต้องเป็นข้อความ") });
    const QJsonValue validUntil = body.value(u"valid_until");
    if (!absent(validUntil)
        && (!validUntil.isString() || !QDate::fromString(validUntil.toString(), Qt::ISODate).isValid()))
        errors.insert(QStringLiteral("valid_until"), { QStringLiteral("วันที่ยืนราคาไม่ถูกต้อง") });
    std::optional<QJsonObject> customer;
    // The lookup runs only for a whole number. A malformed customer_id already has its error from
    // the loop above, and this keeps the "not found" text from replacing it.
    if (wholeNumber(body.value(u"customer_id"))) {
        customer = customerOf(query, body.value(u"customer_id").toInteger());
        if (!customer)
            errors.insert(QStringLiteral("customer_id"), { QStringLiteral("ไม่พบลูกค้า") });
    }
    if (wholeNumber(body.value(u"worker_id")) && !WorkerRoutes::workerOf(db, body.value(u"worker_id").toInteger()))
        errors.insert(QStringLiteral("worker_id"), { QStringLiteral("ไม่พบ Worker") });
    if (!errors.isEmpty())
        return JsonReply::validationFailed(errors);

    // Taken once, so created_at, updated_at and the created_at column hold exactly the same text.
    const QString now = ResourceSql::nowText();
    // The next id is read and used inside one transaction. The checks that can refuse the body are
    // all done by now, so only database failures have to be rolled back.
    if (!db.transaction())
        return databaseFailure();
    ResourceSql::run(query, QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM quotations"), {});
    const qint64 next = query.next() ? query.value(0).toLongLong() : 1;
    // Id 12 on 5 March 2025 gives "QT20250305-0012". The digits are the row id, so they do not
    // restart each day, and an id above 9999 simply makes the number longer.
    const QString number = QStringLiteral("QT") + ShopDay::today().toString(u"yyyyMMdd") + QStringLiteral("-")
        + QString::number(next).rightJustified(4, u'0');
    // With VAT inside the prices, the subtotal is what remains after taking the tax out: a total
    // of 214 with 14 of tax gives 200. Without a user on the request, user_id is 0 and user_name
    // is empty.
    QJsonObject record {
        { QStringLiteral("id"), next },
        { QStringLiteral("quotation_number"), number },
        { QStringLiteral("subtotal"), money(total - tax) },
        { QStringLiteral("tax"), money(tax) },
        { QStringLiteral("total"), money(total) },
        { QStringLiteral("has_discount"), body.value(u"has_discount").toBool() },
        { QStringLiteral("status"), QStringLiteral("draft") },
        { QStringLiteral("user_id"), ctx.user() ? ctx.user()->id : 0 },
        { QStringLiteral("user_name"), ctx.user() ? ctx.user()->username : QString() },
        { QStringLiteral("created_at"), now },
        { QStringLiteral("updated_at"), now },
        { QStringLiteral("items"), lines },
    };
    // The key is left out, not set to null, when the user has no default terminal.
    if (ctx.user() && ctx.user()->defaultPosTerminalId)
        record.insert(QStringLiteral("pos_terminal_id"), *ctx.user()->defaultPosTerminalId);
    // Only these checked keys are copied from the body; anything else the client sent at the top
    // level is dropped.
    for (const QString key : { QStringLiteral("customer_id"), QStringLiteral("worker_id"), QStringLiteral("shift_id"),
             QStringLiteral("notes"), QStringLiteral("valid_until") }) {
        if (!absent(body.value(key)))
            record.insert(key, body.value(key));
    }
    // The columns repeat what the record says because the list filters on them. Without a customer
    // the column is bound as null, so a customer_id filter does not match the row.
    const bool ok = ResourceSql::run(query,
        QStringLiteral("INSERT INTO quotations (id, quotation_number, status, customer_id, created_at, record)"
                       " VALUES (?, ?, ?, ?, ?, ?)"),
        { next, number, QStringLiteral("draft"), customer ? QVariant(customer->value(u"id").toInteger()) : QVariant(),
            now, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)) });
    // A failed insert and a failed commit both need the rollback, as later requests use the same
    // named connection and would otherwise find a transaction still open.
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return JsonReply::success(
        QJsonObject { { QStringLiteral("quotation"), withRelations(db, query, record) } }, HttpStatus::Created);
}

QHttpServerResponse listQuotations(QSqlDatabase &db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 50, PageRequest::kMaxPerPage, QStringLiteral("limit"));
    SqlWhere where;
    // The value is not compared with kStatuses; an unknown status just matches no row and gives an
    // empty list.
    if (ctx.hasQuery(QStringLiteral("status")))
        where.add(QStringLiteral("status = ?"), { ctx.queryValue(QStringLiteral("status")) });
    if (ctx.hasQuery(QStringLiteral("customer_id"))) {
        bool ok = false;
        const qint64 id = ctx.queryValue(QStringLiteral("customer_id")).toLongLong(&ok);
        if (!ok)
            return JsonReply::badRequest(QStringLiteral("customer_id ไม่ถูกต้อง"));
        where.add(QStringLiteral("customer_id = ?"), { id });
    }
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    days->addTo(where, QStringLiteral("created_at"));
    // The same condition and values go into the count and the page query, so "total" always
    // describes the filtered list.
    const QString condition
        = where.clauses.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.clauses.join(u" AND ");
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM quotations") + condition, where.values)
        || !query.next())
        return databaseFailure();
    const qint64 total = query.value(0).toLongLong();
    // The page size and offset are bound after the filter values because their placeholders come
    // last. Ids grow with each new quotation, so descending id is newest first.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT record FROM quotations") + condition
                + QStringLiteral(" ORDER BY id DESC LIMIT ? OFFSET ?"),
            where.values + QVariantList { page.perPage, page.offset() }))
        return databaseFailure();
    // The rows are read to the end before any customer is joined: withRelations reuses this query
    // object, and joining inside the loop would lose the remaining rows.
    QList<QJsonObject> records;
    while (query.next())
        records.append(recordOf(query.value(0)));
    QJsonArray list;
    for (const QJsonObject &record : std::as_const(records))
        list.append(withRelations(db, query, record));
    // Rounds up: 101 quotations at 50 a page make (101 + 49) / 50 = 3 pages. An empty list still
    // counts as one page, so page 1 has no next page.
    const qint64 pages = qMax<qint64>(1, (total + page.perPage - 1) / page.perPage);
    return JsonReply::success(QJsonObject { { QStringLiteral("quotations"), list },
        { QStringLiteral("pagination"),
            QJsonObject { { QStringLiteral("current_page"), page.page }, { QStringLiteral("per_page"), page.perPage },
                { QStringLiteral("total_pages"), pages }, { QStringLiteral("total"), total },
                { QStringLiteral("has_next"), page.page < pages }, { QStringLiteral("has_prev"), page.page > 1 } } } });
}

std::optional<QJsonObject> storedQuotation(QSqlQuery &query, qint64 id)
{
    if (!ResourceSql::run(query, QStringLiteral("SELECT record FROM quotations WHERE id = ?"), { id }) || !query.next())
        return std::nullopt;
    return recordOf(query.value(0));
}

QHttpServerResponse changeStatus(QSqlDatabase &db, const RequestContext &ctx)
{
    // A missing or unreadable id becomes 0. Numbering starts at 1, so that ends in the "not found"
    // answer.
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    // A body that is no JSON object is treated as an empty one; its status is then undefined and
    // refused below like any wrong state.
    const QJsonValue status = ctx.jsonBody().value_or(QJsonObject()).value(u"status");
    if (!status.isString() || !kStatuses.contains(status.toString()))
        return JsonReply::validationFailed({ { QStringLiteral("status"), { QStringLiteral("สถานะไม่ถูกต้อง") } } });
    QSqlQuery query(db);
    std::optional<QJsonObject> record = storedQuotation(query, id);
    if (!record)
        return JsonReply::notFound(QStringLiteral("ไม่พบใบเสนอราคา"));
    // The answer is built from the record while the list filters on the column, so one UPDATE
    // writes both and they cannot drift apart.
    record->insert(QStringLiteral("status"), status);
    record->insert(QStringLiteral("updated_at"), ResourceSql::nowText());
    if (!ResourceSql::run(query, QStringLiteral("UPDATE quotations SET status = ?, record = ? WHERE id = ?"),
            { status.toString(), QString::fromUtf8(QJsonDocument(*record).toJson(QJsonDocument::Compact)), id }))
        return databaseFailure();
    return JsonReply::success(QJsonObject { { QStringLiteral("quotation"), withRelations(db, query, *record) } });
}

} // namespace

void QuotationRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // Wraps a handler for the router. The connection is captured by name and looked up on each
    // call; the false argument keeps that lookup from opening a closed connection.
    const auto withDb = [connection](QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        return [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        };
    };
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/quotations"), withDb(&createQuotation));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/quotations"), withDb(&listQuotations));
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // withDb takes.
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/quotations/:id"),
        withDb([](QSqlDatabase &db, const RequestContext &ctx) -> QHttpServerResponse {
            QSqlQuery query(db);
            const std::optional<QJsonObject> record
                = storedQuotation(query, ctx.intParam(QStringLiteral("id")).value_or(0));
            if (!record)
                return JsonReply::notFound(QStringLiteral("ไม่พบใบเสนอราคา"));
            return JsonReply::success(
                QJsonObject { { QStringLiteral("quotation"), withRelations(db, query, *record) } });
        }));
    router.addRoute(HttpMethod::Patch, QStringLiteral("/api/quotations/:id/status"), withDb(&changeStatus));
}

} // namespace standin
