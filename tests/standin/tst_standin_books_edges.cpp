// The stand-in's books at their edges: what a shop server refuses is refused with the records
// unchanged (money that does not add up, refunds paying out other money than they refund, debt
// payments below a satang or above the debt, deletes of records in use, points below zero), and
// what it books is explained by its records (a refund of a credit sale lowering its debt first,
// points as a ledger, a mixed week of both VAT modes after which every debt, drawer, balance and
// report is the sum of its records).
#include "../common/standin_session.h"
#include "books_fixture.h"
#include "routes/shop_settings_routes.h"
#include "shop_day.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

#include <cmath>

using namespace standin;
using namespace Qt::StringLiterals;
using namespace bookstest;

namespace {

StandinOptions edgesShop()
{
    StandinOptions options;
    options.demoDebts = true; // the pay-later method "ติดหนี้" (id 4)
    return options;
}

qint64 satangOf(double amount)
{
    return std::llround(amount * 100);
}

// What the records hold that a refused write must leave as it was.
struct Books
{
    qint64 sales = 0;
    qint64 payments = 0;
    qint64 debtPayments = 0;
    qint64 pointEntries = 0;
    double stock = 0;
    double points = 0;
    QString saleRecords;
    bool operator==(const Books &) const = default;
};

} // namespace

class TstStandinBooksEdges final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinClient> m_client;
    std::unique_ptr<StandinServer> m_shop;

    StandinClient::Result call(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        return bookstest::call(*m_client, *m_shop, verb, path, body);
    }

    QVariant sql(const QString &text, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, text, values);
    }

    Books books()
    {
        return Books { sql(u"SELECT COUNT(*) FROM sales"_s).toLongLong(),
            sql(u"SELECT COUNT(*) FROM sale_payments"_s).toLongLong(),
            sql(u"SELECT COUNT(*) FROM debt_payments"_s).toLongLong(),
            sql(u"SELECT COUNT(*) FROM customer_point_history"_s).toLongLong(),
            sql(u"SELECT SUM(stock_quantity) FROM products"_s).toDouble(),
            sql(u"SELECT SUM(total_points) FROM customers"_s).toDouble(),
            sql(u"SELECT group_concat(record, '|') FROM sales"_s).toString() };
    }

    StandinClient::Result sell(
        const QJsonArray &items, const QJsonArray &payments, double total, QJsonObject extra = {})
    {
        extra.insert(u"items"_s, items);
        extra.insert(u"payments"_s, payments);
        extra.insert(u"total"_s, total);
        return call("POST", u"/api/sales"_s, extra);
    }

    qint64 sold(const StandinClient::Result &answer)
    {
        [&] { QVERIFY2(answer.status == 201, qPrintable(answer.body.value(u"message"_s).toString())); }();
        return answer.body.value(u"data"_s).toObject().value(u"id"_s).toInteger();
    }

    StandinClient::Result refund(qint64 sale, const QJsonArray &items, const QJsonArray &payments)
    {
        return call("POST", u"/api/sales/%1/refund"_s.arg(sale),
            { { u"items"_s, items }, { u"payments"_s, payments }, { u"refund_reason"_s, u"ชำรุด"_s } });
    }

    static QJsonObject backOf(qint64 product, double quantity)
    {
        return { { u"product_id"_s, product }, { u"quantity"_s, quantity } };
    }

    double remaining(qint64 sale)
    {
        return call("GET", u"/api/sales/debts/%1"_s.arg(sale)).body.value(u"data"_s)[u"remaining_amount"_s].toDouble();
    }

    qint64 openShift()
    {
        const auto opened = call("POST", u"/api/shifts/open"_s, { { u"opening_balance"_s, 1000 } });
        return opened.body.value(u"data"_s).toObject().value(u"id"_s).toInteger();
    }

    // The cash the shift's drawer took in, net of change and of cash paid back.
    double cashOf(qint64 shift)
    {
        return call("GET", u"/api/shifts/%1/payments"_s.arg(shift))
            .body.value(u"data"_s)[u"summary"_s][u"net_cash_collected"_s]
            .toDouble();
    }

    void setSetting(const QString &name, const QString &value)
    {
        QString error;
        QVERIFY2(ShopSettingsRoutes::store(*m_shop, name, value, &error), qPrintable(error));
    }

    // Every customer's balance is the sum of their ledger entries.
    void pointsExplained()
    {
        QCOMPARE(sql(u"SELECT COUNT(*) FROM customers c WHERE ABS(c.total_points - COALESCE((SELECT SUM(points)"
                     " FROM customer_point_history h WHERE h.customer_id = c.id), 0)) > 1e-9"_s)
                     .toInt(),
            0);
    }

private Q_SLOTS:
    void init()
    {
        m_client = std::make_unique<StandinClient>();
        m_shop = std::make_unique<StandinServer>(edgesShop());
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    // A 100.00 sale (A 40 + B 60) paid 30 cash + 70 on credit, 20 of the debt paid: each refund is
    // taken off what is still owed first and only the rest is paid out, in the method sent (never
    // the pay-later method); the drawer moves only by cash paid out.
    void refundOfACreditSaleLowersItsDebtFirst_data()
    {
        QTest::addColumn<qint64>("method");
        QTest::newRow("sent as cash") << kCash;
        QTest::newRow("sent as pay-later") << kPayLater;
    }
    void refundOfACreditSaleLowersItsDebtFirst()
    {
        QFETCH(qint64, method);
        const qint64 shift = openShift();
        QVERIFY(shift > 0);
        const qint64 sale
            = sold(sell({ saleLine(1, 1, 40), saleLine(2, 1, 60) }, { paidBy(kCash, 30), paidBy(kPayLater, 70) }, 100,
                { { u"customer_id"_s, 1 }, { u"due_date"_s, u"2026-12-31"_s }, { u"shift_id"_s, shift } }));
        QCOMPARE(call("POST", u"/api/debt-payments"_s,
                     { { u"sale_ids"_s, QJsonArray { sale } }, { u"amount"_s, 20 }, { u"payment_type"_s, 3 } })
                     .status,
            201);
        QCOMPARE(remaining(sale), 50.0);
        const double cashBefore = cashOf(shift);

        struct Step
        {
            qint64 product;
            double amount, debtBefore, debtReduced, paidOut, debtAfter;
        };
        for (const Step &step : { Step { 1, 40, 50, 40, 0, 10 }, Step { 2, 60, 10, 10, 50, 0 } }) {
            QCOMPARE(remaining(sale), step.debtBefore);
            QJsonArray sent { paidBy(method, step.amount) };
            if (method == kPayLater && step.paidOut > 0) {
                // The pay-later method takes back no more than is owed: the rest is handed over.
                const Books before = books();
                const auto refused = refund(sale, { backOf(step.product, 1) }, sent);
                QCOMPARE(refused.status, 400);
                QCOMPARE(refused.body.value(u"message"_s).toString(),
                    u"คืนเงินเป็นยอดหนี้ได้ไม่เกินยอดหนี้คงเหลือ ฿10.00 ส่วนที่เหลือต้องคืนด้วยวิธีอื่น"_s);
                QVERIFY(books() == before);
                sent = { paidBy(kPayLater, step.debtReduced), paidBy(kCash, step.paidOut) };
            }
            const auto answer = refund(sale, { backOf(step.product, 1) }, sent);
            QCOMPARE(answer.status, 201);
            const QJsonObject bill = answer.body.value(u"data"_s).toObject();
            QCOMPARE(bill.value(u"debt_reduced"_s).toDouble(), step.debtReduced);
            QCOMPARE(bill.value(u"paid_out"_s).toDouble(), step.paidOut);
            QCOMPARE(remaining(sale), step.debtAfter);
            // The refund record keeps both parts, and its payments are what became of the money.
            QCOMPARE(sql(u"SELECT json_extract(record, '$.debt_reduced') FROM sales WHERE id = ?"_s,
                         { bill.value(u"id"_s).toInteger() })
                         .toDouble(),
                step.debtReduced);
            QJsonArray parts { QJsonObject { { u"method_id"_s, kPayLater }, { u"amount"_s, step.debtReduced } } };
            if (step.paidOut > 0)
                parts.append(QJsonObject {
                    { u"method_id"_s, method == kPayLater ? kCash : method }, { u"amount"_s, step.paidOut } });
            QJsonArray kept = bill.value(u"payments"_s).toArray();
            for (qsizetype i = 0; i < kept.size(); ++i)
                kept[i] = QJsonObject { { u"method_id"_s, kept.at(i)[u"method_id"_s] },
                    { u"amount"_s, kept.at(i)[u"amount"_s] } };
            QCOMPARE(kept, parts);
        }
        const QJsonObject debt = call("GET", u"/api/sales/debts/%1"_s.arg(sale)).body.value(u"data"_s).toObject();
        QCOMPARE(debt.value(u"status"_s).toString(), u"completed"_s);
        // Nothing is left to collect: a bulk payment of it is refused.
        QCOMPARE(call("POST", u"/api/debt-payments"_s,
                     { { u"sale_ids"_s, QJsonArray { sale } }, { u"amount"_s, 1 }, { u"payment_type"_s, 3 } })
                     .status,
            400);
        QCOMPARE(cashOf(shift), cashBefore - 50.0);
    }

    // The shop's VAT rule: each line's VAT rounded, then after a bill discount D on goods G with
    // VAT T the bill's VAT is (G − D) / G × T rounded once, half away from zero.
    void vatAfterABillDiscount_data()
    {
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<double>("discount");
        QTest::addColumn<bool>("vatOnTop");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("tax");
        // 100 → 6.54 and 50 → 3.27 VAT; 140 / 150 × 9.81 = 9.156.
        QTest::newRow("prices with VAT") << QJsonArray { saleLine(1, 1, 100), saleLine(2, 1, 50) } << 10.0 << false
                                         << 140.0 << 9.16;
        // 7.00 on top of 100; 97 / 107 × 7 = 6.3457.
        QTest::newRow("VAT on top") << QJsonArray { saleLine(1, 1, 100) } << 10.0 << true << 97.0 << 6.35;
        // Three lines of 0.35 × 3: 0.07 VAT each (0.0687 rounded), 0.21 summed, not 0.20 of the whole.
        QTest::newRow("rounded per line")
            << QJsonArray { saleLine(1, 3, 0.35), saleLine(2, 3, 0.35), saleLine(3, 3, 0.35) } << 0.0 << false << 3.15
            << 0.21;
    }
    void vatAfterABillDiscount()
    {
        QFETCH(QJsonArray, items);
        QFETCH(double, discount);
        QFETCH(bool, vatOnTop);
        QFETCH(double, total);
        QFETCH(double, tax);
        if (vatOnTop)
            setSetting(u"price_includes_tax"_s, u"false"_s);
        QJsonObject extra;
        if (discount > 0)
            extra.insert(u"discount_list"_s, QJsonArray { QJsonObject { { u"amount"_s, discount } } });
        const auto answer = sell(items, { paidBy(kCash, total) }, total, extra);
        QVERIFY2(answer.status == 201, qPrintable(answer.body.value(u"message"_s).toString()));
        QCOMPARE(answer.body.value(u"data"_s)[u"tax"_s].toDouble(), tax);
        QCOMPARE(satangOf(answer.body.value(u"data"_s)[u"subtotal"_s].toDouble()), satangOf(total - tax));
    }

    // The program's demo shop agrees with itself: every product's stock is the sum of its
    // locations' stock, none starts below zero, and its history lies in opening hours.
    void theDemoAgreesWithItself()
    {
        StandinOptions options;
        options.demoDebts = options.demoProduction = options.demoInventory = options.demoCounting
            = options.demoPurchasing = true;
        options.demoSalesDays = 30;
        StandinServer demo(options);
        QVERIFY2(demo.start(), qPrintable(demo.errorString()));
        const auto ask = [&demo](const QString &text) { return standintest::cell(demo, text).toInt(); };
        QCOMPARE(ask(u"SELECT COUNT(*) FROM products p WHERE ABS(p.stock_quantity - COALESCE((SELECT SUM(l.quantity)"
                     " FROM location_stock l WHERE l.product_id = p.id), 0)) > 1e-9"_s),
            0);
        QCOMPARE(ask(u"SELECT COUNT(*) FROM location_stock WHERE quantity < 0"_s), 0);
        QCOMPARE(ask(u"SELECT COUNT(*) FROM products WHERE stock_quantity < 0"_s), 0);
        QVERIFY(ask(u"SELECT COUNT(*) FROM sales"_s) > 30);
        QSqlQuery stamps(demo.database());
        QVERIFY(stamps.exec(u"SELECT created_at FROM sales"_s));
        while (stamps.next()) {
            const QTime at = ShopDay::timeOf(stamps.value(0).toString()).time();
            QVERIFY2(at >= QTime(8, 0) && at <= QTime(21, 0), qPrintable(stamps.value(0).toString()));
        }
        QCOMPARE(ask(u"SELECT COUNT(*) FROM customers c WHERE ABS(c.total_points - COALESCE((SELECT SUM(points)"
                     " FROM customer_point_history h WHERE h.customer_id = c.id), 0)) > 1e-9"_s),
            0);
        // No demo customer joins after buying or collecting points, nor is changed before joining.
        QCOMPARE(ask(u"SELECT COUNT(*) FROM customers c WHERE c.updated_at < c.created_at OR c.created_at >"
                     " (SELECT MIN(created_at) FROM sales s WHERE s.customer_id = c.id) OR c.created_at >"
                     " (SELECT MIN(created_at) FROM customer_point_history h WHERE h.customer_id = c.id)"_s),
            0);
        // Every pin of the board is one the pin route takes, a generated group among them.
        bool groupPinned = false;
        for (const QJsonValue &value :
            bookstest::call(*m_client, demo, "GET", u"/api/product-pins"_s).body.value(u"data"_s).toArray()) {
            const QJsonObject pin = value.toObject();
            if (pin.value(u"product_id"_s).isNull())
                continue;
            groupPinned = groupPinned || pin.value(u"type"_s).toInt() == 2;
            const auto again = bookstest::call(*m_client, demo, "POST", u"/api/product-pins"_s,
                { { u"id"_s, pin.value(u"id"_s) }, { u"product_id"_s, pin.value(u"product_id"_s) },
                    { u"type"_s, pin.value(u"type"_s) } });
            QVERIFY2(again.status == 200, QJsonDocument(pin).toJson(QJsonDocument::Compact).constData());
        }
        QVERIFY(groupPinned);
    }

    // A sale whose money does not add up on whole satang is refused and nothing is booked.
    void saleMoneyMustAddUp_data()
    {
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<QJsonArray>("payments");
        QTest::addColumn<double>("total");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<bool>("vatOnTop");
        QTest::addColumn<QString>("refusal"); // empty: booked
        const QJsonObject onCredit { { u"customer_id"_s, 1 }, { u"due_date"_s, u"2026-12-31"_s } };
        const QJsonArray twenty { saleLine(1, 1, 20) };
        const QJsonArray hundred { saleLine(1, 1, 100) };
        QTest::newRow("paid short") << hundred << QJsonArray { paidBy(kCash, 50) } << 100.0 << QJsonObject() << false
                                    << u"ยอดชำระหักเงินทอนไม่เท่ากับยอดรวม ฿100.00"_s;
        QTest::newRow("a transfer above the bill")
            << twenty << QJsonArray { paidBy(kTransfer, 500) } << 20.0 << QJsonObject() << false
            << u"ยอดชำระที่ไม่ใช่เงินสดต้องไม่เกินยอดที่ต้องชำระ"_s;
        QTest::newRow("a total that is not the lines")
            << twenty << QJsonArray { paidBy(kCash, 999) } << 999.0 << QJsonObject() << false
            << u"ยอดรวมไม่ตรงกับรายการสินค้าและส่วนลด (ควรเป็น ฿20.00)"_s;
        QTest::newRow("pay-later above the bill")
            << twenty << QJsonArray { paidBy(kPayLater, 25) } << 20.0
            << QJsonObject { { u"customer_id"_s, 1 }, { u"due_date"_s, u"2026-12-31"_s }, { u"change_amount"_s, 5 } }
            << false << u"ยอดติดหนี้ต้องไม่เกินยอดคงเหลือ ฿20.00"_s;
        QTest::newRow("pay-later above what cash leaves")
            << hundred << QJsonArray { paidBy(kCash, 50), paidBy(kPayLater, 60) } << 100.0
            << QJsonObject { { u"customer_id"_s, 1 }, { u"due_date"_s, u"2026-12-31"_s }, { u"change_amount"_s, 10 } }
            << false << u"ยอดติดหนี้ต้องไม่เกินยอดคงเหลือ ฿50.00"_s;
        QTest::newRow("pay-later without a customer")
            << twenty << QJsonArray { paidBy(kPayLater, 20) } << 20.0
            << QJsonObject { { u"due_date"_s, u"2026-12-31"_s } } << false << u"การขายแบบติดหนี้ต้องระบุลูกค้า"_s;
        QTest::newRow("change out of a transfer")
            << twenty << QJsonArray { paidBy(kTransfer, 20) } << 20.0 << QJsonObject { { u"change_amount"_s, 5 } }
            << false << u"เงินทอนต้องไม่เกินเงินสดที่รับ"_s;
        QTest::newRow("change above the cash")
            << hundred << QJsonArray { paidBy(kCash, 10), paidBy(kTransfer, 100) } << 100.0
            << QJsonObject { { u"change_amount"_s, 20 } } << false << u"เงินทอนต้องไม่เกินเงินสดที่รับ"_s;
        QTest::newRow("short by a satang") << hundred << QJsonArray { paidBy(kCash, 99.99) } << 100.0 << QJsonObject()
                                           << false << u"ยอดชำระหักเงินทอนไม่เท่ากับยอดรวม ฿100.00"_s;
        QTest::newRow("VAT left off a VAT-exclusive bill")
            << hundred << QJsonArray { paidBy(kCash, 100) } << 100.0 << QJsonObject() << true
            << u"ยอดรวมไม่ตรงกับรายการสินค้าและส่วนลด (ควรเป็น ฿107.00)"_s;
        QTest::newRow("cash with its change") << hundred << QJsonArray { paidBy(kCash, 500) } << 100.0
                                              << QJsonObject { { u"change_amount"_s, 400 } } << false << QString();
        QTest::newRow("cash and a transfer, change from the cash")
            << hundred << QJsonArray { paidBy(kCash, 50), paidBy(kTransfer, 60) } << 110.0 - 10
            << QJsonObject { { u"change_amount"_s, 10 } } << false << QString();
        QTest::newRow("a bill discount off the lines")
            << QJsonArray { saleLine(3, 3, 15) } << QJsonArray { paidBy(kTransfer, 40) } << 40.0
            << QJsonObject { { u"discount_list"_s, QJsonArray { QJsonObject { { u"amount"_s, 5 } } } } } << false
            << QString();
        QTest::newRow("VAT on top of a VAT-exclusive bill, less a discount")
            << hundred << QJsonArray { paidBy(kCash, 97) } << 97.0
            << QJsonObject { { u"discount_list"_s, QJsonArray { QJsonObject { { u"amount"_s, 10 } } } } } << true
            << QString();
        QTest::newRow("cash and the rest on credit")
            << hundred << QJsonArray { paidBy(kCash, 30), paidBy(kPayLater, 70) } << 100.0 << onCredit << false
            << QString();
    }
    void saleMoneyMustAddUp()
    {
        QFETCH(QJsonArray, items);
        QFETCH(QJsonArray, payments);
        QFETCH(double, total);
        QFETCH(QJsonObject, extra);
        QFETCH(bool, vatOnTop);
        QFETCH(QString, refusal);
        if (vatOnTop)
            setSetting(u"price_includes_tax"_s, u"false"_s);
        const Books before = books();
        const auto answer = sell(items, payments, total, extra);
        if (refusal.isEmpty()) {
            QVERIFY2(answer.status == 201, qPrintable(answer.body.value(u"message"_s).toString()));
            QCOMPARE(answer.body.value(u"data"_s)[u"total"_s].toDouble(), total);
            return;
        }
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.body.value(u"message"_s).toString(), refusal);
        QVERIFY(books() == before);
    }

    // What is put on the pay-later method is owed whether or not the till sent a due date (a
    // pay-later payment added by hand at the checkout has none): without one it falls due after
    // the customer's payment term.
    void aPayLaterPartIsADebtWithoutADueDate()
    {
        sql(u"UPDATE customers SET default_payment_term = 15 WHERE id = 1"_s);
        const qint64 sale = sold(sell(
            { saleLine(1, 1, 100) }, { paidBy(kCash, 30), paidBy(kPayLater, 70) }, 100, { { u"customer_id"_s, 1 } }));
        const QJsonObject debt = call("GET", u"/api/sales/debts/%1"_s.arg(sale)).body.value(u"data"_s).toObject();
        QCOMPARE(debt.value(u"remaining_amount"_s).toDouble(), 70.0);
        QCOMPARE(debt.value(u"status"_s).toString(), u"debt"_s);
        QCOMPARE(debt.value(u"due_date"_s).toString().left(10), ShopDay::today().addDays(15).toString(Qt::ISODate));
    }

    // A refund pays out exactly what it refunds, never a satang more or less, and nothing is booked
    // when it does not.
    void refundPaymentsMustBeItsTotal_data()
    {
        QTest::addColumn<QJsonValue>("payments");
        QTest::addColumn<int>("status");
        QTest::newRow("paid out ten times over") << QJsonValue(QJsonArray { paidBy(kCash, 200) }) << 400;
        QTest::newRow("no payments") << QJsonValue(QJsonValue::Undefined) << 400;
        QTest::newRow("a satang short") << QJsonValue(QJsonArray { paidBy(kCash, 19.99) }) << 400;
        QTest::newRow("a negative payment")
            << QJsonValue(QJsonArray { paidBy(kCash, 40), paidBy(kTransfer, -20) }) << 400;
        QTest::newRow("split over two methods")
            << QJsonValue(QJsonArray { paidBy(kCash, 12.5), paidBy(kTransfer, 7.5) }) << 201;
        QTest::newRow("the refund's total") << QJsonValue(QJsonArray { paidBy(kCash, 20) }) << 201;
    }
    void refundPaymentsMustBeItsTotal()
    {
        QFETCH(QJsonValue, payments);
        QFETCH(int, status);
        const qint64 sale = sold(sell({ saleLine(1, 2, 20) }, { paidBy(kCash, 40) }, 40));
        const Books before = books();
        QJsonObject body { { u"items"_s, QJsonArray { backOf(1, 1) } }, { u"refund_reason"_s, u"ชำรุด"_s } };
        if (!payments.isUndefined())
            body.insert(u"payments"_s, payments);
        const auto answer = call("POST", u"/api/sales/%1/refund"_s.arg(sale), body);
        QCOMPARE(answer.status, status);
        if (status == 201) {
            QCOMPARE(sql(u"SELECT SUM(amount) FROM sale_payments WHERE sale_id = ?"_s,
                         { answer.body.value(u"data"_s)[u"id"_s].toInteger() })
                         .toDouble(),
                -20.0);
            return;
        }
        QCOMPARE(answer.body.value(u"message"_s).toString(), u"ยอดชำระคืนต้องเท่ากับยอดคืนเงิน ฿20.00"_s);
        QVERIFY(books() == before);
    }

    // A debt payment is at least one satang and at most what the debt still owes.
    void debtPaymentsWithinTheDebt_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("status");
        QTest::newRow("half a satang") << 0.005 << 400;
        QTest::newRow("nothing") << 0.0 << 400;
        QTest::newRow("above the debt") << 70.01 << 400;
        QTest::newRow("one satang") << 0.01 << 201;
        QTest::newRow("the whole debt") << 70.0 << 201;
    }
    void debtPaymentsWithinTheDebt()
    {
        QFETCH(double, amount);
        QFETCH(int, status);
        const qint64 sale = sold(sell({ saleLine(1, 1, 100) }, { paidBy(kCash, 30), paidBy(kPayLater, 70) }, 100,
            { { u"customer_id"_s, 1 }, { u"due_date"_s, u"2026-12-31"_s } }));
        const Books before = books();
        const auto answer = call("POST", u"/api/debt-payments"_s,
            { { u"sale_ids"_s, QJsonArray { sale } }, { u"amount"_s, amount }, { u"payment_type"_s, 3 } });
        QCOMPARE(answer.status, status);
        QCOMPARE(satangOf(remaining(sale)), satangOf(status == 201 ? 70 - amount : 70));
        if (status != 201)
            QVERIFY(books() == before);
    }

    // A count sheet lists a product once: the same product sent again takes the count sent on its
    // line, so a save repeated after a lost answer leaves one line.
    void aCountSheetListsAProductOnce()
    {
        const auto made = call("POST", u"/api/countings"_s, { { u"counting_name"_s, u"นับหน้าร้าน"_s } });
        QCOMPARE(made.status, 201);
        const QString items = u"/api/countings/%1/items"_s.arg(made.body.value(u"data"_s)[u"id"_s].toInteger());
        const auto first = call("POST", items, { { u"product_id"_s, 1 }, { u"qty"_s, 5 } });
        QCOMPARE(first.status, 201);
        const auto again = call("POST", items, { { u"product_id"_s, 1 }, { u"qty"_s, 7 } });
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body.value(u"data"_s)[u"id"_s], first.body.value(u"data"_s)[u"id"_s]);
        QCOMPARE(sql(u"SELECT COUNT(*) FROM stock_count_items WHERE counting_id = ?"_s,
                     { made.body.value(u"data"_s)[u"id"_s].toInteger() })
                     .toInt(),
            1);
        QCOMPARE(again.body.value(u"data"_s)[u"qty"_s].toDouble(), 7.0);
    }

    // Records that others refer to, and the system's own payment method, stay: 409 with what
    // refers to them; an unused record goes.
    void deletesOfRecordsInUse_data()
    {
        QTest::addColumn<QString>("setup"); // what is made first
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("related"); // a text "related_records" holds
        QTest::newRow("the system's cash")
            << QString() << u"/api/payment-methods/1"_s << 409 << u"วิธีการชำระเงินของระบบ"_s;
        QTest::newRow("a method a sale was paid with")
            << u"transfer sale"_s << u"/api/payment-methods/2"_s << 409 << u"การชำระเงินของบิล"_s;
        QTest::newRow("a method a refund paid out")
            << u"transfer refund"_s << u"/api/payment-methods/3"_s << 409 << u"การชำระเงินของบิล"_s;
        QTest::newRow("an unused method") << QString() << u"/api/payment-methods/3"_s << 200 << QString();
        QTest::newRow("a customer with an open debt")
            << u"credit sale"_s << u"/api/customers/1"_s << 409 << u"หนี้ค้างชำระ"_s;
        QTest::newRow("a customer with credit") << QString() << u"/api/customers/2"_s << 409 << u"ยอดเครดิตคงเหลือ"_s;
        QTest::newRow("a customer with a package")
            << u"package"_s << u"/api/customers/4"_s << 409 << u"แพ็กเกจของลูกค้า 1 รายการ"_s;
        QTest::newRow("a customer with settled bills")
            << u"settled sale"_s << u"/api/customers/4"_s << 409 << u"บิลขาย 1 รายการ"_s;
        QTest::newRow("a customer with points left")
            << u"points"_s << u"/api/customers/4"_s << 409 << u"แต้มสะสมคงเหลือ"_s;
        QTest::newRow("an unused customer") << u"customer"_s << u"/api/customers/4"_s << 200 << QString();
    }
    void deletesOfRecordsInUse()
    {
        QFETCH(QString, setup);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, related);
        // The demo's own credit sales are paid off so only the setup's debt is open.
        sql(u"UPDATE sales SET customer_id = NULL"_s);
        if (setup == u"transfer sale")
            sold(sell({ saleLine(1, 1, 20) }, { paidBy(kTransfer, 20) }, 20));
        if (setup == u"transfer refund") {
            const qint64 sale = sold(sell({ saleLine(1, 1, 20) }, { paidBy(kCash, 20) }, 20));
            QCOMPARE(refund(sale, { backOf(1, 1) }, { paidBy(3, 20) }).status, 201);
        }
        if (setup == u"credit sale")
            sold(sell({ saleLine(1, 1, 20) }, { paidBy(kPayLater, 20) }, 20,
                { { u"customer_id"_s, 1 }, { u"due_date"_s, u"2026-12-31"_s } }));
        if (setup == u"customer" || setup == u"package" || setup == u"settled sale" || setup == u"points")
            QCOMPARE(call("POST", u"/api/customers"_s, { { u"name"_s, u"ลูกค้าใหม่"_s }, { u"phone"_s, u"0890000004"_s } })
                         .body.value(u"data"_s)[u"id"_s]
                         .toInteger(),
                4);
        if (setup == u"package")
            sql(u"INSERT INTO customer_packages (customer_id, promotion_id, expire_date, created_at, updated_at)"
                " VALUES (4, 1, '2027-01-01', '2026-01-01', '2026-01-01')"_s);
        if (setup == u"settled sale")
            sold(sell({ saleLine(1, 1, 20) }, { paidBy(kCash, 20) }, 20, { { u"customer_id"_s, 4 } }));
        if (setup == u"points")
            QCOMPARE(call("POST", u"/api/customers/4/points/manual"_s,
                         { { u"points"_s, 10 }, { u"description"_s, u"แต้มต้อนรับ"_s } })
                         .status,
                200);
        const auto answer = call("DELETE", path);
        QCOMPARE(answer.status, status);
        if (status == 409) {
            QVERIFY(!answer.body.value(u"message"_s).toString().isEmpty());
            const QJsonArray records = answer.body.value(u"related_records"_s).toArray();
            QVERIFY2(std::any_of(records.cbegin(), records.cend(),
                         [&related](const QJsonValue &text) { return text.toString().startsWith(related); }),
                QJsonDocument(records).toJson().constData());
        }
        QCOMPARE(call("GET", path).status, status == 409 ? 200 : 404);
    }

    // Points are a ledger: a sale's earned and used points, a refund's reversal and every manual
    // change are entries, and the balance is their sum; a manual deduction below 0 is refused.
    void pointsAreALedger()
    {
        pointsExplained();
        const double start = sql(u"SELECT total_points FROM customers WHERE id = 1"_s).toDouble();
        setSetting(u"points_per_unit"_s, u"1"_s);
        // 200 of goods less 50 of points spent as a discount: 150 paid, 150 points earned.
        const QJsonArray spent { QJsonObject { { u"amount"_s, 50 }, { u"description"_s, u"ใช้แต้ม"_s } } };
        const auto answer = sell({ saleLine(1, 2, 100) }, { paidBy(kCash, 150) }, 150,
            { { u"customer_id"_s, 1 }, { u"deduct_points"_s, 50 }, { u"discount_list"_s, spent } });
        const qint64 sale = sold(answer);
        QCOMPARE(answer.body.value(u"data"_s)[u"points_earned"_s].toDouble(), 150.0);
        QCOMPARE(sql(u"SELECT points FROM customer_point_history WHERE sale_id = ? AND type = 'earned'"_s, { sale })
                     .toDouble(),
            150.0);
        QCOMPARE(sql(u"SELECT points FROM customer_point_history WHERE sale_id = ? AND type = 'used'"_s, { sale })
                     .toDouble(),
            -50.0);
        QCOMPARE(sql(u"SELECT total_points FROM customers WHERE id = 1"_s).toDouble(), start + 100);
        // Half the goods back (75 of the money) takes back half the points earned and gives back
        // half the points spent; the other half the rest.
        const QJsonArray share { QJsonObject { { u"amount"_s, 25 } } };
        for (const double after : { start + 50, start }) {
            const auto back = call("POST", u"/api/sales/%1/refund"_s.arg(sale),
                { { u"items"_s, QJsonArray { backOf(1, 1) } }, { u"payments"_s, QJsonArray { paidBy(kCash, 75) } },
                    { u"discounts"_s, share }, { u"refund_reason"_s, u"ชำรุด"_s } });
            QVERIFY2(back.status == 201, qPrintable(back.body.value(u"message"_s).toString()));
            QCOMPARE(back.body.value(u"data"_s)[u"points_reversed"_s].toDouble(), 75.0);
            QCOMPARE(back.body.value(u"data"_s)[u"points_returned"_s].toDouble(), 25.0);
            QCOMPARE(sql(u"SELECT total_points FROM customers WHERE id = 1"_s).toDouble(), after);
            // Its paper shows the balance the customer is left with.
            QCOMPARE(back.body.value(u"data"_s)[u"customer"_s][u"total_points"_s].toDouble(), after);
        }
        QCOMPARE(sql(u"SELECT COUNT(*) FROM customer_point_history WHERE type = 'refund'"_s).toInt(), 4);
        QCOMPARE(
            sql(u"SELECT SUM(points) FROM customer_point_history WHERE sale_id > ? AND type = 'refund'"_s, { sale })
                .toDouble(),
            -100.0);
        pointsExplained();

        const Books before = books();
        const auto below = call("POST", u"/api/customers/1/points/manual"_s,
            { { u"points"_s, -(start + 1) }, { u"description"_s, u"ปรับแต้ม"_s } });
        QCOMPARE(below.status, 400);
        QCOMPARE(below.body.value(u"error_code"_s).toString(), u"VALIDATION_ERROR"_s);
        QVERIFY(below.body.value(u"errors"_s)[u"points"_s][0].toString().startsWith(u"แต้มคงเหลือไม่พอ"_s));
        QVERIFY(books() == before);
        const auto toZero = call("POST", u"/api/customers/1/points/manual"_s,
            { { u"points"_s, -start }, { u"description"_s, u"ปรับแต้ม"_s } });
        QCOMPARE(toZero.status, 200);
        QCOMPARE(toZero.body.value(u"data"_s)[u"new_total_points"_s].toDouble(), 0.0);
        pointsExplained();
    }

    // A week of mixed activity: cash, transfer and credit sales with discounts in both VAT modes,
    // refunds of cash and credit sales in steps, debt payments, points and refused deletes; then
    // every debt, the drawer, every balance and the sales report are the sums of the records.
    void aMixedWeekIsExplainedByItsRecords()
    {
        const qint64 shift = openShift();
        QVERIFY(shift > 0);
        const QString today = u"start_date=%1&end_date=%1"_s.arg(ShopDay::today().toString(Qt::ISODate));
        const auto reportedSales = [this, &today] {
            return call("GET", u"/api/sales/reports/summary?"_s + today)
                .body.value(u"data"_s)[u"summary"_s][u"total_sales"_s]
                .toDouble();
        };
        const double reportedBefore = reportedSales();
        QList<qint64> credits;
        double cash = 0; // what the drawer should hold above its opening, by the bills' own words
        for (int day = 0; day < 7; ++day) {
            setSetting(u"price_includes_tax"_s, day % 2 == 0 ? u"true"_s : u"false"_s);
            const bool onTop = day % 2 == 1;
            const double goods = onTop ? 107 : 100; // one taxed line of 100
            const double bill = goods - 10;
            const QJsonObject tenOff { { u"shift_id"_s, shift },
                { u"discount_list"_s, QJsonArray { QJsonObject { { u"amount"_s, 10 } } } }, { u"customer_id"_s, 1 } };
            QJsonObject cashSale = tenOff;
            cashSale.insert(u"change_amount"_s, 500 - bill);
            const qint64 paidInCash = sold(sell({ saleLine(1, 1, 100) }, { paidBy(kCash, 500) }, bill, cashSale));
            cash += bill;
            sold(sell({ saleLine(2, 2, 25) }, { paidBy(kTransfer, onTop ? 53.5 : 50) }, onTop ? 53.5 : 50,
                { { u"shift_id"_s, shift } }));
            QJsonObject creditSale { { u"shift_id"_s, shift }, { u"customer_id"_s, 3 },
                { u"due_date"_s, u"2026-12-31"_s } };
            const double creditBill = onTop ? 64.2 : 60;
            credits.append(sold(sell({ saleLine(3, 2, 30) }, { paidBy(kCash, 20), paidBy(kPayLater, creditBill - 20) },
                creditBill, creditSale)));
            cash += 20;
            if (day == 2) {
                // The cash bill back with its discount: 50 paid out of a 90 refund is refused.
                QJsonObject back { { u"items"_s, QJsonArray { backOf(1, 1) } }, { u"refund_reason"_s, u"ชำรุด"_s },
                    { u"discounts"_s, QJsonArray { QJsonObject { { u"amount"_s, 10 } } } } };
                back.insert(u"payments"_s, QJsonArray { paidBy(kCash, 50) });
                QCOMPARE(call("POST", u"/api/sales/%1/refund"_s.arg(paidInCash), back).status, 400);
                back.insert(u"payments"_s, QJsonArray { paidBy(kCash, bill) });
                QCOMPARE(call("POST", u"/api/sales/%1/refund"_s.arg(paidInCash), back).status, 201);
                cash -= bill;
            }
            if (day == 4) {
                // A credit sale given back in two steps, the first wholly off the debt.
                QCOMPARE(call("POST", u"/api/debt-payments"_s,
                             { { u"sale_ids"_s, QJsonArray { credits.last() } }, { u"amount"_s, 10 },
                                 { u"payment_type"_s, 1 } })
                             .status,
                    201);
                const auto first = refund(credits.last(), { backOf(3, 1) }, { paidBy(kPayLater, creditBill / 2) });
                QCOMPARE(first.status, 201);
                QCOMPARE(first.body.value(u"data"_s)[u"paid_out"_s].toDouble(), 0.0);
                const auto second = refund(credits.last(), { backOf(3, 1) }, { paidBy(kCash, creditBill / 2) });
                QCOMPARE(second.status, 201);
                const double paidOut = second.body.value(u"data"_s)[u"paid_out"_s].toDouble();
                QCOMPARE(satangOf(paidOut), satangOf(20 + 10));
                cash -= paidOut;
            }
            QCOMPARE(call("DELETE", u"/api/payment-methods/2"_s).status, 409);
            QCOMPARE(call("DELETE", u"/api/customers/3"_s).status, 409);
        }
        QCOMPARE(call("POST", u"/api/debt-payments"_s,
                     { { u"sale_ids"_s, QJsonArray { credits.first(), credits.at(1) } }, { u"amount"_s, 84.2 },
                         { u"payment_type"_s, 3 } })
                     .status,
            201);

        // Every debt: its pay-later part less its payments less what its refunds took off.
        for (const qint64 sale : std::as_const(credits)) {
            const double part = sql(u"SELECT SUM(p.amount) FROM sale_payments p WHERE p.sale_id = ?"
                                    " AND p.payment_method_id = 4"_s,
                { sale })
                                    .toDouble();
            double paid = 0;
            for (const QJsonValue &row :
                call("GET", u"/api/sales/debts/%1"_s.arg(sale)).body.value(u"data"_s)[u"debt_payments"_s].toArray())
                paid += row[u"amount"_s].toDouble();
            const double reduced
                = -sql(u"SELECT COALESCE(SUM(p.amount), 0) FROM sale_payments p JOIN sales s ON s.id = p.sale_id"
                       " WHERE json_extract(s.record, '$.original_sale_id') = ? AND p.payment_method_id = 4"_s,
                    { sale })
                       .toDouble();
            QCOMPARE(satangOf(remaining(sale)), satangOf(std::max(part - paid - reduced, 0.0)));
        }
        QCOMPARE(satangOf(remaining(credits.first())), 0);
        // The drawer: cash taken less change and cash paid back (the debt payment into the
        // drawer is a drawer "in" of its own).
        QCOMPARE(satangOf(cashOf(shift)), satangOf(cash));
        pointsExplained();
        // The sales report's total grew by the bills of the week, refunds netted.
        QCOMPARE(satangOf(reportedSales() - reportedBefore),
            satangOf(sql(u"SELECT SUM(total_amount) FROM sales WHERE shift_id = ?"_s, { shift }).toDouble()));
        // Cost and profit over the same days, VAT-exclusive bills among them: its sales are the
        // sales report's, its VAT the report's, the discounts what the bills gave (never a
        // negative), and the profit the revenue net of VAT less the cost.
        const QJsonObject report
            = call("GET", u"/api/sales/reports/summary?"_s + today).body.value(u"data"_s)[u"summary"_s].toObject();
        const QJsonObject profit
            = call("GET", u"/api/sales/reports/cost-profit?"_s + today).body.value(u"data"_s)[u"summary"_s].toObject();
        QCOMPARE(
            satangOf(profit.value(u"total_sales"_s).toDouble()), satangOf(report.value(u"total_sales"_s).toDouble()));
        QCOMPARE(satangOf(profit.value(u"total_tax"_s).toDouble()), satangOf(report.value(u"total_tax"_s).toDouble()));
        QCOMPARE(satangOf(profit.value(u"total_discount"_s).toDouble()),
            satangOf(
                sql(u"SELECT SUM(json_extract(d.value, '$.amount') * CASE WHEN total_amount < 0 THEN -1 ELSE 1 END)"
                    " FROM sales, json_each(sales.record, '$.discounts') d"_s)
                    .toDouble()));
        QCOMPARE(satangOf(profit.value(u"total_profit"_s).toDouble()),
            satangOf(profit.value(u"total_sales"_s).toDouble() - profit.value(u"total_tax"_s).toDouble()
                - profit.value(u"total_cost"_s).toDouble()));
    }
};

QTEST_GUILESS_MAIN(TstStandinBooksEdges)
#include "tst_standin_books_edges.moc"
