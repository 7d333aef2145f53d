// Checks the test fixtures themselves over real sockets, so tests built on them can trust
// what the scripted servers answer and record.
#include "scripted_http_server.h"
#include "scripted_websocket_server.h"
#include "temp_data_folder.h"
#include "wait_for.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <memory>

using namespace testsupport;
using namespace Qt::StringLiterals;

// Each test sets up its own local server and talks to it through m_nam or a raw socket. Server and
// client live in the same thread, so neither side advances unless events are processed; that is
// why requests go through finish() and other conditions through waitFor().
class TestSupport final : public QObject
{
    Q_OBJECT

private:
    // Runs a request to completion; the reply stays owned by the test (deleted in cleanup()).
    QNetworkReply *finish(QNetworkReply *reply, int timeoutMs = 5000)
    {
        // Registered before the wait, so cleanup() deletes the reply even when it never finishes.
        m_replies.append(reply);
        // The result of the wait is not passed on: after a time-out the caller gets an unfinished
        // reply, which tests can detect with isFinished().
        waitFor([reply] { return reply->isFinished(); }, timeoutMs);
        return reply;
    }
    QNetworkReply *get(const QUrl &url, int transferTimeoutMs = 0)
    {
        QNetworkRequest request(url);
        // With 0 the request carries no transfer timeout of its own, and only the limit in
        // finish() bounds the wait.
        if (transferTimeoutMs > 0)
            request.setTransferTimeout(transferTimeoutMs);
        return finish(m_nam->get(request));
    }
    static QNetworkRequest jsonRequest(const QUrl &url)
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        return request;
    }
    static int statusOf(QNetworkReply *reply)
    {
        // Without a status line the attribute is an invalid QVariant and toInt() gives 0, which
        // dropsConnection() relies on.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // Replaced for every test, so that no pooled connection or other client state carries over
    // from one test to the next.
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QList<QNetworkReply *> m_replies;

private Q_SLOTS:

    void init() { m_nam = std::make_unique<QNetworkAccessManager>(); }
    void cleanup()
    {
        // Replies go before the manager. They are its children, so resetting m_nam first would
        // delete them and leave m_replies full of dangling pointers.
        qDeleteAll(m_replies);
        m_replies.clear();
        m_nam.reset();
    }

    // Each row pairs a scripted response with the status, body and Content-Type the client must
    // see. Bodies are compared byte for byte, so the JSON rows also pin the compact format without
    // spaces.
    void answersAsScripted_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");

        QTest::newRow("json 200") << ScriptedResponse::json(200, QJsonObject { { QStringLiteral("success"), true } })
                                  << 200 << QByteArray(R"({"success":true})") << QByteArray("application/json");
        QTest::newRow("json array 201") << ScriptedResponse::json(201, QJsonArray { 1, 2 }) << 201
                                        << QByteArray("[1,2]") << QByteArray("application/json");
        QTest::newRow("409 conflict") << ScriptedResponse::json(
            409, QJsonObject { { QStringLiteral("message"), u"x"_s } })
                                      << 409 << QByteArray(R"({"message":"x"})") << QByteArray("application/json");
        QTest::newRow("malformed json 500") << ScriptedResponse::raw(500, "{not json", "application/json") << 500
                                            << QByteArray("{not json") << QByteArray("application/json");
        // empty() adds no Content-Type, so the expected value is an empty array, which is also
        // what rawHeader() returns for a missing header.
        QTest::newRow("204 empty") << ScriptedResponse::empty(204) << 204 << QByteArray() << QByteArray();
    }
    void answersAsScripted()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);

        ScriptedHttpServer server;
        QVERIFY(server.isListening());
        // withHeader() changes the fetched local copy and returns it, so the route is stored with
        // the extra header. The check below asks for it in lower case, since header names ignore
        // case.
        server.respond("GET", "/api/thing", response.withHeader("X-Extra", "yes"));
        QNetworkReply *reply = get(server.url(QStringLiteral("/api/thing")));
        QVERIFY(reply->isFinished());
        QCOMPARE(statusOf(reply), status);
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(reply->rawHeader("Content-Type"), contentType);
        QCOMPARE(reply->rawHeader("x-extra"), QByteArray("yes"));
    }

    void recordsRequests()
    {
        ScriptedHttpServer server;
        server.respondJson("POST", "/api/sales", 201, QJsonObject { { QStringLiteral("id"), 7 } });
        QSignalSpy received(&server, &ScriptedHttpServer::requestReceived);

        // The query mixes three cases: "%2B" must decode to a plus sign, a bare "+" must stay one,
        // and the UTF-8 bytes E0 B8 81 must become the single character U+0E01. The item "empty"
        // has a name but no value and must still be recorded.
        QNetworkRequest request(server.url(QStringLiteral("/api/sales?shop=a%2Bb&q=%E0%B8%81+x&empty=")));
        request.setRawHeader("Authorization", "Bearer secret-token");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const QByteArray sent = R"({"total":12.5,"items":[1,2]})";
        QNetworkReply *reply = finish(m_nam->post(request, sent));
        QCOMPARE(statusOf(reply), 201);

        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(received.size(), 1);
        const RecordedRequest r = server.lastRequest();
        // The spy stores the signal's argument as a QVariant, so this also shows that
        // RecordedRequest can travel through the meta-object system.
        QCOMPARE(received.at(0).at(0).value<RecordedRequest>().body, r.body);
        QCOMPARE(r.method, u"POST"_s);
        QCOMPARE(r.path, u"/api/sales"_s);
        QCOMPARE(r.header("authorization"), QByteArray("Bearer secret-token"));
        QCOMPARE(r.header("AUTHORIZATION"), QByteArray("Bearer secret-token"));
        QVERIFY(!r.hasHeader("X-Missing"));
        QCOMPARE(r.body, sent);
        QCOMPARE(r.jsonObject().value(u"total").toDouble(), 12.5);
        QCOMPARE(r.queryValue(u"shop"_s), u"a+b"_s);
        QCOMPARE(r.queryValue(u"q"_s), QString(QChar(0x0E01)) + u"+x"_s); // "+" is not a space
        QVERIFY(r.query.hasQueryItem(u"empty"_s));
        // rawQuery keeps the percent-encoding as sent, while queryValue() above returned the
        // decoded "a+b".
        QVERIFY(r.rawQuery.contains("shop=a%2Bb"));
        QCOMPARE(server.requestCount("/api/sales"), 1);
        QCOMPARE(server.requestCount("POST", "/api/sales"), 1);
        QCOMPARE(server.requestCount("GET", "/api/sales"), 0);
    }

    void matchesRoutes()
    {
        ScriptedHttpServer server;
        server.respondJson("GET", "/api/a", 200, QJsonObject { { QStringLiteral("route"), u"a"_s } });
        server.respondJson("*", "/api/any", 200, QJsonObject { { QStringLiteral("route"), u"any"_s } });
        // The route is registered in its encoded form, because routes are compared with the path
        // as sent before the decoded form is tried.
        server.respondJson("GET", "/api/products/A%2FB", 200, QJsonObject { { QStringLiteral("route"), u"raw"_s } });

        QNetworkReply *unknown = get(server.url(QStringLiteral("/api/b")));
        QCOMPARE(statusOf(unknown), 404);
        QCOMPARE(QJsonDocument::fromJson(unknown->readAll()).object().value(u"success"), QJsonValue(false));

        QNetworkReply *withQuery = get(server.url(QStringLiteral("/api/a?page=2")));
        QCOMPARE(statusOf(withQuery), 200);
        QCOMPARE(server.lastRequest().queryValue(u"page"_s), u"2"_s);

        // The path has a route, but only for GET. A POST to it therefore counts as unmatched and
        // gets the default 404.
        QNetworkReply *wrongMethod = finish(m_nam->post(jsonRequest(server.url(QStringLiteral("/api/a"))), "{}"));
        QCOMPARE(statusOf(wrongMethod), 404);

        QNetworkReply *anyMethod
            = finish(m_nam->deleteResource(QNetworkRequest(server.url(QStringLiteral("/api/any")))));
        QCOMPARE(statusOf(anyMethod), 200);

        // An encoded slash is matched as sent and kept in rawPath.
        QNetworkReply *encoded = get(QUrl(server.baseUrl().toString() + u"/api/products/A%2FB"_s));
        QCOMPARE(statusOf(encoded), 200);
        QCOMPARE(server.lastRequest().rawPath, QByteArray("/api/products/A%2FB"));
        // The decoded path can no longer tell "A%2FB" from two segments "A" and "B"; a test that
        // cares has to look at rawPath.
        QCOMPARE(server.lastRequest().path, u"/api/products/A/B"_s);

        // From here on the fallback replaces the built-in 404 for requests that match no route.
        server.setFallback(ScriptedResponse::raw(503, "down"));
        QNetworkReply *fallback = get(server.url(QStringLiteral("/anything")));
        QCOMPARE(statusOf(fallback), 503);
        QCOMPARE(fallback->readAll(), QByteArray("down"));
    }

    void consumesResponseQueue()
    {
        ScriptedHttpServer server;
        server.respondSequence("GET", "/api/q",
            { ScriptedResponse::json(409, QJsonObject()), ScriptedResponse::json(500, QJsonObject()) });
        // enqueue() adds to the existing queue instead of replacing it, giving 409, 500, 200. The
        // first three requests take one answer each, and the fourth gets the last one again.
        server.enqueue("GET", "/api/q", ScriptedResponse::raw(200, "last"));
        QCOMPARE(statusOf(get(server.url(QStringLiteral("/api/q")))), 409);
        QCOMPARE(statusOf(get(server.url(QStringLiteral("/api/q")))), 500);
        QCOMPARE(get(server.url(QStringLiteral("/api/q")))->readAll(), QByteArray("last"));
        QCOMPARE(get(server.url(QStringLiteral("/api/q")))->readAll(), QByteArray("last")); // repeats
        QCOMPARE(server.requestCount("/api/q"), 4);
    }

    void computesAnswersWithHandler()
    {
        ScriptedHttpServer server;
        // The answer joins the request's body and one of its headers, so "hello" with X-Id "-42"
        // must come back as "hello-42". This proves that the handler sees both.
        server.respondWith("POST", "/echo",
            [](const RecordedRequest &r) { return ScriptedResponse::raw(200, r.body + r.header("X-Id")); });
        QNetworkRequest request = jsonRequest(server.url(QStringLiteral("/echo")));
        request.setRawHeader("X-Id", "-42");
        QCOMPARE(finish(m_nam->post(request, "hello"))->readAll(), QByteArray("hello-42"));
    }

    void delaysAnswer()
    {
        ScriptedHttpServer server;
        server.respond("GET", "/slow", ScriptedResponse::raw(200, "late").withDelay(400));
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = get(server.url(QStringLiteral("/slow")));
        // Only a lower bound is checked, since a busy machine can make the answer later but not
        // earlier. The 20 ms below the scripted 400 allow for timers that fire slightly early; 5
        // percent is what Qt grants its coarse timers.
        QVERIFY(timer.elapsed() >= 380);
        QCOMPARE(reply->readAll(), QByteArray("late"));
    }

    void dropsConnection()
    {
        ScriptedHttpServer server;
        server.respond("POST", "/drop", ScriptedResponse::drop());
        QNetworkReply *reply = finish(m_nam->post(jsonRequest(server.url(QStringLiteral("/drop"))), "{}"));
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        QCOMPARE(statusOf(reply), 0);
        // QNetworkAccessManager may resend once (any method) when a connection closes before an
        // answer, which is why a drop meant to reach the client should repeat.
        QVERIFY(server.requestCount("/drop") >= 1 && server.requestCount("/drop") <= 2);
    }

    void hangsUntilClientTimesOut()
    {
        ScriptedHttpServer server;
        server.respond("GET", "/hang", ScriptedResponse::hang());
        QElapsedTimer timer;
        timer.start();
        // The client's own 300 ms timeout has to end this request, well before the 5000 ms limit
        // in finish().
        QNetworkReply *reply = get(server.url(QStringLiteral("/hang")), 300);
        QVERIFY(reply->isFinished());
        // Checks only that the request failed, not with which error code.
        QVERIFY(reply->error() != QNetworkReply::NoError);
        QVERIFY(timer.elapsed() >= 280);
        QCOMPARE(server.requestCount("/hang"), 1);
    }

    void stallsBody()
    {
        ScriptedHttpServer server;
        // The body has 18 bytes and the server stops after 5, so the client gets the head and
        // {"a": but never the rest.
        server.respond("GET", "/stall", ScriptedResponse::stalledBody(200, R"({"a":"0123456789"})", 5));
        // Sends "0123", waits 300 ms, then sends "456789". Unlike the stall above, this answer
        // completes.
        server.respond("GET", "/pause", ScriptedResponse::raw(200, "0123456789").withBodyStall(300, 4));

        // The 400 ms transfer timeout is what finishes this reply, as the server never will.
        QNetworkReply *stalled = get(server.url(QStringLiteral("/stall")), 400);
        QVERIFY(stalled->isFinished());
        QCOMPARE(statusOf(stalled), 200); // the head arrived
        QVERIFY(stalled->error() != QNetworkReply::NoError);

        QElapsedTimer timer;
        timer.start();
        QNetworkReply *paused = get(server.url(QStringLiteral("/pause")));
        QVERIFY(timer.elapsed() >= 280);
        QCOMPARE(paused->error(), QNetworkReply::NoError);
        QCOMPARE(paused->readAll(), QByteArray("0123456789"));
    }

    void keepsConnectionAlive()
    {
        ScriptedHttpServer server;
        server.respondJson("GET", "/one", 200, QJsonObject());
        server.respondJson("POST", "/two", 200, QJsonObject());
        QCOMPARE(statusOf(get(server.url(QStringLiteral("/one")))), 200);
        QCOMPARE(statusOf(finish(m_nam->post(jsonRequest(server.url(QStringLiteral("/two"))), "{}"))), 200);
        QCOMPARE(server.requestCount(), 2);
        // Both requests must arrive over one connection. The client can reuse it only if the
        // server leaves it open and marks the end of the first answer correctly.
        QCOMPARE(server.requests().at(0).connectionId, server.requests().at(1).connectionId);
        QCOMPARE(server.connectionCount(), 1);

        // A client that asks to close gets a new connection next time.
        QNetworkRequest closing(server.url(QStringLiteral("/one")));
        closing.setRawHeader("Connection", "close");
        QCOMPARE(statusOf(finish(m_nam->get(closing))), 200);
        QCOMPARE(statusOf(get(server.url(QStringLiteral("/one")))), 200);
        // The first three requests share one connection and the fourth opens the second.
        // connectionCount() counts accepted connections, so the closed one is still included.
        QCOMPARE(server.connectionCount(), 2);
    }

    void parsesPipelinedAndChunkedRequests()
    {
        ScriptedHttpServer server;
        server.respondWith("POST", "/c", [](const RecordedRequest &r) { return ScriptedResponse::raw(200, r.body); });
        server.respond("GET", "/g", ScriptedResponse::raw(200, "g"));

        // A raw socket gives the test control over chunk borders and lets it send two requests in
        // one write, which QNetworkAccessManager does not expose.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        // Blocking here works although the server shares this thread: the system completes the TCP
        // connection for a listening port before the server accepts it.
        QVERIFY(socket.waitForConnected(3000));
        // Chunk sizes are hexadecimal: 5 bytes "hello", then 6 bytes " world" including the
        // leading space, then 0 as the end. The extension ";ext=1" must not end up in the body.
        // The GET follows directly, so the server has to stop at the exact end of the first
        // request and keep the remaining bytes.
        socket.write("POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n"
                     "GET /g HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray received;
        // The predicate takes bytes off the socket on each call, so they have to be collected in
        // received. Waiting for the final "g" matters because the second head may arrive before
        // its body.
        QVERIFY(waitFor([&] {
            received += socket.readAll();
            return received.count("HTTP/1.1 200") == 2 && received.endsWith("g");
        }));
        // Pipelined answers must come in request order, so the first body stands before the second
        // status line.
        QVERIFY(received.indexOf("hello world") < received.lastIndexOf("HTTP/1.1 200"));
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(server.requests().at(0).body, QByteArray("hello world"));
        QCOMPARE(server.requests().at(1).path, u"/g"_s);
    }

    void keepsMultipartRaw()
    {
        ScriptedHttpServer server;
        server.respondJson("POST", "/upload", 200, QJsonObject());
        // Allocated on the heap because the multipart must live as long as the reply that reads
        // from it; setParent() below hands it to the reply, which cleanup() deletes.
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart text;
        text.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray(R"(form-data; name="note")"));
        text.setBody("hi");
        QHttpPart file;
        file.setHeader(
            QNetworkRequest::ContentDispositionHeader, QByteArray(R"(form-data; name="logo"; filename="logo.png")"));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("image/png"));
        // The explicit length of 14 is needed because the data contains a zero byte, where a plain
        // C string would end. The tail "\r\n--x" resembles the start of a boundary line, so a
        // parser that does not compare the whole boundary would cut the part short.
        file.setBody(QByteArray("\x89PNG\r\n\x1a\n\0\r\n--x", 14));
        multipart->append(text);
        multipart->append(file);
        QNetworkReply *reply = finish(m_nam->post(QNetworkRequest(server.url(QStringLiteral("/upload"))), multipart));
        multipart->setParent(reply);
        QCOMPARE(statusOf(reply), 200);

        const RecordedRequest r = server.lastRequest();
        // The boundary must still be in the recorded body, which shows that it is stored as sent
        // and split only by multipartParts().
        QVERIFY(r.body.contains(multipart->boundary()));
        const QList<RecordedRequest::Part> parts = r.multipartParts();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].name, QByteArray("note"));
        QCOMPARE(parts[0].body, QByteArray("hi"));
        QCOMPARE(parts[1].name, QByteArray("logo"));
        QCOMPARE(parts[1].fileName, QByteArray("logo.png"));
        QCOMPARE(parts[1].contentType, QByteArray("image/png"));
        QCOMPARE(parts[1].body, QByteArray("\x89PNG\r\n\x1a\n\0\r\n--x", 14));
    }

    void waitForRequestsTimesOut()
    {
        ScriptedHttpServer server;
        QElapsedTimer timer;
        timer.start();
        // No client ever connects, so the wait must use up its 200 ms and return false instead of
        // returning early or blocking.
        QVERIFY(!server.waitForRequests(1, 200));
        QVERIFY(timer.elapsed() >= 190);
    }

    void webSocketRoundTrip()
    {
        ScriptedWebSocketServer server;
        QVERIFY(server.isListening());
        server.addReply(QRegularExpression(QStringLiteral(R"("type":"ping")")), QStringLiteral(R"({"type":"pong"})"));

        QWebSocket client;
        QStringList clientGot;
        connect(&client, &QWebSocket::textMessageReceived, this, [&clientGot](const QString &m) { clientGot << m; });
        client.open(server.url(QStringLiteral("/notify?terminal=3")));
        // Both ends are awaited separately, since the server may list the client before the client
        // itself has processed the handshake answer. Sending has to wait until the client is
        // connected.
        QVERIFY(server.waitForConnections(1));
        QVERIFY(waitFor([&client] { return client.state() == QAbstractSocket::ConnectedState; }));
        QCOMPARE(server.handshakeRequests().value(0).url().path(), u"/notify"_s);
        QCOMPARE(QUrlQuery(server.handshakeRequests().value(0).url()).queryItemValue(u"terminal"_s), u"3"_s);

        client.sendTextMessage(QStringLiteral(R"({"type":"ping"})"));
        client.sendTextMessage(QStringLiteral("plain"));
        QVERIFY(server.waitForMessages(2));
        QCOMPARE(server.receivedMessages(), (QStringList { u"{\"type\":\"ping\"}"_s, u"plain"_s }));
        // Two messages were sent but only one reply is expected, because "plain" matches no rule.
        QVERIFY(waitFor([&clientGot] { return clientGot.size() == 1; }));
        QCOMPARE(clientGot.value(0), u"{\"type\":\"pong\"}"_s);

        server.sendText(QStringLiteral("paid"));
        QVERIFY(waitFor([&clientGot] { return clientGot.size() == 2; }));
        QCOMPARE(clientGot.value(1), u"paid"_s);

        server.closeClients();
        // The close handshake needs events on both sides, so the client's state and the server's
        // list are each waited for.
        QVERIFY(waitFor([&client] { return client.state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(waitFor([&server] { return server.connectionCount() == 0; }));
        // Unlike connectionCount(), this total does not drop when a client leaves.
        QCOMPARE(server.totalConnections(), 1);
    }

    void webSocketAbortIsSeenByClient()
    {
        ScriptedWebSocketServer server;
        QWebSocket client;
        client.open(server.url());
        QVERIFY(server.waitForConnections(1));
        QVERIFY(waitFor([&client] { return client.state() == QAbstractSocket::ConnectedState; }));
        server.abortClients();
        QVERIFY(waitFor([&client] { return client.state() == QAbstractSocket::UnconnectedState; }));
        // No second wait is needed: the server has already forgotten the client by the time the
        // client notices the loss.
        QCOMPARE(server.connectionCount(), 0);
    }

    void tempDataFolderIsolatesStandardPaths()
    {
        const QByteArray homeBefore = qgetenv("HOME");
        QString firstRoot;
        {
            // The inner scope makes the destructor run mid-test, so that the restored environment
            // and the removed folder can be checked afterwards.
            TempDataFolder folder;
            QVERIFY(folder.isValid());
            firstRoot = folder.path();
            QVERIFY(QStandardPaths::isTestModeEnabled());
            for (const auto location : { QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
                     QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation,
                     QStandardPaths::DownloadLocation }) {
                const QString where = QStandardPaths::writableLocation(location);
                // The added slash rules out a sibling folder whose name merely begins with the
                // same characters.
                QVERIFY2(where.startsWith(firstRoot + u'/'), qPrintable(where));
            }
            QCOMPARE(folder.appDataPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
            QCOMPARE(folder.downloadPath(), firstRoot + u"/Downloads"_s);
            QVERIFY(QFileInfo(folder.appDataPath()).isDir());
            QVERIFY(QFileInfo(folder.downloadPath()).isDir());

            // Leaves a real file behind, so the later checks prove that a filled folder is removed
            // too. The file is declared after the folder and is therefore closed before the folder
            // goes.
            QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/store.db"_s);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QCOMPARE(qgetenv("HOME"), homeBefore);
        QVERIFY(!QFileInfo::exists(firstRoot));

        TempDataFolder second;
        QVERIFY(second.path() != firstRoot);
        // A second folder must start without the first one's data, even though both use the same
        // relative location for it.
        QVERIFY(!QFileInfo::exists(second.appDataPath() + u"/store.db"_s));
    }
};

// Provides a QCoreApplication, which the sockets and event processing need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestSupport)
#include "tst_support.moc"
