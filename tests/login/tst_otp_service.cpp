// The sign-up client against scripted answers: which answers count as success, where failure
// texts and codes come from, what the two requests carry, and what its console lines leave out.
#include "central_world.h"

#include "config/api_config.h"
#include "scripted_http_server.h"
#include "services/api/base_api_service.h"
#include "services/login/otp_service.h"

#include <QTest>

// Test data columns keep their values as meta types, so addColumn and QFETCH need this declaration
// before their first use, and it has to stand outside any namespace.
Q_DECLARE_METATYPE(testsupport::ScriptedResponse)

using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;

namespace {

const QString kRequestPath = QStringLiteral("/api/public/otp/request");
const QString kVerifyPath = QStringLiteral("/api/public/otp/verify");

// Members are inserted one after the other, so a repeated key would keep its last value.
QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject object;
    for (const auto &member : members)
        object.insert(member.first, member.second);
    return object;
}

} // namespace

// The results are checked row by row against one scripted answer; the request contents and the
// console lines have tests of their own.
class TstOtpService final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<logintest::CentralWorld> m_world;
    // Points into m_world; cleanup() clears it before the world goes away.
    ScriptedHttpServer *m_central = nullptr;

    // Runs one of the two service calls with fixed sign-up data and returns the object the service
    // answers with. requestsCarryTheSignUpData compares the same literals, so a change here has to
    // be made there too.
    QJsonObject call(bool verify)
    {
        OtpService service;
        const auto result = verify
            ? authtest::run(service.verifyOtp(QStringLiteral("a@b.co"), QStringLiteral("123456"),
                QStringLiteral("0812345678"), QStringLiteral("my_shop"), QStringLiteral("tok-1")))
            : authtest::run(service.requestOtp(QStringLiteral("0812345678"), QStringLiteral("my_shop")));
        // A call that did not finish, threw or gave no value becomes an object without success and
        // error_code. It therefore fails every row: success reads as false, and the failing rows
        // each expect a code that is not empty.
        if (!result.done || result.failure || !result.value)
            return { { QStringLiteral("test"), QStringLiteral("did not answer") } };
        return *result.value;
    }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<logintest::CentralWorld>();
        m_central = &m_world->central;
    }
    void cleanup()
    {
        m_central = nullptr;
        m_world.reset();
    }

    void results_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message"); // empty: any non-empty text
        QTest::addColumn<QString>("errorCode");
        // The token is looked for in the result, to show that the data member is handed through.
        const QJsonObject data { { QStringLiteral("token"), QStringLiteral("t") } };
        const QJsonObject ok { { QStringLiteral("success"), true }, { QStringLiteral("data"), data } };
        QTest::newRow("request: 200 with success")
            << false << ScriptedResponse::json(200, ok) << true << QString() << QString();
        QTest::newRow("verify: 200 with success")
            << true << ScriptedResponse::json(200, ok) << true << QString() << QString();
        // Only status 200 is a success, whatever the body says.
        QTest::newRow("request: 201 with success")
            << false << ScriptedResponse::json(201, ok) << false << QStringLiteral("Failed to send OTP")
            << QStringLiteral("UNKNOWN_ERROR");
        // The reverse of the row above: the right status, but the body refuses. Both conditions
        // are needed for a success.
        QTest::newRow("request: 200 refusing")
            << false << ScriptedResponse::json(200, obj({ { QStringLiteral("success"), false } })) << false
            << QStringLiteral("Failed to send OTP") << QStringLiteral("UNKNOWN_ERROR");
        // With both texts present "error" wins, so "unused" must not appear, and the service's own
        // code is passed on unchanged.
        QTest::newRow("request: error and its code")
            << false
            << ScriptedResponse::json(409,
                   obj({ { QStringLiteral("success"), false }, { QStringLiteral("error"), QStringLiteral("ชื่อซ้ำ") },
                       { QStringLiteral("message"), QStringLiteral("unused") },
                       { QStringLiteral("error_code"), QStringLiteral("SHOP_EXISTS") } }))
            << false << QStringLiteral("ชื่อซ้ำ") << QStringLiteral("SHOP_EXISTS");
        // Without "error" the "message" text is taken, and a missing error_code becomes
        // UNKNOWN_ERROR.
        QTest::newRow("verify: message only")
            << true << ScriptedResponse::json(400, obj({ { QStringLiteral("message"), QStringLiteral("รหัสผิด") } }))
            << false << QStringLiteral("รหัสผิด") << QStringLiteral("UNKNOWN_ERROR");
        QTest::newRow("verify: nothing to say")
            << true << ScriptedResponse::json(500, QJsonObject()) << false << QStringLiteral("OTP verification failed")
            << QStringLiteral("UNKNOWN_ERROR");
        // A body that is not JSON ends like the empty object above: the default text and the
        // default code, not a network error.
        QTest::newRow("verify: a page of text")
            << true << ScriptedResponse::raw(502, "Bad Gateway") << false << QStringLiteral("OTP verification failed")
            << QStringLiteral("UNKNOWN_ERROR");
        // The connection is closed without an answer. The text then depends on the transport, so
        // the row asks for any text but for the exact code NETWORK_ERROR.
        QTest::newRow("request: no answer")
            << false << ScriptedResponse::drop() << false << QString() << QStringLiteral("NETWORK_ERROR");
    }
    void results()
    {
        QFETCH(bool, verify);
        QFETCH(ScriptedResponse, answer);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(QString, errorCode);
        // Only the path of the tested call gets an answer.
        m_central->respond("POST", verify ? kVerifyPath : kRequestPath, answer);

        const QJsonObject result = call(verify);
        QCOMPARE(result.value(u"success").toBool(), success);
        if (success) {
            QCOMPARE(result.value(u"data").toObject().value(u"token").toString(), QStringLiteral("t"));
            // A success carries no message member at all, not even an empty one.
            QVERIFY(!result.contains(u"message"));
            return;
        }
        if (message.isEmpty())
            QVERIFY(!result.value(u"message").toString().isEmpty());
        else
            QCOMPARE(result.value(u"message").toString(), message);
        QCOMPARE(result.value(u"error_code").toString(), errorCode);
    }

    void requestsCarryTheSignUpData()
    {
        const QJsonObject ok { { QStringLiteral("success"), true }, { QStringLiteral("data"), QJsonObject() } };
        m_central->respondJson("POST", kRequestPath, 200, ok);
        m_central->respondJson("POST", kVerifyPath, 200, ok);
        // Without a stored token the missing Authorization header below would prove nothing.
        BaseApiService::storeToken(QStringLiteral("session-token")); // a session must not leak to the sign-up

        call(false);
        call(true);
        // One request for each call, so neither of them sends anything extra or repeats itself.
        QCOMPARE(m_central->requestCount(), 2);
        const auto request = m_central->requests(kRequestPath).value(0);
        // Whole objects are compared, so an unexpected member fails too. This request carries no
        // e-mail; the address travels with the verification alone.
        QCOMPARE(request.jsonObject(),
            obj({ { QStringLiteral("phone_number"), QStringLiteral("0812345678") },
                { QStringLiteral("shop_name"), QStringLiteral("my_shop") } }));
        const auto verify = m_central->requests(kVerifyPath).value(0);
        QCOMPARE(verify.jsonObject(),
            obj({ { QStringLiteral("token"), QStringLiteral("tok-1") },
                { QStringLiteral("otp_code"), QStringLiteral("123456") },
                { QStringLiteral("shop_name"), QStringLiteral("my_shop") },
                { QStringLiteral("phone_number"), QStringLiteral("0812345678") },
                { QStringLiteral("email"), QStringLiteral("a@b.co") } }));
        // Covers both paths: the two calls must send JSON and no session.
        for (const auto &sent : m_central->requests()) {
            QVERIFY(!sent.hasHeader("Authorization"));
            QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        }
        // Addresses and statuses are logged; the code and the sign-up token never are.
        QVERIFY(apitest::countLinesContaining(QStringLiteral("[OTP POST] ") + m_central->baseUrl().toString()) >= 2);
        // The phone number 0812345678 also contains 123456, so a console line showing the full
        // number would fail here as well.
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("123456")), 0);
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("tok-1")), 0);
    }

    void transportFailureIsLogged()
    {
        m_central->respond("POST", kRequestPath, ScriptedResponse::drop());
        call(false);
        // Exactly one line for a dropped connection; a silent failure and a doubled report both
        // miss the count.
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("❌ OTP Error: ")), 1);
    }
};

// The service needs an event loop for its requests but no windows.
QTEST_GUILESS_MAIN(TstOtpService)
#include "tst_otp_service.moc"
