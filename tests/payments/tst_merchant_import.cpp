// Reading a merchant's QR picture through the outside reading service, against scripted answers:
// what each app keeps, the configuration text it stores, and the message of each failure.
#include "../settings/settings_test_support.h"
#include "config/payment_endpoints.h"
#include "services/settings/merchant_qr_import.h"

#include <QTest>

using namespace Qt::StringLiterals;
using App = MerchantQrImport::App;
using testsupport::ScriptedResponse;

// Each test points the reading service's address at the scripted server in m_world, runs
// MerchantQrImport::read to its end and compares the resulting configuration text or message. The
// data-driven test also inspects the request the server recorded. The last test needs no server:
// it feeds configuration texts straight to storedFields, which turns them back into ordered name
// and value pairs. The address override is static state outside the World, so it is set before
// every test and reset after it.
class TstMerchantImport final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<settingstest::World> m_world;

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<settingstest::World>();
        // The server has to exist before its address can be taken, so the World is created first.
        // The third argument is the address that read() posts to.
        PaymentEndpoints::setForTests(QString(), QString(), m_world->server.baseUrl().toString());
    }
    void cleanup()
    {
        PaymentEndpoints::setForTests({}, {}, {});
        m_world.reset();
    }

    // The last column holds the configuration text when ok is true and the message otherwise. In
    // the first row AMOUNT and success are dropped, while the null REFERENCE_2 is kept as null and
    // does not fail the reading.
    void answers_data()
    {
        QTest::addColumn<int>("app");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("configOrMessage");
        QTest::newRow("kshop fields, null reference")
            << int(App::KShop) << 200
            << QByteArray(
                   R"({"success":true,"BILLER_ID":"B1","SHOP_ID":"S1","REFERENCE_2":null,"MERCHANT_NAME":"ร้าน","TEMPLATE":"0002","AMOUNT":"5"})")
            << true
            << u"{\"BILLER_ID\":\"B1\",\"SHOP_ID\":\"S1\",\"REFERENCE_2\":null,\"MERCHANT_NAME\":\"ร้าน\",\"TEMPLATE\":\"0002\"}"_s;
        // Everything except success is kept, in the order written. QJsonObject sorts its keys,
        // which would put BILL_NUMBER first, so the order cannot be taken from the parsed object
        // alone.
        QTest::newRow("mungmee keeps the answer's order and nulls")
            << int(App::Mungmee) << 200
            << QByteArray(
                   R"({"success":true,"REFERENCE_2":"R2","MERCHANT_ID":null,"REFERENCE_1":"R1","BILL_NUMBER":null})")
            << true << u"{\"REFERENCE_2\":\"R2\",\"MERCHANT_ID\":null,\"REFERENCE_1\":\"R1\",\"BILL_NUMBER\":null}"_s;
        // A key written twice is named once, with the value the object kept.
        QTest::newRow("mungmee repeated key")
            << int(App::Mungmee) << 200 << QByteArray(R"({"success":true,"a":1,"a":2})") << true << u"{\"a\":2}"_s;
        // Only status 200 is accepted: 201 fails even though the body says success is true.
        QTest::newRow("status 201 is not a reading")
            << int(App::MaeManee) << 201 << QByteArray(R"({"success":true})") << false
            << u"❌ เกิดข้อผิดพลาด: Exception: Server response error: 201\n\n💡 จะเปิด Manual Input ให้"_s;
        // With no "error" in the body the message falls back to a fixed text naming the app; the
        // next row shows the service's own words taking that place.
        QTest::newRow("kshop refused without words")
            << int(App::KShop) << 200 << QByteArray(R"({"success":false})") << false
            << u"❌ เกิดข้อผิดพลาด: Exception: ไม่สามารถ decode KShop QR ได้"_s;
        QTest::newRow("mungmee refused with words")
            << int(App::Mungmee) << 200 << QByteArray(R"({"success":false,"error":"blurred"})") << false
            << u"❌ เกิดข้อผิดพลาด: Exception: blurred"_s;
        // On a failed status the service's words follow the cross directly, without the
        // "Exception:" wording that a refusal with status 200 gets.
        QTest::newRow("mungmee server error with words")
            << int(App::Mungmee) << 500 << QByteArray(R"({"error":"decoder crashed"})") << false
            << u"❌ decoder crashed"_s;
        // The number 5 is not converted to "5"; one field of the wrong type fails the whole
        // reading.
        QTest::newRow("mae manee number where a text belongs")
            << int(App::MaeManee) << 200
            << QByteArray(R"({"success":true,"BILLER_ID":5,"SHOP_ID":"S","REFERENCE_ID":"R"})") << false
            << u"❌ เกิดข้อผิดพลาด: \"BILLER_ID\" is not a text\n\n💡 จะเปิด Manual Input ให้"_s;
    }
    void answers()
    {
        QFETCH(int, app);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, configOrMessage);
        // The answer must be scripted before read() posts. Its JPEG argument is a plain
        // placeholder, since the scripted answer does not depend on the picture.
        m_world->server.respond("POST", "/extract", ScriptedResponse::raw(status, body, "application/json"));
        const auto reading = *settingstest::run(MerchantQrImport::read(App(app), QByteArrayLiteral("JPEG"))).value;
        QCOMPARE(reading.ok, ok);
        QCOMPARE(ok ? reading.configText : reading.message, configOrMessage);
        // The request: the app's kind, one file part as the service expects, and no token.
        const auto request = m_world->server.requests().last();
        QCOMPARE(request.queryValue(u"qr_type"_s), MerchantQrImport::qrType(App(app)));
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(request.body.contains("filename=\"qr_image.jpg\""));
        QVERIFY(request.body.contains("Content-Type: image/jpeg"));
    }

    // The service reports success, but required fields are absent, so the two values that did
    // arrive are not stored either. missingRequired sets this case apart from a refusal by the
    // service.
    void kshopWithoutTemplateKeepsNothing()
    {
        m_world->server.respond("POST", "/extract",
            ScriptedResponse::raw(200, R"({"success":true,"BILLER_ID":"B","SHOP_ID":"S"})", "application/json"));
        const auto reading = *settingstest::run(MerchantQrImport::read(App::KShop, QByteArrayLiteral("x"))).value;
        QVERIFY(!reading.ok);
        QVERIFY(reading.missingRequired);
        QVERIFY(reading.configText.isEmpty());
    }

    void unreachableService()
    {
        // Replaces the address set in init() with a loopback port where no listener is expected,
        // so the connection fails without leaving the machine.
        PaymentEndpoints::setForTests(QString(), QString(), u"http://127.0.0.1:1"_s);
        const auto mae = *settingstest::run(MerchantQrImport::read(App::MaeManee, QByteArrayLiteral("x"))).value;
        QCOMPARE(mae.message,
            u"⚠️ ไม่สามารถเชื่อมต่อ Server ได้\nURL: http://127.0.0.1:1/extract\n\n💡 จะเปิด Manual Input ให้"_s);
        // The flag agrees with the wording: the Mae Manee message announces manual input and sets
        // openTypedPayload, while Mungmee's failure leaves it false.
        QVERIFY(mae.openTypedPayload);
        const auto mungmee = *settingstest::run(MerchantQrImport::read(App::Mungmee, QByteArrayLiteral("x"))).value;
        QVERIFY(mungmee.message.startsWith(u"❌ ไม่สามารถเชื่อมต่อ QR Extract API"_s));
        QVERIFY(!mungmee.openTypedPayload);
    }

    void storedConfigurations()
    {
        // For KShop the order is fixed and not taken from the text: SHOP_ID is written first, yet
        // BILLER_ID comes out first. A field absent from the text still gets its entry, with
        // nullopt as value.
        const auto fields = MerchantQrImport::storedFields(App::KShop, u"{\"SHOP_ID\":\"S\",\"BILLER_ID\":\"B\"}"_s);
        QVERIFY(fields);
        QCOMPARE(fields->first(), (QPair<QString, std::optional<QString>> { u"BILLER_ID"_s, u"B"_s }));
        QCOMPARE(fields->at(2).second, std::nullopt);
        // Text that does not parse gives no list at all, which callers can tell from a list of
        // empty fields.
        QVERIFY(!MerchantQrImport::storedFields(App::MaeManee, u"not json"_s));
        // A repeated key keeps its first position and its last value: a, b, a gives a = "2", then
        // b. Numbers come back as text.
        const auto repeated = MerchantQrImport::storedFields(App::Mungmee, u"{\"a\":1,\"b\":3,\"a\":2}"_s);
        QVERIFY(repeated);
        QCOMPARE(repeated->size(), 2);
        QCOMPARE(repeated->first(), (QPair<QString, std::optional<QString>> { u"a"_s, u"2"_s }));
        // A long key of replacement characters, which Qt's object holds but cannot look up, keeps
        // its value.
        const QString oddKey = u"su"_s + QString(14, QChar::ReplacementCharacter) + u"\u00c3"_s
            + QString(14, QChar::ReplacementCharacter) + u"cs"_s;
        // Each lone 0x83 byte is invalid UTF-8 and becomes one replacement character, while the
        // pair 0xC3 0x83 is valid and decodes to U+00C3. The 14 + 1 + 14 characters between "su"
        // and "cs" therefore match oddKey exactly.
        const auto odd = MerchantQrImport::storedFields(App::Mungmee,
            QString::fromUtf8(QByteArrayLiteral("{\"b\":1,\"su") + QByteArray(14, '\x83') + "\xc3\x83"
                + QByteArray(14, '\x83') + "cs\":\"v\"}"));
        QVERIFY(odd);
        QCOMPARE(odd->size(), 2);
        QCOMPARE(odd->at(1), (QPair<QString, std::optional<QString>> { oddKey, u"v"_s }));
    }
};

// No window or display is involved, so QCoreApplication is enough to run the requests.
QTEST_GUILESS_MAIN(TstMerchantImport)
#include "tst_merchant_import.moc"
