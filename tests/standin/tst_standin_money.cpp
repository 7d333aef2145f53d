// The stand-in's money adds up: a sale's debt is its pay-later payment only, paid in part and in
// bulk by what remains; change is booked only on a cash payment and each method's share of the
// shift is on one basis; a cash debt payment into the drawer counts in the taker's open shift;
// points are earned as the cart shows them and a deduction above the balance is refused; a refund
// belongs to its sale's worker and never pays back more than the sale took for its lines; a
// calculation is priced as a sale is recorded.
#include "../common/standin_session.h"
#include "books_fixture.h"
#include "routes/shop_settings_routes.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

StandinOptions debtShop()
{
    StandinOptions options;
    options.demoDebts = true; // the pay-later method "ติดหนี้" (id 4)
    return options;
}

} // namespace

using namespace bookstest;

class TstStandinMoney final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinClient> m_client;
    std::unique_ptr<StandinServer> m_shop;

    StandinClient::Result call(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        return bookstest::call(*m_client, *m_shop, verb, path, body);
    }

    QJsonObject sell(const QJsonArray &items, const QJsonArray &payments, double total, QJsonObject extra = {})
    {
        extra.insert(u"items"_s, items);
        extra.insert(u"payments"_s, payments);
        extra.insert(u"total"_s, total);
        const auto sold = call("POST", u"/api/sales"_s, extra);
        return sold.status == 201 ? sold.body.value(u"data"_s).toObject() : QJsonObject();
    }

    QJsonObject debt(qint64 sale)
    {
        return call("GET", u"/api/sales/debts/%1"_s.arg(sale)).body.value(u"data"_s).toObject();
    }

    StandinClient::Result pay(const QList<qint64> &sales, double amount, int type = 3)
    {
        QJsonArray ids;
        for (const qint64 id : sales)
            ids.append(id);
        return call("POST", u"/api/debt-payments"_s,
            { { u"sale_ids"_s, ids }, { u"amount"_s, amount }, { u"payment_type"_s, type } });
    }

    double points(qint64 customer)
    {
        return standintest::cell(*m_shop, u"SELECT total_points FROM customers WHERE id = ?"_s, { customer })
            .toDouble();
    }

    qint64 openShift()
    {
        const auto opened = call("POST", u"/api/shifts/open"_s, { { u"opening_balance"_s, 1000 } });
        return opened.body.value(u"data"_s).toObject().value(u"id"_s).toInteger();
    }

private Q_SLOTS:
    void init()
    {
        m_client = std::make_unique<StandinClient>();
        m_shop = std::make_unique<StandinServer>(debtShop());
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    // 400 cash + 600 on credit owes 600; partly paid, then paid in bulk with another debt by what
    // remains of both; a payment above what is owed is refused.
    void splitCreditPaidInPartAndInBulk()
    {
        const QString due = u"2026-12-31"_s;
        const QJsonObject split = sell({ saleLine(1, 100, 10) }, { paidBy(kCash, 400), paidBy(kPayLater, 600) }, 1000,
            { { u"customer_id"_s, 2 }, { u"due_date"_s, due } });
        const QJsonObject whole = sell({ saleLine(2, 10, 25) }, { paidBy(kPayLater, 250) }, 250,
            { { u"customer_id"_s, 2 }, { u"due_date"_s, due } });
        const qint64 first = split.value(u"id"_s).toInteger();
        const qint64 second = whole.value(u"id"_s).toInteger();
        QVERIFY(first > 0 && second > 0);
        QJsonObject owed = debt(first);
        QCOMPARE(owed.value(u"total"_s).toDouble(), 1000.0);
        QCOMPARE(owed.value(u"remaining_amount"_s).toDouble(), 600.0);
        QCOMPARE(owed.value(u"payment_summary"_s)[u"total_amount"_s].toDouble(), 600.0);
        QCOMPARE(pay({ first }, 1000).status, 400);
        QCOMPARE(pay({ first }, 200).status, 201);
        owed = debt(first);
        QCOMPARE(owed.value(u"status"_s).toString(), u"partial"_s);
        QCOMPARE(owed.value(u"remaining_amount"_s).toDouble(), 400.0);
        // The bulk payment of both: what remains of each, 400 + 250.
        QCOMPARE(pay({ first, second }, 651).status, 400);
        QCOMPARE(pay({ first, second }, 650).status, 201);
        QCOMPARE(debt(first).value(u"status"_s).toString(), u"completed"_s);
        QCOMPARE(debt(second).value(u"remaining_amount"_s).toDouble(), 0.0);
        QCOMPARE(pay({ second }, 1).status, 400);
    }

    // Cash into the drawer goes into the taker's open shift as a drawer "in"; other types do not.
    void cashDebtPaymentIntoTheDrawer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("drawerIn");
        QTest::newRow("cash in the drawer") << 1 << 150.0;
        QTest::newRow("cash outside the drawer") << 2 << 0.0;
        QTest::newRow("transfer") << 3 << 0.0;
    }
    void cashDebtPaymentIntoTheDrawer()
    {
        QFETCH(int, type);
        QFETCH(double, drawerIn);
        const qint64 shift = openShift();
        QVERIFY(shift > 0);
        const QJsonObject sale = sell({ saleLine(1, 30, 10) }, { paidBy(kPayLater, 300) }, 300,
            { { u"customer_id"_s, 1 }, { u"due_date"_s, u"2026-12-31"_s } });
        QCOMPARE(pay({ sale.value(u"id"_s).toInteger() }, 150, type).status, 201);
        const QJsonObject drawer
            = call("GET", u"/api/shifts/%1/drawer-cash"_s.arg(shift)).body.value(u"data"_s).toObject();
        QCOMPARE(drawer.value(u"summary"_s)[u"total_in"_s].toDouble(), drawerIn);
        QCOMPARE(drawer.value(u"records"_s).toArray().size(), drawerIn > 0 ? 1 : 0);
    }

    // Change is booked on the cash payment only, and the methods' shares are net of it.
    void changeOnlyOnCash()
    {
        const qint64 shift = openShift();
        QVERIFY(shift > 0);
        // 380 paid by a 500 note: 120 back out of the drawer.
        QVERIFY(!sell({ saleLine(1, 38, 10) }, { paidBy(kCash, 500) }, 380,
            { { u"shift_id"_s, shift }, { u"change_amount"_s, 120 } })
                     .isEmpty());
        // A transfer of the exact amount with a stray change figure is refused: no change comes
        // out of a transfer.
        QVERIFY(sell({ saleLine(2, 10, 20) }, { paidBy(kTransfer, 200) }, 200,
            { { u"shift_id"_s, shift }, { u"change_amount"_s, 50 } })
                    .isEmpty());
        QVERIFY(
            !sell({ saleLine(2, 10, 20) }, { paidBy(kTransfer, 200) }, 200, { { u"shift_id"_s, shift } }).isEmpty());
        QCOMPARE(standintest::cell(*m_shop,
                     u"SELECT COALESCE(SUM(change_amount), 0) FROM sale_payments WHERE payment_method_id = ?"_s,
                     { kTransfer })
                     .toDouble(),
            0.0);
        const QJsonObject report
            = call("GET", u"/api/shifts/%1/payments"_s.arg(shift)).body.value(u"data"_s).toObject();
        const QJsonObject summary = report.value(u"summary"_s).toObject();
        QCOMPARE(summary.value(u"total_change_amount"_s).toDouble(), 120.0);
        double shares = 0;
        for (const QJsonValue &method : report.value(u"payments"_s).toArray())
            shares += method[u"sales_amount"_s].toDouble();
        QCOMPARE(summary.value(u"total_received_amount"_s).toDouble(), shares);
        QCOMPARE(shares, 580.0);
    }

    // pointsPerUnit × the bill total, as the cart shows it; a deduction above the balance is refused
    // and changes nothing.
    void pointsEarnedAndRefused_data()
    {
        QTest::addColumn<QString>("perUnit");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("deduct");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("earned");
        QTest::newRow("one a baht") << u"1"_s << 250.5 << 0 << 201 << 251.0;
        QTest::newRow("half a baht, with a deduction") << u"0.5"_s << 100.0 << 150 << 201 << 50.0;
        QTest::newRow("above the balance") << u"1"_s << 100.0 << 151 << 409 << 0.0;
        QTest::newRow("a malformed deduction") << u"1"_s << 100.0 << -5 << 400 << 0.0;
    }
    void pointsEarnedAndRefused()
    {
        QFETCH(QString, perUnit);
        QFETCH(double, total);
        QFETCH(int, deduct);
        QFETCH(int, status);
        QFETCH(double, earned);
        QString error;
        QVERIFY2(ShopSettingsRoutes::store(*m_shop, u"points_per_unit"_s, perUnit, &error), qPrintable(error));
        // The demo's credit sales earned the customer points too: start from a known balance, an
        // entry of the ledger as every balance is.
        standintest::cell(*m_shop,
            u"INSERT INTO customer_point_history (customer_id, points, type, created_at)"
            " SELECT id, 150 - total_points, 'manual', '2026-01-01 09:00:00' FROM customers WHERE id = 1"_s);
        standintest::cell(*m_shop, u"UPDATE customers SET total_points = 150 WHERE id = 1"_s);
        const double before = points(1);
        QCOMPARE(before, 150.0);
        const QString countSales = u"SELECT COUNT(*) FROM sales"_s;
        const int salesBefore = standintest::cell(*m_shop, countSales).toInt();
        QJsonObject body { { u"items"_s, QJsonArray { saleLine(3, 1, total) } },
            { u"payments"_s, QJsonArray { paidBy(kCash, total) } }, { u"total"_s, total }, { u"customer_id"_s, 1 } };
        if (deduct != 0)
            body.insert(u"deduct_points"_s, deduct);
        const auto sold = call("POST", u"/api/sales"_s, body);
        QCOMPARE(sold.status, status);
        if (status != 201) {
            QVERIFY(!sold.body.value(u"message"_s).toString().isEmpty());
            QCOMPARE(points(1), before);
            QCOMPARE(standintest::cell(*m_shop, countSales).toInt(), salesBefore);
            return;
        }
        QCOMPARE(sold.body.value(u"data"_s)[u"points_earned"_s].toDouble(), earned);
        QCOMPARE(points(1), before - deduct + earned);
        QCOMPARE(standintest::cell(*m_shop, u"SELECT SUM(points) FROM customer_point_history WHERE customer_id = 1"_s)
                     .toDouble(),
            points(1));
    }

    // A refund is refused above what the sale took for its lines: the line totals less the bill's
    // discount shared over them (100 and 300 with 41 off take 89.75 and 269.25).
    void refundsWithinWhatTheSaleTook_data()
    {
        QTest::addColumn<qint64>("product");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("discount"); // on the refund
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the first line at its full price")
            << qint64(1) << 1.0 << 0.0 << 400 << u"ยอดคืนเงินเกินยอดที่ลูกค้าชำระ (สูงสุด ฿89.75)"_s;
        QTest::newRow("the first line net of its share") << qint64(1) << 1.0 << 10.25 << 201 << QString();
        QTest::newRow("the last line net of the remainder") << qint64(2) << 3.0 << 30.75 << 201 << QString();
        QTest::newRow("a third of the last line")
            << qint64(2) << 1.0 << 10.0 << 400 << u"ยอดคืนเงินเกินยอดที่ลูกค้าชำระ (สูงสุด ฿89.75)"_s;
    }
    void refundsWithinWhatTheSaleTook()
    {
        QFETCH(qint64, product);
        QFETCH(double, quantity);
        QFETCH(double, discount);
        QFETCH(int, status);
        QFETCH(QString, refusal);
        const QJsonObject sale = sell({ saleLine(1, 1, 100), saleLine(2, 3, 100) }, { paidBy(kCash, 359) }, 359,
            { { u"worker_id"_s, 7 },
                { u"discount_list"_s, QJsonArray { QJsonObject { { u"type"_s, u"bill"_s }, { u"amount"_s, 41 } } } } });
        const qint64 id = sale.value(u"id"_s).toInteger();
        QVERIFY(id > 0);
        QJsonObject body {
            { u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, product }, { u"quantity"_s, quantity } } } },
            { u"refund_reason"_s, u"ชำรุด"_s },
            { u"payments"_s, QJsonArray { paidBy(kCash, 100 * quantity - discount) } }
        };
        if (discount > 0)
            body.insert(u"discounts"_s, QJsonArray { QJsonObject { { u"amount"_s, discount } } });
        const auto refunded = call("POST", u"/api/sales/%1/refund"_s.arg(id), body);
        QCOMPARE(refunded.status, status);
        if (status != 201) {
            QCOMPARE(refunded.body.value(u"message"_s).toString(), refusal);
            QCOMPARE(standintest::cell(*m_shop, u"SELECT COUNT(*) FROM sales WHERE total_amount < 0"_s).toInt(), 0);
            return;
        }
        const QJsonObject bill = refunded.body.value(u"data"_s).toObject();
        QCOMPARE(bill.value(u"worker_id"_s).toInteger(), 7);
        QCOMPARE(bill.value(u"total"_s).toDouble(), -(100 * quantity - discount));
    }

    // A calculation is priced as the shop records a sale: by its VAT mode, and an untaxed
    // product carries no VAT.
    void calculationAsTheShopRecords_data()
    {
        QTest::addColumn<QString>("included");
        QTest::addColumn<bool>("taxed");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        QTest::newRow("prices include VAT") << u"true"_s << true << 186.92 << 13.08 << 200.0;
        QTest::newRow("VAT added to the prices") << u"false"_s << true << 200.0 << 14.0 << 214.0;
        QTest::newRow("an untaxed product") << u"false"_s << false << 200.0 << 0.0 << 200.0;
    }
    void calculationAsTheShopRecords()
    {
        QFETCH(QString, included);
        QFETCH(bool, taxed);
        QFETCH(double, subtotal);
        QFETCH(double, tax);
        QFETCH(double, total);
        QString error;
        QVERIFY2(ShopSettingsRoutes::store(*m_shop, u"price_includes_tax"_s, included, &error), qPrintable(error));
        QSqlQuery query(m_shop->database());
        QVERIFY(query.exec(u"UPDATE products SET use_tax = %1 WHERE id = 1"_s.arg(taxed ? 1 : 0)));
        const auto priced = call("POST", u"/api/sales/calculate"_s,
            { { u"items"_s,
                QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"quantity"_s, 2 }, { u"price"_s, 100 } } } } });
        QCOMPARE(priced.status, 200);
        const QJsonObject summary = priced.body.value(u"data"_s).toObject().value(u"summary"_s).toObject();
        QCOMPARE(summary.value(u"subtotal"_s).toDouble(), subtotal);
        QCOMPARE(summary.value(u"tax"_s).toDouble(), tax);
        QCOMPARE(summary.value(u"total"_s).toDouble(), total);
    }
};

QTEST_GUILESS_MAIN(TstStandinMoney)
#include "tst_standin_money.moc"
