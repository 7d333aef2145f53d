/*
 * Sums up what one shift sold, took in, handed back as change and refunded, and shapes the result
 * for two reports. ShiftSales::of first checks that the needed columns exist, then totals the
 * bills, then groups the payments by method while adding up the shift-wide figures. Missing
 * columns give zeros, a failed total or method query gives none. The two report methods only read
 * the stored fields and never touch the database.
 */
#include "routes/shift_sales.h"

#include "resource_sql.h"
#include "route_kit.h"
#include "routes/sale_figures.h"

#include <QSet>
#include <QSqlQuery>

namespace standin {

namespace {

// The columns of a table; empty when it does not exist.
QSet<QString> columnSetOf(QSqlDatabase &db, const QString &table)
{
    QSet<QString> columns;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA table_info(") + table + QStringLiteral(")")))
        while (query.next())
            columns.insert(query.value(1).toString());
    return columns;
}

} // namespace

std::optional<ShiftSales> ShiftSales::of(QSqlDatabase &db, qint64 shiftId)
{
    ShiftSales sales;
    const QSet<QString> saleColumns = columnSetOf(db, QStringLiteral("sales"));
    const QSet<QString> paymentColumns = columnSetOf(db, QStringLiteral("sale_payments"));
    if (!saleColumns.contains(QStringLiteral("shift_id")) || !saleColumns.contains(QStringLiteral("total_amount"))
        || !paymentColumns.contains(QStringLiteral("sale_id")))
        return sales;

    // The shift's sales are its bills less its refunds (a refund bill's total is negative), the
    // basis every figure of the reports shares.
    QSqlQuery totals(db);
    // Bills of 100 and 250 with a refund bill of -50 count as 2 transactions and total 300. The
    // COALESCEs turn the NULL sums of a shift without bills into 0.
    if (!ResourceSql::run(totals,
            QStringLiteral("SELECT COALESCE(SUM(CASE WHEN total_amount >= 0 THEN 1 ELSE 0 END), 0),"
                           " COALESCE(SUM(total_amount), 0) FROM sales WHERE shift_id = ?"),
            { shiftId })
        || !totals.next())
        return std::nullopt;
    sales.m_transactions = totals.value(0).toLongLong();
    sales.m_totalSales = money(totals.value(1).toDouble());

    // The column is optional: without it the whole amount counts as kept, and the change is
    // reported as 0.
    const bool hasChange = paymentColumns.contains(QStringLiteral("change_amount"));
    // A method's sales are what stayed in the till: the change handed back is netted out.
    const QString kept = hasChange ? QStringLiteral("p.amount - p.change_amount") : QStringLiteral("p.amount");
    QSqlQuery methods(db);
    // A bill of 430 paid with 500 gives sales of 430 and change of 70; a payment of -50 adds
    // nothing to the sales and 50 to the refunds. DISTINCT counts a bill once when one method paid
    // it in two parts. The LEFT JOIN keeps payments without a known method, under the name that
    // means "not specified".
    if (!ResourceSql::run(methods,
            QStringLiteral("SELECT COALESCE(pm.name, 'ไม่ระบุ'), COALESCE(pm.code, ''),"
                           " COALESCE(SUM(CASE WHEN p.amount >= 0 THEN ")
                + kept
                + QStringLiteral(" ELSE 0 END), 0),"
                                 " COALESCE(SUM(CASE WHEN p.amount < 0 THEN -p.amount ELSE 0 END), 0),"
                                 " COUNT(DISTINCT s.id), ")
                + (hasChange ? QStringLiteral("COALESCE(SUM(p.change_amount), 0)") : QStringLiteral("0"))
                + QStringLiteral(" FROM sale_payments p JOIN sales s ON s.id = p.sale_id"
                                 " LEFT JOIN payment_methods pm ON pm.id = p.payment_method_id"
                                 " WHERE s.shift_id = ? GROUP BY pm.id ORDER BY pm.display_order, pm.id"),
            { shiftId }))
        return std::nullopt;
    while (methods.next()) {
        // refundAmount is held as a positive number, so every net figure subtracts it. The
        // initialiser follows the field order of Method.
        Method method { methods.value(0).toString(), money(methods.value(2).toDouble()),
            money(methods.value(3).toDouble()), methods.value(4).toLongLong() };
        // Money received is what stayed in the shop of each method, net of change and of what
        // refunds paid back; what a pay-later sale left owing was never received.
        if (!SaleFigures::isCreditMethod(method.name, methods.value(1).toString()))
            sales.m_received += method.salesAmount - method.refundAmount;
        // Change and refunds are added for credit methods too; only the received sum leaves those
        // out.
        sales.m_change += methods.value(5).toDouble();
        sales.m_refunds += method.refundAmount;
        sales.m_methods.append(method);
    }
    // Adding doubles can drift by tiny fractions even when each part was exact to the cent, so the
    // sums go through money() once more.
    sales.m_received = money(sales.m_received);
    sales.m_change = money(sales.m_change);
    sales.m_refunds = money(sales.m_refunds);
    return sales;
}

QJsonObject ShiftSales::paymentsReport() const
{
    QJsonArray payments;
    double cash = 0;
    for (const Method &method : m_methods) {
        const double net = money(method.salesAmount - method.refundAmount);
        // Cash is recognised by name: "cash" in any letter case or the exact Thai word. Sales of
        // 430 with refunds of 50 add a net 380 here.
        if (method.name.compare(QStringLiteral("cash"), Qt::CaseInsensitive) == 0 || method.name == u"เงินสด")
            cash += net;
        payments.append(QJsonObject { { QStringLiteral("method_name"), method.name },
            { QStringLiteral("sales_amount"), method.salesAmount },
            { QStringLiteral("refund_amount"), method.refundAmount }, { QStringLiteral("net_amount"), net },
            { QStringLiteral("transaction_count"), method.transactionCount } });
    }
    return QJsonObject { { QStringLiteral("payments"), payments },
        { QStringLiteral("summary"),
            QJsonObject { { QStringLiteral("total_amount"), m_totalSales },
                { QStringLiteral("total_transactions"), m_transactions },
                { QStringLiteral("total_received_amount"), m_received },
                { QStringLiteral("total_change_amount"), m_change },
                { QStringLiteral("total_refund_amount"), m_refunds },
                { QStringLiteral("net_cash_collected"), cash } } } };
}

QJsonObject ShiftSales::salesSummary() const
{
    // total_sales already has the refunds taken off, so total_refunds is information and must not
    // be subtracted again.
    return QJsonObject { { QStringLiteral("total_sales"), m_totalSales },
        { QStringLiteral("total_transactions"), m_transactions }, { QStringLiteral("total_refunds"), m_refunds } };
}

} // namespace standin
