// What keeps a request within bounds, over real HTTP: redirects that would carry the token or the
// body to another server, answers too large to keep, a whole-request deadline (and the requests
// that have none), the connect limit of requests that queue for a connection, requests still
// under way when their service or the network manager goes or the application ends, and console
// lines of failed answers.
#include "api_test_support.h"

#include "config/local_mode_config.h"
#include "scripted_http_server.h"
#include "services/api/answer_stream.h"
#include "services/api/api_exceptions.h"
#include "services/api/public_json_call.h"
#include "services/login/auth_service.h"
#include "services/products/catalogue_stream.h"
#include "services/products/product_cache_store.h"
#include "services/products/product_service.h"
#include "services/promotions/promotion_service.h"
#include "services/users/user_service.h"
#include "services/workers/worker_service.h"
#include "temp_data_folder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;
using namespace apitest;
using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;
using Kind = ApiFailure::Kind;
using Refusal = ApiFailure::Refusal;

Q_DECLARE_METATYPE(ApiFailure::Kind)
Q_DECLARE_METATYPE(testsupport::ScriptedResponse)

namespace {

const QString kToken = QStringLiteral("tok-SECRET-5150");
const QString kPassword = QStringLiteral("pw-SECRET-2718");

void pointAt(const ScriptedHttpServer &server)
{
    LocalModeConfig::setLocalMode(server.baseUrl().toString() + QStringLiteral("/api"), QStringLiteral("test"));
}

QJsonObject loginBody()
{
    return QJsonObject { { QStringLiteral("shop_name"), QStringLiteral("demo") },
        { QStringLiteral("username"), QStringLiteral("admin") }, { QStringLiteral("password"), kPassword } };
}

// The user's text handleError makes of a failure.
QString mappedText(const BaseApiService &service, const std::exception_ptr &failure)
{
    try {
        service.handleError(failure, QStringLiteral("ทดสอบ"));
    } catch (const AppError &e) {
        return e.message();
    } catch (...) {
    }
    return {};
}

// A body sent with "Transfer-Encoding: chunked", so no length announces its size.
ScriptedResponse chunked(const QByteArray &body)
{
    ScriptedResponse response = ScriptedResponse::raw(
        200, QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n", "application/json");
    response.withHeader("Transfer-Encoding", "chunked");
    return response;
}

// A server on a thread of its own that sends one answer as fast as the client takes it: a body of
// the given bytes, or (none given) an endless one, in 64 KiB writes until the client hangs up.
class FloodServer final
{
public:
    explicit FloodServer(QByteArray body = {})
        : m_body(std::move(body))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_listener, 1) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FloodServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    FloodServer(const FloodServer &) = delete;
    FloodServer &operator=(const FloodServer &) = delete;

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_port); }
    qint64 sent() const { return m_sent; }

private:
    void serve()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
        if (!m_body.isEmpty())
            head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
        head += "\r\n";
        writeAll(client, head);
        const QByteArray endless(64 * 1024, ' ');
        for (qsizetype at = 0; !m_stop;) {
            const QByteArray chunk = m_body.isEmpty() ? endless : m_body.mid(at, 64 * 1024);
            if (chunk.isEmpty() || !writeAll(client, chunk))
                break;
            at += chunk.size();
            m_sent += chunk.size();
        }
        ::close(client);
    }
    static bool writeAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += n;
        }
        return true;
    }

    QByteArray m_body;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<qint64> m_sent { 0 };
    std::thread m_thread;
};

// The process's peak memory in MiB since resetPeakMemory.
double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double residentMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// The whole catalogue's answer of `count` products in the shop server's shape.
QByteArray catalogueAnswer(int count)
{
    QByteArray body = R"({"success":true,"data":[)";
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            body += ',';
        body += R"({"id":)" + QByteArray::number(i) + R"(,"name":"สินค้า )" + QByteArray::number(i)
            + R"(","barcode":"885)" + QByteArray::number(i) + R"(","sku":null,"price":12.5,"category_id":1,)"
            + R"("category_name":"ทั่วไป","user_id":1,"created_at":"2024-01-01T08:00:00.000Z",)"
            + R"("updated_at":"2024-01-01T08:00:00.000Z","pricelist_prices":[{"id":)" + QByteArray::number(i)
            + R"(,"product_id":1,"pricelist_id":1,"pricelist_name":"ส่ง","price":11,)"
            + R"("created_at":"2024-01-01T08:00:00.000Z","updated_at":"2024-01-01T08:00:00.000Z"}]})";
    }
    return body + "]}";
}

// Waits until `done` holds with a timer ticking every 5 ms; answers the longest time the event loop
// stood still meanwhile.
qint64 longestStandstillUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    testsupport::waitFor(done, timeoutMs);
    return qMax(longestGap, sinceTick.elapsed());
}

template <class T> QCoro::Task<void> withoutValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

class TstApiLimits final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        m_server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(m_server->isListening());
        pointAt(*m_server);
        capturedLines().clear();
        core::ConsoleLog::setSink(&captureLine);
        BaseApiService::setTimeoutsForTests(5s, 5s);
        m_events = std::make_unique<EventRecorder>();
    }

    void cleanup()
    {
        for (const QString &line : std::as_const(capturedLines())) {
            QVERIFY2(!line.contains(kToken), qPrintable(QStringLiteral("token in log: ") + line));
            QVERIFY2(!line.contains(kPassword), qPrintable(QStringLiteral("password in log: ") + line));
        }
        core::ConsoleLog::setSink(nullptr);
        BaseApiService::resetTimeouts();
        ApiTransport::resetBodyLimits();
        LocalModeConfig::resetForTests();
        m_events.reset();
        m_server.reset();
        m_data.reset();
    }

    // --- Redirects ---------------------------------------------------------------------------

    void redirects_neverReachAnotherServer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sameServer");
        QTest::newRow("302 to another server") << 302 << false;
        QTest::newRow("307 to another server") << 307 << false;
        QTest::newRow("308 to another server") << 308 << false;
        QTest::newRow("307 on the same server") << 307 << true;
    }

    void redirects_neverReachAnotherServer()
    {
        QFETCH(int, status);
        QFETCH(bool, sameServer);
        BaseApiService::storeToken(kToken);
        // Another port of the same host is another server: the origin names the port.
        ScriptedHttpServer other;
        other.setFallback(ScriptedResponse::json(200, QJsonObject { { QStringLiteral("success"), true } }));
        const QByteArray target = sameServer ? m_server->url(QStringLiteral("/api/auth/login2")).toEncoded()
                                             : other.url(QStringLiteral("/api/auth/login")).toEncoded();
        m_server->respond("POST", "/api/auth/login", ScriptedResponse::empty(status).withHeader("Location", target));
        m_server->respondJson("POST", "/api/auth/login2", 200, QJsonObject { { QStringLiteral("success"), true } });

        ProbeService service;
        const Outcome out = run(service.post(QStringLiteral("/auth/login"), loginBody()));
        if (sameServer) {
            QVERIFY2(out.response, qPrintable(out.failureText()));
            const auto followed = m_server->requests(QStringLiteral("/api/auth/login2"));
            QCOMPARE(followed.size(), 1);
            QCOMPARE(followed.first().jsonObject(), loginBody());
            return;
        }
        const auto failure = out.apiFailure();
        QVERIFY2(failure, qPrintable(out.failureText()));
        QCOMPARE(failure->refusal(), Refusal::RedirectElsewhere);
        QVERIFY(!failure->isConnectionKind());
        QVERIFY2(mappedText(service, out.failure).contains(QStringLiteral("redirected the request to another server")),
            qPrintable(mappedText(service, out.failure)));
        // Nothing at all went to the other server: no token, no password.
        QVERIFY(!other.waitForRequests(1, 300));
        QCOMPARE(other.connectionCount(), 0);
        EventRecorder::settle();
        QVERIFY(m_events->connection.isEmpty());
    }

    void redirects_publicCallsKeepTheSamePolicy()
    {
        // The clients of other services (directory, sign-up, staff code) send through the same
        // transport, without a token but with bodies worth keeping.
        ScriptedHttpServer other;
        other.setFallback(ScriptedResponse::json(200, QJsonObject {}));
        m_server->respond("POST", "/api/staff/verify-password",
            ScriptedResponse::empty(307).withHeader(
                "Location", other.url(QStringLiteral("/api/staff/verify-password")).toEncoded()));
        ApiCall call = publicJsonCall(QStringLiteral("POST"), m_server->baseUrl().toString() + QStringLiteral("/api"),
            QStringLiteral("/staff/verify-password"), 2s);
        call.json = QJsonObject { { QStringLiteral("password"), kPassword } };
        const Outcome out = run(BaseApiService::transport(std::move(call)));
        QVERIFY(out.apiFailure());
        QCOMPARE(out.apiFailure()->refusal(), Refusal::RedirectElsewhere);
        QCOMPARE(other.connectionCount(), 0);
        // A request made on the shared manager outside the transport follows the same policy.
        QCOMPARE(BaseApiService::networkManager().redirectPolicy(), QNetworkRequest::SameOriginRedirectPolicy);
    }

    // --- Size of answers ----------------------------------------------------------------------

    void bodyLimit_refusesLargeAnswers_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<bool>("rawBytes");
        QTest::addColumn<bool>("accepted");
        const QByteArray small = "{\"data\":\"" + QByteArray(900, 'a') + "\"}";
        const QByteArray large = "{\"data\":\"" + QByteArray(3000, 'a') + "\"}";
        QTest::newRow("JSON within the limit")
            << ScriptedResponse::raw(200, small, "application/json") << false << true;
        QTest::newRow("JSON over the limit, length announced")
            << ScriptedResponse::raw(200, large, "application/json") << false << false;
        QTest::newRow("JSON over the limit, chunked") << chunked(large) << false << false;
        QTest::newRow("error page over the limit")
            << ScriptedResponse::raw(500, QByteArray(3000, 'x'), "text/html") << false << false;
        QTest::newRow("file within its own limit")
            << ScriptedResponse::raw(200, large, "application/zip") << true << true;
        QTest::newRow("file over its limit")
            << ScriptedResponse::raw(200, QByteArray(9000, 'z'), "application/zip") << true << false;
    }

    void bodyLimit_refusesLargeAnswers()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(bool, rawBytes);
        QFETCH(bool, accepted);
        ApiTransport::setBodyLimits(1024, 8 * 1024);
        m_server->respond("GET", "/api/big", response);
        ProbeService service;
        RequestOptions options;
        options.rawBytes = rawBytes;
        const Outcome out = run(service.get(QStringLiteral("/big"), {}, options));
        if (accepted) {
            QVERIFY2(out.response, qPrintable(out.failureText()));
            QCOMPARE(out.response->rawBody.size(), response.body.size());
            return;
        }
        const auto failure = out.apiFailure();
        QVERIFY2(failure, qPrintable(out.failureText()));
        QCOMPARE(failure->refusal(), Refusal::AnswerTooLarge);
        QVERIFY(!failure->response());
        const QString limit = rawBytes ? QStringLiteral("8 KiB") : QStringLiteral("1 KiB");
        const QString text = mappedText(service, out.failure);
        QCOMPARE(text,
            QStringLiteral("คำตอบจากเซิร์ฟเวอร์มีขนาดเกิน ") + limit
                + QStringLiteral(" จึงไม่รับไว้ (The server's answer is larger than ") + limit
                + QStringLiteral(" and was refused)"));
    }

    // The whole catalogue reads as it streams, past every body limit, into the device cache; a
    // product past the record limit, one product too many or an answer cut short refuses it and
    // leaves the cache as it was.
    void catalogue_readsAsItStreams_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<qsizetype>("recordLimit");
        QTest::addColumn<qint64>("countLimit");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("failure"); // a part of its text; null: read whole
        for (const bool chunked : { false, true }) {
            const char *way = chunked ? ", chunked" : "";
            QTest::addRow("past the JSON limit%s", way)
                << chunked << qsizetype(1024 * 1024) << qint64(60) << false << QString();
            QTest::addRow("a product past its limit%s", way)
                << chunked << qsizetype(200) << qint64(60) << false << QStringLiteral("200 bytes");
            QTest::addRow("one product too many%s", way)
                << chunked << qsizetype(1024 * 1024) << qint64(59) << false << QStringLiteral("59 records");
            QTest::addRow("cut short%s", way) << chunked << qsizetype(1024 * 1024) << qint64(60) << true
                                              << QStringLiteral(""); // unreadable, in the user's words
        }
    }

    void catalogue_readsAsItStreams()
    {
        QFETCH(bool, chunked);
        QFETCH(qsizetype, recordLimit);
        QFETCH(qint64, countLimit);
        QFETCH(bool, cut);
        QFETCH(QString, failure);
        ApiTransport::setBodyLimits(1024, 1024);
        CatalogueStream::setLimits(recordLimit, countLimit);
        const auto restore = qScopeGuard([] { CatalogueStream::resetLimits(); });
        ProductCacheStore::saveRows({ QByteArrayLiteral("{\"id\":1}") }, { 1 });
        QByteArray body = catalogueAnswer(60);
        if (cut)
            body.chop(40);
        m_server->respond("GET", "/api/products/all",
            chunked ? ::chunked(body) : ScriptedResponse::raw(200, body, "application/json"));
        const auto out = tasktest::run(ProductService().getAllProductsIntoCache());
        if (failure.isNull()) {
            QVERIFY2(out.value, qPrintable(out.failureText()));
            QCOMPARE(out.value->products.size(), 60);
            QCOMPARE(out.value->products.last().id, 60);
            QCOMPARE(ProductCacheStore::rowCount(), 60);
            QVERIFY(out.value->revision == ProductCacheStore::revision());
            QCOMPARE(out.value->byBarcode.value(u"88560"_s), QList<qsizetype> { 59 });
            return;
        }
        QVERIFY(out.failedWith<AppError>());
        QVERIFY2(out.failureText().contains(failure), qPrintable(out.failureText()));
        QCOMPARE(ProductCacheStore::rowCount(), 1);
    }

    // An endless answer from a server that sends as fast as it is read: refused at the limit as
    // its bytes arrive, before memory grows with it.
    void bodyLimit_boundsMemoryAsBytesArrive()
    {
        ApiTransport::setBodyLimits(8 * 1024 * 1024, 8 * 1024 * 1024);
        const FloodServer server;
        ApiCall call;
        call.baseUrl = server.baseUrl();
        call.path = QStringLiteral("/endless");
        const double before = residentMemoryMb();
        resetPeakMemory();
        const Outcome out = run(ApiTransport::send(call), 20000);
        const double peak = peakMemoryMb();
        const auto failure = out.apiFailure();
        QVERIFY2(failure, qPrintable(out.failureText()));
        QCOMPARE(failure->refusal(), Refusal::AnswerTooLarge);
        QVERIFY2(peak - before < 100, qPrintable(QStringLiteral("grew by %1 MiB").arg(peak - before)));
        QVERIFY2(server.sent() < 64 * 1024 * 1024, qPrintable(QString::number(server.sent())));
    }

    // A large answer is parsed off the UI thread: the event loop keeps answering meanwhile.
    void largeAnswers_leaveTheEventLoopAnswering()
    {
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer's allocator recycles its quarantine of freed blocks on the thread whose
        // free fills it: after this test's own large frees the UI thread spends 50-100 ms at a
        // time in that work, however little the program does there.
        constexpr qint64 kLongestGapMs = 300;
#else
        constexpr qint64 kLongestGapMs = 100;
#endif
        QJsonArray rows;
        for (int i = 0; i < 250000; ++i)
            rows.append(
                QJsonObject { { QStringLiteral("id"), i }, { QStringLiteral("name"), QStringLiteral("สินค้า %1").arg(i) },
                    { QStringLiteral("price"), i * 0.25 }, { QStringLiteral("tags"), QJsonArray { 1, 2, 3 } } });
        const QByteArray body
            = QJsonDocument(QJsonObject { { QStringLiteral("data"), rows } }).toJson(QJsonDocument::Compact);
        rows = {};
        const FloodServer server(body);
        ApiCall call;
        call.baseUrl = server.baseUrl();
        call.path = QStringLiteral("/catalogue");
        auto out = start(ApiTransport::send(call));
        const qint64 longestGap = longestStandstillUntil([&out] { return out->done; }, 30000);
        QVERIFY(out->done);
        QVERIFY2(out->response, qPrintable(out->failureText()));
        QCOMPARE(out->response->data.toObject().value(u"data").toArray().size(), 250000);
        QVERIFY2(longestGap < kLongestGapMs,
            qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(longestGap)));
    }

    // The whole catalogue's answer, read straight into products, leaves the event loop answering
    // too, and comes back whole.
    void largeCatalogue_leavesTheEventLoopAnswering()
    {
        const FloodServer server(catalogueAnswer(60000));
        LocalModeConfig::setLocalMode(server.baseUrl() + QStringLiteral("/api"), QStringLiteral("test"));
        ProductService service;
        auto out = tasktest::start(service.getAllProductsIntoCache());
        const qint64 longestGap = longestStandstillUntil([&out] { return out->done; }, 60000);
        QVERIFY(out->done);
        QVERIFY2(out->value, qPrintable(out->failureText()));
        QCOMPARE(out->value->products.size(), 60000);
        QCOMPARE(out->value->products.last().id, 60000);
        QVERIFY2(longestGap < 100, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(longestGap)));
    }

    // --- The deadline of a whole request -----------------------------------------------------

    void deadline_endsDribbledAnswersButNotTransfers_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("ended");
        QTest::newRow("JSON request") << QStringLiteral("json") << true;
        QTest::newRow("upload") << QStringLiteral("upload") << false;
        QTest::newRow("raw-byte download") << QStringLiteral("raw") << false;
        QTest::newRow("raw-byte download past the download deadline") << QStringLiteral("rawDeadline") << true;
    }

    void deadline_endsDribbledAnswersButNotTransfers()
    {
        QFETCH(QString, call);
        QFETCH(bool, ended);
        BaseApiService::storeToken(kToken);
        // A byte every 40 ms, about 2.5 s in all, and an idle limit far above the gaps (a busy
        // machine stretches them), so only the deadline can end it.
        BaseApiService::setTimeoutsForTests(250ms, 750ms);
        ApiTransport::setDeadline(1s);
        if (call == QLatin1String("rawDeadline"))
            ApiTransport::setDownloadDeadline(1s);
        m_server->setFallback(
            ScriptedResponse::raw(200, "{\"ok\":\"" + QByteArray(52, 'a') + "\"}", "application/json").withDribble(40));
        ProbeService service;
        RequestOptions options;
        options.rawBytes = call.startsWith(QLatin1String("raw"));
        QElapsedTimer clock;
        clock.start();
        const Outcome out = call == QLatin1String("upload")
            ? run(service.upload(QStringLiteral("/logo"),
                { MultipartField::file(QStringLiteral("logo"), QStringLiteral("a.png"), QByteArray(100, 'p')) }))
            : run(service.get(QStringLiteral("/report"), {}, options));
        if (!ended) {
            QVERIFY2(out.response, qPrintable(out.failureText()));
            QVERIFY(clock.elapsed() >= 2000);
            return;
        }
        const auto failure = out.apiFailure();
        QVERIFY2(failure, qPrintable(out.failureText()));
        QCOMPARE(failure->kind(), Kind::ReceiveTimeout);
        QCOMPARE(failure->message(),
            QStringLiteral("The request took longer than its limit of 1000 ms in all and it was aborted"));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        EventRecorder::settle();
        QCOMPARE(m_events->connection.size(), 1); // a time-out while logged in, as any other
    }

    // --- The connect limit of queued requests --------------------------------------------------

    void connectLimit_startsWithTheConnectionAttempt()
    {
        // The manager opens six connections to one server; the seventh and eighth call wait for
        // one of them to be free, which takes longer than the connect limit.
        BaseApiService::storeToken(kToken);
        BaseApiService::setTimeoutsForTests(300ms, 5s);
        m_server->respond("GET", "/api/slow",
            ScriptedResponse::json(200, QJsonObject { { QStringLiteral("ok"), true } }).withDelay(700));
        ProbeService service;
        QList<std::shared_ptr<Outcome>> outs;
        for (int i = 0; i < 8; ++i)
            outs.append(start(service.get(QStringLiteral("/slow"))));
        for (const auto &out : std::as_const(outs)) {
            QVERIFY(finish(out, 10000));
            QVERIFY2(out->response, qPrintable(out->failureText()));
        }
        QCOMPARE(m_server->requestCount("/api/slow"), 8);
        EventRecorder::settle();
        QVERIFY(m_events->connection.isEmpty());
    }

    // --- Requests under way at teardown -------------------------------------------------------

    void teardown_endsAwaitingRequests_data()
    {
        QTest::addColumn<bool>("managerGoes");
        QTest::newRow("the service is destroyed") << false;
        QTest::newRow("the network manager is destroyed") << true;
    }

    void teardown_endsAwaitingRequests()
    {
        QFETCH(bool, managerGoes);
        m_server->respond("GET", "/api/hang", ScriptedResponse::hang());
        auto service = std::make_unique<ProbeService>();
        const auto out = start(service->get(QStringLiteral("/hang")));
        QVERIFY(m_server->waitForRequests(1));
        QVERIFY(!out->done);
        if (managerGoes) {
            delete &BaseApiService::networkManager();
            QVERIFY(out->done); // at once: the manager ends its requests before it goes
        } else {
            service.reset();
            QVERIFY(finish(out));
        }
        const auto failure = out->apiFailure();
        QVERIFY2(failure, qPrintable(out->failureText()));
        QCOMPARE(failure->kind(), Kind::Cancel);
        QCOMPARE(failure->isOwnerGone(), !managerGoes);

        // A service that stays, and a fresh manager, carry on as before.
        m_server->respondJson("GET", "/api/ping", 200, QJsonObject {});
        ProbeService next;
        QVERIFY(run(next.get(QStringLiteral("/ping"))).response);
    }

    void teardown_aCopyEndsOnlyItsOwnRequests()
    {
        m_server->respond("GET", "/api/slow", ScriptedResponse::json(200, QJsonObject {}).withDelay(300));
        ProbeService original;
        auto copy = std::make_unique<ProbeService>(original);
        const auto kept = start(original.get(QStringLiteral("/slow")));
        const auto ended = start(copy->get(QStringLiteral("/slow")));
        copy.reset();
        QVERIFY(finish(ended));
        QVERIFY(finish(kept));
        QVERIFY2(ended->apiFailure(), qPrintable(ended->failureText()));
        QCOMPARE(ended->apiFailure()->kind(), Kind::Cancel);
        QVERIFY2(kept->response, qPrintable(kept->failureText()));
    }

    // The owner goes while the answer's body is still read on a worker, and the reading then
    // fails: the request ends as owner-gone all the same, so a service's own failure handling,
    // which would touch the service, never runs for one already gone.
    void teardown_aBodyReadAfterItsOwnerWentEndsAsOwnerGone_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("read aside by the call's reader") << false;
        QTest::newRow("read as it streams") << true;
    }

    void teardown_aBodyReadAfterItsOwnerWentEndsAsOwnerGone()
    {
        QFETCH(bool, streamed);
        m_server->respondJson("GET", "/api/held-read", 200,
            QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), QJsonArray {} } });
        // The reading waits on the worker until the service is gone, then fails.
        auto entered = std::make_shared<QSemaphore>();
        auto go = std::make_shared<QSemaphore>();
        const auto failLate = [entered, go]() -> QJsonValue {
            entered->release();
            go->acquire();
            throw std::runtime_error("the body could not be read");
        };
        struct FailingStream final : AnswerStream
        {
            std::function<QJsonValue()> end;
            void take(QByteArrayView) override { }
            QJsonValue finish() override { return end(); }
        };
        RequestOptions options;
        if (streamed) {
            auto stream = std::make_shared<FailingStream>();
            stream->end = failLate;
            options.stream = stream;
        } else {
            options.readJsonBody = [failLate](QByteArray) { return failLate(); };
        }
        auto service = std::make_unique<ProbeService>();
        const auto out = start(service->get(QStringLiteral("/held-read"), {}, options));
        QTRY_VERIFY_WITH_TIMEOUT(entered->available() > 0, 10000);
        service.reset();
        go->release();
        QVERIFY(finish(out));
        const auto failure = out->apiFailure();
        QVERIFY2(failure, qPrintable(out->failureText()));
        QVERIFY(failure->isOwnerGone());
    }

    // The application ends while a request is under way (in a program of its own): the awaiting
    // request ends with it, while the event loop is still there, and leaves nothing behind (under
    // the sanitizers a leak fails the program).
    void teardown_theApplicationsEndEndsItsRequests()
    {
        QProcess probe;
        probe.start(QStringLiteral(ORDELO_APP_END_PROBE), QStringList {});
        QVERIFY(probe.waitForFinished(60000));
        const QByteArray out = probe.readAllStandardOutput();
        const QByteArray err = probe.readAllStandardError();
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QVERIFY2(probe.exitCode() == 0, err.constData());
        QCOMPARE(out, QByteArray("under way\nended: cancel\n"));
        QVERIFY2(!err.contains("QObject::startTimer"), err.constData());
    }

    // A service destroyed while one of its operations awaits: the caller's await ends with the
    // owner-gone failure, and no code of the operation that would touch the destroyed service runs
    // (each row's text is a console line only that code writes). The services sit in optionals, so
    // their storage outlives them and such a touch shows as that line instead of a crash.
    void teardown_operationsOfAGoneServiceTouchNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("requestsBeforeTeardown");
        QTest::addColumn<QString>("forbidden");
        QTest::newRow("a read whose failures are mapped")
            << QStringLiteral("users") << 1 << QStringLiteral("cancelled");
        QTest::newRow("a read that answers a result, not a failure")
            << QStringLiteral("promotions") << 1 << QStringLiteral("เกิดข้อผิดพลาด");
        QTest::newRow("a read through another operation of the service")
            << QStringLiteral("workers") << 1 << QStringLiteral("cancelled");
        QTest::newRow("the login, gone while its caches load through services of their own")
            << QStringLiteral("login") << 2 << QStringLiteral("เข้าสู่ระบบสำเร็จ");
    }

    void teardown_operationsOfAGoneServiceTouchNothing()
    {
        QFETCH(QString, operation);
        QFETCH(int, requestsBeforeTeardown);
        QFETCH(QString, forbidden);
        std::optional<UserService> users;
        std::optional<PromotionService> promotions;
        std::optional<WorkerService> workers;
        std::optional<AuthService> auth;
        std::shared_ptr<tasktest::Outcome<void>> out;
        m_server->setFallback(ScriptedResponse::hang());
        if (operation == QLatin1String("users")) {
            users.emplace();
            out = tasktest::start(withoutValue(users->getUsers(1, 20)));
        } else if (operation == QLatin1String("promotions")) {
            promotions.emplace();
            out = tasktest::start(withoutValue(promotions->getPromotions(20, true)));
        } else if (operation == QLatin1String("workers")) {
            workers.emplace();
            out = tasktest::start(withoutValue(workers->getActiveWorkers()));
        } else {
            const QJsonObject user { { QStringLiteral("id"), 1 },
                { QStringLiteral("username"), QStringLiteral("admin") } };
            const QJsonObject data { { QStringLiteral("token"), kToken }, { QStringLiteral("user"), user } };
            m_server->respondJson("POST", "/api/auth/login", 200,
                QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), data } });
            // The caches' answers come after the service is gone.
            m_server->setFallback(ScriptedResponse::json(
                200, QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), QJsonArray {} } })
                                      .withDelay(300));
            auth.emplace();
            out = tasktest::start(
                withoutValue(auth->login(QStringLiteral("demo"), QStringLiteral("admin"), kPassword)));
        }
        QVERIFY(m_server->waitForRequests(requestsBeforeTeardown));
        QVERIFY(!out->done);
        capturedLines().clear();
        users.reset();
        promotions.reset();
        workers.reset();
        auth.reset();
        QVERIFY(tasktest::finish(out));
        QVERIFY2(out->failedWith<ApiFailure>(), qPrintable(out->failureText()));
        try {
            std::rethrow_exception(out->failure);
        } catch (const ApiFailure &failure) {
            QVERIFY(failure.isOwnerGone());
            QCOMPARE(failure.kind(), Kind::Cancel);
        }
        testsupport::deliverQueued();
        QCOMPARE(linesContaining(forbidden), QStringList {});
    }

    // --- Console lines of failed answers -------------------------------------------------------

    void consoleLines_maskAndCutEchoedAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shape");
        QTest::newRow("400 echoing the body") << 400 << QStringLiteral("object");
        QTest::newRow("401 echoing the body as its error") << 401 << QStringLiteral("error");
        QTest::newRow("500 echoing the body as text") << 500 << QStringLiteral("text");
        QTest::newRow("refusal echoing the body as its error") << 200 << QStringLiteral("error");
        QTest::newRow("500 with a huge echo") << 500 << QStringLiteral("huge");
    }

    void consoleLines_maskAndCutEchoedAnswers()
    {
        QFETCH(int, status);
        QFETCH(QString, shape);
        m_server->respondWith("POST", "/api/auth/login", [status, shape](const testsupport::RecordedRequest &request) {
            QJsonObject echo = request.jsonObject();
            if (shape == QLatin1String("huge"))
                echo.insert(QStringLiteral("padding"), QString(20000, u'x'));
            const QByteArray text = QJsonDocument(echo).toJson(QJsonDocument::Compact);
            if (shape == QLatin1String("text") || shape == QLatin1String("huge"))
                return ScriptedResponse::raw(status, text);
            if (shape == QLatin1String("error"))
                return ScriptedResponse::json(status,
                    QJsonObject {
                        { QStringLiteral("success"), false }, { QStringLiteral("error"), QString::fromUtf8(text) } });
            return ScriptedResponse::json(status, echo);
        });
        AuthService auth;
        const auto out = tasktest::run(auth.login(QStringLiteral("demo"), QStringLiteral("admin"), kPassword));
        QVERIFY(out.failure);
        QCOMPARE(m_server->lastRequest().jsonObject().value(QStringLiteral("password")).toString(), kPassword);
        // The lines that show the answer still say what came back, without the password.
        if (shape != QLatin1String("huge"))
            QVERIFY2(countLinesContaining(QStringLiteral("shop_name")) > 0, qPrintable(capturedLines().join(u'\n')));
        QCOMPARE(countLinesContaining(QStringLiteral("pw-SECRET")), 0);
        for (const QString &line : std::as_const(capturedLines()))
            QVERIFY2(line.size() < 5000, qPrintable(QString::number(line.size())));
        if (shape == QLatin1String("huge"))
            QCOMPARE(countLinesContaining(QStringLiteral(" characters in all)")), 1);
    }

private:
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<EventRecorder> m_events;
};

QTEST_GUILESS_MAIN(TstApiLimits)
#include "tst_api_limits.moc"
