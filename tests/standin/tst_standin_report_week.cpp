// A week of a shop's records made through the stand-in's own routes — sales in a shift with
// change, discounts and workers, a split credit sale and its cash payment into the drawer, a
// refund, expenses, a partial goods receipt and a transfer — and every report and the dashboard
// read over it: each figure is the sum of the records it covers, and the reports agree with each
// other.
#include "../common/standin_session.h"
#include "books_fixture.h"
#include "shop_day.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

StandinOptions weekShop()
{
    StandinOptions options;
    options.demoDebts = true; // the pay-later method "ติดหนี้" (id 4)
    options.demoPurchasing = true; // the confirmed order PO-0003
    return options;
}

// Equal to the satang.
bool sameMoney(double a, double b)
{
    return std::llround(a * 100) == std::llround(b * 100);
}

} // namespace

using namespace bookstest;

class TstStandinReportWeek final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinClient> m_client;
    std::unique_ptr<StandinServer> m_shop;
    QString m_week; // "start_date=...&end_date=..."

    StandinClient::Result call(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        return bookstest::call(*m_client, *m_shop, verb, path, body);
    }

    QJsonObject data(const QString &path)
    {
        const auto answer = call("GET", path);
        [&] { QVERIFY2(answer.status == 200, qPrintable(path + u" "_s + QString::number(answer.status))); }();
        return answer.body.value(u"data"_s).toObject();
    }

    double sqlNumber(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values).toDouble();
    }

    qint64 sell(const QJsonObject &body)
    {
        const auto sold = call("POST", u"/api/sales"_s, body);
        [&] { QVERIFY2(sold.status == 201, qPrintable(sold.body.value(u"message"_s).toString())); }();
        return sold.body.value(u"data"_s).toObject().value(u"id"_s).toInteger();
    }

    // Moves a recorded sale to noon of a past shop day, as if it had been made then.
    void backdate(qint64 sale, const QDate &day)
    {
        const QString when = QDateTime(day, QTime(12, 0), ShopDay::zone()).toUTC().toString(Qt::ISODateWithMs);
        standintest::cell(*m_shop,
            u"UPDATE sales SET created_at = ?, record = json_set(record, '$.created_at', ?) WHERE id = ?"_s,
            { when, when, sale });
    }

private Q_SLOTS:
    void init()
    {
        m_client = std::make_unique<StandinClient>();
        m_shop = std::make_unique<StandinServer>(weekShop());
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    void everyReportAgreesWithTheRecords()
    {
        const QDate today = ShopDay::today();
        m_week
            = u"start_date=%1&end_date=%2"_s.arg(today.addDays(-6).toString(Qt::ISODate), today.toString(Qt::ISODate));
        const auto shiftOpened = call("POST", u"/api/shifts/open"_s, { { u"opening_balance"_s, 1000 } });
        QCOMPARE(shiftOpened.status, 201);
        const qint64 shift = shiftOpened.body.value(u"data"_s).toObject().value(u"id"_s).toInteger();
        const auto workerMade
            = call("POST", u"/api/workers"_s, { { u"name"_s, u"ช่างสมศักดิ์"_s }, { u"phone"_s, u"0891234567"_s } });
        QCOMPARE(workerMade.status, 201);
        const qint64 worker = workerMade.body.value(u"data"_s)[u"worker"_s][u"id"_s].toInteger();

        // Two bills a day for a week: 34 paid with 50 cash (16 change), the worker's on odd days;
        // 45 less 5 off paid by transfer.
        qint64 lastCashBill = 0;
        for (int back = 6; back >= 0; --back) {
            QJsonObject cash { { u"items"_s, QJsonArray { saleLine(1, 2, 7), saleLine(2, 1, 20) } },
                { u"payments"_s, QJsonArray { paidBy(kCash, 50) } }, { u"total"_s, 34 }, { u"change_amount"_s, 16 },
                { u"shift_id"_s, shift } };
            if (back % 2 == 1)
                cash.insert(u"worker_id"_s, worker);
            const qint64 first = sell(cash);
            const qint64 second = sell({ { u"items"_s, QJsonArray { saleLine(3, 3, 15) } },
                { u"payments"_s, QJsonArray { paidBy(kTransfer, 40) } }, { u"total"_s, 40 }, { u"shift_id"_s, shift },
                { u"discount_list"_s, QJsonArray { QJsonObject { { u"amount"_s, 5 } } } } });
            QVERIFY(first > 0 && second > 0);
            if (back > 0) {
                backdate(first, today.addDays(-back));
                backdate(second, today.addDays(-back));
            }
            if (back == 1)
                lastCashBill = first; // the worker's
        }
        // Today: 110 on 60 cash and 50 on credit, with 20 of the debt paid into the drawer.
        const qint64 credit = sell({ { u"items"_s, QJsonArray { saleLine(4, 2, 55) } },
            { u"payments"_s, QJsonArray { paidBy(kCash, 60), paidBy(kPayLater, 50) } }, { u"total"_s, 110 },
            { u"shift_id"_s, shift }, { u"customer_id"_s, 2 },
            { u"due_date"_s, today.addDays(7).toString(Qt::ISODate) } });
        QCOMPARE(call("POST", u"/api/debt-payments"_s,
                     { { u"sale_ids"_s, QJsonArray { credit } }, { u"amount"_s, 20 }, { u"payment_type"_s, 1 } })
                     .status,
            201);
        // One bottle of the worker's bill of yesterday comes back in cash.
        const auto refunded = call("POST", u"/api/sales/%1/refund"_s.arg(lastCashBill),
            { { u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"quantity"_s, 1 } } } },
                { u"payments"_s, QJsonArray { paidBy(kCash, 7) } }, { u"refund_reason"_s, u"ชำรุด"_s } });
        QCOMPARE(refunded.status, 201);
        // Expenses, a partial receipt of 1.5 on PO-0003's plain line, and a transfer.
        for (const auto &[amount, back] : { std::pair { 120.5, 2 }, std::pair { 80.0, 0 } })
            QCOMPARE(call("POST", u"/api/expenses"_s,
                         { { u"category"_s, u"utilities"_s }, { u"description"_s, u"ค่าน้ำ"_s }, { u"amount"_s, amount },
                             { u"expense_date"_s, today.addDays(-back).toString(Qt::ISODate) },
                             { u"payment_method_id"_s, kCash } })
                         .status,
                201);
        const QJsonArray orderLines = data(u"/api/purchase-orders/3"_s).value(u"items"_s).toArray();
        QJsonObject plain;
        for (const QJsonValue &value : orderLines)
            if (!value[u"product_name"_s].toString().contains(u"SERIAL"_s, Qt::CaseInsensitive))
                plain = value.toObject();
        QVERIFY(!plain.isEmpty());
        QCOMPARE(call("POST", u"/api/purchase-orders/3/confirm-received-with-details"_s,
                     { { u"received_date"_s, today.toString(Qt::ISODate) }, { u"stock_location_id"_s, 1 },
                         { u"items"_s,
                             QJsonArray { QJsonObject { { u"item_id"_s, plain.value(u"id"_s) },
                                 { u"received_quantity"_s, 1.5 }, { u"stock_location_id"_s, 1 } } } } })
                     .status,
            200);
        const auto location = call("POST", u"/api/stock-locations"_s, { { u"name"_s, u"คลังหลังร้าน"_s } });
        const auto transfer = call("POST", u"/api/stock-transfers"_s,
            { { u"transfer_number"_s, u"TRF-W"_s }, { u"from_location_id"_s, 1 },
                { u"to_location_id"_s, location.body.value(u"data"_s).toObject().value(u"id"_s) },
                { u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"quantity"_s, 5 } } } } });
        QCOMPARE(call("POST",
                     u"/api/stock-transfers/%1/confirm"_s.arg(
                         transfer.body.value(u"data"_s)[u"transfer"_s][u"id"_s].toInteger()),
                     QJsonObject { { u"x"_s, 0 } })
                     .status,
            200);

        // The records: 7 × (34 + 40) + 110 − 7, over 15 bills.
        const double sold = 7 * (34 + 40) + 110 - 7;
        QCOMPARE(sqlNumber(u"SELECT SUM(total_amount) FROM sales WHERE shift_id = ?"_s, { shift }), sold);

        const QJsonObject summary = data(u"/api/sales/reports/summary?"_s + m_week).value(u"summary"_s).toObject();
        QCOMPARE(summary.value(u"total_sales"_s).toDouble(), sold);
        QCOMPARE(summary.value(u"total_transactions"_s).toInt(), 15);

        const QJsonObject dashboard = data(u"/api/dashboard/summary?period=7days"_s).value(u"summary"_s).toObject();
        QCOMPARE(dashboard.value(u"total_amount"_s).toDouble(), sold);
        QCOMPARE(dashboard.value(u"total_sales"_s).toInt(), 15);

        // Payments net of change: 7 × 34 cash, 7 × 40 transfer, 60 cash and 50 on credit, 7 back.
        const QJsonObject methods
            = data(u"/api/sales/reports/payment-methods?"_s + m_week).value(u"summary"_s).toObject();
        QCOMPARE(methods.value(u"total_amount"_s).toDouble(), sold);

        const QJsonObject terminals
            = data(u"/api/sales/reports/pos-terminals?"_s + m_week).value(u"summary"_s).toObject();
        QCOMPARE(terminals.value(u"total_sales"_s).toDouble(), sold);
        QCOMPARE(terminals.value(u"total_tax"_s).toDouble(), summary.value(u"total_tax"_s).toDouble());

        // The worker's three bills less the bottle refunded on one of them.
        for (const QJsonValue &row : data(u"/api/reports/worker-sales?"_s + m_week).value(u"data"_s).toArray())
            if (row[u"worker_id"_s].toInteger() == worker) {
                QCOMPARE(row[u"sales_count"_s].toInt(), 3);
                QCOMPARE(row[u"total_amount"_s].toDouble(), 3 * 34.0 - 7);
            }

        // Cost and profit: the sales as the sales report counts them, the discounts beside them,
        // the VAT out of the revenue, cost at the time of sale.
        const QJsonObject profitReport = data(u"/api/sales/reports/cost-profit?group_by=product&"_s + m_week);
        const QJsonObject profit = profitReport.value(u"summary"_s).toObject();
        const double cost = sqlNumber(
            u"SELECT SUM(CAST(json_extract(l.value, '$.quantity') AS REAL) * json_extract(l.value, '$.cost')"
            " * CASE WHEN total_amount < 0 THEN -1 ELSE 1 END) FROM sales, json_each(sales.record, '$.items') l"
            " WHERE shift_id = ?"_s,
            { shift });
        QCOMPARE(profit.value(u"total_sales"_s).toDouble(), summary.value(u"total_sales"_s).toDouble());
        QCOMPARE(profit.value(u"total_discount"_s).toDouble(), 7 * 5.0);
        QVERIFY(sameMoney(profit.value(u"total_tax"_s).toDouble(), summary.value(u"total_tax"_s).toDouble()));
        const double revenue = sold - summary.value(u"total_tax"_s).toDouble();
        QVERIFY(sameMoney(profit.value(u"net_revenue"_s).toDouble(), revenue));
        QVERIFY2(sameMoney(profit.value(u"total_cost"_s).toDouble(), cost),
            qPrintable(QString::number(profit.value(u"total_cost"_s).toDouble()) + u" "_s + QString::number(cost)));
        QVERIFY(sameMoney(profit.value(u"total_profit"_s).toDouble(), revenue - cost));
        double rows = 0;
        for (const QJsonValue &row : profitReport.value(u"data"_s).toArray())
            rows += row[u"total_profit"_s].toDouble();
        QVERIFY(sameMoney(rows, profit.value(u"total_profit"_s).toDouble()));

        // The goods received at their real quantity, the partial receipt included.
        const QJsonObject expense
            = data(u"/api/sales/reports/purchase-expense?"_s + m_week).value(u"summary"_s).toObject();
        QVERIFY(sameMoney(expense.value(u"total_expense"_s).toDouble(), 1.5 * plain.value(u"unit_cost"_s).toDouble()));
        QVERIFY(expense.value(u"total_quantity"_s).isDouble());
        QCOMPARE(expense.value(u"total_quantity"_s).toDouble(), 2.0); // 1.5 as the integer the report reads

        const QJsonObject expenses = data(u"/api/expenses/report?"_s + m_week);
        QCOMPARE(expenses.value(u"total_amount"_s).toDouble(), 200.5);

        // The shift: every bill in it less the refund, cash net of change and the refund, the
        // debt's cash in the drawer; the methods' net amounts add up to the sales, and what was
        // received leaves out what the credit sale left owing.
        const QJsonObject shiftPayments = data(u"/api/shifts/%1/payments"_s.arg(shift));
        const QJsonObject shiftSummary = shiftPayments.value(u"summary"_s).toObject();
        QCOMPARE(shiftSummary.value(u"total_amount"_s).toDouble(), 7 * (34 + 40) + 110.0 - 7);
        QCOMPARE(shiftSummary.value(u"net_cash_collected"_s).toDouble(), 7 * 34 + 60 - 7.0);
        double nets = 0;
        double received = 0;
        for (const QJsonValue &method : shiftPayments.value(u"payments"_s).toArray()) {
            nets += method[u"net_amount"_s].toDouble();
            const QString name = method[u"method_name"_s].toString().toLower();
            if (name != u"ติดหนี้"_s && name != u"debt"_s)
                received += method[u"net_amount"_s].toDouble();
        }
        QVERIFY(sameMoney(nets, shiftSummary.value(u"total_amount"_s).toDouble()));
        QVERIFY(sameMoney(received, shiftSummary.value(u"total_received_amount"_s).toDouble()));
        const QJsonObject drawer = data(u"/api/shifts/%1/drawer-cash"_s.arg(shift)).value(u"summary"_s).toObject();
        QCOMPARE(drawer.value(u"total_in"_s).toDouble(), 20.0);

        // What is owed of the credit sale: its credit part less the payment.
        QCOMPARE(data(u"/api/sales/debts/%1"_s.arg(credit)).value(u"remaining_amount"_s).toDouble(), 30.0);
    }
};

QTEST_GUILESS_MAIN(TstStandinReportWeek)
#include "tst_standin_report_week.moc"
