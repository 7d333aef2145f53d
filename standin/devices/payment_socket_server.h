#pragma once
// The stand-in payment sockets on one loopback websocket listener: the payment gateway's relay
// (path "/beam": "connected", then "qr_created" for each "create_qr", "payment_success" when a
// payment is completed, "error" for a refused request) and the payment-notification server (any
// other path: "init"/"close" name a receiver, amounts are pushed to it as number frames).
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QWebSocket;
class QWebSocketServer;

namespace standin {

class PaymentSocketServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentSocketServer)

public:
    explicit PaymentSocketServer(
        quint16 port = 0, QObject *parent = nullptr, QHostAddress host = QHostAddress(QHostAddress::LocalHost));
    ~PaymentSocketServer() override;

    bool start();
    quint16 port() const;
    QUrl beamUrl() const; // "ws://<host>:<port>/beam"
    QUrl notificationUrl() const; // "ws://<host>:<port>"
    QString errorString() const;

    // Relay: sends "payment_success" for the payment, with the amount its QR was made for, to the
    // connection that created it (false when no open connection did). `paymentId` may name
    // another payment, to test refusals.
    bool completePayment(const QString &paymentId, const QString &toPaymentsOf = QString());
    // Relay: sends a text frame to every open relay connection.
    void sendToRelayClients(const QString &text);
    // Relay: answer "create_qr" with this text instead of a "qr_created" (empty: the normal answer).
    void setCreateQrReply(const QString &text) { m_createQrReply = text; }
    // Notification: pushes a frame (an amount) to every socket that said "init" for the receiver;
    // the number of sockets reached.
    int notify(const QString &receiver, const QString &frame);

    QList<QJsonObject> createQrRequests() const { return m_createQrRequests; }
    QStringList notificationMessages() const { return m_notificationMessages; }
    QString lastPaymentId() const { return m_lastPaymentId; }
    int openRelayConnections() const;
    int openNotificationConnections() const;

Q_SIGNALS:
    void createQrReceived(const QJsonObject &request);
    void notificationMessageReceived(const QString &text);

private:
    struct Client
    {
        QWebSocket *socket = nullptr;
        bool relay = false;
        QString receiver; // notification sockets after "init"
        QHash<QString, double> payments; // relay sockets: the payments they created, by id
    };

    void onNewConnection();
    void onRelayMessage(Client &client, const QString &text);
    void onNotificationMessage(Client &client, const QString &text);
    Client *clientOf(QWebSocket *socket);

    quint16 m_requestedPort;
    QHostAddress m_host;
    std::unique_ptr<QWebSocketServer> m_server;
    QList<Client> m_clients;
    QList<QJsonObject> m_createQrRequests;
    QStringList m_notificationMessages;
    QString m_createQrReply;
    QString m_lastPaymentId;
    int m_nextId = 1;
};

} // namespace standin
