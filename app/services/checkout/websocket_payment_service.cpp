/*
 * Waits on a socket for a report of the amount due. connect opens the socket, stores receiver,
 * amount and callback, sends init and starts the limit timer; handleMessage then reads a text
 * frame as one number and runs the callback on the first match. disconnect sends close while the
 * receiver is still known, then clears the expectation. m_generation tells a timer or a suspended
 * connect whether its connection is still the current one.
 */
#include "services/checkout/websocket_payment_service.h"

#include "config/payment_endpoints.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "utils/number_format.h"
#include "utils/qr_tlv_parser.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>
#include <cmath>

namespace {
const core::Logger kLog { QStringLiteral("WEBSOCKET") };
}

WebSocketPaymentService::WebSocketPaymentService(QObject *parent)
    : QObject(parent)
{
}

WebSocketPaymentService::~WebSocketPaymentService()
{
    if (m_socket) {
        // The slots are cut first, so the abort below cannot reach handlers of an object under
        // destruction.
        QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
        if (m_connected)
            send(QStringLiteral("close"));
        m_socket->abort();
    }
}

void WebSocketPaymentService::setTimingsForTests(std::chrono::milliseconds limit, std::chrono::milliseconds openTimeout)
{
    m_limit = limit;
    m_openTimeout = openTimeout;
}

bool WebSocketPaymentService::amountsMatch(double received, double expected)
{
    // NaN passes both range comparisons, hence the separate test for finite values. With 100.00
    // expected, 100.004 rounds to 10000 satang and pays, while 100.006 rounds to 10001 and does
    // not.
    if (!std::isfinite(received) || received < 0 || received > kMaxReportedAmount || !std::isfinite(expected))
        return false;
    return numfmt::toSatang(received) == numfmt::toSatang(expected);
}

void WebSocketPaymentService::send(const QString &messageType)
{
    // Sends nothing without a receiver, so connect must store m_receiverId before "init", and
    // disconnect must send "close" before resetting it.
    if (!m_socket || !m_receiverId)
        return;
    // Compact, "message_type" first, as the server reads it.
    m_socket->sendTextMessage(QRTLVParser::_mapToJSON(
        { { QStringLiteral("message_type"), messageType }, { QStringLiteral("receiver"), *m_receiverId } }));
}

QCoro::Task<bool> WebSocketPaymentService::connect(
    QString receiverId, std::function<void()> onPaymentReceived, double expectedAmount)
{
    QPointer<WebSocketPaymentService> self(this);
    if (m_connected) {
        kLog.warning(QStringLiteral("Already connected, disconnecting first"));
        co_await disconnect();
        if (!self)
            co_return false;
    }
    const quint64 generation = ++m_generation;
    m_socket = std::make_unique<QWebSocket>();
    QWebSocket *socket = m_socket.get();
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &WebSocketPaymentService::handleMessage);
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) {
            if (socket != m_socket.get())
                return;
            kLog.failure(QStringLiteral("Stream error: ") + socket->errorString());
            m_connected = false;
        });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == m_socket.get())
            m_connected = false;
    });
    socket->open(PaymentEndpoints::paymentSocketUrl());
    const auto opened = co_await qCoro(socket, &QWebSocket::connected, m_openTimeout);
    // A second connect during the wait replaces m_socket and so deletes this socket. The
    // generation is compared before the pointer is used.
    if (!self || generation != m_generation)
        co_return false;
    if (!opened || socket->state() != QAbstractSocket::ConnectedState) {
        kLog.failure(QStringLiteral("Connection failed: ") + socket->errorString());
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        m_socket.release()->deleteLater();
        co_return false;
    }
    m_receiverId = receiverId;
    m_expectedAmount = expectedAmount;
    m_onPaymentReceived = std::move(onPaymentReceived);
    m_matched = false;
    send(QStringLiteral("init"));
    m_connected = true;
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, this, [this, generation] {
        // A stream that ended on its own leaves its timer running, and a new connect does not stop
        // it. This test keeps that old timer from closing the newer connection.
        if (generation != m_generation)
            return;
        kLog.warning(QStringLiteral("No matching payment within the time limit, disconnecting"));
        core::runDetached(disconnect(), QStringLiteral("WEBSOCKET"));
    });
    m_timer->start(m_limit);
    kLog.success(
        QStringLiteral("Connected, waiting for ") + numfmt::formatFixed(expectedAmount, 2) + QStringLiteral(" บาท"));
    co_return true;
}

void WebSocketPaymentService::handleMessage(const QString &text)
{
    bool ok = false;
    // Read in the C locale: " 250.00 " passes after trimming, "1,000" does not. Text such as "nan"
    // converts without an error, which is why finiteness is tested as well.
    const double received = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(received)) {
        kLog.warning(QStringLiteral("Not an amount: ") + text.left(64));
        return;
    }
    if (received < 0 || received > kMaxReportedAmount) {
        kLog.warning(QStringLiteral("Not a transfer amount, ignored: ") + text.trimmed().left(64));
        return;
    }
    if (!m_expectedAmount || !amountsMatch(received, *m_expectedAmount)) {
        kLog.warning(QStringLiteral("Amount does not match: received ") + QString::number(received)
            + QStringLiteral(", expected ")
            + (m_expectedAmount ? QString::number(*m_expectedAmount) : QStringLiteral("none")));
        return;
    }
    // One expectation completes one sale: a second notification of the amount is ignored.
    if (m_matched) {
        kLog.warning(QStringLiteral("Amount already matched, notification ignored"));
        return;
    }
    // Set before the callback runs, so a repeat is already refused by then. The callback is run
    // from a copy because it may disconnect, which empties m_onPaymentReceived.
    m_matched = true;
    kLog.success(QStringLiteral("Payment received: ") + QString::number(received));
    if (const auto callback = m_onPaymentReceived)
        callback();
}

QCoro::Task<void> WebSocketPaymentService::disconnect()
{
    if (!m_connected) {
        if (m_socket) { // the stream ended on its own: drop it quietly
            QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
            m_socket->abort();
            m_socket.release()->deleteLater();
        }
        co_return;
    }
    ++m_generation;
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    send(QStringLiteral("close"));
    // The socket moves into a local and the members are reset before the wait, so a connect made
    // meanwhile finds an idle service and the rest needs no member. The state is read after
    // close() because a socket that closed at once has no further signal to wait for.
    std::unique_ptr<QWebSocket> socket = std::move(m_socket);
    m_connected = false;
    m_receiverId.reset();
    m_expectedAmount.reset();
    m_onPaymentReceived = {};
    if (!socket)
        co_return;
    QWebSocket *raw = socket.get();
    QObject::disconnect(raw, nullptr, this, nullptr);
    raw->close();
    if (raw->state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(raw, &QWebSocket::disconnected, std::chrono::seconds(5));
    kLog.line(core::mark::plug, QStringLiteral("Disconnected"));
}
