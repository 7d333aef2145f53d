/*
 * Answers the shop's read-only sales reports, four as JSON and two as spreadsheet downloads. Every
 * handler reads the requested days, loads their bills through SoldBills and then folds them into
 * rows, so the reports rest on the same bill data. The JSON reports collect raw sums in maps keyed
 * so that iteration already gives the wanted order, and pass the amounts through money() only when
 * the answer is written. Refunds come in the same list: their amounts enter the sums, but they are
 * left out of the bill counts. The install step at the end wraps each handler so that it gets the
 * database connection by name on every request.
 */
#include "routes/sales_report_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "routes/sheet_workbook.h"
#include "routes/sold_bills.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace standin {

namespace {

// Running sums of one row of the summary report, filled by addBill() and written by groupJson().
// The sums stay unrounded while bills are added, so small shares do not lose fractions on the way.
struct SalesGroup
{
    // A number for a product or customer, text for a time group and JSON null for bills without a
    // customer, hence the loose type.
    QJsonValue key;
    QString sortKey;
    QString label;
    // Ids rather than a counter, because addBill() runs once per line under the product grouping:
    // a bill with two lines of one product must still count once.
    QSet<qint64> bills;
    double subtotal = 0;
    double tax = 0;
    double sales = 0;
    double received = 0;
    double change = 0;
    // Filled only under the product grouping, as is the barcode; the phone only under the customer
    // grouping.
    double quantity = 0;
    QString barcode;
    QString phone;
};

// Takes Qt's day number, 1 for Monday to 7 for Sunday, and shifts it onto the array: 1 gives (1 +
// 6) % 7 = 0, the first name, and 7 gives 13 % 7 = 6, the last.
QString weekdayName(int day)
{
    static const char *const names[] = { "วันจันทร์", "วันอังคาร", "วันพุธ", "วันพฤหัสบดี", "วันศุกร์", "วันเสาร์", "วันอาทิตย์" };
    return QString::fromUtf8(names[(day + 6) % 7]);
}

// The group of a bill under a time grouping: its key (sorts in time order) and label.
std::pair<QString, QString> timeGroupOf(const SoldBill &bill, const QString &groupBy)
{
    const QDate day = bill.time.date();
    // Year before month in the key makes text order equal time order; the label's "MM/yyyy" would
    // put 01/2025 before 12/2024.
    if (groupBy == u"month")
        return { day.toString(QStringLiteral("yyyy-MM")), day.toString(QStringLiteral("MM/yyyy")) };
    // Bills of the same weekday in different weeks share one group, and the single digit key sorts
    // Monday first.
    if (groupBy == u"weekday")
        return { QString::number(day.dayOfWeek()), weekdayName(day.dayOfWeek()) };
    if (groupBy == u"hour") {
        // The padding keeps text order right: "09" sorts before "10", while a bare "9" would come
        // after it. Like weekdays, the same hour of different days falls into one group.
        const QString hour = QString::number(bill.time.time().hour()).rightJustified(2, u'0');
        return { hour, hour + QStringLiteral(":00") };
    }
    return { day.toString(Qt::ISODate), day.toString(QStringLiteral("dd/MM/yyyy")) };
}

void addBill(SalesGroup &group, const SoldBill &bill, double share)
{
    // A refund takes its amounts back but is no bill of its own.
    if (!bill.isRefund())
        group.bills.insert(bill.id);
    // A bill with total 0 has no ratio to take, so it adds nothing to subtotal, tax or payments,
    // though it still counts as a bill. When share and total are both negative the ratio is
    // positive, and the signs come from the bill's own amounts.
    const double part = bill.total != 0 ? share / bill.total : 0.0;
    group.sales += share;
    group.subtotal += bill.subtotal * part;
    group.tax += bill.tax * part;
    for (const SoldPayment &payment : bill.payments) {
        group.received += payment.received * part;
        group.change += payment.change * part;
    }
}

// Turns the finished sums into one answer row. The average divides net sales, refunds included, by
// the bills that are not refunds, so a group holding only refunds has a count of 0 and reports 0
// instead of dividing by it.
QJsonObject groupJson(const SalesGroup &group, const QString &groupBy)
{
    const qint64 count = qint64(group.bills.size());
    QJsonObject item { { QStringLiteral("group_key"), group.key }, { QStringLiteral("label"), group.label },
        { QStringLiteral("transaction_count"), count }, { QStringLiteral("total_subtotal"), money(group.subtotal) },
        { QStringLiteral("total_tax"), money(group.tax) }, { QStringLiteral("total_sales"), money(group.sales) },
        { QStringLiteral("total_received"), money(group.received) },
        { QStringLiteral("total_change"), money(group.change) },
        { QStringLiteral("average_sale"), count > 0 ? money(group.sales / double(count)) : 0.0 } };
    if (groupBy == u"product") {
        if (!group.barcode.isEmpty())
            item.insert(QStringLiteral("barcode"), group.barcode);
        item.insert(QStringLiteral("total_quantity"), group.quantity);
        // The average price is weighted by quantity: 2 pieces for 30 and 1 for 12 give 42 / 3 =
        // 14. Refunded pieces can bring the quantity back to 0, which is why it is tested first.
        item.insert(QStringLiteral("average_price"), group.quantity != 0 ? money(group.sales / group.quantity) : 0.0);
    }
    if (groupBy == u"customer" && !group.phone.isEmpty())
        item.insert(QStringLiteral("phone"), group.phone);
    return item;
}

// Sales per time group, product or customer. One pass over the bills fills both the overall totals
// and the groups, and the grouping decides only which group or groups a bill goes to.
QHttpServerResponse summary(QSqlDatabase &db, const RequestContext &ctx)
{
    static const QStringList groupings { QStringLiteral("date"), QStringLiteral("month"), QStringLiteral("weekday"),
        QStringLiteral("hour"), QStringLiteral("product"), QStringLiteral("customer") };
    const QString groupBy = ctx.hasQuery(QStringLiteral("group_by")) ? ctx.queryValue(QStringLiteral("group_by"))
                                                                     : QStringLiteral("date");
    // Checked before any bill is loaded; the code below treats whatever is not product or customer
    // as a time grouping.
    if (!groupings.contains(groupBy))
        return JsonReply::badRequest(QStringLiteral("group_by ไม่ถูกต้อง"));
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    const std::optional<QList<SoldBill>> bills = SoldBills::load(db, *days);
    if (!bills)
        return databaseFailure();
    // Fetched once for all products, so that the loop over the lines needs no query of its own.
    const QHash<qint64, QString> barcodes = SalesReportRoutes::barcodes(db);

    // A sorted map, because the time groupings rely on key order for their output.
    QMap<QString, SalesGroup> groups;
    double total = 0;
    double tax = 0;
    qint64 transactions = 0;
    for (const SoldBill &bill : *bills) {
        // The totals are taken from the bills and not from the groups. A bill with two products is
        // in two groups, each counting it as 1, yet it is one transaction here.
        total += bill.total;
        tax += bill.tax;
        if (!bill.isRefund())
            ++transactions;
        if (groupBy == u"product") {
            for (const QJsonValue &value : bill.items) {
                const QJsonObject line = value.toObject();
                // A line without a numeric product id reads as 0, so such lines gather in one
                // group.
                const qint64 product = line.value(u"product_id").toInteger();
                SalesGroup &group = groups[QString::number(product)];
                group.key = product;
                // Set again on each line, so a product whose name differs between bills shows the
                // name from the last one processed.
                group.label = line.value(u"product_name").toString();
                group.barcode = barcodes.value(product);
                group.quantity += bill.lineQuantity(line);
                // Only the line's share of the bill is added, so a bill's money is spread over its
                // products and not repeated in full for each.
                addBill(group, bill, bill.lineShare(line));
            }
            continue;
        }
        if (groupBy == u"customer") {
            // Bills without a customer all get the empty key and form one group, with a null
            // group_key and a general customer label.
            const QString key = bill.customerId ? QString::number(*bill.customerId) : QString();
            SalesGroup &group = groups[key];
            group.key = bill.customerId ? QJsonValue(*bill.customerId) : QJsonValue();
            group.label = bill.customerId ? bill.customerName : QStringLiteral("ลูกค้าทั่วไป");
            group.phone = bill.customerPhone;
            addBill(group, bill, bill.total);
            continue;
        }
        const auto [key, label] = timeGroupOf(bill, groupBy);
        SalesGroup &group = groups[key];
        group.key = key;
        group.label = label;
        addBill(group, bill, bill.total);
    }
    // The values come out in key order, which is already time order for dates, months, weekdays
    // and hours.
    QList<SalesGroup> ordered = groups.values();
    // Products and customers are ranked by sales instead. The sort is stable, so equal sales keep
    // key order, which is text order here: id 10 comes before id 9.
    if (groupBy == u"product" || groupBy == u"customer")
        std::stable_sort(
            ordered.begin(), ordered.end(), [](const SalesGroup &a, const SalesGroup &b) { return a.sales > b.sales; });
    QJsonArray data;
    for (const SalesGroup &group : std::as_const(ordered))
        data.append(groupJson(group, groupBy));
    // The average per group divides by the groups that have bills, not by the days asked for: 300
    // sold on two days of a week gives 150.
    return JsonReply::success(QJsonObject { { QStringLiteral("report_type"), QStringLiteral("sales_summary") },
        { QStringLiteral("group_by"), groupBy }, { QStringLiteral("period"), SalesReportRoutes::periodOf(ctx) },
        { QStringLiteral("summary"),
            QJsonObject { { QStringLiteral("total_sales"), money(total) }, { QStringLiteral("total_tax"), money(tax) },
                { QStringLiteral("total_transactions"), transactions },
                { QStringLiteral("average_per_group"),
                    ordered.isEmpty() ? 0.0 : money(total / double(ordered.size())) } } },
        { QStringLiteral("data"), data } });
}

// Takings of one payment method, either within one period or over the whole report; addPayment()
// fills both kinds in the same way.
struct MethodFigures
{
    // 0 stands for a payment that names no method.
    qint64 id = 0;
    QString name;
    qint64 count = 0;
    double amount = 0;
    // The least and most mean something only once count is above 0, since addPayment() sets them
    // from the first payment.
    double least = 0;
    double most = 0;
};

// A payment as it counts: what stayed with the shop (the change handed back is not takings).
double takenOf(const SoldPayment &payment)
{
    return payment.amount - payment.change;
}

// Counts payments, not bills: a bill paid half in cash and half by card adds one to each of two
// methods. Payments on refunds are counted too.
void addPayment(QMap<qint64, MethodFigures> &methods, const SoldPayment &payment)
{
    const qint64 id = payment.methodId.value_or(0);
    MethodFigures &figures = methods[id];
    const double taken = takenOf(payment);
    // The first payment sets both bounds. Starting from the default 0 instead, payments of 80 and
    // 50 would report a minimum of 0.
    if (figures.count == 0) {
        figures.least = taken;
        figures.most = taken;
    }
    figures.id = id;
    figures.name = payment.methodName.isEmpty() ? QStringLiteral("ไม่ระบุ") : payment.methodName;
    figures.least = std::min(figures.least, taken);
    figures.most = std::max(figures.most, taken);
    figures.amount += taken;
    ++figures.count;
}

// A percentage, so 30 of 120 gives 25. A whole of 0, as when refunds cancel the sales, gives 0
// rather than a division by zero.
double shareOf(double part, double whole)
{
    return whole != 0 ? money(part / whole * 100.0) : 0.0;
}

// Largest takings first; ties by id so the answer is stable.
QList<MethodFigures> rankedMethods(const QMap<qint64, MethodFigures> &methods)
{
    // The map hands the methods out by ascending id, and the stable sort keeps that order among
    // equal amounts. Both are needed for the tie rule.
    QList<MethodFigures> ranked = methods.values();
    std::stable_sort(ranked.begin(), ranked.end(),
        [](const MethodFigures &a, const MethodFigures &b) { return a.amount > b.amount; });
    return ranked;
}

// The text returned is both the map key and the period shown in the answer, so the dated forms put
// the year first to sort in time order. For terminals it is the name, and bills without one share
// a fallback label.
QString paymentPeriodOf(const SoldBill &bill, const QString &groupBy)
{
    if (groupBy == u"month")
        return bill.time.date().toString(QStringLiteral("yyyy-MM"));
    if (groupBy == u"year")
        return bill.time.date().toString(QStringLiteral("yyyy"));
    if (groupBy == u"terminal")
        return bill.terminalName.isEmpty() ? QStringLiteral("ไม่ระบุจุดขาย") : bill.terminalName;
    return bill.time.date().toString(Qt::ISODate);
}

// Takings per payment method, for each period and for the whole range. It works on payments alone,
// so a bill without payments leaves no trace in it.
QHttpServerResponse paymentMethods(QSqlDatabase &db, const RequestContext &ctx)
{
    static const QStringList groupings { QStringLiteral("date"), QStringLiteral("month"), QStringLiteral("year"),
        QStringLiteral("terminal") };
    const QString groupBy = ctx.hasQuery(QStringLiteral("group_by")) ? ctx.queryValue(QStringLiteral("group_by"))
                                                                     : QStringLiteral("date");
    if (!groupings.contains(groupBy))
        return JsonReply::badRequest(QStringLiteral("group_by ไม่ถูกต้อง"));
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    const std::optional<QList<SoldBill>> bills = SoldBills::load(db, *days);
    if (!bills)
        return databaseFailure();
    QMap<QString, QMap<qint64, MethodFigures>> periods;
    QMap<qint64, MethodFigures> all;
    for (const SoldBill &bill : *bills)
        for (const SoldPayment &payment : bill.payments) {
            // The same payment goes into its period and into the overall map, so the summary and
            // the periods cover the same payments.
            addPayment(periods[paymentPeriodOf(bill, groupBy)], payment);
            addPayment(all, payment);
        }
    QJsonArray data;
    for (auto period = periods.cbegin(); period != periods.cend(); ++period) {
        double total = 0;
        qint64 count = 0;
        // The period's total has to be complete before the details are built, because each
        // method's percentage is measured against it.
        for (const MethodFigures &figures : period.value()) {
            total += figures.amount;
            count += figures.count;
        }
        QJsonArray details;
        // A method is in the map only after addPayment() has counted a payment for it, so its
        // count is at least 1 and the average needs no zero test.
        for (const MethodFigures &figures : rankedMethods(period.value()))
            details.append(QJsonObject { { QStringLiteral("method_id"), figures.id },
                { QStringLiteral("method_name"), figures.name }, { QStringLiteral("transaction_count"), figures.count },
                { QStringLiteral("total_amount"), money(figures.amount) },
                { QStringLiteral("average_amount"), money(figures.amount / double(figures.count)) },
                { QStringLiteral("min_amount"), money(figures.least) },
                { QStringLiteral("max_amount"), money(figures.most) },
                { QStringLiteral("percentage"), shareOf(figures.amount, total) } });
        data.append(QJsonObject { { QStringLiteral("period"), period.key() },
            { QStringLiteral("period_total_amount"), money(total) },
            { QStringLiteral("period_total_transactions"), count }, { QStringLiteral("payment_methods"), details } });
    }
    double total = 0;
    qint64 count = 0;
    for (const MethodFigures &figures : std::as_const(all)) {
        total += figures.amount;
        count += figures.count;
    }
    QJsonArray summaries;
    for (const MethodFigures &figures : rankedMethods(all))
        summaries.append(QJsonObject { { QStringLiteral("method_id"), figures.id },
            { QStringLiteral("method_name"), figures.name }, { QStringLiteral("total_transactions"), figures.count },
            { QStringLiteral("total_amount"), money(figures.amount) },
            { QStringLiteral("percentage"), shareOf(figures.amount, total) } });
    // Here the count can be 0, when the range holds no payments, so this average is guarded.
    return JsonReply::success(QJsonObject { { QStringLiteral("report_type"), QStringLiteral("payment_methods") },
        { QStringLiteral("group_by"), groupBy }, { QStringLiteral("period"), SalesReportRoutes::periodOf(ctx) },
        { QStringLiteral("summary"),
            QJsonObject { { QStringLiteral("total_amount"), money(total) },
                { QStringLiteral("total_transactions"), count },
                { QStringLiteral("unique_payment_methods"), qint64(all.size()) },
                { QStringLiteral("average_amount_per_transaction"), count > 0 ? money(total / double(count)) : 0.0 },
                { QStringLiteral("payment_methods_summary"), summaries } } },
        { QStringLiteral("data"), data } });
}

// Sums of one terminal in one day, month or year. Whole bills are added, so no proportional split
// as in addBill() is needed.
struct TerminalPeriod
{
    QString label;
    QSet<qint64> bills;
    double subtotal = 0;
    double tax = 0;
    double sales = 0;
    double received = 0;
    double change = 0;
};

struct TerminalFigures
{
    qint64 id = 0;
    QString name;
    // Keyed by a year-first text, so the periods of a terminal are listed in time order.
    QMap<QString, TerminalPeriod> periods;
};

// Sales per terminal, each broken down by period. Bills fill a two-level map first, and the
// terminal and overall totals are then summed upwards from the periods.
QHttpServerResponse posTerminals(QSqlDatabase &db, const RequestContext &ctx)
{
    static const QStringList groupings { QStringLiteral("day"), QStringLiteral("month"), QStringLiteral("year") };
    const QString groupBy
        = ctx.hasQuery(QStringLiteral("group_by")) ? ctx.queryValue(QStringLiteral("group_by")) : QStringLiteral("day");
    if (!groupings.contains(groupBy))
        return JsonReply::badRequest(QStringLiteral("group_by ต้องเป็น day, month หรือ year"));
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    const std::optional<QList<SoldBill>> bills = SoldBills::load(db, *days);
    if (!bills)
        return databaseFailure();
    // A bill counts for the terminal of the shift it was sold in; one sold outside a shift has none.
    QMap<qint64, TerminalFigures> terminals;
    for (const SoldBill &bill : *bills) {
        // Skipped bills are missing from the overall totals as well, so this report can show less
        // than the summary report for the same days.
        if (!bill.terminalId)
            continue;
        TerminalFigures &terminal = terminals[*bill.terminalId];
        terminal.id = *bill.terminalId;
        terminal.name = bill.terminalName;
        const QDate day = bill.time.date();
        const QString key = groupBy == u"month" ? day.toString(QStringLiteral("yyyy-MM"))
            : groupBy == u"year"                ? day.toString(QStringLiteral("yyyy"))
                                                : day.toString(Qt::ISODate);
        // Creates the period on its first bill, so a period without bills has no entry instead of
        // a row of zeros.
        TerminalPeriod &period = terminal.periods[key];
        // The label is for reading and the key for sorting: a day has the key 2024-03-05 and the
        // label 05/03/2024. For a year both are the same.
        period.label = groupBy == u"month" ? day.toString(QStringLiteral("MM/yyyy"))
            : groupBy == u"year"           ? key
                                           : day.toString(QStringLiteral("dd/MM/yyyy"));
        if (!bill.isRefund())
            period.bills.insert(bill.id);
        period.subtotal += bill.subtotal;
        period.tax += bill.tax;
        period.sales += bill.total;
        for (const SoldPayment &payment : bill.payments) {
            period.received += payment.received;
            period.change += payment.change;
        }
    }
    QJsonArray data;
    double sales = 0;
    double tax = 0;
    qint64 transactions = 0;
    // Terminals come out by ascending id, not ranked by sales.
    for (const TerminalFigures &terminal : std::as_const(terminals)) {
        QJsonArray periods;
        double terminalSales = 0;
        double terminalTax = 0;
        qint64 terminalBills = 0;
        for (auto it = terminal.periods.cbegin(); it != terminal.periods.cend(); ++it) {
            const TerminalPeriod &p = it.value();
            const qint64 count = qint64(p.bills.size());
            terminalSales += p.sales;
            terminalTax += p.tax;
            terminalBills += count;
            periods.append(QJsonObject { { QStringLiteral("time_group"), it.key() },
                { QStringLiteral("time_label"), p.label }, { QStringLiteral("transaction_count"), count },
                { QStringLiteral("total_subtotal"), money(p.subtotal) }, { QStringLiteral("total_tax"), money(p.tax) },
                { QStringLiteral("total_sales"), money(p.sales) },
                { QStringLiteral("total_received"), money(p.received) },
                { QStringLiteral("total_change"), money(p.change) },
                { QStringLiteral("average_sale"), count > 0 ? money(p.sales / double(count)) : 0.0 } });
        }
        // The unrounded sums are carried upwards; adding the rounded values of the rows could
        // drift from the true total.
        sales += terminalSales;
        tax += terminalTax;
        transactions += terminalBills;
        data.append(QJsonObject { { QStringLiteral("terminal_id"), terminal.id },
            { QStringLiteral("terminal_name"), terminal.name }, { QStringLiteral("total_sales"), money(terminalSales) },
            { QStringLiteral("total_tax"), money(terminalTax) },
            { QStringLiteral("total_transactions"), terminalBills }, { QStringLiteral("periods"), periods } });
    }
    // The average covers only terminals with at least one bill or refund in the range, since
    // others never enter the map.
    return JsonReply::success(QJsonObject { { QStringLiteral("report_type"), QStringLiteral("pos_terminals") },
        { QStringLiteral("group_by"), groupBy }, { QStringLiteral("period"), SalesReportRoutes::periodOf(ctx) },
        { QStringLiteral("summary"),
            QJsonObject { { QStringLiteral("total_sales"), money(sales) }, { QStringLiteral("total_tax"), money(tax) },
                { QStringLiteral("total_transactions"), transactions },
                { QStringLiteral("total_terminals"), qint64(terminals.size()) },
                { QStringLiteral("average_per_terminal"),
                    terminals.isEmpty() ? 0.0 : money(sales / double(terminals.size())) } } },
        { QStringLiteral("data"), data } });
}

struct WorkerFigures
{
    QString name;
    QString phone;
    qint64 count = 0;
    double amount = 0;
};

// Sales per worker, best first. The rows start from the workers table and the bills are then added
// to them, the reverse of the other reports, where the bills create the groups.
QHttpServerResponse workerSales(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    const std::optional<QList<SoldBill>> bills = SoldBills::load(db, *days);
    QSqlQuery query(db);
    // The test on the bills comes first, so the workers query does not run when loading them has
    // failed.
    if (!bills
        || !ResourceSql::run(query,
            QStringLiteral(
                "SELECT id, name, phone FROM workers WHERE deleted_at IS NULL AND is_active = 1 ORDER BY id"),
            {}))
        return databaseFailure();
    // Every active worker has a row, one without sales too.
    QMap<qint64, WorkerFigures> workers;
    // Only name and phone are given; count and amount keep their defaults of 0, which is what a
    // worker without sales reports.
    while (query.next())
        workers.insert(query.value(0).toLongLong(), { query.value(1).toString(), query.value(2).toString() });
    for (const SoldBill &bill : *bills) {
        // Bills of deleted or inactive workers have no row here and are passed over. Without the
        // contains() test, the lookup below would create a nameless row for them.
        if (!bill.workerId || !workers.contains(*bill.workerId))
            continue;
        WorkerFigures &worker = workers[*bill.workerId];
        if (!bill.isRefund())
            ++worker.count;
        worker.amount += bill.total;
    }
    // The id is only the map key and not part of the figures, so key and figures are copied as
    // pairs before sorting changes the order.
    QList<std::pair<qint64, WorkerFigures>> ranked;
    for (auto it = workers.cbegin(); it != workers.cend(); ++it)
        ranked.append({ it.key(), it.value() });
    // Equal amounts stay in id order. A worker whose refunds exceed the sales ends up below those
    // with no sales at all.
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second.amount > b.second.amount; });
    QJsonArray rows;
    for (const auto &[id, worker] : std::as_const(ranked)) {
        QJsonObject row { { QStringLiteral("worker_id"), id }, { QStringLiteral("worker_name"), worker.name },
            { QStringLiteral("sales_count"), worker.count }, { QStringLiteral("total_amount"), money(worker.amount) },
            { QStringLiteral("average_sale"), worker.count > 0 ? money(worker.amount / double(worker.count)) : 0.0 } };
        if (!worker.phone.isEmpty())
            row.insert(QStringLiteral("worker_phone"), worker.phone);
        rows.append(row);
    }
    return JsonReply::success(QJsonObject {
        { QStringLiteral("period"), SalesReportRoutes::periodOf(ctx) }, { QStringLiteral("data"), rows } });
}

// Sends the workbook bytes under the xlsx media type, so that clients treat the answer as a
// spreadsheet and not as JSON.
QHttpServerResponse workbookAnswer(const QByteArray &bytes)
{
    return QHttpServerResponse(
        QByteArrayLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), bytes);
}

// One row per sold line, with the bill it is on.
QHttpServerResponse transactions(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    const std::optional<QList<SoldBill>> bills = SoldBills::load(db, *days);
    if (!bills)
        return databaseFailure();
    // The first row holds the column headings, and the rows added below must keep the same order
    // of columns.
    QList<QVariantList> rows { { QStringLiteral("วันที่"), QStringLiteral("เลขที่บิล"), QStringLiteral("พนักงาน"),
        QStringLiteral("ลูกค้า"), QStringLiteral("สินค้า"), QStringLiteral("จำนวน"), QStringLiteral("ราคา"),
        QStringLiteral("ยอดรวม"), QStringLiteral("ยอดบิล") } };
    for (const SoldBill &bill : *bills)
        for (const QJsonValue &value : bill.items) {
            const QJsonObject line = value.toObject();
            // The bill total in the last column repeats on every line of the bill, so adding up
            // that column counts a bill of three lines three times. The line's share in the column
            // before it is the one to add up.
            rows.append({ bill.time.toString(QStringLiteral("dd/MM/yyyy HH:mm")), bill.billNumber, bill.username,
                bill.customerName, line.value(u"product_name").toString(), bill.lineQuantity(line),
                line.value(u"price").toDouble(), money(bill.lineShare(line)), bill.total });
        }
    return workbookAnswer(SheetWorkbook::write(QStringLiteral("Transactions"), rows));
}

// One row per discount given on a bill.
QHttpServerResponse discounts(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    if (!days)
        return ShopDays::refusal();
    const std::optional<QList<SoldBill>> bills = SoldBills::load(db, *days);
    QSqlQuery query(db);
    if (!bills)
        return databaseFailure();
    QList<QVariantList> rows { { QStringLiteral("วันที่"), QStringLiteral("เลขที่บิล"), QStringLiteral("ลูกค้า"),
        QStringLiteral("ส่วนลด"), QStringLiteral("ประเภท"), QStringLiteral("จำนวนเงิน") } };
    for (const SoldBill &bill : *bills) {
        // The discounts are read from the JSON record stored with the sale, with one query per
        // bill. A bill whose row is not found fails the whole download instead of leaving its
        // discounts out unnoticed.
        if (!ResourceSql::run(query, QStringLiteral("SELECT record FROM sales WHERE id = ?"), { bill.id })
            || !query.next())
            return databaseFailure();
        // A record without discounts gives an empty array, so the bill adds no row.
        for (const QJsonValue &value : recordOf(query.value(0)).value(u"discounts").toArray()) {
            const QJsonObject discount = value.toObject();
            // A promotion id above 0 marks the discount as a promotion. A missing id reads as 0
            // and is listed as a manual discount.
            rows.append({ bill.time.toString(QStringLiteral("dd/MM/yyyy HH:mm")), bill.billNumber,
                bill.customerName.isEmpty() ? QStringLiteral("ลูกค้าทั่วไป") : bill.customerName,
                discount.value(u"description").toString(),
                discount.value(u"promotion_id").toInteger() > 0 ? QStringLiteral("โปรโมชั่น")
                                                                : QStringLiteral("ส่วนลดเอง"),
                money(discount.value(u"amount").toDouble()) });
        }
    }
    return workbookAnswer(SheetWorkbook::write(QStringLiteral("Discounts"), rows));
}

} // namespace

// Echoes the dates as the request sent them, not the days worked out from them. A date that was
// not given is left out of the object rather than filled in.
QJsonObject SalesReportRoutes::periodOf(const RequestContext &ctx)
{
    QJsonObject period;
    if (ctx.hasQuery(QStringLiteral("start_date")))
        period.insert(QStringLiteral("start_date"), ctx.queryValue(QStringLiteral("start_date")));
    if (ctx.hasQuery(QStringLiteral("end_date")))
        period.insert(QStringLiteral("end_date"), ctx.queryValue(QStringLiteral("end_date")));
    return period;
}

// A failed query gives an empty result and no error, so the summary still answers, only without
// barcodes. A NULL barcode becomes an empty text, which groupJson() leaves out.
QHash<qint64, QString> SalesReportRoutes::barcodes(QSqlDatabase &db)
{
    QHash<qint64, QString> codes;
    QSqlQuery query(db);
    if (ResourceSql::run(query, QStringLiteral("SELECT id, barcode FROM products"), {}))
        while (query.next())
            codes.insert(query.value(0).toLongLong(), query.value(1).toString());
    return codes;
}

// Registers the handlers, all as GET routes. They share one signature, which lets a single wrapper
// serve them all.
void SalesReportRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // The connection name is captured by value in both lambdas, because the inner one is kept by
    // the router and runs long after this method's locals are gone.
    const auto report = [connection](QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        return [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            // The connection is looked up by name for each request; false tells Qt not to open it
            // if it is closed, so a closed one shows up as failing queries in the handler.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        };
    };
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/sales/reports/summary"), report(&summary));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/sales/reports/payment-methods"), report(&paymentMethods));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/sales/reports/pos-terminals"), report(&posTerminals));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/reports/worker-sales"), report(&workerSales));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/sales/download/transactions"), report(&transactions));
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/sales/download/discounts"), report(&discounts));
}

} // namespace standin
