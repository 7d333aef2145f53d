#pragma once
// A scripted websocket server on 127.0.0.1 for tests: records the text messages clients send,
// pushes messages to them, closes or drops them, and can answer a matching message by itself.
#include "wait_for.h"

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QWebSocketProtocol>
#include <utility>

class QWebSocket;
class QWebSocketServer;

namespace testsupport {

class ScriptedWebSocketServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptedWebSocketServer)

public:
    // Starts listening at once (plain ws://) on 127.0.0.1 and a free port.
    explicit ScriptedWebSocketServer(QObject *parent = nullptr);
    ~ScriptedWebSocketServer() override;

    bool isListening() const;
    quint16 port() const;
    QUrl url(const QString &pathAndQuery = QString()) const; // "ws://127.0.0.1:<port>" + pathAndQuery

    int connectionCount() const; // clients connected now
    int totalConnections() const; // clients accepted so far
    QList<QNetworkRequest> handshakeRequests() const; // each accepted client's upgrade request (URL, headers)
    QStringList receivedMessages() const; // text messages from all clients, in order
    void clearMessages();

    void sendText(const QString &message); // to every connected client
    void sendTextTo(int clientIndex, const QString &message); // index among currently connected, oldest first
    void closeClients(
        QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal, const QString &reason = QString());
    void abortClients(); // drops the TCP connections without a close handshake

    // When a text message matching pattern arrives, send reply to its sender (first matching rule wins).
    void addReply(const QRegularExpression &pattern, const QString &reply);
    void clearReplies();

    bool waitForConnections(int count, int timeoutMs = kWaitLimitMs); // connected now >= count
    bool waitForMessages(int count, int timeoutMs = kWaitLimitMs); // received in total >= count

Q_SIGNALS:
    void textMessageReceived(const QString &message);
    void clientConnected();
    void clientDisconnected();

private:
    void onNewConnection();
    void onTextMessage(QWebSocket *client, const QString &message);
    void onClientDisconnected(QWebSocket *client);

    QWebSocketServer *m_server = nullptr;
    QList<QWebSocket *> m_clients;
    QList<QNetworkRequest> m_handshakes;
    QStringList m_messages;
    QList<std::pair<QRegularExpression, QString>> m_replies;
    int m_accepted = 0;
};

} // namespace testsupport
