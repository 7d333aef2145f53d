/*
 * Loads the bills of a span of days with two queries and works out the signed share of a line in
 * its bill. The first query reads the sales with their joined names, the second the payments under
 * the same condition, which are attached through an index from sale id to list position. Lines,
 * VAT, subtotal and remarks come from the JSON record stored with the sale. The share of a line
 * relies on itemsTotal, which is summed while loading.
 */
#include "routes/sold_bills.h"

#include "resource_sql.h"
#include "route_kit.h"
#include "shop_day.h"

#include <QHash>
#include <QJsonObject>
#include <QSqlQuery>

#include <cmath>

namespace standin {

// Spreads the bill's discount over its lines by size. With lines of 60 and 40 and a total of 90,
// the first gets 60 * 90 / 100 = 54 and the second 36; on a refund of -90 they get -54 and -36.
double SoldBill::lineShare(const QJsonObject &line) const
{
    const double gross = std::abs(line.value(u"total").toDouble());
    const double sign = isRefund() ? -1.0 : 1.0;
    // Without a positive sum there is nothing to divide by.
    if (itemsTotal <= 0)
        return sign * gross;
    return sign * gross * std::abs(total) / itemsTotal;
}

// The stored sign is dropped first, so 2 and -2 on a refund both give -2.
double SoldBill::lineQuantity(const QJsonObject &line) const
{
    return (isRefund() ? -1.0 : 1.0) * std::abs(line.value(u"quantity").toDouble());
}

std::optional<QList<SoldBill>> SoldBills::load(QSqlDatabase &db, const ShopDays &days)
{
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    days.appendTo(where, values, QStringLiteral("s.created_at"));
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT s.id, s.bill_number, s.created_at, s.total_amount, s.user_id, u.username,"
                           " s.customer_id, c.name, c.phone, sh.pos_terminal_id, t.name, s.record FROM sales s"
                           " LEFT JOIN users u ON u.id = s.user_id LEFT JOIN customers c ON c.id = s.customer_id"
                           " LEFT JOIN shifts sh ON sh.id = s.shift_id LEFT JOIN pos_terminals t"
                           " ON t.id = sh.pos_terminal_id")
                + where + QStringLiteral(" ORDER BY ") + ShopDay::instantSql(QStringLiteral("s.created_at"))
                + QStringLiteral(", s.id"),
            values))
        return std::nullopt;
    QList<SoldBill> bills;
    QHash<qint64, qsizetype> byId;
    while (query.next()) {
        SoldBill bill;
        bill.id = query.value(0).toLongLong();
        bill.billNumber = query.value(1).toString();
        bill.createdAt = query.value(2).toString();
        bill.time = ShopDay::timeOf(bill.createdAt);
        // A bill left out here is missing from the index too, so its payments are skipped below.
        if (!bill.time.isValid())
            continue;
        bill.total = money(query.value(3).toDouble());
        bill.userId = query.value(4).toLongLong();
        bill.username = query.value(5).toString();
        // A null column would read as 0; the test keeps "no customer" apart from an id.
        if (!query.value(6).isNull())
            bill.customerId = query.value(6).toLongLong();
        bill.customerName = query.value(7).toString();
        bill.customerPhone = query.value(8).toString();
        if (!query.value(9).isNull())
            bill.terminalId = query.value(9).toLongLong();
        bill.terminalName = query.value(10).toString();
        const QJsonObject record = recordOf(query.value(11));
        bill.items = record.value(u"items").toArray();
        // Absolute amounts keep the sum positive for refunds as well, as lineShare() needs.
        for (const QJsonValue &line : std::as_const(bill.items))
            bill.itemsTotal += std::abs(line.toObject().value(u"total").toDouble());
        // Bills recorded before the VAT was kept count their total as net.
        bill.tax = record.contains(u"tax") ? money(record.value(u"tax").toDouble()) : 0.0;
        bill.subtotal = record.contains(u"subtotal") ? money(record.value(u"subtotal").toDouble()) : bill.total;
        bill.remarks = record.value(u"remarks").toString();
        if (record.value(u"worker_id").isDouble())
            bill.workerId = record.value(u"worker_id").toInteger();
        if (bill.customerName.isEmpty())
            bill.customerName = record.value(u"customer").toObject().value(u"name").toString();
        // The size before appending is the new bill's position, which stays right while the list
        // grows.
        byId.insert(bill.id, bills.size());
        bills.append(bill);
    }
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT sp.sale_id, sp.payment_method_id, pm.name, sp.amount, sp.received_amount,"
                           " sp.change_amount FROM sale_payments sp JOIN sales s ON s.id = sp.sale_id"
                           " LEFT JOIN payment_methods pm ON pm.id = sp.payment_method_id")
                + where + QStringLiteral(" ORDER BY sp.id"),
            values))
        return std::nullopt;
    while (query.next()) {
        const auto at = byId.constFind(query.value(0).toLongLong());
        if (at == byId.cend())
            continue;
        SoldPayment payment;
        if (!query.value(1).isNull())
            payment.methodId = query.value(1).toLongLong();
        payment.methodName = query.value(2).toString();
        payment.amount = money(query.value(3).toDouble());
        payment.received = money(query.value(4).toDouble());
        payment.change = money(query.value(5).toDouble());
        bills[*at].payments.append(payment);
    }
    return bills;
}

} // namespace standin
