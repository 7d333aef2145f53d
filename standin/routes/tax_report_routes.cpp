/*
 * Both reports follow one path: taxQuery turns the request into a day range, a format and possibly
 * a refusal, the handler loads its records into TaxRow values, and answer sums them and writes
 * JSON or a workbook. The handlers differ in their source and headings, while totals and layout
 * are shared, so a change in answer reaches both. A refusal has to be tested before the days are
 * used, because the days may be unset. A database error ends the request with a failure answer,
 * not with a partial report.
 */
#include "routes/tax_report_routes.h"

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
#include <QSqlQuery>

namespace standin {

namespace {

// One report line in both of its forms: the separate fields fill the workbook cells, and json is
// the object that goes into "data" unchanged. Whoever builds a row keeps the two in agreement,
// since the totals are summed from the fields and not from json.
struct TaxRow
{
    QString date; // as stored
    QString number;
    QString party;
    double subtotal = 0;
    double tax = 0;
    QString remarks;
    QJsonObject json;
};

// An empty refusal is the sign that the request is usable, and it implies that days holds a value.
// With a refusal set, days may be empty and must not be dereferenced.
struct TaxQuery
{
    std::optional<ShopDays> days;
    bool excel = false;
    QString refusal;
};

TaxQuery taxQuery(const RequestContext &ctx)
{
    TaxQuery q;
    q.days = ShopDays::read(ctx);
    // A request without a format gets JSON. The comparison is exact, so "Excel" is refused like
    // any unknown word.
    const QString format
        = ctx.hasQuery(QStringLiteral("format")) ? ctx.queryValue(QStringLiteral("format")) : QStringLiteral("json");
    q.excel = format == u"excel";
    // The dates are judged first: with both a bad date and a bad format, the caller reads the
    // message about the dates.
    if (!q.days)
        q.refusal = QStringLiteral("start_date และ end_date ต้องเป็นวันที่ yyyy-MM-dd");
    else if (!q.excel && format != u"json")
        q.refusal = QStringLiteral("format ต้องเป็น json หรือ excel");
    return q;
}

QHttpServerResponse answer(
    const QList<TaxRow> &rows, const TaxQuery &q, const QString &title, const QStringList &headings)
{
    double subtotal = 0;
    double tax = 0;
    QJsonArray data;
    // The totals are summed for both formats, from the same numbers that the rows show. Two rows
    // of 100 + 7 and 50 + 3.5 give a subtotal of 150, a tax of 10.5 and a grand total of 160.5.
    for (const TaxRow &row : rows) {
        subtotal += row.subtotal;
        tax += row.tax;
        data.append(row.json);
    }
    if (!q.excel)
        return JsonReply::success(QJsonObject {
            { QStringLiteral("summary"),
                QJsonObject { { QStringLiteral("total_transactions"), qint64(rows.size()) },
                    { QStringLiteral("total_subtotal"), money(subtotal) }, { QStringLiteral("total_tax"), money(tax) },
                    { QStringLiteral("grand_total"), money(subtotal + tax) } } },
            { QStringLiteral("data"), data } });
    // The title stands alone in the first sheet row and the headings in the second, so record n
    // lands in sheet row n + 2.
    QList<QVariantList> sheet { { title }, QVariantList(headings.cbegin(), headings.cend()) };
    for (qsizetype at = 0; at < rows.size(); ++at) {
        const TaxRow &row = rows.at(at);
        // A stored text that dayOf cannot read is tried again as a plain ISO date from its first
        // ten characters: "2024-03-05" becomes 05/03/2024. If that fails too, the invalid date
        // formats as an empty cell and the row stays in the report.
        const QDate day = ShopDay::dayOf(row.date).isValid() ? ShopDay::dayOf(row.date)
                                                             : QDate::fromString(row.date.left(10), Qt::ISODate);
        // The cell order has to match the headings that both callers pass. The fifth cell is left
        // empty so that the amounts stand in the sixth and seventh columns.
        sheet.append({ qint64(at + 1), day.toString(QStringLiteral("dd/MM/yyyy")), row.number, row.party, QString(),
            row.subtotal, row.tax, row.remarks });
    }
    // The closing row repeats the layout of the records, which puts the sums right under their own
    // columns. With no records it still appears, with zero sums.
    sheet.append(
        { QStringLiteral("รวม"), QString(), QString(), QString(), QString(), money(subtotal), money(tax), QString() });
    return QHttpServerResponse(QByteArrayLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        SheetWorkbook::write(QStringLiteral("Sheet1"), sheet));
}

QHttpServerResponse salesTax(QSqlDatabase &db, const RequestContext &ctx)
{
    const TaxQuery q = taxQuery(ctx);
    if (!q.refusal.isEmpty())
        return JsonReply::badRequest(q.refusal);
    // Dereferencing the days is allowed here because the refusal test above has returned for a
    // missing range.
    const std::optional<QList<SoldBill>> bills = SoldBills::load(db, *q.days);
    QSqlQuery query(db);
    if (!bills)
        return databaseFailure();
    QList<TaxRow> rows;
    for (const SoldBill &bill : *bills) {
        // The stored record is fetched bill by bill, reusing one query object. A bill whose row
        // cannot be found fails the whole report, because leaving it out would lower the totals
        // silently.
        if (!ResourceSql::run(query, QStringLiteral("SELECT record FROM sales WHERE id = ?"), { bill.id })
            || !query.next())
            return databaseFailure();
        // The inserts below replace fields of the same name in the stored record, so the amounts a
        // client reads in "data" are those that the summary adds up.
        QJsonObject record = recordOf(query.value(0));
        // The VAT as the sale recorded it; a bill kept before that counts its total as net.
        record.insert(QStringLiteral("subtotal"), bill.subtotal);
        record.insert(QStringLiteral("tax"), bill.tax);
        record.insert(QStringLiteral("created_at"), bill.createdAt);
        // A customer object already in the record is kept. The name is filled in just for a bill
        // that has a customer id but no such object.
        if (bill.customerId && !record.value(u"customer").isObject())
            record.insert(QStringLiteral("customer"), QJsonObject { { QStringLiteral("name"), bill.customerName } });
        rows.append({ bill.createdAt, bill.billNumber, bill.customerId ? bill.customerName : QString(), bill.subtotal,
            bill.tax, bill.remarks, record });
    }
    return answer(rows, q, QStringLiteral("รายงานภาษีขาย"),
        { QStringLiteral("ลำดับที่"), QStringLiteral("วันที่"), QStringLiteral("เลขที่เอกสาร"),
            QStringLiteral("ผู้ซื้อสินค้า/ผู้รับบริการ"), QStringLiteral("สาขาที่"), QStringLiteral("มูลค่าสินค้า/บริการ"),
            QStringLiteral("ภาษี"), QStringLiteral("หมายเหตุ") });
}

QHttpServerResponse purchaseTax(QSqlDatabase &db, const RequestContext &ctx)
{
    const TaxQuery q = taxQuery(ctx);
    if (!q.refusal.isEmpty())
        return JsonReply::badRequest(q.refusal);
    // The condition that is true for any row gives appendTo a complete WHERE clause to extend. The
    // bound values collect in the same call, in step with their placeholders.
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    q.days->appendTo(where, values, QStringLiteral("order_date"));
    QSqlQuery query(db);
    // The id settles the order of invoices with the same date, which keeps the row numbers the
    // same from one request to the next. The columns are read by position below, so the SELECT
    // order matters.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT order_number, supplier_name, order_date, subtotal, tax FROM purchase_tax_invoices")
                + where + QStringLiteral(" ORDER BY order_date, id"),
            values))
        return databaseFailure();
    QList<TaxRow> rows;
    while (query.next()) {
        // The aggregate follows the member order of TaxRow: date, number, party. That is not the
        // order of the selected columns, hence the indexes 2, 0, 1. Remarks stay empty for
        // purchases.
        TaxRow row { query.value(2).toString(), query.value(0).toString(), query.value(1).toString(),
            money(query.value(3).toDouble()), money(query.value(4).toDouble()), QString(), {} };
        row.json = { { QStringLiteral("order_date"), row.date }, { QStringLiteral("order_number"), row.number },
            { QStringLiteral("supplier_name"), row.party }, { QStringLiteral("subtotal"), row.subtotal },
            { QStringLiteral("tax"), row.tax } };
        rows.append(row);
    }
    return answer(rows, q, QStringLiteral("รายงานภาษีซื้อ"),
        { QStringLiteral("ลำดับที่"), QStringLiteral("วันที่"), QStringLiteral("เลขที่ใบสั่งซื้อ"),
            QStringLiteral("ผู้ขายสินค้า/ผู้ขายบริการ"), QString(), QStringLiteral("มูลค่าสินค้า/บริการ"), QStringLiteral("ภาษี") });
}

} // namespace

// Stores one invoice that purchaseTax will report, with amounts passed through money() just as the
// report does on reading. The date is stored as given and is what the day range filters on.
// Returns false when the insert fails.
bool TaxReportRoutes::addPurchase(QSqlDatabase &db, const QString &number, const QString &supplier,
    const QString &orderDate, double subtotal, double tax)
{
    QSqlQuery query(db);
    return ResourceSql::run(query,
        QStringLiteral("INSERT INTO purchase_tax_invoices (order_number, supplier_name, order_date, subtotal, tax)"
                       " VALUES (?, ?, ?, ?, ?)"),
        { number, supplier, orderDate, money(subtotal), money(tax) });
}

void TaxReportRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // Wraps a handler into a route callback. The connection name is captured by value, since the
    // callback outlives install, and the database is looked up anew on each request. The false
    // argument tells Qt not to open the connection, so it must be open already.
    const auto report = [connection](QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        return [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        };
    };
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/sales/reports/tax-report"), report(&salesTax));
    router.addRoute(
        HttpMethod::Get, QStringLiteral("/api/purchase-orders/reports/purchase-tax-report"), report(&purchaseTax));
}

} // namespace standin
