// Writes over real HTTP: the "Idempotency-Key" a write carries (also through a same-origin 307 or
// 308, which repeat the method and the body), and a 301, 302 or 303 answer to a write, which
// fails naming the redirect instead of going on as a GET whose answer would read as the write's.
#include "api_test_support.h"

#include "config/local_mode_config.h"
#include "scripted_http_server.h"
#include "services/api/api_exceptions.h"
#include "temp_data_folder.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace apitest;
using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;
using Refusal = ApiFailure::Refusal;

namespace {

// The one body for all writes here. The repeat test compares what the server received with this
// same object.
const QJsonObject kBody { { QStringLiteral("total"), 36 } };

// A well-formed success on purpose: if a write's redirect were followed, this answer would be
// accepted and the test would see a response instead of a failure.
QJsonObject listAnswer()
{
    return QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), QJsonObject {} } };
}

// Not a coroutine itself: it only passes on the task from request(), so the service must outlive
// the returned task. Callers keep it as a local until run() is done.
QCoro::Task<ApiResponse> write(ProbeService &service, QString method, RequestOptions options)
{
    return service.request(std::move(method), QStringLiteral("/sales"), {}, kBody, std::move(options));
}

} // namespace

// Each test scripts a redirect on "/api/sales" and an answer at its target, sends one request, and
// then reads from the server's record how many requests arrived and what they carried.
class TstWriteRedirects final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        m_server = std::make_unique<ScriptedHttpServer>();
        LocalModeConfig::setLocalMode(m_server->baseUrl().toString() + QStringLiteral("/api"), QStringLiteral("test"));
        core::ConsoleLog::setSink(&captureLine);
        // The timeouts are static and would stay in force for later tests, so cleanup resets them.
        BaseApiService::setTimeoutsForTests(5s, 5s);
    }

    void cleanup()
    {
        core::ConsoleLog::setSink(nullptr);
        BaseApiService::resetTimeouts();
        LocalModeConfig::resetForTests();
        m_server.reset();
        m_data.reset();
    }

    void writeRedirect_failsWithoutASecondRequest_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        // Four methods times three statuses give twelve rows, named like "POST 301".
        for (const char *method : { "POST", "PUT", "DELETE", "PATCH" }) {
            for (const int status : { 301, 302, 303 })
                QTest::addRow("%s %d", method, status) << QString::fromLatin1(method) << status;
        }
    }

    void writeRedirect_failsWithoutASecondRequest()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        // The sales list answers the GET a browser would send: it must never read as the sale.
        m_server->respond("*", "/api/sales", ScriptedResponse::empty(status).withHeader("Location", "/api/sales/list"));
        // The target answers any method, so following the redirect would succeed whether as a GET
        // or as the original write, and could not hide behind an unanswered route.
        m_server->respondJson("*", "/api/sales/list", 200, listAnswer());
        ProbeService service;
        const Outcome out = run(write(service, method, {}));
        const auto failure = out.apiFailure();
        // When there is no API failure, the message tells the two cases apart: a response came
        // back, shown as "answered 200" for a followed redirect, or something else failed.
        QVERIFY2(failure,
            qPrintable(out.response ? QStringLiteral("answered ") + QString::number(out.response->statusCode)
                                    : out.failureText()));
        QCOMPARE(failure->refusal(), Refusal::RedirectOfWrite);
        // The server was reached and did answer, so the failure must not count as a connection
        // problem.
        QVERIFY(!failure->isConnectionKind());
        // The user's text names the redirect.
        try {
            // handleError is expected to throw an AppError built from the failure. Returning
            // normally would leave the message unchecked, hence the QFAIL after it.
            service.handleError(out.failure, QStringLiteral("ทดสอบ"));
            QFAIL("handleError did not throw");
        } catch (const AppError &e) {
            // The status is part of the expected text, so the 302 rows look for "redirect 302".
            QVERIFY2(
                e.message().contains(QStringLiteral("redirect ") + QString::number(status)), qPrintable(e.message()));
        }
        // Counts requests on all routes, so a single one proves that the redirect target was never
        // asked.
        QCOMPARE(m_server->requestCount(), 1);
    }

    void sameOriginRepeat_keepsMethodBodyAndKey_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("POST 307") << QStringLiteral("POST") << 307;
        QTest::newRow("POST 308") << QStringLiteral("POST") << 308;
        QTest::newRow("PUT 307") << QStringLiteral("PUT") << 307;
    }

    void sameOriginRepeat_keepsMethodBodyAndKey()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        m_server->respond("*", "/api/sales", ScriptedResponse::empty(status).withHeader("Location", "/api/sales2"));
        m_server->respondJson("*", "/api/sales2", 201, listAnswer());
        ProbeService service;
        RequestOptions options;
        // The key is set once by the caller, so finding it on both requests shows that the repeat
        // carries the same key and not a new one.
        options.idempotencyKey = QStringLiteral("9b2f6c1e-key");
        const Outcome out = run(write(service, method, options));
        QVERIFY2(out.response, qPrintable(out.failureText()));
        const QList<testsupport::RecordedRequest> sent = m_server->requests();
        // The first request and its repeat. The loop then holds both to the same method, body and
        // key, so a loss on either one fails the row.
        QCOMPARE(sent.size(), 2);
        for (const testsupport::RecordedRequest &request : sent) {
            QCOMPARE(request.method, method);
            QCOMPARE(request.jsonObject(), kBody);
            QCOMPARE(request.header("Idempotency-Key"), QByteArrayLiteral("9b2f6c1e-key"));
        }
    }

    void readRedirect_stillFollowed()
    {
        // The counterpart to the failing writes: the same 302 on a GET has to be followed to its
        // target, which makes two requests in all.
        m_server->respond("GET", "/api/sales", ScriptedResponse::empty(302).withHeader("Location", "/api/sales/list"));
        m_server->respondJson("GET", "/api/sales/list", 200, listAnswer());
        ProbeService service;
        const Outcome out = run(service.get(QStringLiteral("/sales")));
        QVERIFY2(out.response, qPrintable(out.failureText()));
        QCOMPARE(m_server->requestCount(), 2);
        // A request without the option carries no key.
        QVERIFY(!m_server->lastRequest().hasHeader("Idempotency-Key"));
    }

private:
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

// Supplies a main with an event loop but no GUI; the moc include that follows belongs to the
// Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TstWriteRedirects)
#include "tst_write_redirects.moc"
