/*
 * Computes the dashboard figures and two reports straight from the stored sales and purchase
 * orders. A dashboard request goes from period name to day range, to the bills of that range, to
 * one handler that folds them into JSON. The cost-profit report uses the same bills but first
 * shares each bill's total, discounts and VAT over its lines; the purchase-expense report has its
 * own query over receipts. Bill totals carry their sign, while a bill's tax and discount are kept
 * unsigned and get the sign back through lineSign, so refunds lower the sums. Amounts pass through
 * money() on their way into an answer.
 */
#include "routes/report_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "routes/sale_figures.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace standin {

namespace {

// The shop's calendar days first..last, both included.
struct DayRange
{
    QDate first;
    QDate last;
};

// Both ends count, so "7days" is today and the six days before it: on 10 March that is 4 to 10
// March. An unknown name gives none.
std::optional<DayRange> periodRange(const QString &period)
{
    const QDate today = ShopDay::today();
    if (period == u"today")
        return DayRange { today, today };
    if (period == u"yesterday")
        return DayRange { today.addDays(-1), today.addDays(-1) };
    if (period == u"7days")
        return DayRange { today.addDays(-6), today };
    if (period == u"28days")
        return DayRange { today.addDays(-27), today };
    if (period == u"30days")
        return DayRange { today.addDays(-29), today };
    return std::nullopt;
}

// One recorded bill as the figures count it.
struct Bill
{
    QDateTime time; // the shop's time
    // Signed: negative for a refund, unlike tax and discount below.
    double total = 0;
    qint64 userId = 0;
    QString username;
    // Empty when the sale names no customer; such a bill is left out of the unique customers.
    std::optional<qint64> customerId;
    QJsonArray items;
    double itemsTotal = 0;
    double tax = 0; // the VAT the bill collected (no sign)
    double discount = 0; // its discounts as given (no sign)
};

// None means the statement failed. A period without sales is an empty list, which the callers turn
// into zero figures.
std::optional<QList<Bill>> billsIn(QSqlDatabase &db, const DayRange &range)
{
    SqlWhere where;
    ShopDays(range.first, range.last).addTo(where, QStringLiteral("s.created_at"));
    QSqlQuery query(db);
    // The left join keeps a bill whose user row is gone, with an empty username. The time order
    // matters to costProfit, where the latest bill decides a product's label.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT s.created_at, s.total_amount, s.user_id, users.username, s.customer_id, s.record"
                           " FROM sales s LEFT JOIN users ON users.id = s.user_id")
                + where.sql() + QStringLiteral(" ORDER BY s.created_at, s.id"),
            where.values))
        return std::nullopt;
    QList<Bill> bills;
    while (query.next()) {
        Bill bill;
        bill.time = ShopDay::timeOf(query.value(0).toString());
        // Without a readable time the bill has no day, hour or weekday to be counted under, so it
        // is skipped for all figures.
        if (!bill.time.isValid())
            continue;
        bill.total = query.value(1).toDouble();
        bill.userId = query.value(2).toLongLong();
        bill.username = query.value(3).toString();
        if (!query.value(4).isNull())
            bill.customerId = query.value(4).toLongLong();
        const QJsonObject record = recordOf(query.value(5));
        bill.items = record.value(u"items").toArray();
        for (const QJsonValue &line : std::as_const(bill.items))
            bill.itemsTotal += line.toObject().value(u"total").toDouble();
        // Tax and discounts lose their sign here whichever way the record wrote them, so the sign
        // can be applied in one place later without cancelling out.
        bill.tax = std::abs(record.value(u"tax").toDouble());
        for (const QJsonValue &discount : record.value(u"discounts").toArray())
            bill.discount += std::abs(discount[u"amount"].toDouble());
        bill.discount = money(bill.discount);
        bills.append(bill);
    }
    return bills;
}

// A refund bill (negative total) takes its lines back.
double lineSign(const Bill &bill)
{
    // A bill of exactly 0 counts as a sale.
    return bill.total < 0 ? -1.0 : 1.0;
}

double lineQuantity(const Bill &bill, const QJsonObject &line)
{
    // abs() comes first so that a refund line gives the same result however it was stored: 2 or -2
    // pieces on a refund bill both become -2.
    return lineSign(bill) * std::abs(line.value(u"quantity").toDouble());
}

double lineTotal(const Bill &bill, const QJsonObject &line)
{
    return lineSign(bill) * std::abs(line.value(u"total").toDouble());
}

double marginOf(double profit, double revenue)
{
    // The margin is a percentage: a profit of 25 on a revenue of 100 gives 25. Zero revenue
    // answers 0 instead of dividing by it.
    return revenue != 0 ? money(profit / revenue * 100.0) : 0.0;
}

QHttpServerResponse badPeriod()
{
    return JsonReply::badRequest(QStringLiteral("period ไม่ถูกต้อง"));
}

using PeriodHandler = QJsonObject (*)(const QList<Bill> &, const DayRange &);

QJsonObject summaryOf(const QList<Bill> &bills, const DayRange &range)
{
    // Refunds lower the amount but not the number of sales: bills of 100, 200 and -50 give a total
    // of 250 over 2 sales, an average of 125.
    double amount = 0;
    qint64 count = 0;
    QSet<qint64> customers;
    QMap<QDate, double> byDay;
    // Every day of the range starts at 0 so that days without sales still appear, and the QMap
    // hands them back in date order.
    for (QDate day = range.first; day <= range.last; day = day.addDays(1))
        byDay.insert(day, 0.0);
    for (const Bill &bill : bills) {
        amount += bill.total;
        if (bill.total >= 0)
            ++count;
        if (bill.customerId)
            customers.insert(*bill.customerId);
        byDay[bill.time.date()] += bill.total;
    }
    QJsonArray daily;
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
        daily.append(QJsonObject { { QStringLiteral("date"), it.key().toString(Qt::ISODate) },
            { QStringLiteral("total_amount"), money(it.value()) } });
    QJsonObject data { { QStringLiteral("summary"),
        QJsonObject { { QStringLiteral("total_sales"), count }, { QStringLiteral("total_amount"), money(amount) },
            { QStringLiteral("average_sale"), count > 0 ? money(amount / double(count)) : 0.0 },
            { QStringLiteral("unique_customers"), qint64(customers.size()) } } } };
    // A one-day period has nothing to chart by day.
    if (range.first != range.last)
        data.insert(QStringLiteral("daily_breakdown"), daily);
    return data;
}

QJsonObject byHourOf(const QList<Bill> &bills, const DayRange &)
{
    QMap<int, double> hours;
    // Only hours that have a bill appear, in ascending order; an empty hour is left out, not
    // listed as 0.
    for (const Bill &bill : bills)
        hours[bill.time.time().hour()] += bill.total;
    QJsonArray list;
    for (auto it = hours.cbegin(); it != hours.cend(); ++it)
        list.append(QJsonObject {
            { QStringLiteral("hour"), it.key() }, { QStringLiteral("total_amount"), money(it.value()) } });
    return { { QStringLiteral("data"), list } };
}

QJsonObject byWeekdayOf(const QList<Bill> &bills, const DayRange &)
{
    // The order has to start with Monday: dayOfWeek() counts Monday as 1 and Sunday as 7, and the
    // code below uses that number less one as the index.
    static const char *const names[] = { "วันจันทร์", "วันอังคาร", "วันพุธ", "วันพฤหัสบดี", "วันศุกร์", "วันเสาร์", "วันอาทิตย์" };
    double totals[7] = {};
    for (const Bill &bill : bills)
        totals[bill.time.date().dayOfWeek() - 1] += bill.total;
    QJsonArray list;
    // All seven weekdays are answered, those without sales at 0.
    for (int day = 0; day < 7; ++day)
        list.append(QJsonObject { { QStringLiteral("weekday"), day + 1 },
            { QStringLiteral("weekday_name"), QString::fromUtf8(names[day]) },
            { QStringLiteral("total_amount"), money(totals[day]) } });
    return { { QStringLiteral("data"), list } };
}

// Ranked from the largest; ties by name so the answer is stable.
template <typename Entry> void rankDescending(QList<Entry> &entries)
{
    // The entries come out of a QHash in no fixed order, so the amount alone would let equal
    // entries swap places between requests. The names are unique hash keys, which makes this order
    // complete.
    std::sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
}

QJsonObject topProductsOf(const QList<Bill> &bills, const DayRange &)
{
    // Lines are grouped by the product name they recorded, so a renamed product appears under both
    // names. The amounts are the line totals; the bill's own discounts are not taken off here.
    QHash<QString, double> totals;
    for (const Bill &bill : bills)
        for (const QJsonValue &value : bill.items) {
            const QJsonObject line = value.toObject();
            totals[line.value(u"product_name").toString()] += lineTotal(bill, line);
        }
    QList<QPair<QString, double>> ranked;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        ranked.append({ it.key(), it.value() });
    rankDescending(ranked);
    QJsonArray list;
    double others = 0;
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        // Ranks 1 to 10 get their own entry and the rest are summed: 12 products give 11 entries,
        // the last one holding ranks 11 and 12 together.
        if (i < 10)
            list.append(QJsonObject { { QStringLiteral("product_name"), ranked.at(i).first },
                { QStringLiteral("total_sales"), money(ranked.at(i).second) } });
        else
            others += ranked.at(i).second;
    }
    // Added after the ranking, so this entry stays last even when its sum is larger than the first
    // one. With ten products or fewer it is left out.
    if (ranked.size() > 10)
        list.append(QJsonObject { { QStringLiteral("product_name"), QStringLiteral("อื่นๆ") },
            { QStringLiteral("total_sales"), money(others) } });
    return { { QStringLiteral("data"), list } };
}

QJsonObject byStaffOf(const QList<Bill> &bills, const DayRange &)
{
    // A refund counts against the user recorded on the refund bill. Bills without a known user
    // share one entry with an empty name.
    QHash<QString, double> totals;
    for (const Bill &bill : bills)
        totals[bill.username] += bill.total;
    QList<QPair<QString, double>> ranked;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        ranked.append({ it.key(), it.value() });
    rankDescending(ranked);
    QJsonArray list;
    for (const auto &entry : std::as_const(ranked))
        list.append(QJsonObject {
            { QStringLiteral("username"), entry.first }, { QStringLiteral("total_amount"), money(entry.second) } });
    return { { QStringLiteral("data"), list } };
}

QHttpServerResponse periodFigures(
    QSqlDatabase &db, const RequestContext &ctx, PeriodHandler handler, const QStringList &periods)
{
    // Each route passes the periods it accepts, so a name periodRange knows can still be refused:
    // "28days" works for the weekday figures but not for the summary.
    const QString period = ctx.queryValue(QStringLiteral("period"));
    const std::optional<DayRange> range = periods.contains(period) ? periodRange(period) : std::nullopt;
    if (!range)
        return badPeriod();
    const std::optional<QList<Bill>> bills = billsIn(db, *range);
    if (!bills)
        return databaseFailure();
    return JsonReply::success(handler(*bills, *range));
}

// The report query: both dates and a known grouping, or a refusal.
struct ReportQuery
{
    DayRange range;
    QString groupBy;
    // Empty when the query can be used. Check it before reading the other members, which may hold
    // invalid dates.
    QString refusal;
};

ReportQuery reportQuery(const RequestContext &ctx)
{
    ReportQuery q;
    // A missing or malformed date becomes an invalid QDate, which the check below turns into the
    // refusal.
    q.range.first = QDate::fromString(ctx.queryValue(QStringLiteral("start_date")), Qt::ISODate);
    q.range.last = QDate::fromString(ctx.queryValue(QStringLiteral("end_date")), Qt::ISODate);
    // Leaving group_by out means "date", while an unknown value is refused.
    q.groupBy = ctx.hasQuery(QStringLiteral("group_by")) ? ctx.queryValue(QStringLiteral("group_by"))
                                                         : QStringLiteral("date");
    static const QStringList groupings { QStringLiteral("date"), QStringLiteral("month"), QStringLiteral("year"),
        QStringLiteral("product") };
    // Equal dates are allowed and mean a report of one day.
    if (!q.range.first.isValid() || !q.range.last.isValid() || q.range.first > q.range.last)
        q.refusal = QStringLiteral("start_date และ end_date ต้องเป็นวันที่ yyyy-MM-dd");
    else if (!groupings.contains(q.groupBy))
        q.refusal = QStringLiteral("group_by ต้องเป็น date, month, year หรือ product");
    return q;
}

QString periodKey(const QDate &day, const QString &groupBy)
{
    // The keys start with the year and pad the month and day, so sorting them as text is sorting
    // by time: "2025-09" comes before "2025-10". The QMaps of both reports depend on this.
    if (groupBy == u"month")
        return day.toString(QStringLiteral("yyyy-MM"));
    if (groupBy == u"year")
        return day.toString(QStringLiteral("yyyy"));
    return day.toString(Qt::ISODate);
}

struct ProfitGroup
{
    // The product's name or the period key, depending on the grouping.
    QString label;
    double sales = 0; // the bills' totals, discounts off and VAT in, as the sales report counts them
    double discount = 0;
    double tax = 0;
    double cost = 0;
    // A set, so a bill with several lines in the same group is counted once.
    QSet<QString> bills;
};

// A bill's VAT shared over its taxed lines in proportion to what they took, the remainder on
// the last taxed one; 0 for an untaxed line.
QList<double> taxSharesOf(const Bill &bill, const QList<double> &taken)
{
    // taken runs parallel to bill.items, one amount for each line. With VAT of 7 and lines that
    // took 50 (taxed), 30 (untaxed) and 57 (taxed), the base is 107: the first gets 3.27, the
    // second 0 and the last 7 - 3.27 = 3.73.
    QList<double> shares(taken.size(), 0.0);
    double base = 0;
    qsizetype last = -1;
    // A line without a use_tax flag counts as taxed. The loop also notes the last taxed line,
    // which will absorb the rounding.
    for (qsizetype i = 0; i < taken.size(); ++i)
        if (bill.items.at(i)[u"use_tax"].toBool(true)) {
            base += taken.at(i);
            last = i;
        }
    double shared = 0;
    // last stays -1 when no line is taxed; the loop then does not run and all shares remain 0.
    for (qsizetype i = 0; i <= last; ++i) {
        if (!bill.items.at(i)[u"use_tax"].toBool(true))
            continue;
        // Giving the last line the remainder makes the shares add up to the bill's VAT to the
        // cent. The test for the last line comes before the one for a zero base, so the VAT is
        // still placed when the taxed lines took nothing.
        shares[i] = i == last ? money(std::abs(bill.tax) - shared)
            : base != 0       ? money(std::abs(bill.tax) * taken.at(i) / base)
                              : 0.0;
        shared = money(shared + shares.at(i));
    }
    return shares;
}

QHttpServerResponse costProfit(QSqlDatabase &db, const RequestContext &ctx)
{
    const ReportQuery q = reportQuery(ctx);
    if (!q.refusal.isEmpty())
        return JsonReply::badRequest(q.refusal);
    const std::optional<QList<Bill>> bills = billsIn(db, q.range);
    QSqlQuery query(db);
    if (!bills || !ResourceSql::run(query, QStringLiteral("SELECT id, cost FROM products"), {}))
        return databaseFailure();
    // Today's product costs, used only for lines that did not record their own.
    QHash<qint64, double> costs;
    while (query.next())
        costs.insert(query.value(0).toLongLong(), query.value(1).toDouble());

    // Sorted by key, which puts periods in time order. Product keys are ids as text, and their
    // order only settles ties in the ranking further down.
    QMap<QString, ProfitGroup> groups;
    qint64 transactions = 0;
    for (qsizetype at = 0; at < bills->size(); ++at) {
        const Bill &bill = bills->at(at);
        // The position in the list identifies the bill, as Bill carries no id. It only has to be
        // unique within this request.
        const QString billKey = QString::number(at);
        // Refunds are left out of this count, but a group's transaction_count includes them, and
        // one bill can fall into several product groups. The groups' counts therefore need not add
        // up to this number.
        if (bill.total >= 0)
            ++transactions;
        // The bill's total, its discounts and its VAT shared over its lines, so each group's
        // figures add up to the bill's.
        QList<double> lineTotals;
        // The shares are all worked out on unsigned amounts; lineSign is applied once, when they
        // are added to the group.
        for (const QJsonValue &value : bill.items)
            lineTotals.append(std::abs(value[u"total"].toDouble()));
        const QList<double> discounts = SaleFigures::discountShares(lineTotals, bill.discount);
        const QList<double> taken = SaleFigures::discountShares(lineTotals, std::abs(bill.total));
        const QList<double> taxes = taxSharesOf(bill, taken);
        for (qsizetype i = 0; i < bill.items.size(); ++i) {
            const QJsonObject line = bill.items.at(i).toObject();
            const qint64 product = line.value(u"product_id").toInteger();
            // A line without a product_id reads as 0, so such lines gather in one product group.
            const QString key
                = q.groupBy == u"product" ? QString::number(product) : periodKey(bill.time.date(), q.groupBy);
            ProfitGroup &group = groups[key];
            // Overwritten by each line, so a product renamed during the period shows the name from
            // its latest bill.
            group.label = q.groupBy == u"product" ? line.value(u"product_name").toString() : key;
            group.sales += lineSign(bill) * taken.at(i);
            group.discount += lineSign(bill) * discounts.at(i);
            group.tax += lineSign(bill) * taxes.at(i);
            // The cost the line was sold at; a line recorded before that was kept takes today's.
            const double unitCost
                = line.value(u"cost").isDouble() ? line.value(u"cost").toDouble() : costs.value(product);
            // The quantity is negative on a refund, so the cost of returned goods comes off again.
            group.cost += lineQuantity(bill, line) * unitCost;
            group.bills.insert(billKey);
        }
    }
    QList<ProfitGroup> ordered = groups.values();
    // Only products are ranked by sales; period groups keep their time order. The stable sort
    // leaves equal sales in key order.
    if (q.groupBy == u"product")
        std::stable_sort(ordered.begin(), ordered.end(),
            [](const ProfitGroup &a, const ProfitGroup &b) { return a.sales > b.sales; });
    // Profit is what the sales brought in net of their discounts and of the VAT they collect for
    // the state, less what the goods cost, for VAT-inclusive and VAT-exclusive bills alike.
    const auto figures = [](double sales, double discount, double tax, double cost) {
        // The discount is reported but not subtracted, because sales are already counted after it.
        // Sales of 107 with 7 of tax and a cost of 60 give a revenue of 100, a profit of 40 and a
        // margin of 40.
        const double revenue = money(sales - tax);
        const double profit = money(revenue - cost);
        return QJsonObject { { QStringLiteral("total_sales"), money(sales) },
            { QStringLiteral("total_discount"), money(discount) }, { QStringLiteral("total_tax"), money(tax) },
            { QStringLiteral("net_revenue"), revenue }, { QStringLiteral("total_cost"), money(cost) },
            { QStringLiteral("total_profit"), profit },
            { QStringLiteral("profit_margin"), marginOf(profit, revenue) } };
    };
    QJsonArray items;
    double sales = 0;
    double discount = 0;
    double tax = 0;
    double cost = 0;
    // The summary adds the groups' unrounded sums, so the rounding of the single entries does not
    // pile up in it.
    for (const ProfitGroup &group : std::as_const(ordered)) {
        sales += group.sales;
        discount += group.discount;
        tax += group.tax;
        cost += group.cost;
        QJsonObject item = figures(group.sales, group.discount, group.tax, group.cost);
        item.insert(QStringLiteral("label"), group.label);
        item.insert(QStringLiteral("transaction_count"), qint64(group.bills.size()));
        items.append(item);
    }
    // Running the totals through the same function gives the margin of the whole period, not an
    // average of the groups' margins.
    QJsonObject summary = figures(sales, discount, tax, cost);
    summary.insert(QStringLiteral("total_transactions"), transactions);
    return JsonReply::success(QJsonObject { { QStringLiteral("report_type"), QStringLiteral("cost_profit") },
        { QStringLiteral("group_by"), q.groupBy },
        { QStringLiteral("period"),
            QJsonObject { { QStringLiteral("start_date"), q.range.first.toString(Qt::ISODate) },
                { QStringLiteral("end_date"), q.range.last.toString(Qt::ISODate) } } },
        { QStringLiteral("summary"), summary }, { QStringLiteral("data"), items } });
}

// The report's "total_quantity" is a JSON integer: received quantities rounded once, after summing.
qint64 wholeQuantity(double quantity)
{
    // Rounding after the sum matters for fractions: 0.4 and 0.4 make 0.8 and answer 1, while
    // rounding each first would answer 0. Halves go away from zero, so 2.5 becomes 3.
    return std::llround(quantity);
}

struct ExpenseGroup
{
    // A number when grouping by product, otherwise the period's text.
    QJsonValue key;
    QString label;
    // Filled only when grouping by product.
    QString barcode;
    double quantity = 0;
    double expense = 0;
    // Distinct order ids: an order received in three deliveries within the group is one purchase.
    QSet<qint64> orders;
};

QHttpServerResponse purchaseExpense(QSqlDatabase &db, const RequestContext &ctx)
{
    const ReportQuery q = reportQuery(ctx);
    if (!q.refusal.isEmpty())
        return JsonReply::badRequest(q.refusal);
    QSqlQuery query(db);
    // Every receipt line at its real received quantity, partial receipts included; an order
    // received before receipts were kept line by line counts its lines as received.
    if (!ResourceSql::run(query,
            QStringLiteral(
                "SELECT r.purchase_order_id, r.received_date, r.product_id, p.name, p.barcode, r.quantity, i.unit_cost,"
                " o.is_tax_exclusive, o.subtotal, o.tax"
                " FROM purchase_order_receipts r JOIN purchase_order_items i ON i.id = r.purchase_order_item_id"
                " JOIN purchase_orders o ON o.id = r.purchase_order_id"
                " LEFT JOIN products p ON p.id = r.product_id"
                " UNION ALL"
                " SELECT o.id, o.received_at, i.product_id, p.name, p.barcode,"
                " CASE WHEN COALESCE(i.received_quantity, 0) > 0 THEN i.received_quantity ELSE i.quantity END,"
                " i.unit_cost, o.is_tax_exclusive, o.subtotal, o.tax"
                " FROM purchase_orders o JOIN purchase_order_items i ON i.purchase_order_id = o.id"
                " LEFT JOIN products p ON p.id = i.product_id"
                " WHERE o.status = 'received' AND o.received_at IS NOT NULL"
                " AND NOT EXISTS (SELECT 1 FROM purchase_order_receipts r WHERE r.purchase_order_id = o.id)"
                " ORDER BY 2"),
            {}))
        return databaseFailure();
    QMap<QString, ExpenseGroup> groups;
    QSet<qint64> orders;
    double quantity = 0;
    double expense = 0;
    while (query.next()) {
        // A receipt carries its shop day; an older order the instant it was received.
        const QString when = query.value(1).toString();
        // Ten characters are a plain "yyyy-MM-dd". Anything else is read as an instant and turned
        // into the shop's day, which may differ from the date written in the text.
        const QDate day = when.size() == 10 ? QDate::fromString(when, Qt::ISODate) : ShopDay::dayOf(when);
        if (!day.isValid() || day < q.range.first || day > q.range.last)
            continue;
        const qint64 order = query.value(0).toLongLong();
        const qint64 product = query.value(2).toLongLong();
        const double pieces = query.value(5).toDouble();
        // Every order's expense net of VAT: an order priced with VAT in is brought to its net by
        // its own subtotal and tax.
        const double subtotal = query.value(8).toDouble();
        const double orderTax = query.value(9).toDouble();
        // For an order with a subtotal of 200 and 14 of tax the factor is 200 / 214, so a unit
        // cost of 10.70 counts as 10.00. Orders priced without VAT, or with no tax or subtotal,
        // keep the factor 1, which also rules out a division by zero.
        const double net = query.value(7).toInt() == 0 && subtotal > 0 && orderTax > 0 && subtotal + orderTax > 0
            ? subtotal / (subtotal + orderTax)
            : 1.0;
        const double spent = pieces * query.value(6).toDouble() * net;
        const bool byProduct = q.groupBy == u"product";
        const QString key = byProduct ? QString::number(product) : periodKey(day, q.groupBy);
        ExpenseGroup &group = groups[key];
        group.key = byProduct ? QJsonValue(product) : QJsonValue(key);
        group.label = byProduct ? query.value(3).toString() : key;
        group.barcode = byProduct ? query.value(4).toString() : QString();
        group.quantity += pieces;
        group.expense += spent;
        // Kept per group and for the whole report, because an order delivered over two months
        // belongs to both month groups but is one purchase in the summary.
        group.orders.insert(order);
        orders.insert(order);
        quantity += pieces;
        expense += spent;
    }
    QList<ExpenseGroup> ordered = groups.values();
    // As in the profit report, only products are ranked, here by expense; periods stay in time
    // order.
    if (q.groupBy == u"product")
        std::stable_sort(ordered.begin(), ordered.end(),
            [](const ExpenseGroup &a, const ExpenseGroup &b) { return a.expense > b.expense; });
    QJsonArray items;
    for (const ExpenseGroup &group : std::as_const(ordered)) {
        // The average is per distinct order and not per receipt: 300 spent over 2 orders gives
        // 150, however many deliveries there were.
        QJsonObject item { { QStringLiteral("group_key"), group.key }, { QStringLiteral("label"), group.label },
            { QStringLiteral("total_quantity"), wholeQuantity(group.quantity) },
            { QStringLiteral("total_expense"), money(group.expense) },
            { QStringLiteral("purchase_count"), qint64(group.orders.size()) },
            { QStringLiteral("average_expense_per_purchase"),
                group.orders.isEmpty() ? 0.0 : money(group.expense / double(group.orders.size())) } };
        // The key is left out for period groups and for products without a barcode.
        if (!group.barcode.isEmpty())
            item.insert(QStringLiteral("barcode"), group.barcode);
        items.append(item);
    }
    // average_expense_per_group divides by the groups that appear in the data, so a month without
    // purchases does not lower it. A report without groups answers 0.
    return JsonReply::success(QJsonObject { { QStringLiteral("report_type"), QStringLiteral("purchase_expense") },
        { QStringLiteral("group_by"), q.groupBy },
        { QStringLiteral("period"),
            QJsonObject { { QStringLiteral("start_date"), q.range.first.toString(Qt::ISODate) },
                { QStringLiteral("end_date"), q.range.last.toString(Qt::ISODate) } } },
        { QStringLiteral("summary"),
            QJsonObject { { QStringLiteral("total_expense"), money(expense) },
                { QStringLiteral("total_quantity"), wholeQuantity(quantity) },
                { QStringLiteral("total_purchases"), qint64(orders.size()) },
                { QStringLiteral("average_expense_per_group"),
                    ordered.isEmpty() ? 0.0 : money(expense / double(ordered.size())) } } },
        { QStringLiteral("data"), items } });
}

} // namespace

void ReportRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    const QStringList dashboardPeriods { QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("7days"),
        QStringLiteral("30days") };
    // Whole weeks only, so each weekday occurs equally often in the range (once or four times) and
    // the seven totals can be compared.
    const QStringList weekdayPeriods { QStringLiteral("7days"), QStringLiteral("28days") };
    // Binds a handler to the periods its route accepts. Everything is captured by value because
    // the routes go on being called after install has returned.
    const auto figures = [connection](PeriodHandler handler, QStringList periods) {
        return [connection, handler, periods](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return periodFigures(db, ctx, handler, periods);
        };
    };
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/dashboard/summary"), figures(&summaryOf, dashboardPeriods));
    router.addRoute(
        HttpMethod::Get, QStringLiteral("/api/dashboard/sales-by-hour"), figures(&byHourOf, dashboardPeriods));
    router.addRoute(
        HttpMethod::Get, QStringLiteral("/api/dashboard/sales-by-weekday"), figures(&byWeekdayOf, weekdayPeriods));
    router.addRoute(
        HttpMethod::Get, QStringLiteral("/api/dashboard/top-products"), figures(&topProductsOf, dashboardPeriods));
    router.addRoute(
        HttpMethod::Get, QStringLiteral("/api/dashboard/sales-by-staff"), figures(&byStaffOf, dashboardPeriods));
    // The reports read their own dates and grouping from the request, so unlike the dashboard
    // handlers they get the database and the request directly.
    const auto report = [connection](QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        return [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        };
    };
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/sales/reports/cost-profit"), report(&costProfit));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/sales/reports/purchase-expense"), report(&purchaseExpense));
}

} // namespace standin
