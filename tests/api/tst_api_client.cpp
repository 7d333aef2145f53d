// The REST client base over real HTTP: the token on each request, the session ended by a 401,
// connection events while logged in, time-out kinds, the 2xx rule, the base address taken at
// each request, encoding of queries and path segments, bodies, and the stored session.
#include "api_test_support.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/clock.h"
#include "core/json_reader.h"
#include "scripted_http_server.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_error.h"
#include "temp_data_folder.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace apitest;
using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;
using Kind = ApiFailure::Kind;

Q_DECLARE_METATYPE(ApiFailure::Kind)

namespace {

const QString kToken = QStringLiteral("tok-SECRET-4711");

// A listening socket whose accept queue is full, so a new connection never completes: the only
// way to make a connect phase last on loopback.
class UnacceptedListener final
{
public:
    UnacceptedListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 0) != 0)
            qWarning("UnacceptedListener: cannot listen");
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        for (int &filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        }
        // The queue is full once the first filler's connection completed.
        pollfd first { m_fillers[0], POLLOUT, 0 };
        if (::poll(&first, 1, testsupport::kWaitLimitMs) != 1)
            qWarning("UnacceptedListener: the accept queue did not fill");
    }
    ~UnacceptedListener()
    {
        for (int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    UnacceptedListener(const UnacceptedListener &) = delete;
    UnacceptedListener &operator=(const UnacceptedListener &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[2] = { -1, -1 };
    quint16 m_port = 0;
};

// A throw-away self-signed certificate for a TLS server the client must refuse.
const char kTestCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBjDCCATOgAwIBAgIUX3uMGC1vumWlGjBMqRLFIOtCs1EwCgYIKoZIzj0EAwIw
GzEZMBcGA1UEAwwQb3JkZWxvLXRlc3Qtb25seTAgFw0yNjEyMTUwMzU0MjhaGA8y
MTI2MTEyMTAzNTQyOFowGzEZMBcGA1UEAwwQb3JkZWxvLXRlc3Qtb25seTBZMBMG
ByqGSM49AgEGCCqGSM49AwEHA0IABMmwq0HLerSIsBJs12+sbsPx6n+XzZFfee8R
F1Cc8gTvL8WciVR/sGcnZl62bFA2p8iEFSssjOjjGQ1YW/DAKmajUzBRMB0GA1Ud
DgQWBBRSooBmBMONALcF8R2Mu6Uu2aQl5TAfBgNVHSMEGDAWgBRSooBmBMONALcF
8R2Mu6Uu2aQl5TAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0cAMEQCIGs/
xQa/oFpAUcf/OJSZzsDdgtnp12/wf1WbONefEnbKAiBZ1l+Qoe6YrV6DBY3iw+73
q1Iv/SqiINxcevgDn+izlA==
-----END CERTIFICATE-----
)";
const char kTestKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgFaYYcHOrvfLSWRp5
jXdrVvFDu4WtPOoeuYB3nqqywr2hRANCAATJsKtBy3q0iLASbNdvrG7D8ep/l82R
X3nvERdQnPIE7y/FnIlUf7BnJ2ZetmxQNqfIhBUrLIzo4xkNWFvwwCpm
-----END PRIVATE KEY-----
)";

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void pointAt(const QString &root)
{
    LocalModeConfig::setLocalMode(root + QStringLiteral("/api"), QStringLiteral("test"));
}

QString loopback(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

} // namespace

class TstApiClient final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        m_server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(m_server->isListening());
        ApiConfig::resetForTests();
        pointAt(m_server->baseUrl().toString());
        capturedLines().clear();
        core::ConsoleLog::setSink(&captureLine);
        SecureStore::setFailureHook(nullptr);
        BaseApiService::setTimeoutsForTests(5s, 5s);
        m_events = std::make_unique<EventRecorder>();
        m_server->respondJson("*", "/api/ping", 200, QJsonObject { { QStringLiteral("success"), true } });
    }

    void cleanup()
    {
        // Whatever a test did, no console line may carry the session token.
        for (const QString &line : std::as_const(capturedLines()))
            QVERIFY2(!line.contains(kToken), qPrintable(QStringLiteral("token in log: ") + line));
        core::ConsoleLog::setSink(nullptr);
        SecureStore::setFailureHook(nullptr);
        BaseApiService::resetTimeouts();
        LocalModeConfig::resetForTests();
        m_events.reset();
        m_server.reset();
        m_data.reset();
    }

    // --- Request hook ------------------------------------------------------------------------

    void requestHook_attachesStoredToken_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("hasAuthorization");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("loggedIn");

        QTest::newRow("token") << std::optional<QString>(kToken) << true << ("Bearer " + kToken.toUtf8())
                               << QStringLiteral("🔑 [BaseApiService] Added token to GET /ping") << true;
        // A stored empty token is "not logged in", yet still goes out as "Bearer " (the server's
        // reader trims the trailing blank).
        QTest::newRow("empty token") << std::optional<QString>(QString()) << true << QByteArray("Bearer")
                                     << QStringLiteral("🔑 [BaseApiService] Added token to GET /ping") << false;
        QTest::newRow("no token") << std::optional<QString>() << false << QByteArray()
                                  << QStringLiteral("⚠️ [BaseApiService] No token found for GET /ping") << false;
    }

    void requestHook_attachesStoredToken()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, hasAuthorization);
        QFETCH(QByteArray, authorization);
        QFETCH(QString, line);
        QFETCH(bool, loggedIn);

        if (stored)
            BaseApiService::storeToken(*stored);
        ProbeService service;
        const Outcome out = run(service.get(QStringLiteral("/ping")));
        QVERIFY2(out.response, qPrintable(out.failureText()));
        QCOMPARE(out.response->statusCode, 200);
        const auto request = m_server->lastRequest();
        QCOMPARE(request.hasHeader("Authorization"), hasAuthorization);
        QCOMPARE(request.header("Authorization"), authorization);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QVERIFY2(hasLine(line), qPrintable(capturedLines().join(u'\n')));
        QCOMPARE(BaseApiService::isLoggedIn(), loggedIn);
    }

    void requestHook_retriesFailedTokenReads()
    {
        BaseApiService::storeToken(kToken);
        int failuresLeft = 2;
        SecureStore::setFailureHook([&failuresLeft](SecureStore::Operation op, const QString &key) {
            if (op == SecureStore::Operation::Read && key == QLatin1String("auth_token") && failuresLeft > 0) {
                --failuresLeft;
                throw StoreError(QStringLiteral("keychain busy"));
            }
        });
        ProbeService service;
        QElapsedTimer clock;
        clock.start();
        const Outcome out = run(service.get(QStringLiteral("/ping")));
        QVERIFY2(out.response, qPrintable(out.failureText()));
        QVERIFY2(clock.elapsed() >= 95, qPrintable(QString::number(clock.elapsed()))); // two pauses of 50 ms
        QCOMPARE(m_server->lastRequest().header("Authorization"), "Bearer " + kToken.toUtf8());
        QVERIFY(hasLine(QStringLiteral("⚠️ [BaseApiService] Retrying token read (1/3): keychain busy")));
        QVERIFY(hasLine(QStringLiteral("⚠️ [BaseApiService] Retrying token read (2/3): keychain busy")));
        QCOMPARE(countLinesContaining(QStringLiteral("Retrying token read")), 2);
        QVERIFY(hasLine(QStringLiteral("🔑 [BaseApiService] Added token to GET /ping")));
    }

    void requestHook_givesUpAfterThreeReads()
    {
        BaseApiService::storeToken(kToken);
        BaseApiService::storeUserData(QJsonObject { { QStringLiteral("id"), 1 } });
        SecureStore::setFailureHook([](SecureStore::Operation op, const QString &key) {
            if (op == SecureStore::Operation::Read && key == QLatin1String("auth_token"))
                throw StoreError(QStringLiteral("store locked"));
        });
        m_server->respondJson(
            "GET", "/api/me", 401, QJsonObject { { QStringLiteral("error"), QStringLiteral("no token") } });
        ProbeService service;
        const Outcome out = run(service.get(QStringLiteral("/me")));
        const auto failure = out.apiFailure();
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), 401);
        QVERIFY(!m_server->lastRequest().hasHeader("Authorization"));
        QVERIFY(hasLine(QStringLiteral("⚠️ [BaseApiService] Failed to read token after 3 attempts: store locked")));
        QVERIFY(hasLine(QStringLiteral("❌ [BaseApiService] Critical error reading token: store locked")));
        QCOMPARE(countLinesContaining(QStringLiteral("No token found")), 0);
        // Sent without a token, so the 401 ends nothing.
        QVERIFY(hasLine(QStringLiteral("⚠️ [BaseApiService] 401 without token - Skipping logout (likely public "
                                       "endpoint or token read error)")));
        SecureStore::setFailureHook(nullptr);
        QCOMPARE(BaseApiService::getStoredToken(), std::optional<QString>(kToken));
        EventRecorder::settle();
        QVERIFY(m_events->expired.isEmpty());
    }

    // --- Failure hook: 401 --------------------------------------------------------------------

    void failureHook_unauthorized_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::newRow("request carried a token") << true;
        QTest::newRow("request without a token") << false;
    }

    void failureHook_unauthorized()
    {
        QFETCH(bool, withToken);
        if (withToken)
            BaseApiService::storeToken(kToken);
        BaseApiService::storeUserData(QJsonObject { { QStringLiteral("username"), QStringLiteral("somchai") } });
        m_server->respondJson(
            "POST", "/api/orders", 401, QJsonObject { { QStringLiteral("error"), QStringLiteral("expired") } });
        const QDateTime before = core::Clock::now();

        ProbeService service;
        const Outcome out = run(service.post(QStringLiteral("/orders"), QJsonObject { { QStringLiteral("a"), 1 } }));
        const auto failure = out.apiFailure();
        QVERIFY(failure);
        QCOMPARE(failure->kind(), Kind::BadResponse);
        QCOMPARE(failure->statusCode(), 401);
        QCOMPARE(failure->request().hasHeader("Authorization"), withToken);
        // The failure keeps the header's name only, never the token.
        QVERIFY(!failure->request().header("Authorization").contains(kToken.toUtf8()));
        EventRecorder::settle();

        if (withToken) {
            QCOMPARE(BaseApiService::getStoredToken(), std::nullopt);
            QCOMPARE(BaseApiService::getStoredUserData(), std::nullopt);
            QCOMPARE(m_events->expired.size(), 1);
            QCOMPARE(m_events->expired.first().reason, QStringLiteral("API returned 401 - Token expired"));
            QVERIFY(m_events->expired.first().time >= before.addSecs(-1));
            QVERIFY(hasLine(QStringLiteral("🔐 [BaseApiService] 401 with valid token - Token has expired")));
            QVERIFY(hasLine(QStringLiteral("✅ [BaseApiService] Token deleted successfully")));
        } else {
            QVERIFY(BaseApiService::getStoredUserData().has_value());
            QVERIFY(m_events->expired.isEmpty());
            QVERIFY(hasLine(QStringLiteral("⚠️ [BaseApiService] 401 without token - Skipping logout (likely public "
                                           "endpoint or token read error)")));
        }
        QVERIFY(m_events->connection.isEmpty());
    }

    void failureHook_deleteFailureStillFiresEvent()
    {
        BaseApiService::storeToken(kToken);
        m_server->respondJson("GET", "/api/me", 401, QJsonObject {});
        SecureStore::setFailureHook([](SecureStore::Operation op, const QString &) {
            if (op == SecureStore::Operation::Remove)
                throw StoreError(QStringLiteral("disk full"));
        });
        ProbeService service;
        const Outcome out = run(service.get(QStringLiteral("/me")));
        QVERIFY(out.apiFailure());
        EventRecorder::settle();
        QVERIFY(hasLine(QStringLiteral("⚠️ [BaseApiService] Error deleting token (non-critical): disk full")));
        QCOMPARE(m_events->expired.size(), 1);
    }

    // --- Failure hook: connection failures and time-out kinds -----------------------------------

    void failureHook_connectionFailures_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<ApiFailure::Kind>("kind");
        QTest::addColumn<QString>("eventMessage");

        const QString unreachable = QStringLiteral("ไม่สามารถเชื่อมต่อ server ได้");
        const QString connectLate = QStringLiteral("การเชื่อมต่อ server หมดเวลา (timeout)");
        const QString answerLate = QStringLiteral("Server ไม่ตอบกลับภายในเวลาที่กำหนด");
        for (const bool token : { true, false }) {
            const char *suffix = token ? " / logged in" : " / no token";
            QTest::addRow("refused%s", suffix)
                << QStringLiteral("refused") << token << Kind::ConnectionError << unreachable;
            QTest::addRow("dropped%s", suffix)
                << QStringLiteral("dropped") << token << Kind::ConnectionError << unreachable;
            QTest::addRow("connect never completes%s", suffix)
                << QStringLiteral("connect-hang") << token << Kind::ConnectionTimeout << connectLate;
            QTest::addRow("no answer%s", suffix)
                << QStringLiteral("hang") << token << Kind::ReceiveTimeout << answerLate;
            QTest::addRow("body stalls%s", suffix)
                << QStringLiteral("stall") << token << Kind::ReceiveTimeout << answerLate;
        }
    }

    void failureHook_connectionFailures()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, withToken);
        QFETCH(ApiFailure::Kind, kind);
        QFETCH(QString, eventMessage);

        if (withToken)
            BaseApiService::storeToken(kToken);
        BaseApiService::setTimeoutsForTests(200ms, 200ms);
        std::unique_ptr<UnacceptedListener> listener;
        if (scenario == QLatin1String("refused")) {
            pointAt(loopback(closedPort()));
        } else if (scenario == QLatin1String("connect-hang")) {
            listener = std::make_unique<UnacceptedListener>();
            pointAt(loopback(listener->port()));
        } else if (scenario == QLatin1String("dropped")) {
            m_server->respond("GET", "/api/data", ScriptedResponse::drop());
        } else if (scenario == QLatin1String("hang")) {
            m_server->respond("GET", "/api/data", ScriptedResponse::hang());
        } else {
            m_server->respond(
                "GET", "/api/data", ScriptedResponse::stalledBody(200, QByteArrayLiteral("{\"data\": [1, 2, 3]}"), 5));
        }

        ProbeService service;
        QElapsedTimer clock;
        clock.start();
        const Outcome out = run(service.get(QStringLiteral("/data")));
        const auto failure = out.apiFailure();
        QVERIFY2(failure, qPrintable(out.failureText()));
        QCOMPARE(failure->kind(), kind);
        if (kind != Kind::ConnectionError)
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        EventRecorder::settle();
        if (withToken) {
            QCOMPARE(m_events->connection.size(), 1);
            QCOMPARE(m_events->connection.first().message, eventMessage);
            QVERIFY(hasLine(
                QStringLiteral("🔌 [BaseApiService] Connection error while logged in: ") + ApiFailure::kindName(kind)));
        } else {
            QVERIFY(m_events->connection.isEmpty());
        }
        QVERIFY(m_events->expired.isEmpty());
    }

    void timeouts_idleLimitResetsOnEachChunk()
    {
        // Head after 250 ms, rest of the body after another 250 ms: 500 ms in all, but never
        // 400 ms of silence, so it is no time-out.
        BaseApiService::setTimeoutsForTests(400ms, 400ms);
        m_server->respond("GET", "/api/slow",
            ScriptedResponse::json(200, QJsonObject { { QStringLiteral("ok"), true } })
                .withDelay(250)
                .withBodyStall(250, 4));
        ProbeService service;
        const Outcome out = run(service.get(QStringLiteral("/slow")));
        QVERIFY2(out.response, qPrintable(out.failureText()));
        QCOMPARE(out.response->object().value(QStringLiteral("ok")).toBool(), true);
    }

    void timeouts_perRequestReceiveLimit()
    {
        BaseApiService::setTimeoutsForTests(200ms, 200ms);
        m_server->respond("GET", "/api/report", ScriptedResponse::json(200, QJsonObject {}).withDelay(400));
        ProbeService service;
        RequestOptions options;
        options.receiveTimeout = 2000ms;
        const Outcome out = run(service.get(QStringLiteral("/report"), {}, options));
        QVERIFY2(out.response, qPrintable(out.failureText()));
    }

    // --- Kinds that raise no event ---------------------------------------------------------------

    void failureHook_otherKindsRaiseNothing_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<ApiFailure::Kind>("kind");
        QTest::newRow("bad certificate") << QStringLiteral("tls") << Kind::BadCertificate;
        QTest::newRow("cancelled") << QStringLiteral("cancel") << Kind::Cancel;
        QTest::newRow("unknown (redirect loop)") << QStringLiteral("loop") << Kind::Unknown;
    }

    void failureHook_otherKindsRaiseNothing()
    {
        QFETCH(QString, scenario);
        QFETCH(ApiFailure::Kind, kind);
        BaseApiService::storeToken(kToken);

        QSslServer tlsServer;
        if (scenario == QLatin1String("tls")) {
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(QSslCertificate(QByteArray(kTestCertificate)));
            config.setPrivateKey(QSslKey(QByteArray(kTestKey), QSsl::Ec));
            tlsServer.setSslConfiguration(config);
            QVERIFY(tlsServer.listen(QHostAddress::LocalHost, 0));
            pointAt(QStringLiteral("https://127.0.0.1:") + QString::number(tlsServer.serverPort()));
        } else if (scenario == QLatin1String("loop")) {
            m_server->respond("GET", "/api/data", ScriptedResponse::empty(302).withHeader("Location", "/api/data"));
        } else {
            m_server->respond("GET", "/api/data", ScriptedResponse::hang());
        }

        ProbeService service;
        auto out = start(service.get(QStringLiteral("/data")));
        if (scenario == QLatin1String("cancel")) {
            QVERIFY(m_server->waitForRequests(1));
            const auto replies = BaseApiService::networkManager().findChildren<QNetworkReply *>();
            QVERIFY(!replies.isEmpty());
            for (QNetworkReply *reply : replies)
                reply->abort();
        }
        QVERIFY(finish(out));
        const auto failure = out->apiFailure();
        QVERIFY2(failure, qPrintable(out->failureText()));
        QCOMPARE(failure->kind(), kind);
        EventRecorder::settle();
        QVERIFY(m_events->connection.isEmpty());
        QVERIFY(m_events->expired.isEmpty());
        QCOMPARE(BaseApiService::getStoredToken(), std::optional<QString>(kToken));
        // Close the refused TLS connection while the TLS backend is still loaded.
        BaseApiService::networkManager().clearConnectionCache();
    }

    void failureHook_severalFailuresFireSeveralEvents()
    {
        BaseApiService::storeToken(kToken);
        m_server->respond("GET", "/api/down", ScriptedResponse::drop());
        m_server->respondJson("GET", "/api/me", 401, QJsonObject {});
        ProbeService first;
        ProbeService second;
        QList<std::shared_ptr<Outcome>> outs { start(first.get(QStringLiteral("/down"))),
            start(second.get(QStringLiteral("/down"))), start(first.get(QStringLiteral("/down"))) };
        for (const auto &out : outs)
            QVERIFY(finish(out));
        EventRecorder::settle();
        QCOMPARE(m_events->connection.size(), 3);

        // Two 401s in flight together: each deletes the keys and fires its own event.
        BaseApiService::storeToken(kToken);
        auto a = start(first.get(QStringLiteral("/me")));
        auto b = start(second.get(QStringLiteral("/me")));
        QVERIFY(finish(a));
        QVERIFY(finish(b));
        EventRecorder::settle();
        QCOMPARE(m_events->expired.size(), 2);
        QCOMPARE(BaseApiService::getStoredToken(), std::nullopt);
    }

    // --- Answers -----------------------------------------------------------------------------

    void onlyTwoHundredsSucceed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("201") << 201 << true;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("300") << 300 << false;
        QTest::newRow("400") << 400 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("409") << 409 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("503") << 503 << false;
    }

    void onlyTwoHundredsSucceed()
    {
        QFETCH(int, status);
        QFETCH(bool, succeeds);
        const QJsonObject body { { QStringLiteral("message"), QStringLiteral("m") } };
        m_server->respond(
            "GET", "/api/x", status == 204 ? ScriptedResponse::empty(204) : ScriptedResponse::json(status, body));
        ProbeService service;
        const Outcome out = run(service.get(QStringLiteral("/x")));
        QCOMPARE(out.response.has_value(), succeeds);
        if (succeeds) {
            QCOMPARE(out.response->statusCode, status);
            return;
        }
        const auto failure = out.apiFailure();
        QVERIFY2(failure, qPrintable(out.failureText()));
        QVERIFY2(failure->kind() == Kind::BadResponse, qPrintable(failure->toString()));
        QCOMPARE(failure->statusCode(), status);
        QCOMPARE(failure->response()->object(), body);
        QCOMPARE(failure->request().method, QStringLiteral("GET"));
        QCOMPARE(failure->request().path, QStringLiteral("/x"));
        QCOMPARE(failure->request().baseUrl, m_server->baseUrl().toString() + QStringLiteral("/api"));
    }

    void answers_rawBytesAndHeaders()
    {
        const QByteArray workbook("PK\x03\x04\x00\xff binary", 14);
        m_server->respond("GET", "/api/export",
            ScriptedResponse::raw(200, workbook, "application/vnd.ms-excel")
                .withHeader("Content-Disposition", "attachment; filename=\"products.xlsx\""));
        m_server->respond("GET", "/api/text", ScriptedResponse::raw(500, "<html>down</html>", "text/html"));
        ProbeService service;
        RequestOptions options;
        options.rawBytes = true;
        const Outcome out = run(service.get(QStringLiteral("/export"), {}, options));
        QVERIFY2(out.response, qPrintable(out.failureText()));
        QCOMPARE(out.response->rawBody, workbook);
        QVERIFY(out.response->data.isNull());
        QCOMPARE(out.response->header("content-disposition"), QByteArray("attachment; filename=\"products.xlsx\""));

        const Outcome text = run(service.get(QStringLiteral("/text")));
        const auto failure = text.apiFailure();
        QVERIFY(failure);
        QCOMPARE(failure->response()->data, QJsonValue(QStringLiteral("<html>down</html>")));
    }

    // --- Addresses and encoding -----------------------------------------------------------------

    void baseAddress_resolvedAtEachRequest()
    {
        ScriptedHttpServer other;
        other.respondJson("GET", "/api/ping", 200, QJsonObject {});
        ProbeService service; // built while the first server is the current one
        QVERIFY(run(service.get(QStringLiteral("/ping"))).response);
        QCOMPARE(m_server->requestCount("/api/ping"), 1);

        pointAt(other.baseUrl().toString());
        QVERIFY(run(service.get(QStringLiteral("/ping"))).response);
        QCOMPARE(other.requestCount("/api/ping"), 1);
        QCOMPARE(m_server->requestCount("/api/ping"), 1);
        QCOMPARE(BaseApiService::baseUrl(), other.baseUrl().toString() + QStringLiteral("/api"));
    }

    void baseAddress_generalModeUsesShopServer()
    {
        LocalModeConfig::disable();
        ApiConfig::setShopServerIp(QStringLiteral("10.0.0.5"));
        QCOMPARE(BaseApiService::baseUrl(), QStringLiteral("http://10.0.0.5:8080/api"));
        ApiConfig::resetForTests();
    }

    void reinitializeClient_printsMode()
    {
        ProbeService service;
        capturedLines().clear();
        service.reinitializeClient();
        QVERIFY(hasLine(QStringLiteral("🔄 [BaseApiService] Reinitialized for Local Mode")));
        QVERIFY(hasLine(QStringLiteral("=== Local Mode Configuration ===")));
        LocalModeConfig::disable();
        service.reinitializeClient();
        QVERIFY(hasLine(QStringLiteral("🔄 [BaseApiService] Reinitialized for General Mode")));
    }

    void encoding_queryAndSegments()
    {
        m_server->setFallback(ScriptedResponse::json(200, QJsonObject {}));
        ProbeService service;
        const ApiQuery query { { QStringLiteral("q"), QStringLiteral("a+b c&d=ข") }, { QStringLiteral("active"), true },
            { QStringLiteral("page"), 2 }, { QStringLiteral("skip"), QVariant() },
            { QStringLiteral("id"), QStringList { QStringLiteral("1"), QStringLiteral("2") } } };
        const QString path = QStringLiteral("/items/") + BaseApiService::segment(QStringLiteral("a/b c?#"));
        QVERIFY(run(service.get(path, query)).response);
        const auto request = m_server->lastRequest();
        QCOMPARE(request.path, QStringLiteral("/api/items/a/b c?#"));
        QCOMPARE(request.rawPath, QByteArray("/api/items/a%2Fb%20c%3F%23"));
        QCOMPARE(request.queryValue(QStringLiteral("q")), QStringLiteral("a+b c&d=ข"));
        QVERIFY2(!request.rawQuery.contains('+'), request.rawQuery.constData());
        QCOMPARE(request.queryValue(QStringLiteral("active")), QStringLiteral("true"));
        QCOMPARE(request.queryValue(QStringLiteral("page")), QStringLiteral("2"));
        QVERIFY(!request.query.hasQueryItem(QStringLiteral("skip")));
        QCOMPARE(request.query.allQueryItemValues(QStringLiteral("id")),
            (QStringList { QStringLiteral("1"), QStringLiteral("2") }));
    }

    // "/users/" + segment("..") + "/password" once went out as "/password": a dot segment taken
    // from data never leaves the client.
    void encoding_dotSegmentsAreNotSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("two dots") << QStringLiteral("..");
        QTest::newRow("one dot") << QStringLiteral(".");
    }
    void encoding_dotSegmentsAreNotSent()
    {
        QFETCH(QString, text);
        m_server->setFallback(ScriptedResponse::json(200, QJsonObject {}));
        ProbeService service;
        const auto sent = run(service.put(
            QStringLiteral("/users/") + BaseApiService::segment(text) + QStringLiteral("/password"), QJsonObject {}));
        QVERIFY(sent.failure);
        const auto failure = sent.apiFailure();
        QVERIFY(failure);
        QVERIFY(failure->message().contains(QStringLiteral("cannot be sent as data")));
        QCOMPARE(m_server->requestCount(), 0);
        // Dots inside a segment are data like any other.
        QVERIFY(run(service.get(QStringLiteral("/users/") + BaseApiService::segment(QStringLiteral("a..b")))).response);
        QCOMPARE(m_server->lastRequest().rawPath, QByteArray("/api/users/a..b"));
    }

    // --- Methods and bodies ----------------------------------------------------------------------

    void methods_sendTheirBodies()
    {
        m_server->setFallback(ScriptedResponse::json(200, QJsonObject {}));
        ProbeService service;
        const QJsonObject body { { QStringLiteral("name"), QStringLiteral("กาแฟ") },
            { QStringLiteral("price"), 45.5 } };
        QVERIFY(run(service.post(QStringLiteral("/p"), body)).response);
        QCOMPARE(m_server->lastRequest().method, QStringLiteral("POST"));
        QCOMPARE(m_server->lastRequest().jsonObject(), body);
        QVERIFY(m_server->lastRequest().header("Content-Type").startsWith("application/json"));
        QVERIFY(run(service.put(QStringLiteral("/p/1"), body)).response);
        QCOMPARE(m_server->lastRequest().method, QStringLiteral("PUT"));
        QCOMPARE(m_server->lastRequest().jsonObject(), body);
        QVERIFY(run(service.patch(QStringLiteral("/p/1"), body)).response);
        QCOMPARE(m_server->lastRequest().method, QStringLiteral("PATCH"));
        QCOMPARE(m_server->lastRequest().jsonObject(), body);
        QVERIFY(
            run(service.del(QStringLiteral("/p/1"), QJsonObject { { QStringLiteral("reason"), QStringLiteral("x") } },
                    { { QStringLiteral("force"), true } }))
                .response);
        QCOMPARE(m_server->lastRequest().method, QStringLiteral("DELETE"));
        QCOMPARE(m_server->lastRequest().jsonObject().value(QStringLiteral("reason")).toString(), QStringLiteral("x"));
        QCOMPARE(m_server->lastRequest().queryValue(QStringLiteral("force")), QStringLiteral("true"));
        QVERIFY(run(service.del(QStringLiteral("/p/2"))).response);
        QVERIFY(m_server->lastRequest().body.isEmpty());
    }

    // A body written by our own writer goes out byte for byte: the flagged whole real keeps its
    // ".0", integers stay integers, and the JSON content type is set.
    void methods_sendRawBodyAsWritten()
    {
        m_server->setFallback(ScriptedResponse::json(200, QJsonObject {}));
        ProbeService service;
        const QJsonObject body { { QStringLiteral("discount"), 10.0 }, { QStringLiteral("point"), 3 } };
        const RequestOptions options = BaseApiService::withReals(body, { QStringLiteral("discount") });
        for (const QString &method : { QStringLiteral("POST"), QStringLiteral("PUT"), QStringLiteral("PATCH") }) {
            QVERIFY(run(service.request(method, QStringLiteral("/p"), {}, {}, options)).response);
            QCOMPARE(m_server->lastRequest().method, method);
            QCOMPARE(m_server->lastRequest().body, QByteArray(R"({"discount":10.0,"point":3})"));
            QVERIFY(m_server->lastRequest().header("Content-Type").startsWith("application/json"));
        }
    }

    void upload_sendsMultipartWithProgress()
    {
        BaseApiService::storeToken(kToken);
        m_server->respondJson("PUT", "/api/settings/logo", 200, QJsonObject { { QStringLiteral("ok"), true } });
        ProbeService service;
        QList<qint64> totals;
        RequestOptions options;
        options.onSendProgress = [&totals](qint64, qint64 total) {
            if (total > 0)
                totals.append(total);
        };
        const QByteArray image(3000, 'x');
        const Outcome out = run(service.upload(QStringLiteral("/settings/logo"),
            { MultipartField::text(QStringLiteral("label"), QStringLiteral("โลโก้")),
                MultipartField::file(QStringLiteral("logo"), QStringLiteral("my \"logo\".png"), image, "image/png") },
            QStringLiteral("PUT"), options));
        QVERIFY2(out.response, qPrintable(out.failureText()));
        const auto request = m_server->lastRequest();
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(request.header("Authorization"), "Bearer " + kToken.toUtf8());
        const auto parts = request.multipartParts();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].name, QByteArray("label"));
        QCOMPARE(QString::fromUtf8(parts[0].body), QStringLiteral("โลโก้"));
        QCOMPARE(parts[1].name, QByteArray("logo"));
        QCOMPARE(parts[1].fileName, QByteArray("my %22logo%22.png"));
        QCOMPARE(parts[1].contentType, QByteArray("image/png"));
        QCOMPARE(parts[1].body, image);
        QVERIFY(!totals.isEmpty());
    }

    void logLines_ofOperations()
    {
        ProbeService service;
        service.logOperation(QStringLiteral("กำลังโหลด"));
        service.logOperation(QStringLiteral("กำลังโหลด"), QJsonObject { { QStringLiteral("id"), 3 } });
        service.logSuccess(QStringLiteral("โหลดสำเร็จ"), 12);
        QVERIFY(hasLine(QStringLiteral("🔍 [ProbeService] กำลังโหลด")));
        QVERIFY(hasLine(QStringLiteral("🔍 [ProbeService] กำลังโหลด: {\"id\":3}")));
        QVERIFY(hasLine(QStringLiteral("✅ [ProbeService] โหลดสำเร็จ: 12")));
    }

    // --- The stored session ---------------------------------------------------------------------

    void session_storeReadClear()
    {
        QCOMPARE(BaseApiService::isLoggedIn(), false);
        QCOMPARE(BaseApiService::getStoredUserData(), std::nullopt);
        BaseApiService::storeToken(kToken);
        const QJsonObject user { { QStringLiteral("id"), 7 }, { QStringLiteral("role"), QStringLiteral("admin") } };
        BaseApiService::storeUserData(user);
        QCOMPARE(BaseApiService::getStoredToken(), std::optional<QString>(kToken));
        QCOMPARE(BaseApiService::getStoredUserData(), std::optional<QJsonObject>(user));
        QVERIFY(BaseApiService::isLoggedIn());
        BaseApiService::clearStoredData();
        QCOMPARE(BaseApiService::getStoredToken(), std::nullopt);
        QCOMPARE(BaseApiService::getStoredUserData(), std::nullopt);

        SecureStore::write(QStringLiteral("user_data"), QStringLiteral("[1,2]"));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, BaseApiService::getStoredUserData());
        SecureStore::setFailureHook(
            [](SecureStore::Operation, const QString &) { throw StoreError(QStringLiteral("x")); });
        QVERIFY_THROWS_EXCEPTION(StoreError, BaseApiService::storeToken(kToken));
    }

private:
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<EventRecorder> m_events;
};

QTEST_GUILESS_MAIN(TstApiClient)
#include "tst_api_client.moc"
