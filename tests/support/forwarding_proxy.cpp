/*
 * Listens on a local port and passes each HTTP request on to an upstream server, while actions
 * queued per route decide what the client gets back: the real answer, a late, held or substituted
 * one, or a broken connection. Bytes collect in a buffer per socket until a request is complete;
 * the next action for its route is then taken and, unless it ends the matter at once, the request
 * is sent upstream. Queues, counts and held answers share one key of method and path. An action
 * must be queued before the request it is meant for arrives. Work runs in event loop callbacks, so
 * a client may be gone when its answer is ready.
 */
#include "forwarding_proxy.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

// The method's case is ignored but the path must match exactly: "get" and "GET" with /a both give
// "GET /a".
QByteArray routeKey(const QByteArray &method, const QByteArray &path)
{
    return method.toUpper() + ' ' + path;
}

// The server's headers that belong to the answer, not to its connection or framing (the proxy
// writes those itself).
QList<QPair<QByteArray, QByteArray>> answerHeaders(const QNetworkReply &reply)
{
    QList<QPair<QByteArray, QByteArray>> kept;
    for (const auto &[name, value] : reply.rawHeaderPairs()) {
        // Header names ignore case, so the comparison uses a lower-case copy while the name is
        // kept as the server wrote it.
        const QByteArray lower = name.toLower();
        if (lower != "content-type" && lower != "content-length" && lower != "connection" && lower != "keep-alive"
            && lower != "transfer-encoding")
            kept.append({ name, value });
    }
    return kept;
}

// Used for answers an action makes up. A Location sent by the real server passes through
// answerHeaders() instead.
QList<QPair<QByteArray, QByteArray>> locationHeader(const ForwardingProxy::Action &action)
{
    if (action.location.isEmpty())
        return {};
    return { { QByteArrayLiteral("Location"), action.location } };
}

} // namespace

ForwardingProxy::ForwardingProxy(QUrl upstream, QObject *parent)
    : QObject(parent)
    , m_upstream(std::move(upstream))
    , m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which baseUrl() reads back, so several proxies can
    // run side by side.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &ForwardingProxy::onConnection);
}

ForwardingProxy::~ForwardingProxy()
{
    closeAllConnections();
}

QUrl ForwardingProxy::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_server->serverPort()));
}

void ForwardingProxy::enqueue(const QByteArray &method, const QByteArray &path, Action action)
{
    // Actions of a route are used up in the order queued, one per request. Once the queue is
    // empty, requests simply pass through.
    m_actions[routeKey(method, path)].append(std::move(action));
}

// Counts the requests whose upstream exchange has finished, including those held or dropped
// afterwards. Requests that were never sent upstream do not count.
int ForwardingProxy::answeredCount(const QByteArray &method, const QByteArray &path) const
{
    return m_answered.value(routeKey(method, path));
}

int ForwardingProxy::heldCount(const QByteArray &method, const QByteArray &path) const
{
    return int(m_held.value(routeKey(method, path)).size());
}

int ForwardingProxy::releaseHeld(const QByteArray &method, const QByteArray &path)
{
    int released = 0;
    // take() removes the route's entries before anything is written, so an answer cannot be given
    // back twice. Entries whose client has gone are skipped and not counted: with two held and one
    // client gone, heldCount() says 2 and this returns 1.
    for (const Held &held : m_held.take(routeKey(method, path))) {
        if (!held.socket)
            continue;
        writeAnswer(held.socket, held.status, held.type, held.body, held.headers);
        ++released;
    }
    return released;
}

void ForwardingProxy::closeAllConnections()
{
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
    m_buffers.clear();
}

void ForwardingProxy::onConnection()
{
    // One newConnection signal may stand for several waiting clients, hence the loop.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The pointer serves purely as a map key here; the socket is already being destroyed and
        // must not be used.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void ForwardingProxy::onReadable(QTcpSocket *socket)
{
    // Without keep-alive the buffer is removed once a request has been taken, so anything the
    // client sends later on that connection is ignored.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray head = buffer.left(end);
    // Stays 0 when no Content-Length is given, as with a plain GET, and the request is then
    // complete at the blank line.
    qsizetype length = 0;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:"))
            length = trimmed.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With a head of 100 bytes and a length of 20, nothing
    // is forwarded before 124 bytes are in; the next readyRead tries again.
    if (buffer.size() < end + 4 + length)
        return;
    // Copied out before the buffer is cut or removed, because removing the map entry leaves the
    // buffer reference dangling.
    const QByteArray body = buffer.mid(end + 4, length);
    if (m_keepAlive)
        buffer.remove(0, end + 4 + length); // the client's next request follows its answer
    else
        m_buffers.remove(socket); // one request per connection
    forward(socket, head, body);
}

void ForwardingProxy::forward(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    const QByteArray method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    // Actions are matched without the query: "/a?page=1" looks up "/a", while the full target is
    // what goes upstream.
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    QList<Action> &queue = m_actions[routeKey(method, path)];
    const Action action = queue.isEmpty() ? Action::pass() : queue.takeFirst();
    // The server never sees this request, so answeredCount() stays as it was. The same holds for
    // AnswerUnsent below.
    if (action.kind == Action::Kind::DropBeforeSending) {
        socket->abort();
        return;
    }
    if (action.kind == Action::Kind::AnswerUnsent) {
        writeAnswer(socket, action.status, action.contentType, action.body, locationHeader(action));
        return;
    }
    QNetworkRequest request(QUrl(m_upstream.toString() + QString::fromLatin1(target)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray lower = name.toLower();
        // These belong to the client's connection to the proxy; the network manager writes its own
        // for the upstream one.
        if (lower == "host" || lower == "content-length" || lower == "connection")
            continue;
        request.setRawHeader(name, line.mid(colon + 1).trimmed());
    }
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    // The client may disconnect and be deleted while the server works. The guarded pointer then
    // turns null, where a plain one would dangle.
    const QPointer<QTcpSocket> client(socket);
    connect(reply, &QNetworkReply::finished, this, [this, reply, client, action, method, path] {
        reply->deleteLater();
        ++m_answered[routeKey(method, path)];
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        const QByteArray answer = reply->readAll();
        const Headers headers = answerHeaders(*reply);
        if (!client)
            return;
        switch (action.kind) {
        // The server has already answered by now, so a rise in heldCount() means it has handled
        // the request and just the client is still waiting for releaseHeld().
        case Action::Kind::Hold:
            m_held[routeKey(method, path)].append({ client, status, type, answer, headers });
            return;
        // The server has done the work but the client sees a broken connection, and so cannot tell
        // whether its request took effect.
        case Action::Kind::DropAfterAnswer:
            m_buffers.remove(client);
            client->abort();
            return;
        case Action::Kind::Replace:
            // The socket is the timer's context, so a pending answer is cancelled when the socket
            // is deleted.
            QTimer::singleShot(action.delayMs, client.data(), [this, client, action] {
                if (client)
                    writeAnswer(client, action.status, action.contentType, action.body, locationHeader(action));
            });
            return;
        default:
            QTimer::singleShot(action.delayMs, client.data(), [this, client, status, type, answer, headers] {
                if (client)
                    writeAnswer(client, status, type, answer, headers);
            });
        }
    });
}

void ForwardingProxy::writeAnswer(
    QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body, const Headers &headers)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type;
    for (const auto &[name, value] : headers)
        out += "\r\n" + name + ": " + value;
    // The length is that of the body actually written, which may be a substituted one, so the
    // client knows where the answer ends.
    out += "\r\nContent-Length: " + QByteArray::number(body.size())
        + (m_keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + body;
    socket->write(out);
    // disconnectFromHost() first sends what is still waiting to be written; abort() would throw
    // the answer away.
    if (!m_keepAlive)
        socket->disconnectFromHost();
}

} // namespace testsupport
