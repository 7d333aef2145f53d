/*
 * Runs a plain websocket server inside the test's own event loop. Each accepted client goes into
 * m_clients, its upgrade request into m_handshakes, and its text messages into the shared
 * m_messages, where the senders are no longer told apart. A client leaves m_clients only through
 * onClientDisconnected or the destructor. Nothing is accepted, received or forgotten unless events
 * are processed, which the waitFor... methods do while they poll these lists.
 */
#include "scripted_websocket_server.h"

#include "wait_for.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

namespace testsupport {

ScriptedWebSocketServer::ScriptedWebSocketServer(QObject *parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("ScriptedWebSocketServer"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &ScriptedWebSocketServer::onNewConnection);
    // Port 0 lets the system pick a free port. A failed listen only warns, so tests check
    // isListening().
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qWarning("ScriptedWebSocketServer: cannot listen: %s", qPrintable(m_server->errorString()));
}

ScriptedWebSocketServer::~ScriptedWebSocketServer()
{
    const auto clients = m_clients;
    m_clients.clear();
    for (QWebSocket *client : clients) {
        // Cut the signals first, so that abort() cannot call back into an object that is being
        // destroyed.
        disconnect(client, nullptr, this, nullptr);
        client->abort();
        delete client;
    }
    m_server->close();
}

bool ScriptedWebSocketServer::isListening() const
{
    return m_server->isListening();
}

quint16 ScriptedWebSocketServer::port() const
{
    return m_server->serverPort();
}

QUrl ScriptedWebSocketServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:") + QString::number(port()) + pathAndQuery);
}

int ScriptedWebSocketServer::connectionCount() const
{
    return int(m_clients.size());
}

int ScriptedWebSocketServer::totalConnections() const
{
    return m_accepted;
}

QList<QNetworkRequest> ScriptedWebSocketServer::handshakeRequests() const
{
    return m_handshakes;
}

QStringList ScriptedWebSocketServer::receivedMessages() const
{
    return m_messages;
}

void ScriptedWebSocketServer::clearMessages()
{
    m_messages.clear();
}

void ScriptedWebSocketServer::sendText(const QString &message)
{
    for (QWebSocket *client : std::as_const(m_clients))
        client->sendTextMessage(message);
}

void ScriptedWebSocketServer::sendTextTo(int clientIndex, const QString &message)
{
    if (clientIndex >= 0 && clientIndex < m_clients.size())
        m_clients.at(clientIndex)->sendTextMessage(message);
}

void ScriptedWebSocketServer::closeClients(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    const auto clients = m_clients;
    for (QWebSocket *client : clients)
        client->close(code, reason); // onClientDisconnected forgets it once the close completes
}

void ScriptedWebSocketServer::abortClients()
{
    // Iterate over a copy: abort() can emit disconnected during the call, and onClientDisconnected
    // then removes the client from m_clients.
    const auto clients = m_clients;
    for (QWebSocket *client : clients)
        client->abort();
}

void ScriptedWebSocketServer::addReply(const QRegularExpression &pattern, const QString &reply)
{
    m_replies.append({ pattern, reply });
}

void ScriptedWebSocketServer::clearReplies()
{
    m_replies.clear();
}

bool ScriptedWebSocketServer::waitForConnections(int count, int timeoutMs)
{
    return waitFor([this, count] { return m_clients.size() >= count; }, timeoutMs);
}

bool ScriptedWebSocketServer::waitForMessages(int count, int timeoutMs)
{
    return waitFor([this, count] { return m_messages.size() >= count; }, timeoutMs);
}

void ScriptedWebSocketServer::onNewConnection()
{
    while (QWebSocket *client = m_server->nextPendingConnection()) {
        client->setParent(this);
        ++m_accepted;
        m_clients.append(client);
        // Handshakes are kept after a client leaves, so their indexes match those of m_clients
        // only until the first disconnect.
        m_handshakes.append(client->request());
        connect(client, &QWebSocket::textMessageReceived, this,
            [this, client](const QString &message) { onTextMessage(client, message); });
        connect(client, &QWebSocket::disconnected, this, [this, client] { onClientDisconnected(client); });
        Q_EMIT clientConnected();
    }
}

void ScriptedWebSocketServer::onTextMessage(QWebSocket *client, const QString &message)
{
    m_messages.append(message);
    for (const auto &[pattern, reply] : std::as_const(m_replies)) {
        // The pattern is searched for anywhere in the message; anchor it to demand a full match.
        if (pattern.match(message).hasMatch()) {
            client->sendTextMessage(reply);
            break;
        }
    }
    Q_EMIT textMessageReceived(message);
}

void ScriptedWebSocketServer::onClientDisconnected(QWebSocket *client)
{
    // The removal doubles as a guard: a repeated signal for the same client finds nothing and does
    // nothing. Deletion is deferred because this runs inside a signal of that client.
    if (m_clients.removeOne(client)) {
        client->deleteLater();
        Q_EMIT clientDisconnected();
    }
}

} // namespace testsupport
