// The stand-in moves stock once and only for a document's own lines: each stock route applied
// twice, out of order, with lines that are not the document's, with none, or for more than a
// location holds leaves the stock exactly where the routes that were let through put it. A receipt
// on the order is refused while stock is not moved at once and closes the order's goods receipt
// when it is; transfers and requisitions never take a location below zero (a sale may); a count
// sheet's difference is against the stock when it is confirmed; quantities are bounded.
#include "../common/standin_session.h"
#include "books_fixture.h"
#include "routes/shop_settings_routes.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

StandinOptions countingShop()
{
    StandinOptions options;
    options.demoPurchasing = true;
    options.demoCounting = true;
    return options;
}

QJsonArray counts(const QList<std::pair<qint64, double>> &lines)
{
    QJsonArray list;
    for (const auto &[product, qty] : lines)
        list.append(QJsonObject { { u"product_id"_s, product }, { u"qty"_s, qty } });
    return list;
}

} // namespace

class TstStandinConservation final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinClient> m_client;
    std::unique_ptr<StandinServer> m_shop;

    StandinClient::Result call(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        return bookstest::call(*m_client, *m_shop, verb, path, body);
    }

    double stock(qint64 product, qint64 location = 1)
    {
        return standintest::cell(*m_shop,
            u"SELECT COALESCE((SELECT quantity FROM location_stock WHERE stock_location_id = ? AND product_id = ?),"
            " 0)"_s,
            { location, product })
            .toDouble();
    }

    double productTotal(qint64 product)
    {
        return standintest::cell(*m_shop, u"SELECT stock_quantity FROM products WHERE id = ?"_s, { product })
            .toDouble();
    }

    void setInstantStock(bool on)
    {
        QString error;
        QVERIFY2(ShopSettingsRoutes::store(*m_shop, u"instant_stock_mode"_s, on ? u"enabled"_s : u"disabled"_s, &error),
            qPrintable(error));
    }

    // The seeded goods receipt GR-0001 of the confirmed order PO-0001.
    QJsonObject goodsReceipt()
    {
        return call("GET", u"/api/documents/by-purchase/1"_s).body.value(u"data"_s).toObject();
    }

    StandinClient::Result count(const QJsonObject &document, const QJsonArray &lines)
    {
        return call("POST", u"/api/documents/update-count"_s,
            { { u"document_type"_s, 2 }, { u"document_id"_s, document.value(u"id"_s) }, { u"item_qty"_s, lines } });
    }

    qint64 newLocation()
    {
        const auto created = call("POST", u"/api/stock-locations"_s, { { u"name"_s, u"คลังหลังร้าน"_s } });
        return created.body.value(u"data"_s).toObject().value(u"id"_s).toInteger();
    }

    qint64 requisition(double qty, qint64 product = 1)
    {
        const auto made = call("POST", u"/api/requisitions"_s,
            { { u"type"_s, 2 }, { u"created_datetime"_s, u"2026-03-02T10:00:00"_s }, { u"stock_location_id"_s, 1 },
                { u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, product }, { u"qty"_s, qty } } } } });
        return made.status == 201 ? made.body.value(u"data"_s)[u"requisition"_s][u"id"_s].toInteger() : 0;
    }

private Q_SLOTS:
    void init()
    {
        m_client = std::make_unique<StandinClient>();
        m_shop = std::make_unique<StandinServer>(countingShop());
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    // The goods receipt's count: once, for its own lines only, never empty.
    void goodsReceiptCountedOnce_data()
    {
        QTest::addColumn<QJsonArray>("first");
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<double>("firstAdded"); // to product 1
        QTest::newRow("empty") << QJsonArray() << 400 << 0.0;
        QTest::newRow("a product not on it") << counts({ { 1, 24 }, { 9, 500 } }) << 400 << 0.0;
        QTest::newRow("a malformed count") << counts({ { 1, qInf() } }) << 400 << 0.0;
        QTest::newRow("above the bound") << counts({ { 1, 2e9 } }) << 400 << 0.0;
        QTest::newRow("its lines") << counts({ { 1, 24 }, { 2, 48 } }) << 200 << 24.0;
    }
    void goodsReceiptCountedOnce()
    {
        QFETCH(QJsonArray, first);
        QFETCH(int, firstStatus);
        QFETCH(double, firstAdded);
        setInstantStock(false);
        const QJsonObject document = goodsReceipt();
        QCOMPARE(document.value(u"status"_s).toInt(), 1);
        const double before = stock(1);
        const double totalBefore = productTotal(1);
        QCOMPARE(count(document, first).status, firstStatus);
        QCOMPARE(stock(1), before + firstAdded);
        // A second count of a counted document is refused and moves nothing.
        const int second = count(document, counts({ { 1, 24 } })).status;
        QCOMPARE(second, firstStatus == 200 ? 409 : 200);
        QCOMPARE(stock(1), before + 24);
        QCOMPARE(productTotal(1), totalBefore + 24);
    }

    // With stock moved at once a receipt on the order closes the goods receipt's lines; without it
    // the receipt is refused and only the count brings the goods in.
    void receiptOnTheOrder_data()
    {
        QTest::addColumn<bool>("instant");
        QTest::newRow("instant stock") << true;
        QTest::newRow("through the goods receipt") << false;
    }
    void receiptOnTheOrder()
    {
        QFETCH(bool, instant);
        setInstantStock(instant);
        const QJsonObject order = call("GET", u"/api/purchase-orders/1"_s).body.value(u"data"_s).toObject();
        const QJsonArray items = order.value(u"items"_s).toArray();
        QVERIFY(items.size() >= 2);
        const double before = stock(1);
        const double totalBefore = productTotal(1);
        const QJsonObject receipt { { u"received_date"_s, u"2026-03-02"_s }, { u"stock_location_id"_s, 1 },
            { u"items"_s,
                QJsonArray { QJsonObject { { u"item_id"_s, items[0][u"id"_s] },
                    { u"received_quantity"_s, items[0][u"quantity"_s] }, { u"stock_location_id"_s, 1 } } } } };
        const auto received = call("POST", u"/api/purchase-orders/1/confirm-received-with-details"_s, receipt);
        const double ordered = items[0][u"quantity"_s].toDouble();
        if (!instant) {
            QCOMPARE(received.status, 409);
            QVERIFY(!received.body.value(u"message"_s).toString().isEmpty());
            QCOMPARE(stock(1), before);
            QCOMPARE(count(goodsReceipt(), counts({ { 1, ordered } })).status, 200);
            QCOMPARE(stock(1), before + ordered);
            QCOMPARE(productTotal(1), totalBefore + ordered);
            return;
        }
        QCOMPARE(received.status, 200);
        QCOMPARE(stock(1), before + ordered);
        // The received line is closed on the goods receipt: counting it again is refused.
        const QJsonObject document = goodsReceipt();
        QCOMPARE(document.value(u"status"_s).toInt(), 1);
        QCOMPARE(count(document, counts({ { 1, ordered } })).status, 400);
        QCOMPARE(stock(1), before + ordered);
        // The rest of the order received on it closes the document.
        QJsonArray rest;
        for (qsizetype i = 1; i < items.size(); ++i)
            rest.append(QJsonObject { { u"item_id"_s, items[i][u"id"_s] },
                { u"received_quantity"_s, items[i][u"quantity"_s] }, { u"stock_location_id"_s, 1 } });
        QJsonObject all = receipt;
        all.insert(u"items"_s, rest);
        QCOMPARE(call("POST", u"/api/purchase-orders/1/confirm-received-with-details"_s, all).status, 200);
        QCOMPARE(goodsReceipt().value(u"status"_s).toInt(), 4);
        QCOMPARE(count(goodsReceipt(), counts({ { 2, 1 } })).status, 409);
        QCOMPARE(stock(1), before + ordered);
        QCOMPARE(productTotal(1), totalBefore + ordered);
    }

    // Transfers and requisitions take only what the location holds; sales may go below zero.
    void neverBelowZero_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<double>("over"); // taken beyond what is held
        QTest::newRow("transfer, all it holds") << u"transfer"_s << 0.0;
        QTest::newRow("transfer, one more") << u"transfer"_s << 1.0;
        QTest::newRow("requisition, all it holds") << u"requisition"_s << 0.0;
        QTest::newRow("requisition, a million more") << u"requisition"_s << 1e6;
    }
    void neverBelowZero()
    {
        QFETCH(QString, route);
        QFETCH(double, over);
        const double held = stock(1);
        QVERIFY(held > 0);
        const double taken = held + over;
        const qint64 second = newLocation();
        QString confirm;
        if (route == u"transfer") {
            const auto created = call("POST", u"/api/stock-transfers"_s,
                { { u"transfer_number"_s, u"TRF-Z"_s }, { u"from_location_id"_s, 1 }, { u"to_location_id"_s, second },
                    { u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"quantity"_s, taken } } } } });
            QCOMPARE(created.status, 201);
            confirm = u"/api/stock-transfers/%1/confirm"_s.arg(
                created.body.value(u"data"_s).toObject().value(u"transfer"_s).toObject().value(u"id"_s).toInteger());
        } else {
            const qint64 id = requisition(taken);
            QVERIFY(id > 0);
            confirm = u"/api/requisitions/%1/approve"_s.arg(id);
        }
        const auto moved = call("POST", confirm, QJsonObject { { u"x"_s, 0 } });
        if (over > 0) {
            QCOMPARE(moved.status, 409);
            const QString message = moved.body.value(u"message"_s).toString();
            QVERIFY2(message.contains(u"น้ำดื่ม"_s) && message.contains(QString::number(held)), qPrintable(message));
            QCOMPARE(stock(1), held);
            QCOMPARE(stock(1, second), 0.0);
            return;
        }
        QCOMPARE(moved.status, 200);
        QCOMPARE(stock(1), 0.0);
        QCOMPARE(stock(1, second), route == u"transfer" ? held : 0.0);
        // Applied twice: refused, nothing moves.
        QCOMPARE(call("POST", confirm, QJsonObject { { u"x"_s, 0 } }).status, 409);
        QCOMPARE(stock(1), 0.0);
    }

    void aSaleMayGoBelowZero()
    {
        const double held = stock(1);
        const QJsonObject sale { { u"items"_s,
                                     QJsonArray { QJsonObject {
                                         { u"product_id"_s, 1 }, { u"quantity"_s, held + 5 }, { u"price"_s, 7.0 } } } },
            { u"payments"_s, QJsonArray { QJsonObject { { u"method_id"_s, 1 }, { u"amount"_s, (held + 5) * 7.0 } } } },
            { u"total"_s, (held + 5) * 7.0 } };
        QCOMPARE(call("POST", u"/api/sales"_s, sale).status, 201);
        QCOMPARE(stock(1), -5.0);
    }

    void requisitionsOutOfOrderAndBounded()
    {
        const double held = stock(1);
        // Unbounded and infinite quantities are refused at create.
        QCOMPARE(requisition(1e308), 0);
        QCOMPARE(requisition(2e9), 0);
        const qint64 id = requisition(3);
        QVERIFY(id > 0);
        const QString path = u"/api/requisitions/%1"_s.arg(id);
        // Returned before it was approved: refused.
        QCOMPARE(call("POST", path + u"/return"_s, QJsonObject { { u"x"_s, 0 } }).status, 409);
        QCOMPARE(stock(1), held);
        QCOMPARE(call("POST", path + u"/approve"_s, QJsonObject { { u"x"_s, 0 } }).status, 200);
        QCOMPARE(call("POST", path + u"/approve"_s, QJsonObject { { u"x"_s, 0 } }).status, 409);
        QCOMPARE(stock(1), held - 3);
        QCOMPARE(call("POST", path + u"/return"_s, QJsonObject { { u"x"_s, 0 } }).status, 200);
        QCOMPARE(call("POST", path + u"/return"_s, QJsonObject { { u"x"_s, 0 } }).status, 409);
        QCOMPARE(stock(1), held);
    }

    // The sheet's difference is against the stock when it is confirmed, not what the device saw.
    void countSheetAgainstTheStockAtConfirmation()
    {
        const double held = stock(2);
        const QJsonArray lines { QJsonObject {
            { u"product_id"_s, 2 }, { u"system_quantity"_s, held + 8 }, { u"counted_quantity"_s, held + 6 } } };
        const auto created
            = call("POST", u"/api/stock-adjustments"_s, { { u"stock_location_id"_s, 1 }, { u"items"_s, lines } });
        QCOMPARE(created.status, 201);
        const QString confirm = u"/api/stock-adjustments/%1/confirm"_s.arg(
            created.body.value(u"data"_s).toObject().value(u"id"_s).toInteger());
        const auto confirmed = call("POST", confirm);
        QCOMPARE(confirmed.status, 200);
        const QJsonObject sheet = confirmed.body.value(u"data"_s).toObject();
        QCOMPARE(sheet.value(u"items"_s)[0][u"system_quantity"_s].toDouble(), held);
        QCOMPARE(sheet.value(u"items"_s)[0][u"difference"_s].toDouble(), 6.0);
        QCOMPARE(sheet.value(u"total_increase"_s).toDouble(), 6.0);
        QCOMPARE(sheet.value(u"total_decrease"_s).toDouble(), 0.0);
        QCOMPARE(stock(2), held + 6);
        QCOMPARE(call("POST", confirm).status, 409);
        QCOMPARE(stock(2), held + 6);
        const QJsonArray huge { QJsonObject {
            { u"product_id"_s, 2 }, { u"system_quantity"_s, 0 }, { u"counted_quantity"_s, 1e12 } } };
        QCOMPARE(
            call("POST", u"/api/stock-adjustments"_s, { { u"stock_location_id"_s, 1 }, { u"items"_s, huge } }).status,
            400);
    }
};

QTEST_GUILESS_MAIN(TstStandinConservation)
#include "tst_standin_conservation.moc"
