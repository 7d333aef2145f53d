/*
 * Starts one of two waits for a QR payment and turns the news of that payment into the checkout's
 * confirmation. start() picks the gateway relay, or the payment socket together with LINE, and
 * each road ends in _confirm(), which runs the page's hook and sets m_recorded. From then on
 * _shown() answers false, so later news of a payment is dropped. The coroutines run detached, so
 * after a wait they check that this object still exists before touching its members. Texts for the
 * cashier leave through the message signal.
 */
#include "providers/checkout/checkout_qr_flows.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/checkout/line_notification_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

const core::Logger kLog { QStringLiteral("CheckoutScreen") };
const QString kOwner = QStringLiteral("CheckoutScreen");

QString bahtText(double amount)
{
    return numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท");
}

std::optional<QString> qrTextOf(const QJsonObject &object, const char *key)
{
    // A value of another JSON type counts as missing: "API_KEY": 123 gives nullopt, not "123".
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

CheckoutQrFlows::CheckoutQrFlows(Links links, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_links(links)
    , m_hooks(std::move(hooks))
{
}

CheckoutQrFlows::~CheckoutQrFlows()
{
    // The LINE holder belongs to the whole application, so the expectation this object left there
    // has to be taken back here.
    if (m_links.line)
        m_links.line->clearExpectedPayment();
}

QString CheckoutQrFlows::referenceId(qint64 msecsSinceEpoch)
{
    return QStringLiteral("POS-") + QString::number(msecsSinceEpoch);
}

QString CheckoutQrFlows::description(qsizetype lines)
{
    return QStringLiteral("ชำระค่าสินค้า ") + QString::number(lines) + QStringLiteral(" รายการ");
}

void CheckoutQrFlows::start(double amount)
{
    // The mode is compared in lower case, so "Beam" and "BEAM" both choose the gateway. Missing
    // settings, or any other text, lead to the payment socket and LINE.
    const QString mode = m_links.settings ? m_links.settings->qrCodeMode().toLower() : QStringLiteral("promptpay");
    if (mode == u"beam") {
        core::runDetached(_connectBeamWebSocketForPayment(amount), kOwner);
    } else {
        _setExpectedPaymentForLineNotification(amount);
        core::runDetached(_connectWebSocketForPayment(amount), kOwner);
    }
    if (m_links.settings && m_links.settings->frontQrPayment() && m_hooks.showFrontQr) {
        // The front dialog is an extra: a std::exception from its hook is logged, and the wait
        // started above goes on.
        try {
            m_hooks.showFrontQr(amount);
        } catch (const std::exception &failure) {
            kLog.failure(QStringLiteral("Front QR dialog failed: ") + QString::fromUtf8(failure.what()));
        }
    }
}

void CheckoutQrFlows::stop()
{
    if (m_links.line)
        m_links.line->clearExpectedPayment();
    // Both sockets are told to close, whichever mode was started, and stop() returns without
    // waiting for either to finish.
    core::runDetached(m_paymentSocket.disconnect(), kOwner);
    core::runDetached(m_gateway.disconnect(), kOwner);
}

bool CheckoutQrFlows::_shown() const
{
    // Without an isShown hook the page counts as shown. A recorded sale makes the answer false
    // even while the page is still up.
    return !m_recorded && (!m_hooks.isShown || m_hooks.isShown());
}

void CheckoutQrFlows::_show(const QString &text, CheckoutState::MessageKind kind, int durationMs)
{
    // This asks about the page alone and not m_recorded, so a message can still appear after the
    // sale was recorded.
    if (!m_hooks.isShown || m_hooks.isShown())
        Q_EMIT message(text, kind, durationMs);
}

QCoro::Task<bool> CheckoutQrFlows::_confirm()
{
    if (!m_hooks.confirm)
        co_return false;
    // The hook may close the page and this object with it, so the flag is written only when the
    // object is still there; the result sits in a local and is returned either way. A refused
    // confirmation leaves m_recorded false, so the next payment notice can try again.
    auto alive = core::aliveGuard(this);
    const bool recorded = co_await m_hooks.confirm();
    if (alive && recorded)
        m_recorded = true;
    co_return recorded;
}

// ---- The payment-notification socket (and LINE) ----

QCoro::Task<void> CheckoutQrFlows::_connectWebSocketForPayment(double amount)
{
    const QString receiver = m_links.settings ? m_links.settings->paymentSocketClientId() : QString();
    // The word "null" stored as text counts as no receiver, just like an empty id.
    if (receiver.isEmpty() || receiver == u"null") {
        kLog.line(QStringLiteral("No payment_socket_client_id: the payment socket is not opened"));
        co_return;
    }
    auto alive = core::aliveGuard(this);
    // The confirmation runs after the socket's own message handling: the socket is closed at
    // its end, and closing it inside its own signal would delete it under its caller.
    // Named before the await: GCC 12 mishandles a lambda turned into std::function inside a co_await.
    const std::function<void()> onMatched
        = [this] { QTimer::singleShot(0, this, [this] { core::runDetached(_onNotificationMatched(), kOwner); }); };
    const bool connected = co_await m_paymentSocket.connect(receiver, onMatched, amount);
    if (!alive)
        co_return;
    if (!connected) {
        kLog.failure(QStringLiteral("The payment socket did not connect"));
        co_return;
    }
    // LINE may have confirmed the payment while the socket was connecting; a text saying that the
    // program still waits would then be wrong.
    if (_shown())
        _show(QStringLiteral("รอการแจ้งเตือนผ่าน WebSocket (") + bahtText(amount) + QStringLiteral(")"),
            CheckoutState::MessageKind::Info, 5000);
}

QCoro::Task<void> CheckoutQrFlows::_onNotificationMatched()
{
    // The match arrives here one turn of the event loop later, and the page may have closed or the
    // sale been recorded in between.
    if (!_shown())
        co_return;
    auto alive = core::aliveGuard(this);
    co_await _confirm();
    if (!alive)
        co_return;
    // Closed after the checkout it started, whatever its outcome.
    co_await m_paymentSocket.disconnect();
}

void CheckoutQrFlows::_setExpectedPaymentForLineNotification(double amount)
{
    LineNotificationProvider *line = m_links.line;
    if (!line || !line->isFeatureEnabled()) {
        kLog.line(QStringLiteral("LINE auto-confirmation is not enabled"));
        return;
    }
    if (!line->hasPermission()) {
        kLog.line(QStringLiteral("LINE auto-confirmation has no notification permission"));
        return;
    }
    // The LINE holder can outlive this object, so the callback it is given carries a guarded
    // pointer instead of a bare one.
    QPointer<CheckoutQrFlows> self(this);
    line->setExpectedPayment(amount, [self] {
        if (self && self->_shown())
            core::runDetached(self->_confirm(), kOwner);
    });
    _show(QStringLiteral("รอการแจ้งเตือนจาก LINE (") + bahtText(amount) + QStringLiteral(")"),
        CheckoutState::MessageKind::Success, 5000);
}

// ---- The payment gateway's relay ----

QCoro::Task<void> CheckoutQrFlows::_connectBeamWebSocketForPayment(double amount)
{
    const std::optional<QString> stored
        = m_links.settings ? m_links.settings->getSettingValue(QStringLiteral("beam_payment_config")) : std::nullopt;
    // Each refusal from here to the key check shows its reason and ends before the relay is
    // contacted, so no QR is created.
    if (!stored || stored->isEmpty()) {
        _show(QStringLiteral("ไม่พบการตั้งค่า Beam Payment กรุณาตั้งค่าใน Settings"), CheckoutState::MessageKind::Error, 5000);
        co_return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        _show(QStringLiteral("ข้อมูล Beam Payment ไม่ถูกต้อง"), CheckoutState::MessageKind::Error, 5000);
        co_return;
    }
    const std::optional<QString> merchantId = qrTextOf(document.object(), "MERCHANT_ID");
    const std::optional<QString> apiKey = qrTextOf(document.object(), "API_KEY");
    // Both values are dereferenced in the connect call below, so this check has to turn away a
    // missing one.
    if (!BeamWebSocketService::isBeamConfigValid(merchantId, apiKey)) {
        _show(QStringLiteral("กรุณาตั้งค่า Merchant ID และ API Key ใน Settings"), CheckoutState::MessageKind::Error, 5000);
        co_return;
    }
    const qsizetype lines = m_links.cart ? m_links.cart->items().size() : 0;
    QPointer<CheckoutQrFlows> self(this);
    BeamWebSocketService::Callbacks callbacks;
    callbacks.onConnected = [] { kLog.line(QStringLiteral("Beam Payment connected")); };
    callbacks.onError = [self](const QString &text) {
        if (!self)
            return;
        // The stored QR is dropped on an error, so the QR view does not keep offering it to the
        // customer.
        if (self->m_links.beam)
            self->m_links.beam->clearQRCode();
        self->_show(QStringLiteral("Beam Payment: ") + text, CheckoutState::MessageKind::Error, 5000);
    };
    callbacks.onQRCreated = [self](const QString &qrCode, const QString &paymentId, double qrAmount) {
        if (!self)
            return;
        // The amount used here is the one that came back with the QR, not the one passed to
        // start().
        if (self->m_links.beam)
            self->m_links.beam->setQRCode(paymentId, qrCode, qrAmount);
        if (self->m_hooks.sendBeamQrToDisplay)
            self->m_hooks.sendBeamQrToDisplay(qrCode, qrAmount);
        self->_show(
            QStringLiteral("QR Code พร้อมชำระ ") + bahtText(qrAmount), CheckoutState::MessageKind::Success, 5000);
    };
    callbacks.onPaymentSuccess = [self] {
        if (self)
            core::runDetached(self->_onGatewayPaid(), kOwner);
    };
    auto alive = core::aliveGuard(this);
    try {
        co_await m_gateway.connect(amount, *apiKey, description(lines), *merchantId,
            referenceId(core::Clock::nowMsecsSinceEpoch()), std::move(callbacks));
    } catch (const std::exception &failure) {
        // The service's own failure text already names the connection.
        const QString prefix = QStringLiteral("ไม่สามารถเชื่อมต่อ Beam Payment: ");
        // The text is made from the exception alone, so it needs no living object; only showing it
        // does.
        const QString text = describeFailure(failure);
        if (alive)
            _show(text.startsWith(prefix) ? text : prefix + text, CheckoutState::MessageKind::Error, 5000);
    }
}

QCoro::Task<void> CheckoutQrFlows::_onGatewayPaid()
{
    // Cleared before the page is asked about, so a paid QR disappears even when no checkout
    // follows.
    if (m_links.beam)
        m_links.beam->clearQRCode();
    if (!_shown())
        co_return;
    _show(QStringLiteral("ชำระเงินสำเร็จ! กำลังปิดบิล..."), CheckoutState::MessageKind::Success, 3000);
    auto alive = core::aliveGuard(this);
    co_await QCoro::sleepFor(kBeforeGatewayCheckout);
    // During the pause the page may close or another notice may record the sale, so both are asked
    // again before confirming.
    if (!alive || !_shown())
        co_return;
    co_await _confirm();
}
