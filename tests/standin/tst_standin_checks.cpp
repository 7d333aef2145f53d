// The stand-in checks a write as a shop server does before it keeps anything: pins within the
// board's 1-300 and only what the counter sells; expenses in the shop's categories; amounts and
// prices finite, not below zero and bounded. Each refused write changes nothing. And it answers
// the keys the shift detail reads: who moved the drawer cash, the pieces sold and the refunds.
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace standin;
using namespace Qt::StringLiterals;

class TstStandinChecks final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinServer> m_shop;
    StandinClient m_client;

    // Reads the first column of the first row as an integer, which serves both ids and COUNT(*)
    // results. A failed query and an empty result both give 0, so 0 can also mean that nothing was
    // found.
    qint64 firstId(const QString &sql)
    {
        QSqlQuery query(m_shop->database());
        return query.exec(sql) && query.next() ? query.value(0).toLongLong() : 0;
    }

private slots:
    void initTestCase()
    {
        StandinOptions options;
        options.demoProduction = true; // raw materials, the generated group and the whole board
        m_shop = std::make_unique<StandinServer>(options);
        // A failure here makes Qt Test skip the test slots, so they may use m_shop without a null
        // check.
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanupTestCase() { m_shop.reset(); }

    // Qt Test pairs this with writesAreChecked by the _data suffix. Each row must stream its
    // values in column order and in the exact column types; that is why the verb is spelled
    // QByteArray("POST"), as a bare literal would be stored as a QString.
    void writesAreChecked_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        const QString pin = u"/api/product-pins"_s;
        QTest::newRow("pin at 300") << QByteArray("POST") << pin << u"{\"id\":300,\"product_id\":1,\"type\":1}"_s
                                    << 200;
        QTest::newRow("pin at 0") << QByteArray("POST") << pin << u"{\"id\":0,\"product_id\":1,\"type\":1}"_s << 400;
        QTest::newRow("pin at 301") << QByteArray("POST") << pin << u"{\"id\":301,\"product_id\":1,\"type\":1}"_s
                                    << 400;
        QTest::newRow("pin at 5000") << QByteArray("POST") << pin << u"{\"id\":5000,\"product_id\":1,\"type\":1}"_s
                                     << 400;
        // 2.5 lies between 1 and 300, so a range check alone would let it through; the id must
        // also be a whole number.
        QTest::newRow("pin at 2.5") << QByteArray("POST") << pin << u"{\"id\":2.5,\"product_id\":1,\"type\":1}"_s
                                    << 400;
        // RAW is a placeholder, and the body is not valid JSON until writesAreChecked puts a real
        // product id in its place.
        QTest::newRow("pin a raw material")
            << QByteArray("POST") << pin << u"{\"id\":5,\"product_id\":RAW,\"type\":1}"_s << 400;
        QTest::newRow("pin a generated group")
            << QByteArray("POST") << pin << u"{\"id\":6,\"product_id\":2,\"type\":2}"_s << 200;
        // With type 2 the product_id names a group. This row differs from the accepted one above
        // in its position and group, so the answer turns on the group's state.
        QTest::newRow("pin a draft group")
            << QByteArray("POST") << pin << u"{\"id\":7,\"product_id\":1,\"type\":2}"_s << 400;

        const QString expenses = u"/api/expenses"_s;
        // %1 is the category and %2 the amount. %2 stands outside quotes so the amount arrives as
        // a JSON number: utilities with 1200.50 gives "amount":1200.50.
        const QString expense
            = u"{\"category\":\"%1\",\"description\":\"ค่าไฟ\",\"amount\":%2,\"expense_date\":\"2026-12-17\","
              "\"payment_method_id\":1}"_s;
        QTest::newRow("expense of the shop's list")
            << QByteArray("POST") << expenses << expense.arg(u"utilities"_s, u"1200.50"_s) << 201;
        QTest::newRow("expense of no category of the shop")
            << QByteArray("POST") << expenses << expense.arg(u"party"_s, u"100"_s) << 400;
        // 1e12 is a finite, valid JSON number, so it takes an upper bound to refuse it.
        QTest::newRow("expense of 1e12") << QByteArray("POST") << expenses << expense.arg(u"rent"_s, u"1e12"_s) << 400;
        QTest::newRow("expense below zero") << QByteArray("POST") << expenses << expense.arg(u"rent"_s, u"-5"_s) << 400;

        const QString groups = u"/api/product-groups"_s;
        QTest::newRow("group") << QByteArray("POST") << groups
                               << u"{\"name\":\"หมวก\",\"base_price\":90,\"category_id\":1}"_s << 201;
        QTest::newRow("group below zero")
            << QByteArray("POST") << groups << u"{\"name\":\"หมวก\",\"base_price\":-1,\"category_id\":1}"_s << 400;
        QTest::newRow("group without a category")
            << QByteArray("POST") << groups << u"{\"name\":\"หมวก\",\"base_price\":90}"_s << 400;
        QTest::newRow("group priced 1e12")
            << QByteArray("POST") << groups << u"{\"name\":\"หมวก\",\"base_price\":1e12,\"category_id\":1}"_s << 400;

        const QString products = u"/api/products"_s;
        QTest::newRow("product") << QByteArray("POST") << products
                                 << u"{\"name\":\"ไข่\",\"category_id\":1,\"price\":5,\"cost\":3}"_s << 201;
        QTest::newRow("product priced below zero")
            << QByteArray("POST") << products << u"{\"name\":\"ไข่\",\"category_id\":1,\"price\":-5}"_s << 400;
        // The price of 5 is the one accepted in the first product row, which leaves the cost as
        // the reason for refusal.
        QTest::newRow("product costing 1e12")
            << QByteArray("POST") << products << u"{\"name\":\"ไข่\",\"category_id\":1,\"price\":5,\"cost\":1e12}"_s
            << 400;
        QTest::newRow("product price change below zero")
            << QByteArray("PUT") << u"/api/products/1"_s << u"{\"price\":-1}"_s << 400;
    }
    void writesAreChecked()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        // Looked up at run time, so the table need not know which id the raw material was given.
        // Bodies without RAW pass through unchanged.
        body.replace(u"RAW"_s, QString::number(firstId(u"SELECT id FROM products WHERE product_type = 5"_s)));
        // Counts just the pins beyond the board, so the accepted pins at 300 and 6 don't disturb
        // the comparison at the end, which holds for accepted and refused rows alike.
        const qint64 pinsBefore = firstId(u"SELECT COUNT(*) FROM product_pins WHERE id > 300"_s);
        const StandinClient::Result result = m_client.signedCall(*m_shop, verb, path, body.toUtf8());
        QVERIFY2(result.status == status,
            qPrintable(QString::number(result.status) + u" "_s + result.body.value(u"message").toString()));
        if (status / 100 == 4) {
            // The default of true makes a missing "success" key fail the check instead of passing
            // as false.
            QCOMPARE(result.body.value(u"success").toBool(true), false);
            QVERIFY(!result.body.value(u"message").toString().isEmpty());
        }
        QCOMPARE(firstId(u"SELECT COUNT(*) FROM product_pins WHERE id > 300"_s), pinsBefore);
    }

    void theShiftDetailGetsEveryKeyItReads()
    {
        const QString token = m_client.login(*m_shop, u"cashier"_s, u"cashier1234"_s);
        const StandinClient::Headers auth { { "Authorization", StandinClient::bearer(token) } };
        // Sends each request with the cashier's bearer token, so the server sees one user
        // throughout; the body defaults to empty for the GET calls.
        const auto as = [&](const QByteArray &verb, const QString &path, const QByteArray &body = {}) {
            return m_client.call(m_shop->baseUrl(), verb, path, body, auth);
        };
        const StandinClient::Result shift = as("POST", u"/api/shifts/open"_s, R"({"opening_balance":500})");
        // QCOMPARE leaves the slot on failure, so the id below is read only from a shift that was
        // opened.
        QCOMPARE(shift.status, 201);
        const QString id = QString::number(shift.body.value(u"data")[u"id"].toInteger());
        QCOMPARE(as("POST", u"/api/shifts/"_s + id + u"/drawer-cash"_s,
                     R"({"operation":"in","amount":100,"reason":"เงินทอน"})")
                     .status,
            201);
        // The figures must agree with each other: 2 × 10 + 1.5 × 20 = 50, paid in full with no
        // change. The fractional quantity is there for the total_items check below.
        const QByteArray sale = QStringLiteral(
            R"({"items":[{"product_id":1,"quantity":2,"price":10},{"product_id":2,"quantity":1.5,"price":20}],
            "total":50,"shift_id":%1,"payments":[{"method_id":1,"amount":50}],"received_amount":50,
            "change_amount":0})")
                                    .arg(id)
                                    .toUtf8();
        QCOMPARE(as("POST", u"/api/sales"_s, sale).status, 201);

        const QJsonArray records
            = as("GET", u"/api/shifts/"_s + id + u"/drawer-cash"_s).body.value(u"data")[u"records"].toArray();
        // Checked before first() is called, which needs a non-empty array.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()[u"username"].toString(), u"cashier"_s);
        const QJsonObject summary
            = as("GET", u"/api/shifts/"_s + id + u"/report"_s).body.value(u"data")[u"summary"].toObject();
        // Quantities are summed, not sale lines: 2 + 1.5 = 3.5, where counting lines would give 2.
        QCOMPARE(summary.value(u"total_items").toDouble(), 3.5);
        // The default of -1 tells a missing key from a true count of zero.
        QCOMPARE(summary.value(u"refund_count").toInteger(-1), 0);
    }
};

// Gives the test a QCoreApplication, so it runs without a display. The .moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstStandinChecks)
#include "tst_standin_checks.moc"
