// The purchase-order and supplier services against scripted answers: the keys and order of the
// list queries, the next number (the server's text, else one made on the device, also when the
// server cannot be reached), a confirmation's map as it came, received details that are empty or
// not a list, the figures of a body sent as reals, and the receipt's Idempotency-Key.
#include "../auth/auth_test_support.h"
#include "config/local_mode_config.h"
#include "scripted_http_server.h"
#include "services/purchasing/purchase_order_service.h"
#include "services/purchasing/supplier_service.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::ScriptedResponse;

namespace {

// Gives the keys in the order they were sent and keeps repeats, so comparing with a list checks
// the order and also that no extra key was added.
QStringList queryKeys(const testsupport::RecordedRequest &request)
{
    QStringList keys;
    for (const auto &[key, value] : request.query.queryItems())
        keys << key;
    return keys;
}

// A list answer nests data within data. The pagination object is empty, so the services must
// accept a page that lacks its figures.
QJsonObject page()
{
    return { { u"success"_s, true },
        { u"data"_s, QJsonObject { { u"data"_s, QJsonArray() }, { u"pagination"_s, QJsonObject() } } } };
}

QJsonObject answer(const QJsonValue &data)
{
    return { { u"success"_s, true }, { u"data"_s, data } };
}

// Carries the keys an order needs to be read, so the create and receipt calls can succeed with it.
// Tests look at the request sent, not at this order.
QJsonObject orderAnswer()
{
    return answer(QJsonObject { { u"id"_s, 5 }, { u"order_number"_s, u"PO-0005"_s },
        { u"order_date"_s, u"2026-03-01"_s }, { u"status"_s, u"received"_s } });
}

} // namespace

class TstPurchaseServices final : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() and cleanup() can build and destroy a new pair around each
    // test.
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<testsupport::ScriptedHttpServer> m_server;

private Q_SLOTS:
    // QtTest calls this before each test function and again for each data row, so no scripted
    // answer or recorded request carries over. The server must exist before setLocalMode(), which
    // needs its URL.
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_server = std::make_unique<testsupport::ScriptedHttpServer>();
        LocalModeConfig::setLocalMode(m_server->url(u"/api"_s).toString(), u"demo"_s);
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(), the server before the device.
        m_server.reset();
        m_device.reset();
    }

    void listQueries()
    {
        m_server->respondJson("GET", "/api/purchase-orders", 200, page());
        m_server->respondJson("GET", "/api/suppliers", 200, page());
        const PurchaseOrderService orders;
        // The first filter is an empty text and the others are unset. Both kinds add no key to the
        // query.
        QVERIFY(authtest::run(orders.getPurchaseOrders(1, 20, { u""_s, {}, {}, {} })).value);
        QCOMPARE(queryKeys(m_server->lastRequest()), (QStringList { u"page"_s, u"per_page"_s }));
        // Supplier 3 and a start date add two keys after the paging ones; the unset filters on
        // either side of them add none.
        QVERIFY(authtest::run(orders.getPurchaseOrders(2, 20, { {}, 3, u"2026-03-01"_s, {} })).value);
        QCOMPARE(queryKeys(m_server->lastRequest()),
            (QStringList { u"page"_s, u"per_page"_s, u"supplier_id"_s, u"start_date"_s }));
        QCOMPARE(m_server->lastRequest().queryValue(u"supplier_id"_s), u"3"_s);

        const SupplierService suppliers;
        // Called without arguments to pin the defaults, page 1 with 10 per page. The raw query is
        // compared, so the exact text counts.
        QVERIFY(authtest::run(suppliers.getSuppliers()).value);
        QCOMPARE(m_server->lastRequest().rawQuery, QByteArray("page=1&per_page=10"));
        QVERIFY(authtest::run(suppliers.getSuppliers(2, 20, u""_s)).value);
        QCOMPARE(queryKeys(m_server->lastRequest()), (QStringList { u"page"_s, u"per_page"_s }));
        QVERIFY(authtest::run(suppliers.getSuppliers(1, 10, u"ไทย"_s)).value);
        QCOMPARE(queryKeys(m_server->lastRequest()), (QStringList { u"page"_s, u"per_page"_s, u"search"_s }));
        // This route answers with a bare list instead of a page, and the request must ask for
        // active suppliers.
        m_server->respondJson("GET", "/api/suppliers/all", 200, answer(QJsonArray()));
        QVERIFY(authtest::run(suppliers.getAllSuppliers()).value);
        QCOMPARE(m_server->lastRequest().rawQuery, QByteArray("is_active=true"));
    }

    void nextNumber_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("expected"); // empty: one made on the device
        QTest::newRow("server's text") << ScriptedResponse::json(
            200, answer(QJsonObject { { u"next_number"_s, u"ANY-7"_s } }))
                                       << u"ANY-7"_s;
        // This row and the two after it are successful answers without a usable number. The 7 in
        // the last of them is not turned into the text "7"; it leads to a number made on the
        // device.
        QTest::newRow("a list") << ScriptedResponse::json(200, answer(QJsonArray { 1 })) << QString();
        QTest::newRow("no key") << ScriptedResponse::json(200, answer(QJsonObject())) << QString();
        QTest::newRow("not a text") << ScriptedResponse::json(200, answer(QJsonObject { { u"next_number"_s, 7 } }))
                                    << QString();
        QTest::newRow("server error") << ScriptedResponse::json(500, QJsonObject()) << QString();
        QTest::newRow("dropped") << ScriptedResponse::drop() << QString();
    }
    void nextNumber()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, expected);
        m_server->respond("GET", "/api/purchase-orders/next-number", response);
        const auto number = authtest::run(PurchaseOrderService().getNextPurchaseOrderNumber());
        // A value is expected even for the 500 and the dropped connection: the fallback turns
        // those failures into a result.
        QVERIFY(number.value);
        // A number made on the device depends on the clock, so its shape is checked here: PO,
        // eight digits, a hyphen and three digits.
        if (expected.isEmpty())
            QVERIFY2(
                QRegularExpression(u"^PO\\d{8}-\\d{3}$"_s).match(*number.value).hasMatch(), qPrintable(*number.value));
        else
            QCOMPARE(*number.value, expected);
        // With a fixed time the whole text can be compared: 9 March 2025 gives 20250309, and 42
        // milliseconds are padded to 042. The hour, minute and second do not appear.
        QCOMPARE(PurchaseOrderService::localOrderNumber(QDateTime(QDate(2025, 3, 9), QTime(14, 5, 7, 42))),
            u"PO20250309-042"_s);
    }

    void answersAndBodies()
    {
        const PurchaseOrderService service;
        // This answer has no order_number or order_date, without which PurchaseOrder::fromJson
        // throws. The call can succeed because the map is handed back without being read as an
        // order.
        m_server->respondJson("POST", "/api/purchase-orders/5/confirm", 200,
            answer(QJsonObject { { u"id"_s, 5 }, { u"status"_s, u"confirmed"_s } }));
        const auto confirmed = authtest::run(service.confirmPurchaseOrder(5));
        QCOMPARE(confirmed.value->value(u"status"_s).toString(), u"confirmed"_s);

        // An empty list is a success with no entries, and the count of 0 is still logged. The
        // object scripted next, in place of a list, must give a failure and not an empty result.
        m_server->respondJson("GET", "/api/purchase-orders/5/received-details", 200, answer(QJsonArray()));
        QCOMPARE(authtest::run(service.getPurchaseOrderReceivedDetails(5)).value, QList<QJsonObject>());
        QVERIFY(apitest::capturedLines().contains(u"Data count: 0"_s));
        m_server->respondJson("GET", "/api/purchase-orders/5/received-details", 200, answer(QJsonObject()));
        QVERIFY(authtest::run(service.getPurchaseOrderReceivedDetails(5)).failure);

        m_server->respondJson("POST", "/api/purchase-orders", 201, orderAnswer());
        // The amounts are whole numbers on purpose. Qt writes 107 without a decimal point, so the
        // service has to add the .0 itself, also for the quantity nested in items.
        const QJsonObject body { { u"supplier_id"_s, 1 }, { u"total"_s, 107 },
            { u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 3 }, { u"quantity"_s, 5 } } } } };
        QVERIFY(authtest::run(service.createPurchaseOrder(body)).value);
        // The raw bytes are examined because parsing them would make 107 and 107.0 the same
        // number.
        const QByteArray sent = m_server->lastRequest().body;
        QVERIFY2(sent.contains("\"total\":107.0") && sent.contains("\"quantity\":5.0"), sent.constData());
        // Ids must stay whole: product_id 3 may not become 3.0 along with the amounts.
        QVERIFY2(!sent.contains("\"product_id\":3.0"), sent.constData());

        m_server->respondJson("POST", "/api/purchase-orders/5/confirm-received-with-details", 200, orderAnswer());
        const QJsonObject payload { { u"items"_s,
            QJsonArray { QJsonObject { { u"item_id"_s, 1 }, { u"received_quantity"_s, 18 } } } } };
        QVERIFY(authtest::run(service.confirmPurchaseOrderReceivedWithDetails(5, payload, u"key-1"_s)).value);
        // The key given by the caller must reach the header unchanged. The received quantity 18 is
        // nested in items and goes out as 18.0.
        QCOMPARE(m_server->lastRequest().header("Idempotency-Key"), QByteArray("key-1"));
        QVERIFY(m_server->lastRequest().body.contains("\"received_quantity\":18.0"));
    }
};

// Needs no display, yet still provides the application object and event loop that Qt's networking
// relies on.
QTEST_GUILESS_MAIN(TstPurchaseServices)
#include "tst_purchase_services.moc"
