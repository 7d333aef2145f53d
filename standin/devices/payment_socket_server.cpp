/*
 * One websocket listener serves two protocols, and the path a client connects with decides for
 * good which one it speaks. A relay client asks for QR codes, and the payments it creates are
 * stored with its connection, where completePayment() later looks them up. A notification client
 * names a receiver, which notify() matches to push frames. Both kinds share the m_clients list,
 * and an entry goes away on disconnect together with its payments or receiver.
 */
#include "devices/payment_socket_server.h"

#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>

namespace standin {

namespace {
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

PaymentSocketServer::PaymentSocketServer(quint16 port, QObject *parent, QHostAddress host)
    : QObject(parent)
    , m_requestedPort(port)
    , m_host(std::move(host))
    , m_server(std::make_unique<QWebSocketServer>(
          QStringLiteral("ordelo-standin payments"), QWebSocketServer::NonSecureMode))
{
    connect(m_server.get(), &QWebSocketServer::newConnection, this, &PaymentSocketServer::onNewConnection);
}

PaymentSocketServer::~PaymentSocketServer()
{
    for (const Client &client : std::as_const(m_clients))
        client.socket->abort();
}

bool PaymentSocketServer::start()
{
    return m_server->listen(m_host, m_requestedPort);
}

quint16 PaymentSocketServer::port() const
{
    // The port really bound, which matters when 0 was requested; the URLs below are built from it
    // and are of use only after start() succeeds.
    return m_server->serverPort();
}

QUrl PaymentSocketServer::beamUrl() const
{
    // The path must stay the same as the one onNewConnection() compares with, or the client would
    // be treated as a notification socket.
    return QUrl(QStringLiteral("ws://%1:%2/beam").arg(m_host.toString()).arg(port()));
}

QUrl PaymentSocketServer::notificationUrl() const
{
    return QUrl(QStringLiteral("ws://%1:%2").arg(m_host.toString()).arg(port()));
}

QString PaymentSocketServer::errorString() const
{
    return m_server->errorString();
}

// The result points into m_clients, so adding or removing a client can invalidate it. Null when
// the socket has no entry.
PaymentSocketServer::Client *PaymentSocketServer::clientOf(QWebSocket *socket)
{
    for (Client &client : m_clients)
        if (client.socket == socket)
            return &client;
    return nullptr;
}

void PaymentSocketServer::onNewConnection()
{
    // Several connections may be waiting behind one signal, so they are taken until none is left.
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        const bool relay = socket->requestUrl().path() == u"/beam";
        m_clients.append(Client { socket, relay, {}, {} });
        // The socket is captured, not the Client, because list entries move as others come and go;
        // the entry is looked up anew for each message.
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
            Client *client = clientOf(socket);
            if (!client)
                return;
            if (client->relay)
                onRelayMessage(*client, text);
            else
                onNotificationMessage(*client, text);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_clients.removeIf([socket](const Client &c) { return c.socket == socket; });
            // The socket is still emitting this signal, so it may be deleted only once control is
            // back in the event loop.
            socket->deleteLater();
        });
        // Client and payment ids draw on the same counter: if the first connection is a relay it
        // is client-1, and its first payment is then pay_2.
        if (relay)
            socket->sendTextMessage(compact({ { QStringLiteral("type"), QStringLiteral("connected") },
                { QStringLiteral("clientId"), QStringLiteral("client-%1").arg(m_nextId++) } }));
    }
}

void PaymentSocketServer::onRelayMessage(Client &client, const QString &text)
{
    // Text that is not a JSON object gives an empty object, so it is answered with "Unknown
    // action" as well.
    const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
    if (request.value(u"action").toString() != u"create_qr") {
        client.socket->sendTextMessage(compact({ { QStringLiteral("type"), QStringLiteral("error") },
            { QStringLiteral("message"), QStringLiteral("Unknown action") } }));
        return;
    }
    // Recorded and announced before any validation, so tests also see requests that are refused
    // below.
    m_createQrRequests.append(request);
    Q_EMIT createQrReceived(request);
    // A preset reply skips validation and stores no payment, so completePayment() finds nothing
    // for such a request.
    if (!m_createQrReply.isEmpty()) {
        client.socket->sendTextMessage(m_createQrReply);
        return;
    }
    bool ok = false;
    // The amount must be a JSON string: "125.50" is accepted, while the bare number 125.50 reads
    // as empty text and is refused.
    const double amount = request.value(u"amount").toString().toDouble(&ok);
    if (request.value(u"apiKey").toString().isEmpty() || request.value(u"merchantId").toString().isEmpty() || !ok
        || amount <= 0) {
        client.socket->sendTextMessage(compact({ { QStringLiteral("type"), QStringLiteral("error") },
            { QStringLiteral("message"), QStringLiteral("Invalid payment request") } }));
        return;
    }
    const QString paymentId = QStringLiteral("pay_%1").arg(m_nextId++);
    client.payments.insert(paymentId, amount);
    m_lastPaymentId = paymentId;
    // The QR text repeats the amount as it was written, ending in pay_2/125.50, while the data
    // object below carries it as the number 125.5.
    const QString qrText
        = QStringLiteral("https://pay.standin.local/qr/") + paymentId + u'/' + request.value(u"amount").toString();
    const QJsonObject data { { QStringLiteral("qrCode"), qrText }, { QStringLiteral("qrCodeUrl"), QJsonValue::Null },
        { QStringLiteral("paymentId"), paymentId }, { QStringLiteral("amount"), amount } };
    client.socket->sendTextMessage(
        compact({ { QStringLiteral("type"), QStringLiteral("qr_created") }, { QStringLiteral("data"), data } }));
}

bool PaymentSocketServer::completePayment(const QString &paymentId, const QString &toPaymentsOf)
{
    // The owner picks the connection, while paymentId is what gets reported. Naming another
    // payment's owner sends that connection an id it may never have created.
    const QString owner = toPaymentsOf.isEmpty() ? paymentId : toPaymentsOf;
    for (const Client &client : std::as_const(m_clients)) {
        if (!client.relay || !client.payments.contains(owner))
            continue;
        // An id unknown to this connection falls back to the owner's amount, so only the id is
        // wrong in the message. The payment stays stored and can be completed again.
        const double amount = client.payments.value(paymentId, client.payments.value(owner));
        const QJsonObject data { { QStringLiteral("paymentId"), paymentId }, { QStringLiteral("amount"), amount },
            { QStringLiteral("currency"), QStringLiteral("THB") } };
        client.socket->sendTextMessage(compact(
            { { QStringLiteral("type"), QStringLiteral("payment_success") }, { QStringLiteral("data"), data } }));
        return true;
    }
    return false;
}

void PaymentSocketServer::sendToRelayClients(const QString &text)
{
    for (const Client &client : std::as_const(m_clients))
        if (client.relay)
            client.socket->sendTextMessage(text);
}

void PaymentSocketServer::onNotificationMessage(Client &client, const QString &text)
{
    // Kept as received, even when it is not valid JSON.
    m_notificationMessages.append(text);
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(u"message_type").toString();
    // A later "init" replaces the receiver, and "close" clears it only when it names the current
    // one, so a late "close" for an earlier receiver changes nothing.
    if (type == u"init")
        client.receiver = message.value(u"receiver").toString();
    else if (type == u"close" && client.receiver == message.value(u"receiver").toString())
        client.receiver.clear();
    Q_EMIT notificationMessageReceived(text);
}

int PaymentSocketServer::notify(const QString &receiver, const QString &frame)
{
    int reached = 0;
    for (const Client &client : std::as_const(m_clients)) {
        // Sockets that have not sent "init" have an empty receiver, so an empty argument must
        // match nobody rather than all of them.
        if (!client.relay && !receiver.isEmpty() && client.receiver == receiver) {
            client.socket->sendTextMessage(frame);
            ++reached;
        }
    }
    return reached;
}

int PaymentSocketServer::openRelayConnections() const
{
    return int(std::count_if(m_clients.begin(), m_clients.end(), [](const Client &c) { return c.relay; }));
}

int PaymentSocketServer::openNotificationConnections() const
{
    return int(std::count_if(m_clients.begin(), m_clients.end(), [](const Client &c) { return !c.relay; }));
}

} // namespace standin
