#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests that need exact answers and exact failures
// (statuses, malformed bodies, delays, dropped or hanging connections). Built on QTcpServer so
// every byte on the wire is under the test's control; records every request it receives.
#include "recorded_request.h"
#include "scripted_response.h"
#include "wait_for.h"

#include <QAnyStringView>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

class ScriptedHttpServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptedHttpServer)

public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest &request)>;

    // Starts listening at once on 127.0.0.1 and a free port.
    explicit ScriptedHttpServer(QObject *parent = nullptr);
    ~ScriptedHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    QUrl baseUrl() const; // "http://127.0.0.1:<port>", no trailing slash
    QUrl url(const QString &pathAndQuery) const; // baseUrl() + "/api/x?y=1"

    // --- Script. A route is a method ("*" = any) and a path, matched exactly against the path
    // as sent (without the query), then against its percent-decoded form.
    // Sets the route's only answer; it repeats for every request.
    void respond(QAnyStringView method, QAnyStringView path, const ScriptedResponse &response);
    void respondJson(QAnyStringView method, QAnyStringView path, int status, const QJsonObject &body);
    void respondJson(QAnyStringView method, QAnyStringView path, int status, const QJsonDocument &body);
    // Answers consumed one per request, in order; the last one repeats.
    void respondSequence(QAnyStringView method, QAnyStringView path, const QList<ScriptedResponse> &responses);
    // Appends one answer to the route's queue (creating the route).
    void enqueue(QAnyStringView method, QAnyStringView path, const ScriptedResponse &response);
    // Computes the answer from the request (takes precedence over the route's queue).
    void respondWith(QAnyStringView method, QAnyStringView path, Handler handler);
    // Answer for requests no route matches; without one they get 404 {"success":false,...}.
    void setFallback(const ScriptedResponse &response);
    void clearFallback();
    void removeRoute(QAnyStringView method, QAnyStringView path);
    void clearRoutes();

    // --- Record.
    QList<RecordedRequest> requests() const; // all, in arrival order
    QList<RecordedRequest> requests(QAnyStringView path) const; // those to one path (any method)
    RecordedRequest lastRequest() const; // default-constructed when none
    int requestCount() const;
    int requestCount(QAnyStringView path) const;
    int requestCount(QAnyStringView method, QAnyStringView path) const;
    // Processes events until at least count requests (in total) arrived; false on time-out.
    bool waitForRequests(int count, int timeoutMs = kWaitLimitMs);
    void clearRequests();

    int connectionCount() const; // TCP connections accepted so far
    int openConnectionCount() const; // TCP connections open now
    void closeAllConnections(); // drops every open connection (as a server restart would)

Q_SIGNALS:
    void requestReceived(const testsupport::RecordedRequest &request);

private:
    struct Route;
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void processBuffer(Connection &connection);
    ScriptedResponse answerFor(const RecordedRequest &request);
    Route *findRoute(const QString &method, const QByteArray &rawPath, const QString &path);
    Route &routeFor(QAnyStringView method, QAnyStringView path);
    void startAnswer(QTcpSocket *socket, ScriptedResponse response, bool headRequest, bool closeAfter);
    void sendAnswer(QTcpSocket *socket, ScriptedResponse response, bool headRequest, bool closeAfter);
    void finishAnswer(QTcpSocket *socket, bool closeAfter);
    Connection *connectionOf(QTcpSocket *socket);
    bool matchesPath(const RecordedRequest &request, const QString &path) const;

    QTcpServer *m_server = nullptr;
    QList<std::shared_ptr<Route>> m_routes;
    std::optional<ScriptedResponse> m_fallback;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
    int m_connectionsAccepted = 0;
    QElapsedTimer m_clock;
};

} // namespace testsupport
