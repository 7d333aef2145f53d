/*
 * Serves debts, which are sales whose record holds a due date, and the payments made against them.
 * The JSON allocations stored with the payments are summed per sale, and that sum, the sale's
 * credit part and its refund reductions give the paid, remaining and status figures. The read
 * routes work these out on each request; a new payment is checked against them, then stored in one
 * transaction with its drawer movement and the rewritten sale records. Helpers often share one
 * QSqlQuery, so a row must be read out before the next helper runs.
 */
#include "routes/debt_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/sale_figures.h"
#include "routes/shift_report_routes.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

// What the recorded payments gave each sale.
QHash<qint64, double> paidBySale(QSqlQuery &query)
{
    // The allocations column is a JSON array of shares, as one payment can cover several sales, so
    // the sums build up share by share. Shares of 300 and 50 for sale 7 give 350; a sale with no
    // payment has no entry and reads as 0 through value().
    QHash<qint64, double> paid;
    if (!ResourceSql::run(query, QStringLiteral("SELECT allocations FROM debt_payments"), {}))
        return paid;
    while (query.next()) {
        const QJsonArray shares = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).array();
        for (const QJsonValue &share : shares)
            paid[share[u"sale_id"].toInteger()] += share[u"amount"].toDouble();
    }
    return paid;
}

// A credit sale with what is paid and still owed, and its status from them. Refunds of the sale
// took their part off the debt first ("debt_reduced" on the sale, the sum of its refunds' parts).
QJsonObject debtWithFigures(QJsonObject sale, double paid)
{
    // With a credit part of 500, 200 paid and 100 taken off by refunds, 200 remains and the status
    // is "partial". The clamp at 0 keeps an overshoot from showing as a negative debt.
    const double owed = SaleFigures::creditPartOf(sale);
    const double reduced = sale.value(u"debt_reduced").toDouble();
    const double remaining = std::max(money(owed - paid - reduced), 0.0);
    sale.insert(QStringLiteral("paid_amount"), money(paid));
    sale.insert(QStringLiteral("remaining_amount"), remaining);
    QString status = QStringLiteral("debt");
    if (remaining <= 0)
        status = QStringLiteral("completed");
    else if (paid > 0 || reduced > 0)
        status = QStringLiteral("partial");
    sale.insert(QStringLiteral("status"), status);
    return sale;
}

// Every credit sale, newest first, with its figures; false when the database failed.
bool allDebts(QSqlQuery &query, QList<QJsonObject> *debts)
{
    // Must finish before the sales query below, since both run on the same QSqlQuery. The hash
    // holds its own copy of the sums and so outlives the rerun.
    const QHash<qint64, double> paid = paidBySale(query);
    if (!ResourceSql::run(query, QStringLiteral("SELECT id, record FROM sales ORDER BY id DESC"), {}))
        return false;
    while (query.next()) {
        const QJsonObject sale = recordOf(query.value(1));
        if (sale.value(u"due_date").isString())
            debts->append(debtWithFigures(sale, paid.value(query.value(0).toLongLong())));
    }
    return true;
}

// Keeps the first ten characters, so a date with a time after it still parses. Missing or
// malformed text gives an invalid QDate, which sorts before today and would count as overdue if
// debtMatches did not test isValid().
QDate debtDueDateOf(const QJsonObject &sale)
{
    return QDate::fromString(sale.value(u"due_date").toString().left(10), Qt::ISODate);
}

// The filters combine with AND, and one that is not sent lets the debt pass. The debt must already
// have gone through debtWithFigures, because the status compared here is the worked-out one.
bool debtMatches(const QJsonObject &debt, const RequestContext &ctx, const ShopDays &days)
{
    if (ctx.hasQuery(QStringLiteral("status"))
        && debt.value(u"status").toString() != ctx.queryValue(QStringLiteral("status")))
        return false;
    if (!days.contains(debt.value(u"created_at").toString()))
        return false;
    if (ctx.hasQuery(QStringLiteral("customer_id"))
        && debt.value(u"customer_id").toInteger(-1) != ctx.queryValue(QStringLiteral("customer_id")).toLongLong())
        return false;
    const QString due = ctx.queryValue(QStringLiteral("due_date_filter"));
    if (due.isEmpty())
        return true;
    if (debt.value(u"status").toString() == u"completed")
        return false;
    const QDate today = ShopDay::today();
    const QDate date = debtDueDateOf(debt);
    if (due == u"overdue")
        return date.isValid() && date < today;
    if (due == u"coming_due") {
        bool ok = false;
        // Both ends count: with 5 days, debts due today and five days from now match, and one due
        // on the sixth day does not. A missing or unreadable number falls back to 7. This "days"
        // hides the ShopDays parameter of the same name.
        const int days = ctx.queryValue(QStringLiteral("coming_due_days")).toInt(&ok);
        return date.isValid() && date >= today && date <= today.addDays(ok ? days : 7);
    }
    return true;
}

QJsonObject debtPageObject(qint64 page, qint64 perPage, qint64 total, const QString &pageKey)
{
    // Rounds up: 41 rows at 20 a page give (41 + 19) / 20 = 3. An empty result still counts as one
    // page, so page 1 then has neither a next nor a previous one.
    const qint64 pages = std::max<qint64>((total + perPage - 1) / perPage, 1);
    return QJsonObject { { pageKey, page }, { QStringLiteral("per_page"), perPage },
        { QStringLiteral("total_pages"), pages }, { QStringLiteral("total"), total },
        { QStringLiteral("has_next"), page < pages }, { QStringLiteral("has_prev"), page > 1 } };
}

// Filters in memory rather than in SQL, because the status and the remaining amount are worked out
// from the summed allocations. All debts are therefore read on each request, whatever the page
// size.
QHttpServerResponse listDebts(QSqlDatabase &db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 20);
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    QSqlQuery query(db);
    QList<QJsonObject> debts;
    if (!allDebts(query, &debts))
        return databaseFailure();
    QJsonArray list;
    qint64 total = 0;
    double owed = 0;
    for (const QJsonObject &debt : debts) {
        if (!debtMatches(debt, ctx, *days))
            continue;
        // Here "total" still holds the number of matches before this one, so it serves as a
        // zero-based index: with an offset of 20 and 20 a page, matches 20 to 39 are listed. The
        // sums below go on past the page's end, so the summary covers the whole filter.
        if (total >= page.offset() && total < page.offset() + page.perPage)
            list.append(debt);
        ++total;
        owed += debt.value(u"remaining_amount").toDouble();
    }
    return JsonReply::success(QJsonObject { { QStringLiteral("data"), list },
        { QStringLiteral("pagination"),
            debtPageObject(page.page, page.perPage, total, QStringLiteral("current_page")) },
        { QStringLiteral("summary"),
            QJsonObject {
                { QStringLiteral("filtered_amount"), money(owed) }, { QStringLiteral("filtered_count"), total } } } });
}

// The payments that reached one sale: {"amount", "payment_type", "created_datetime", "creator_name"}.
QJsonArray debtPaymentsOf(QSqlQuery &query, qint64 saleId)
{
    // Oldest first. A payment shared over several sales shows just this sale's share: 500 split
    // into 300 and 200 appears as 300 in the first sale's detail.
    QJsonArray list;
    ResourceSql::run(query,
        QStringLiteral("SELECT payment_type, created_datetime, creator_name, allocations FROM debt_payments"
                       " ORDER BY id"),
        {});
    while (query.next()) {
        for (const QJsonValue &share : QJsonDocument::fromJson(query.value(3).toString().toUtf8()).array()) {
            if (share[u"sale_id"].toInteger() != saleId)
                continue;
            list.append(QJsonObject { { QStringLiteral("amount"), share[u"amount"].toDouble() },
                { QStringLiteral("payment_type"), query.value(0).toLongLong() },
                { QStringLiteral("created_datetime"), query.value(1).toString() },
                { QStringLiteral("creator_name"), textOrNull(query.value(2)) } });
        }
    }
    return list;
}

// The customer map of a debt's detail: {"id", "name", "phone", "email", "tax_id", "address"}.
QJsonValue debtCustomerDetails(QSqlQuery &query, const QJsonValue &id)
{
    if (!id.isDouble())
        return QJsonValue();
    ResourceSql::run(query,
        QStringLiteral("SELECT id, name, phone, email, tax_id, address FROM customers WHERE id = ?"),
        { id.toInteger() });
    if (!query.next())
        return QJsonValue();
    return QJsonObject { { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("name"), query.value(1).toString() }, { QStringLiteral("phone"), query.value(2).toString() },
        { QStringLiteral("email"), textOrNull(query.value(3)) },
        { QStringLiteral("tax_id"), textOrNull(query.value(4)) },
        { QStringLiteral("address"), textOrNull(query.value(5)) } };
}

// One query serves several reads in turn, so the sale's record is turned into a JSON object before
// the customer lookup replaces the result. A sale without a due date gets the same answer as an
// unknown id.
QHttpServerResponse debtDetail(QSqlDatabase &db, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    QSqlQuery query(db);
    const QHash<qint64, double> paid = paidBySale(query);
    if (!ResourceSql::run(query, QStringLiteral("SELECT record FROM sales WHERE id = ?"), { id }))
        return databaseFailure();
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบใบแจ้งหนี้"));
    const QJsonObject sale = recordOf(query.value(0));
    if (!sale.value(u"due_date").isString())
        return JsonReply::notFound(QStringLiteral("ไม่พบใบแจ้งหนี้"));
    QJsonObject debt = debtWithFigures(sale, paid.value(id));
    debt.insert(QStringLiteral("cashier_id"), debt.value(u"user_id"));
    const QJsonValue customer = debtCustomerDetails(query, debt.value(u"customer_id"));
    // Without a customer row the sale keeps the customer value its own record has; inserting the
    // null would wipe that out.
    if (customer.isObject())
        debt.insert(QStringLiteral("customer"), customer);
    const double remaining = debt.value(u"remaining_amount").toDouble();
    // "total_paid" and "remaining" need not add up to "total_amount": a credit part of 500 with
    // 100 refunded and 200 paid leaves 200, and the other 100 is the refunds' part.
    debt.insert(QStringLiteral("payment_summary"),
        QJsonObject { { QStringLiteral("total_amount"), SaleFigures::creditPartOf(debt) },
            { QStringLiteral("total_paid"), debt.value(u"paid_amount").toDouble() },
            { QStringLiteral("remaining"), remaining }, { QStringLiteral("is_fully_paid"), remaining <= 0 } });
    debt.insert(QStringLiteral("debt_payments"), debtPaymentsOf(query, id));
    return JsonReply::success(debt);
}

// The debt payment type of cash put into the drawer ("เงินสดในลิ้นชัก").
constexpr qint64 kDrawerCash = 1;

// One sale's part of the payment being taken, kept in request order until it is written into the
// allocations column.
struct DebtShare
{
    qint64 saleId;
    double amount;
};

} // namespace

// Needs the id inside the record to find the sale's payments. It runs on the caller's query, so
// rows the caller still had to read from it are lost; the same holds for withFigures.
double DebtRoutes::remainingOf(QSqlQuery &query, const QJsonObject &sale)
{
    if (!sale.value(u"due_date").isString())
        return 0;
    const QHash<qint64, double> paid = paidBySale(query);
    return debtWithFigures(sale, paid.value(sale.value(u"id").toInteger())).value(u"remaining_amount").toDouble();
}

QJsonObject DebtRoutes::withFigures(QSqlQuery &query, const QJsonObject &sale)
{
    if (!sale.value(u"due_date").isString())
        return sale;
    const QHash<qint64, double> paid = paidBySale(query);
    return debtWithFigures(sale, paid.value(sale.value(u"id").toInteger()));
}

// Checks the request and shares out the amount in memory first, then writes the payment, the
// drawer movement and the sale records in one transaction, so a refusal leaves the data untouched.
// Success comes back as plain JSON, which lets a caller that is no route use it.
std::variant<QJsonObject, QHttpServerResponse> DebtRoutes::pay(QSqlDatabase &db, const QJsonObject &body,
    const std::optional<AuthUser> &user, const std::optional<QDateTime> &when)
{
    const QJsonArray ids = body.value(u"sale_ids").toArray();
    if (ids.isEmpty())
        return JsonReply::badRequest(QStringLiteral("ต้องระบุ sale_ids"));
    // Below one satang is no payment: it is refused, never rounded up into one.
    if (!finiteNumber(body.value(u"amount")) || body.value(u"amount").toDouble() < 0.01 - 1e-9)
        return JsonReply::badRequest(QStringLiteral("จำนวนเงินต้องมากกว่า 0"));
    const qint64 type = body.value(u"payment_type").toInteger(0);
    if (type < 1 || type > 4)
        return JsonReply::badRequest(QStringLiteral("ประเภทการชำระไม่ถูกต้อง"));
    const double amount = money(body.value(u"amount").toDouble());
    QSqlQuery query(db);
    QList<QJsonObject> debts;
    if (!allDebts(query, &debts))
        return databaseFailure();
    QList<DebtShare> shares;
    double rest = amount;
    // Fills the sales in the order sent: 500 over debts of 300 and 400 becomes shares of 300 and
    // 200. With 800, a rest of 100 is left after the loop and the payment is refused as a whole.
    for (const QJsonValue &value : ids) {
        const qint64 id = value.toInteger(-1);
        const auto debt = std::find_if(
            debts.cbegin(), debts.cend(), [id](const QJsonObject &d) { return d.value(u"id").toInteger() == id; });
        if (debt == debts.cend() || debt->value(u"status").toString() == u"completed")
            return JsonReply::badRequest(QStringLiteral("ไม่พบใบแจ้งหนี้ที่ค้างชำระ ID ") + QString::number(id));
        // The remaining amounts in "debts" are not lowered while sharing, so a sale named twice
        // would take money twice against the same balance.
        if (std::any_of(shares.cbegin(), shares.cend(), [id](const DebtShare &s) { return s.saleId == id; }))
            return JsonReply::badRequest(QStringLiteral("ระบุใบแจ้งหนี้ซ้ำ ID ") + QString::number(id));
        const double part = money(std::min(rest, debt->value(u"remaining_amount").toDouble()));
        shares.append(DebtShare { id, part });
        // Rounding at each step keeps floating-point dust from piling up; a tiny leftover above 0
        // would make the test after the loop refuse an exact payment.
        rest = money(rest - part);
    }
    if (rest > 0)
        return JsonReply::badRequest(QStringLiteral("ยอดชำระเกินยอดค้างชำระ"));

    QJsonArray allocations;
    for (const DebtShare &share : shares)
        allocations.append(
            QJsonObject { { QStringLiteral("sale_id"), share.saleId }, { QStringLiteral("amount"), share.amount } });
    const QString now = when ? ShopDay::text(*when) : ResourceSql::nowText();
    if (!db.transaction())
        return databaseFailure();
    // Read inside the transaction, as the new id goes into both the row and the payment number.
    // COALESCE turns the null of an empty table into 0, so the first payment gets 1.
    ResourceSql::run(query, QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM debt_payments"), {});
    const qint64 next = query.next() ? query.value(0).toLongLong() : 1;
    // The day is taken in the shop's time zone, so a payment just after local midnight carries the
    // new day even if UTC is still on the old one. The counter is the payment id and does not
    // restart daily: id 7 gives 0007, and 12345 stays whole because rightJustified pads without
    // cutting.
    const QString number = QStringLiteral("DP")
        + when.value_or(QDateTime::currentDateTimeUtc()).toTimeZone(ShopDay::zone()).toString(u"yyyyMMdd")
        + QStringLiteral("-") + QString::number(next).rightJustified(4, u'0');
    bool ok = ResourceSql::run(query,
        QStringLiteral("INSERT INTO debt_payments (id, debt_payment_number, payment_type, amount, sale_paid_amount,"
                       " creator, creator_name, created_datetime, allocations) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { next, number, type, amount, body.value(u"sale_paid_amount").isDouble() ? QVariant(amount) : QVariant(),
            user ? QVariant(user->id) : QVariant(), user ? QVariant(user->username) : QVariant(), now,
            QString::fromUtf8(QJsonDocument(allocations).toJson(QJsonDocument::Compact)) });
    // Cash into the drawer counts in the taker's open shift, so the shift's expected cash holds it.
    if (ok && type == kDrawerCash && user) {
        // Having no open shift is no error: the payment then stands without a drawer movement. A
        // movement that fails to record, however, cancels the payment.
        const std::optional<qint64> shift = ShiftReportRoutes::openShiftOf(db, user->id);
        if (shift)
            ok = ShiftReportRoutes::recordDrawerCash(
                db, *shift, user->id, QStringLiteral("in"), amount, QStringLiteral("รับชำระหนี้ ") + number, now);
    }
    // The sales' own records carry the new figures, as "/sales" shows them.
    const QHash<qint64, double> paid = paidBySale(query);
    // The sums in "paid" were read after the insert and so include this payment; read before it,
    // they would put the old balance into the sale records.
    for (const DebtShare &share : shares) {
        if (!ok)
            break;
        ok = ResourceSql::run(query, QStringLiteral("SELECT record FROM sales WHERE id = ?"), { share.saleId })
            && query.next();
        if (!ok)
            break;
        // Built in full before the UPDATE, which reuses the query and drops the row just read. A
        // sale that can't be found again has already cleared "ok", which undoes the payment.
        const QJsonObject updated = debtWithFigures(recordOf(query.value(0)), paid.value(share.saleId));
        ok = ResourceSql::run(query, QStringLiteral("UPDATE sales SET record = ? WHERE id = ?"),
            { QString::fromUtf8(QJsonDocument(updated).toJson(QJsonDocument::Compact)), share.saleId });
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return QJsonObject { { QStringLiteral("id"), next }, { QStringLiteral("debt_payment_number"), number },
        { QStringLiteral("amount"), amount }, { QStringLiteral("payment_type"), type },
        { QStringLiteral("sale_ids"), ids }, { QStringLiteral("created_datetime"), now } };
}

namespace {

// A missing or unreadable body becomes an empty object, which pay refuses for having no sale_ids.
// The refusal has to be moved out because QHttpServerResponse can't be copied.
QHttpServerResponse payDebts(QSqlDatabase &db, const RequestContext &ctx)
{
    auto paid = DebtRoutes::pay(db, ctx.jsonBody().value_or(QJsonObject()), ctx.user());
    if (auto *refusal = std::get_if<QHttpServerResponse>(&paid))
        return std::move(*refusal);
    return JsonReply::success(std::get<QJsonObject>(paid), HttpStatus::Created);
}

// One payment as the list shows it; with `details`, the sales it paid as "sales_details".
QJsonObject debtPaymentOf(QSqlQuery &sales, const QSqlQuery &row, bool details)
{
    // Reads "row" by position, so these numbers must follow the column order of
    // kDebtPaymentColumns. "sales" has to be a different query from "row": the list is still
    // stepping through "row" while the lookups here run.
    QJsonObject payment { { QStringLiteral("id"), row.value(0).toLongLong() },
        { QStringLiteral("debt_payment_number"), row.value(1).toString() },
        { QStringLiteral("payment_type"), row.value(2).toLongLong() },
        { QStringLiteral("amount"), row.value(3).toDouble() },
        { QStringLiteral("sale_paid_amount"), row.value(4).isNull() ? QJsonValue() : row.value(4).toDouble() },
        { QStringLiteral("creator"), row.value(5).isNull() ? QJsonValue() : row.value(5).toLongLong() },
        { QStringLiteral("creator_name"), textOrNull(row.value(6)) },
        { QStringLiteral("created_datetime"), row.value(7).toString() } };
    QJsonArray bills;
    QJsonArray saleDetails;
    const QHash<qint64, double> paid = paidBySale(sales);
    for (const QJsonValue &share : QJsonDocument::fromJson(row.value(8).toString().toUtf8()).array()) {
        const qint64 saleId = share[u"sale_id"].toInteger();
        ResourceSql::run(sales, QStringLiteral("SELECT record FROM sales WHERE id = ?"), { saleId });
        if (!sales.next())
            continue;
        const QJsonObject sale = debtWithFigures(recordOf(sales.value(0)), paid.value(saleId));
        bills.append(sale.value(u"bill_number"));
        double discount = 0;
        for (const QJsonValue &entry : sale.value(u"discounts").toArray())
            discount += entry[u"amount"].toDouble();
        // "remaining_amount" is the sale's balance as it stands now, with later payments counted,
        // while "paid_in_this_payment" is the share stored with this payment.
        saleDetails.append(QJsonObject { { QStringLiteral("sale_id"), saleId },
            { QStringLiteral("bill_number"), sale.value(u"bill_number") },
            { QStringLiteral("customer_id"), sale.value(u"customer_id") },
            { QStringLiteral("customer_name"), sale.value(u"customer").toObject().value(u"name") },
            { QStringLiteral("subtotal"), sale.value(u"subtotal") }, { QStringLiteral("tax"), sale.value(u"tax") },
            { QStringLiteral("discount_amount"), money(discount) },
            { QStringLiteral("total_after_discount"), sale.value(u"total") },
            { QStringLiteral("paid_in_this_payment"), share[u"amount"].toDouble() },
            { QStringLiteral("remaining_amount"), sale.value(u"remaining_amount") },
            { QStringLiteral("created_at"), sale.value(u"created_at") } });
    }
    payment.insert(QStringLiteral("bill_numbers"), bills);
    if (details)
        payment.insert(QStringLiteral("sales_details"), saleDetails);
    return payment;
}

// Ends before any WHERE, so the callers can add their own filter, order and limit. A new column
// belongs at the end, as debtPaymentOf reads by index.
const QString kDebtPaymentColumns
    = QStringLiteral("SELECT id, debt_payment_number, payment_type, amount, sale_paid_amount, creator, creator_name,"
                     " created_datetime, allocations FROM debt_payments");

QHttpServerResponse listDebtPayments(QSqlDatabase &db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 50, PageRequest::kMaxPerPage, QStringLiteral("limit"));
    SqlWhere where;
    if (ctx.hasQuery(QStringLiteral("payment_type")))
        where.add(QStringLiteral("payment_type = ?"), { ctx.queryValue(QStringLiteral("payment_type")).toLongLong() });
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    days->addTo(where, QStringLiteral("created_datetime"));
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM debt_payments") + where.sql(), where.values)
        || !query.next())
        return databaseFailure();
    const qint64 total = query.value(0).toLongLong();
    QVariantList values = where.values;
    values << page.perPage << page.offset();
    if (!ResourceSql::run(
            query, kDebtPaymentColumns + where.sql() + QStringLiteral(" ORDER BY id DESC LIMIT ? OFFSET ?"), values))
        return databaseFailure();
    QSqlQuery sales(db);
    QJsonArray list;
    while (query.next())
        list.append(debtPaymentOf(sales, query, false));
    return JsonReply::success(QJsonObject { { QStringLiteral("data"), list },
        { QStringLiteral("pagination"), debtPageObject(page.page, page.perPage, total, QStringLiteral("page")) } });
}

QHttpServerResponse debtPaymentDetail(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, kDebtPaymentColumns + QStringLiteral(" WHERE id = ?"),
            { ctx.intParam(QStringLiteral("id")).value_or(0) }))
        return databaseFailure();
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบการชำระหนี้"));
    QSqlQuery sales(db);
    return JsonReply::success(debtPaymentOf(sales, query, true));
}

} // namespace

void DebtRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // A route stores the connection's name and a plain function pointer, and looks the connection
    // up when a request comes; the false keeps that lookup from opening a closed connection. The
    // router is captured by reference because "on" is used just within install.
    const auto on = [&router, connection](HttpMethod method, const QString &pattern,
                        QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        router.addRoute(method, pattern, [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        });
    };
    on(HttpMethod::Get, QStringLiteral("/api/sales/debts"), &listDebts);
    on(HttpMethod::Get, QStringLiteral("/api/sales/debts/:id"), &debtDetail);
    on(HttpMethod::Post, QStringLiteral("/api/debt-payments"), &payDebts);
    on(HttpMethod::Get, QStringLiteral("/api/debt-payments"), &listDebtPayments);
    on(HttpMethod::Get, QStringLiteral("/api/debt-payments/:id"), &debtPaymentDetail);
}

} // namespace standin
