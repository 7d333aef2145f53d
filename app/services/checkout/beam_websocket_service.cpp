/*
 * Runs one relay conversation as a coroutine: connect opens the socket, waits for it, sends
 * create_qr and starts the payment timer, while handleMessage sorts the relay's frames to the QR
 * and success handlers. The QR handler stores the payment id that the success handler compares,
 * and both measure amounts against m_dueSatang. A connection takes its number from m_generation
 * and closing raises the counter again, so timers and suspended code compare their own number
 * before they act.
 */
#include "services/checkout/beam_websocket_service.h"

#include "config/payment_endpoints.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>
#include <cmath>

namespace {
const core::Logger kLog { QStringLiteral("BeamWebSocket") };
const QString kIncomplete = QStringLiteral("ข้อมูล QR code ไม่ครบถ้วน");
} // namespace

BeamWebSocketService::BeamWebSocketService(QObject *parent)
    : QObject(parent)
{
}

// The callbacks are emptied first, so nothing done while closing can call into an owner that may
// itself be half destroyed. A destructor cannot co_await, hence closeNow and not disconnect.
BeamWebSocketService::~BeamWebSocketService()
{
    m_callbacks = {};
    closeNow();
}

void BeamWebSocketService::setTimingsForTests(std::chrono::milliseconds paymentTimeout,
    std::chrono::milliseconds closeDelay, std::chrono::milliseconds openTimeout)
{
    m_paymentTimeout = paymentTimeout;
    m_closeDelay = closeDelay;
    m_openTimeout = openTimeout;
}

bool BeamWebSocketService::isBeamConfigValid(
    const std::optional<QString> &merchantId, const std::optional<QString> &apiKey)
{
    if (!merchantId || merchantId->isEmpty()) {
        kLog.warning(QStringLiteral("Beam config invalid: merchant ID is empty"));
        return false;
    }
    if (!apiKey || apiKey->isEmpty()) {
        kLog.warning(QStringLiteral("Beam config invalid: API key is empty"));
        return false;
    }
    return true;
}

// Strings and callbacks are taken by value because they are used after a co_await, when a caller's
// references could be gone. The coroutine ends once the request is sent and the timer runs; the QR
// and the payment arrive later through the callbacks.
QCoro::Task<void> BeamWebSocketService::connect(
    double amount, QString apiKey, QString description, QString merchantId, QString referenceId, Callbacks callbacks)
{
    QPointer<BeamWebSocketService> self(this);
    if (m_connected || m_socket) {
        kLog.warning(QStringLiteral("Already connected, disconnecting first"));
        co_await disconnect();
        if (!self)
            co_return;
    }
    // Taken after the disconnect above, which raises the counter itself. The amount and the paid
    // flag are set before the new socket exists, so no frame is measured against the last sale:
    // 250.00 baht gives m_dueSatang 25000.
    const quint64 generation = ++m_generation;
    m_callbacks = std::move(callbacks);
    m_paymentId.reset();
    m_dueSatang = numfmt::toSatang(amount);
    m_paid = false;

    const QUrl url = PaymentEndpoints::beamRelayUrl();
    kLog.line(
        core::mark::plug, QStringLiteral("Connecting to ") + url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    m_socket = std::make_unique<QWebSocket>();
    QWebSocket *socket = m_socket.get();
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &BeamWebSocketService::handleMessage);
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
        [this](const QByteArray &) { reportError(QStringLiteral("เกิดข้อผิดพลาดในการประมวลผลข้อมูล")); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) {
            // A replaced socket's late error changes nothing. Clearing m_connected below also
            // keeps a second error of the same socket silent.
            if (socket != m_socket.get() || !m_connected)
                return;
            m_connected = false;
            kLog.failure(QStringLiteral("WebSocket error: ") + socket->errorString());
            reportError(QStringLiteral("WebSocket error: ") + socket->errorString());
        });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == m_socket.get())
            m_connected = false;
    });
    // Set before the socket is open because the error slot ignores errors while this is false.
    // isConnected() therefore already answers true during the opening.
    m_connected = true;
    socket->open(url);

    // "create_qr" goes out only on an open socket: wait for it instead of a fixed pause.
    const auto opened = co_await qCoro(socket, &QWebSocket::connected, m_openTimeout);
    // The service may be destroyed during the wait, and a disconnect may have deleted the socket.
    // Both are tested before a member or the `socket` pointer is used.
    if (!self || generation != m_generation)
        co_return;
    if (!opened || socket->state() != QAbstractSocket::ConnectedState) {
        const QString cause
            = socket->errorString().isEmpty() ? QStringLiteral("connection timed out") : socket->errorString();
        m_connected = false;
        kLog.failure(QStringLiteral("Connection failed: ") + cause);
        const QString message = QStringLiteral("ไม่สามารถเชื่อมต่อ Beam Payment: ") + cause;
        if (const auto callback = m_callbacks.onError)
            callback(message);
        closeNow();
        throw AppError(message);
    }

    // The amount goes out as text with two decimals, 250 as "250.00", while the relay's answer
    // must carry it as a JSON number.
    const QJsonObject request { { QStringLiteral("action"), QStringLiteral("create_qr") },
        { QStringLiteral("apiKey"), apiKey }, { QStringLiteral("merchantId"), merchantId },
        { QStringLiteral("amount"), numfmt::formatFixed(amount, 2) },
        { QStringLiteral("currency"), QStringLiteral("THB") }, { QStringLiteral("description"), description },
        { QStringLiteral("referenceId"), referenceId } };
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    kLog.line(core::mark::outbox,
        QStringLiteral("create_qr sent: amount ") + numfmt::formatFixed(amount, 2) + QStringLiteral(", reference ")
            + referenceId);

    // Started after the request, so the time spent opening the socket is not taken from the
    // customer's time to pay.
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    QObject::connect(m_timeout, &QTimer::timeout, this, [this, generation] {
        if (generation != m_generation)
            return;
        kLog.warning(QStringLiteral("Payment timed out"));
        // onError comes before disconnect, which empties the callbacks. The slot cannot co_await,
        // so the disconnect runs detached.
        if (const auto callback = m_callbacks.onError)
            callback(QStringLiteral("หมดเวลารอการชำระเงิน (5 นาที)"));
        core::runDetached(disconnect(), QStringLiteral("BeamWebSocket"));
    });
    m_timeout->start(m_paymentTimeout);
}

// Moves the socket into a local and resets the members before its one co_await. A connect made
// during the wait thus finds an idle service, and the code after the wait uses no member, so the
// service may be gone by then.
QCoro::Task<void> BeamWebSocketService::disconnect()
{
    if (!m_connected && !m_socket)
        co_return;
    ++m_generation; // late timers and replies of this connection now do nothing
    if (m_timeout) {
        m_timeout->stop();
        m_timeout->deleteLater();
    }
    std::unique_ptr<QWebSocket> socket = std::move(m_socket);
    m_connected = false;
    m_clientId.reset();
    m_paymentId.reset();
    m_callbacks = {};
    if (!socket)
        co_return;
    QWebSocket *raw = socket.get();
    QObject::disconnect(raw, nullptr, this, nullptr);
    // close() can finish at once. Waiting then for a signal that was already emitted would last
    // the full 5 seconds, so the state is read again before the wait.
    if (raw->state() != QAbstractSocket::UnconnectedState) {
        raw->close();
        if (raw->state() != QAbstractSocket::UnconnectedState)
            co_await qCoro(raw, &QWebSocket::disconnected, std::chrono::seconds(5));
    }
    kLog.line(core::mark::plug, QStringLiteral("Disconnected"));
}

// Closes without waiting, for the destructor and a failed opening. abort skips the closing
// handshake, and deleteLater puts off the deletion because this can run in code resumed by the
// socket's own signal. The callbacks stay set.
void BeamWebSocketService::closeNow()
{
    ++m_generation;
    if (m_timeout) {
        m_timeout->stop();
        m_timeout->deleteLater();
    }
    if (m_socket) {
        QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
    m_connected = false;
    m_clientId.reset();
    m_paymentId.reset();
}

void BeamWebSocketService::reportError(const QString &message)
{
    // Runs a copy: the callback may call disconnect, which empties m_callbacks, and a
    // std::function must not be destroyed while it runs.
    if (const auto callback = m_callbacks.onError)
        callback(message);
}

void BeamWebSocketService::handleMessage(const QString &text)
{
    kLog.line(core::mark::memo, QStringLiteral("Received: ") + text);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        reportError(QStringLiteral("เกิดข้อผิดพลาดในการประมวลผลข้อมูล"));
        return;
    }
    const QJsonObject message = document.object();
    const QString type = message.value(u"type").toString();
    if (type == u"connected") {
        const QJsonValue id = message.value(u"clientId");
        m_clientId = id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
        if (const auto callback = m_callbacks.onConnected)
            callback();
    } else if (type == u"qr_created") {
        handleQrCreated(message);
    } else if (type == u"payment_success") {
        handlePaymentSuccess(message);
    } else if (type == u"error") {
        const QJsonValue text = message.value(u"message");
        reportError(text.isString() ? text.toString() : QStringLiteral("Unknown error"));
    } else {
        kLog.info(QStringLiteral("Unhandled message type: ") + type);
    }
}

void BeamWebSocketService::handleQrCreated(const QJsonObject &message)
{
    const QString wrongShape = QStringLiteral("เกิดข้อผิดพลาดในการสร้าง QR code");
    const QJsonValue dataValue = message.value(u"data");
    // Whatever this answer holds, the checkout drops the QR shown before it.
    m_paymentId.reset();
    if (!dataValue.isObject()) {
        reportError(wrongShape);
        return;
    }
    const QJsonObject data = dataValue.toObject();
    // Text is returned, null or absent gives nullopt, and another kind gives nullopt and sets
    // *wrong. The flag is not cleared again, so a "qrCode" of 5 fails the answer even when
    // "qrCodeUrl" holds text.
    auto textOrMissing = [](const QJsonValue &v, bool *wrong) -> std::optional<QString> {
        if (v.isString())
            return v.toString();
        if (!v.isNull() && !v.isUndefined())
            *wrong = true;
        return std::nullopt;
    };
    bool wrong = false;
    std::optional<QString> qr = textOrMissing(data.value(u"qrCode"), &wrong);
    if (!qr)
        qr = textOrMissing(data.value(u"qrCodeUrl"), &wrong);
    const std::optional<QString> paymentId = textOrMissing(data.value(u"paymentId"), &wrong);
    const QJsonValue amount = data.value(u"amount");
    if (!amount.isNull() && !amount.isUndefined() && !amount.isDouble())
        wrong = true;
    if (wrong) {
        reportError(wrongShape);
        return;
    }
    // A QR that can never be matched to its success is as good as none.
    if (!qr || !paymentId || paymentId->isEmpty() || !amount.isDouble()) {
        reportError(kIncomplete);
        return;
    }
    // The customer pays what the QR says: one made for another amount must not be shown.
    if (!std::isfinite(amount.toDouble()) || numfmt::toSatang(amount.toDouble()) != m_dueSatang) {
        // With 250.00 due (25000 satang) a QR for 250.01 gives 25001 and ends here. m_paymentId is
        // still empty, so a success for that QR is ignored too.
        kLog.warning(QStringLiteral("QR refused: made for ") + numfmt::formatFixed(amount.toDouble(), 2)
            + QStringLiteral(", the amount due is ") + numfmt::formatFixed(double(m_dueSatang) / 100.0, 2));
        reportError(wrongShape);
        return;
    }
    // Stored before the callback shows the QR. m_paid is left alone, so a second QR on the same
    // connection cannot complete a second sale.
    m_paymentId = *paymentId;
    kLog.success(QStringLiteral("QR created, payment ID: ") + *paymentId);
    if (const auto callback = m_callbacks.onQRCreated)
        callback(*qr, *paymentId, amount.toDouble());
}

// Tests the payment id, then the amount, then repetition. A frame that fails one of these is
// logged and has no other effect: with 250.00 due, a success for 249.99 (24999 satang) is ignored,
// the timer runs on, and a later one for 250 still completes the sale.
void BeamWebSocketService::handlePaymentSuccess(const QJsonObject &message)
{
    const QJsonValue dataValue = message.value(u"data");
    if (!dataValue.isObject()) {
        reportError(QStringLiteral("เกิดข้อผิดพลาดในการยืนยันการชำระเงิน"));
        return;
    }
    const QJsonObject data = dataValue.toObject();
    const QString paymentId = data.value(u"paymentId").toString();
    const QJsonValue amount = data.value(u"amount");
    // Only the payment this connection's QR asked for completes the sale, for the amount due,
    // and only once.
    if (!m_paymentId || paymentId.isEmpty() || paymentId != *m_paymentId) {
        kLog.warning(QStringLiteral("payment_success ignored: it is not for the shown QR's payment (")
            + (paymentId.isEmpty() ? QStringLiteral("no payment ID") : paymentId) + u')');
        return;
    }
    if (!amount.isDouble() || !std::isfinite(amount.toDouble()) || numfmt::toSatang(amount.toDouble()) != m_dueSatang) {
        kLog.warning(QStringLiteral("payment_success ignored: paid ")
            + (amount.isDouble() ? numfmt::formatFixed(amount.toDouble(), 2) : QStringLiteral("no amount"))
            + QStringLiteral(", the amount due is ") + numfmt::formatFixed(double(m_dueSatang) / 100.0, 2));
        return;
    }
    if (m_paid) {
        kLog.warning(QStringLiteral("Duplicate payment_success ignored: ") + paymentId);
        return;
    }
    m_paid = true;
    kLog.success(QStringLiteral("Payment success, payment ID: ") + paymentId + QStringLiteral(", amount: ")
        + numfmt::formatFixed(amount.toDouble(), 2) + u' ' + data.value(u"currency").toString());
    // Stopped before the callback, so the time-out cannot report an error for a paid sale.
    if (m_timeout) {
        m_timeout->stop();
        m_timeout->deleteLater();
    }
    // Read before the callback, which may disconnect or connect anew. If this is 3 and the
    // callback disconnects, the counter stands at 4 and the delayed close does nothing.
    const quint64 generation = m_generation;
    if (const auto callback = m_callbacks.onPaymentSuccess)
        callback();
    QTimer::singleShot(m_closeDelay, this, [this, generation] {
        if (generation == m_generation) // never a newer connection
            core::runDetached(disconnect(), QStringLiteral("BeamWebSocket"));
    });
}
