/*
 * Runs an HTTP server on the loopback interface that gives the answers a test has set up and
 * records the requests it receives. Bytes go from onReadyRead() into the connection's buffer;
 * processBuffer() cuts whole requests out of it, records them, gets a response from answerFor()
 * and passes it through startAnswer() and sendAnswer(). finishAnswer() then closes the connection
 * or lets the next buffered request proceed. The busy flag keeps each connection to one request at
 * a time. Everything is driven by Qt signals and timers, so the event loop must run for requests
 * to be served.
 */
#include "scripted_http_server.h"

#include "wait_for.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

// The answers for one method and path, both compared exactly; a method of "*" matches whatever
// findRoute() is asked for. A handler, when set, takes precedence over the queue.
struct ScriptedHttpServer::Route
{
    QString method;
    QString path;
    QList<ScriptedResponse> queue;
    Handler handler;
};

// State of one client connection. It is held by shared pointer so that processBuffer() can keep it
// alive after it has left m_connections.
struct ScriptedHttpServer::Connection
{
    QTcpSocket *socket = nullptr;
    int id = 0;
    // Bytes received but not yet taken as a complete request; it starts where the next request
    // starts.
    QByteArray buffer;
    bool busy = false; // a request is being answered; later ones wait in the buffer
    bool processing = false; // processBuffer is on the stack
    // Set once "100 Continue" was written for the request still arriving, and cleared when that
    // request is complete.
    bool sentContinue = false;
};

namespace {

// The phrase only fills the status line. A code not listed here, such as 418, goes out as
// "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Decides whether sendAnswer() adds a Content-Length by itself: not for 1xx, 204 and 304.
bool statusHasBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

QByteArray headerValue(const QList<std::pair<QByteArray, QByteArray>> &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Matches whole items of a comma-separated header value, ignoring case: "keep-alive, Close" has
// the token close, but "closed" does not.
bool hasToken(const QByteArray &value, QByteArrayView token)
{
    for (const QByteArray &piece : value.split(',')) {
        if (piece.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Incomplete means wait for more bytes with the buffer left as it is; Malformed means the end of
// the request cannot be found, so the connection is answered with 400 and closed.
enum class BodyState { Complete, Incomplete, Malformed };

// Decodes a chunked body starting at `from`; on Complete sets `end` past the final CRLF.
BodyState decodeChunked(const QByteArray &buffer, qsizetype from, QByteArray &body, qsizetype &end)
{
    // Each call decodes from the first chunk again, so what an Incomplete call left behind must
    // go. Example with from = 0 and "5\r\nhello\r\n0\r\n\r\n": size 5 puts pos at 3, the chunk
    // needs 10 bytes, pos moves to 10, the zero chunk moves it to 13, and the empty line found
    // there sets end to 15.
    body.clear();
    qsizetype pos = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return BodyState::Incomplete;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        // Chunk sizes are hexadecimal: "1A" is 26 bytes. An extension after ";" has been cut off
        // above, and an empty size line fails the conversion and counts as malformed.
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return BodyState::Malformed;
        pos = lineEnd + 2;
        if (size == 0) {
            // Optional trailers, then an empty line.
            const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return BodyState::Incomplete;
            // An empty line straight after the zero chunk means there are no trailers.
            if (trailerEnd == pos) {
                end = pos + 2;
                return BodyState::Complete;
            }
            // With trailers, the body ends at the first blank line after them; the trailers
            // themselves are skipped and not added to the request's headers.
            const qsizetype blank = buffer.indexOf("\r\n\r\n", pos);
            if (blank < 0)
                return BodyState::Incomplete;
            end = blank + 4;
            return BodyState::Complete;
        }
        // The 2 is the CRLF after the data. Waiting for it as well keeps pos at the start of a
        // size line in each round.
        if (buffer.size() < pos + size + 2)
            return BodyState::Incomplete;
        body.append(buffer.mid(pos, size));
        pos += size + 2; // chunk data and its CRLF
    }
}

} // namespace

ScriptedHttpServer::ScriptedHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Started before listening, since receivedMsecs of the recorded requests is measured from
    // here.
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
    // Port 0 lets the system choose a free port, so servers in parallel tests do not collide. A
    // failure only logs a warning; isListening() tells a test about it.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qWarning("ScriptedHttpServer: cannot listen: %s", qPrintable(m_server->errorString()));
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    m_server->close();
    // Works on a copy with the signals disconnected, so abort() cannot reach onDisconnected()
    // while the sockets are being deleted. Deleting a socket also ends the timers of delayed,
    // stalled or dribbled answers, which have the socket as their context.
    const auto connections = m_connections;
    m_connections.clear();
    for (const auto &connection : connections) {
        QTcpSocket *socket = connection->socket;
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
}

bool ScriptedHttpServer::isListening() const
{
    return m_server->isListening();
}

// Known only after listening has succeeded; 0 when the server is not listening.
quint16 ScriptedHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl ScriptedHttpServer::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

QUrl ScriptedHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

// Finds the route or adds an empty one. The setters go through here, so there is at most one route
// per method and path. The list holds shared pointers, so a returned reference stays valid when
// more routes are added.
ScriptedHttpServer::Route &ScriptedHttpServer::routeFor(QAnyStringView method, QAnyStringView path)
{
    const QString m = method.toString();
    const QString p = path.toString();
    for (const auto &route : std::as_const(m_routes)) {
        if (route->method == m && route->path == p)
            return *route;
    }
    auto route = std::make_shared<Route>();
    route->method = m;
    route->path = p;
    m_routes.append(route);
    return *route;
}

void ScriptedHttpServer::respond(QAnyStringView method, QAnyStringView path, const ScriptedResponse &response)
{
    respondSequence(method, path, { response });
}

void ScriptedHttpServer::respondJson(QAnyStringView method, QAnyStringView path, int status, const QJsonObject &body)
{
    respond(method, path, ScriptedResponse::json(status, body));
}

void ScriptedHttpServer::respondJson(QAnyStringView method, QAnyStringView path, int status, const QJsonDocument &body)
{
    respond(method, path, ScriptedResponse::json(status, body));
}

void ScriptedHttpServer::respondSequence(
    QAnyStringView method, QAnyStringView path, const QList<ScriptedResponse> &responses)
{
    Route &route = routeFor(method, path);
    // Replaces what was left of an earlier queue and drops the handler, which would otherwise
    // still win in answerFor(). An empty list leaves a route that answers nothing, and requests
    // then meet the fallback.
    route.queue = responses;
    route.handler = nullptr;
}

// Adds behind the answers already queued and keeps a handler if there is one. After respond(A),
// enqueue(B) gives A once more and then B from there on, because answerFor() keeps the last entry.
void ScriptedHttpServer::enqueue(QAnyStringView method, QAnyStringView path, const ScriptedResponse &response)
{
    routeFor(method, path).queue.append(response);
}

// The queue stays but is not used while the handler is set; a later respond() or respondSequence()
// removes the handler again.
void ScriptedHttpServer::respondWith(QAnyStringView method, QAnyStringView path, Handler handler)
{
    routeFor(method, path).handler = std::move(handler);
}

void ScriptedHttpServer::setFallback(const ScriptedResponse &response)
{
    m_fallback = response;
}

void ScriptedHttpServer::clearFallback()
{
    m_fallback.reset();
}

void ScriptedHttpServer::removeRoute(QAnyStringView method, QAnyStringView path)
{
    const QString m = method.toString();
    const QString p = path.toString();
    m_routes.removeIf([&](const std::shared_ptr<Route> &route) { return route->method == m && route->path == p; });
}

// Drops the fallback too, so later requests get the built-in 404. The recorded requests and open
// connections stay.
void ScriptedHttpServer::clearRoutes()
{
    m_routes.clear();
    m_fallback.reset();
}

QList<RecordedRequest> ScriptedHttpServer::requests() const
{
    return m_requests;
}

// Accepts the path as sent or decoded: a request for "/a%20b" is found under "/a%20b" and under
// "/a b".
bool ScriptedHttpServer::matchesPath(const RecordedRequest &request, const QString &path) const
{
    return path == QString::fromUtf8(request.rawPath) || path == request.path;
}

QList<RecordedRequest> ScriptedHttpServer::requests(QAnyStringView path) const
{
    const QString p = path.toString();
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : m_requests) {
        if (matchesPath(request, p))
            found.append(request);
    }
    return found;
}

// A default-constructed request, with an empty method and path, when none was recorded.
RecordedRequest ScriptedHttpServer::lastRequest() const
{
    return m_requests.isEmpty() ? RecordedRequest() : m_requests.constLast();
}

int ScriptedHttpServer::requestCount() const
{
    return int(m_requests.size());
}

int ScriptedHttpServer::requestCount(QAnyStringView path) const
{
    return int(requests(path).size());
}

int ScriptedHttpServer::requestCount(QAnyStringView method, QAnyStringView path) const
{
    const QString m = method.toString();
    const QString p = path.toString();
    int count = 0;
    for (const RecordedRequest &request : m_requests) {
        if (request.method == m && matchesPath(request, p))
            ++count;
    }
    return count;
}

// The count is the total now in m_requests, not the number of new arrivals: with 2 recorded,
// waiting for one more takes 3, or clearRequests() first and then 1.
bool ScriptedHttpServer::waitForRequests(int count, int timeoutMs)
{
    return waitFor([this, count] { return m_requests.size() >= count; }, timeoutMs);
}

void ScriptedHttpServer::clearRequests()
{
    m_requests.clear();
}

// Counts all connections ever accepted and does not go down when they close, so a test can tell a
// reused connection from a new one.
int ScriptedHttpServer::connectionCount() const
{
    return m_connectionsAccepted;
}

int ScriptedHttpServer::openConnectionCount() const
{
    return int(m_connections.size());
}

void ScriptedHttpServer::closeAllConnections()
{
    // The copy is needed because abort() emits disconnected, and onDisconnected() then removes
    // entries from m_connections during the loop.
    const auto connections = m_connections;
    for (const auto &connection : connections)
        connection->socket->abort(); // onDisconnected removes it
    m_connections.clear();
}

void ScriptedHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        // Ids start at 1 and are not reused, so requests with the same connectionId came over the
        // same connection.
        connection->id = ++m_connectionsAccepted;
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        // Bytes that arrived before readyRead was connected announce themselves with no further
        // signal, so they are read here.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

// Null once the connection has been removed. Delayed work uses this to see whether its socket
// still counts.
ScriptedHttpServer::Connection *ScriptedHttpServer::connectionOf(QTcpSocket *socket)
{
    const auto it = m_connections.constFind(socket);
    return it == m_connections.constEnd() ? nullptr : it->get();
}

void ScriptedHttpServer::onReadyRead(QTcpSocket *socket)
{
    Connection *connection = connectionOf(socket);
    if (!connection)
        return;
    // Appends even while a request is being answered; processBuffer() then leaves the bytes for
    // later.
    connection->buffer.append(socket->readAll());
    processBuffer(*connection);
}

void ScriptedHttpServer::onDisconnected(QTcpSocket *socket)
{
    // Removed at once so that lookups fail from now on, but the socket is deleted later, because
    // this runs inside its own signal.
    m_connections.remove(socket);
    socket->deleteLater();
}

void ScriptedHttpServer::processBuffer(Connection &connectionRef)
{
    // Keep the connection alive while answering: a handler or signal may close it.
    const std::shared_ptr<Connection> keep = m_connections.value(connectionRef.socket);
    // A nested call returns here, for instance from finishAnswer() or from a handler that runs an
    // event loop. The loop already on the stack picks up what is left, so requests are not handled
    // out of order.
    if (!keep || keep->processing)
        return;
    Connection &c = *keep;
    c.processing = true;
    // Takes one complete request per round and stops when an answer is still pending, the head or
    // body is incomplete, or the connection is no longer open.
    while (!c.busy && c.socket->state() == QAbstractSocket::ConnectedState) {
        // Without this, stray line ends before a request would be read as an empty request line
        // and answered with 400.
        while (c.buffer.startsWith("\r\n"))
            c.buffer.remove(0, 2);
        const qsizetype headEnd = c.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;

        const QList<QByteArray> lines = c.buffer.left(headEnd).split('\n');
        // Needs exactly method, target and version: "GET /a b HTTP/1.1" has four pieces and is
        // refused. The trim removes the "\r" left by splitting at "\n".
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3) {
            // Busy is not cleared again, as the answer closes the connection; the bytes that
            // follow are not parsed. A refused request is not recorded either.
            c.busy = true;
            sendAnswer(c.socket, ScriptedResponse::raw(400, "bad request line"), false, true);
            break;
        }

        RecordedRequest request;
        request.method = QString::fromLatin1(requestLine[0]);
        const QByteArray target = requestLine[1];
        request.httpVersion = requestLine[2];
        // Only the first "?" separates: "/a?b?c" gives the path "/a" and the query "b?c".
        const qsizetype question = target.indexOf('?');
        request.rawPath = question < 0 ? target : target.left(question);
        request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
        request.path = QUrl::fromPercentEncoding(request.rawPath);
        request.query = QUrlQuery(QString::fromUtf8(request.rawQuery));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        }

        const qsizetype bodyStart = headEnd + 4;
        qsizetype requestEnd = bodyStart;
        BodyState state = BodyState::Complete;
        // Chunked encoding takes precedence over Content-Length. With neither, the body is empty
        // and the request ends at the blank line.
        if (hasToken(request.header("Transfer-Encoding"), "chunked")) {
            state = decodeChunked(c.buffer, bodyStart, request.body, requestEnd);
        } else if (request.hasHeader("Content-Length")) {
            bool ok = false;
            const qint64 length = request.header("Content-Length").toLongLong(&ok);
            if (!ok || length < 0) {
                state = BodyState::Malformed;
            } else if (c.buffer.size() < bodyStart + length) {
                state = BodyState::Incomplete;
            } else {
                request.body = c.buffer.mid(bodyStart, length);
                requestEnd = bodyStart + length;
            }
        }
        if (state == BodyState::Malformed) {
            c.busy = true;
            sendAnswer(c.socket, ScriptedResponse::raw(400, "bad body framing"), false, true);
            break;
        }
        if (state == BodyState::Incomplete) {
            // The head is parsed again each time more of the body arrives; the flag keeps the
            // interim answer to one per request. A body that came complete with its head gets
            // none.
            if (!c.sentContinue && request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
                c.socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                c.sentContinue = true;
            }
            break;
        }

        // Taken out before the handler or a slot can run, so this request cannot be read twice;
        // bytes of a following request stay at the front.
        c.buffer.remove(0, requestEnd);
        c.sentContinue = false;
        request.connectionId = c.id;
        request.receivedMsecs = m_clock.elapsed();

        const QByteArray connectionHeader = request.header("Connection");
        // HTTP/1.0 closes unless the client asks for keep-alive; other versions stay open unless
        // it asks for close.
        const bool closeAfter = hasToken(connectionHeader, "close")
            || (request.httpVersion == "HTTP/1.0" && !hasToken(connectionHeader, "keep-alive"));
        const bool headRequest = request.method == u"HEAD";

        // Recorded before the answer is chosen, so a handler already sees this request as
        // lastRequest().
        m_requests.append(request);
        const ScriptedResponse response = answerFor(request);
        // Must be set before startAnswer(): an immediate answer clears it again in finishAnswer(),
        // and setting it afterwards would block the connection for good.
        c.busy = true;
        QTcpSocket *socket = c.socket;
        Q_EMIT requestReceived(request);
        // A handler or a slot may have closed the connection, in which case there is nobody left
        // to answer.
        if (!m_connections.contains(socket))
            break;
        startAnswer(socket, response, headRequest, closeAfter);
    }
    c.processing = false;
}

// Tries the path as sent before the decoded one, and for each of them the exact method before "*".
// So a "*" route for "/a%20b" wins over a GET route for "/a b".
ScriptedHttpServer::Route *ScriptedHttpServer::findRoute(
    const QString &method, const QByteArray &rawPath, const QString &path)
{
    const QString raw = QString::fromUtf8(rawPath);
    for (const QString &candidate : { raw, path }) {
        for (const QString &wanted : { method, QStringLiteral("*") }) {
            for (const auto &route : std::as_const(m_routes)) {
                if (route->method == wanted && route->path == candidate)
                    return route.get();
            }
        }
    }
    return nullptr;
}

ScriptedResponse ScriptedHttpServer::answerFor(const RecordedRequest &request)
{
    if (Route *route = findRoute(request.method, request.rawPath, request.path)) {
        if (route->handler)
            return route->handler(request);
        // The last entry is not taken out: a queue of A, B answers A, B, B and so on, and a single
        // response repeats for every request.
        if (route->queue.size() > 1)
            return route->queue.takeFirst();
        if (!route->queue.isEmpty())
            return route->queue.constFirst();
    }
    if (m_fallback)
        return *m_fallback;
    return ScriptedResponse::json(404,
        QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), QStringLiteral("Not found") },
            { QStringLiteral("message"), QStringLiteral("Not found") } });
}

void ScriptedHttpServer::startAnswer(QTcpSocket *socket, ScriptedResponse response, bool headRequest, bool closeAfter)
{
    if (response.delayMs > 0) {
        // With the socket as context the timer is dropped when the socket is deleted. Until it
        // fires, the connection stays busy and later requests wait.
        QTimer::singleShot(response.delayMs, socket, [this, socket, response, headRequest, closeAfter] {
            sendAnswer(socket, response, headRequest, closeAfter);
        });
        return;
    }
    sendAnswer(socket, std::move(response), headRequest, closeAfter);
}

void ScriptedHttpServer::sendAnswer(QTcpSocket *socket, ScriptedResponse response, bool headRequest, bool closeAfter)
{
    // A delayed answer can come after the client has gone, while the socket still waits for its
    // deletion.
    if (!connectionOf(socket) || socket->state() != QAbstractSocket::ConnectedState)
        return;
    switch (response.kind) {
    case ScriptedResponse::Kind::Drop:
        // Closes without writing any part of an answer; busy stays set, so no buffered request is
        // served either.
        socket->disconnectFromHost();
        return;
    case ScriptedResponse::Kind::Hang:
        return; // stays busy: nothing more is answered on this connection
    case ScriptedResponse::Kind::Answer:
    case ScriptedResponse::Kind::StallBody:
        break;
    }

    // A "Connection: close" scripted in the response closes the connection too; below, the header
    // is not added a second time.
    if (hasToken(headerValue(response.headers, "Connection"), "close"))
        closeAfter = true;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : std::as_const(response.headers))
        head += name + ": " + value + "\r\n";
    // A length scripted in the headers is kept, even if it does not fit the body. Otherwise the
    // full body size is announced, also for HEAD and for a body that stalls, so the client knows
    // how much is to come.
    if (statusHasBody(response.status) && !response.hasHeader("Content-Length")
        && !response.hasHeader("Transfer-Encoding"))
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (closeAfter && !response.hasHeader("Connection"))
        head += "Connection: close\r\n";
    head += "\r\n";

    // A HEAD answer keeps the headers of the full answer but sends no body, so dribbling and the
    // timed stall do not apply to it.
    const QByteArray body = headRequest ? QByteArray() : response.body;
    if (response.kind == ScriptedResponse::Kind::StallBody) {
        socket->write(head + body.left(response.stallAfterBytes));
        return; // never finishes; the client's time-out has to end it
    }
    // Sends the head at once and then one byte per tick: 3 bytes at 10 ms finish after about 30
    // ms. This is checked before stallMs, so it wins when both are set.
    if (response.dribbleMs > 0 && !body.isEmpty()) {
        socket->write(head);
        auto *dribble = new QTimer(socket);
        // The position is shared because it has to last from one tick to the next, and a lambda
        // that is not mutable cannot change its own copy.
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(dribble, &QTimer::timeout, socket, [this, socket, dribble, body, sent, closeAfter] {
            if (!connectionOf(socket) || socket->state() != QAbstractSocket::ConnectedState) {
                dribble->deleteLater();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
            if (*sent < body.size())
                return;
            dribble->deleteLater();
            finishAnswer(socket, closeAfter);
        });
        dribble->start(response.dribbleMs);
        return;
    }
    // Sends the first stallAfterBytes bytes with the head and the rest after stallMs. Unlike
    // StallBody, this answer does get finished.
    if (response.stallMs > 0 && !body.isEmpty()) {
        socket->write(head + body.left(response.stallAfterBytes));
        const QByteArray rest = body.mid(response.stallAfterBytes);
        QTimer::singleShot(response.stallMs, socket, [this, socket, rest, closeAfter] {
            // The client may have given up during the pause.
            if (!connectionOf(socket) || socket->state() != QAbstractSocket::ConnectedState)
                return;
            socket->write(rest);
            finishAnswer(socket, closeAfter);
        });
        return;
    }
    socket->write(head + body);
    finishAnswer(socket, closeAfter);
}

// Called once the whole answer has been written. When closing, busy stays set on purpose of the
// loop in processBuffer(): no further request is taken from the buffer.
void ScriptedHttpServer::finishAnswer(QTcpSocket *socket, bool closeAfter)
{
    Connection *connection = connectionOf(socket);
    if (!connection)
        return;
    if (closeAfter) {
        socket->disconnectFromHost(); // after the written bytes are sent
        return;
    }
    connection->busy = false;
    // After a timed answer this starts the loop again for requests that waited. After an immediate
    // one it returns at once, since the loop is still running and sees that busy is cleared.
    processBuffer(*connection);
}

} // namespace testsupport
