/*
 * Prints the QR payment slip for an open dialog and supplies the dialog's texts and sizes. start()
 * makes the first attempt and, in beam mode, also listens to the gateway provider, whose changes
 * schedule delayed attempts. Both routes pass through printOnce, which guards the shared flags,
 * and then _attempt, which checks settings and content. end() blocks new attempts but does not
 * stop one already printing.
 */
#include "providers/checkout/front_qr_slip.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/checkout/line_notification_provider.h"
#include "providers/checkout/shop_qr_payment.h"
#include "providers/settings/settings_provider.h"
#include "services/printing/receipt_print_service.h"
#include "utils/number_format.h"

#include <QTimer>
#include <algorithm>

namespace {

const core::Logger kLog { QStringLiteral("FrontQRCodeDialog") };

} // namespace

FrontQrSlip::FrontQrSlip(double amount, SettingsProvider *settings, BeamQRProvider *beam, QObject *parent)
    : QObject(parent)
    , m_amount(amount)
    , m_settings(settings)
    , m_beam(beam)
{
    kLog.line(QStringLiteral("Amount: ") + numfmt::formatFixed(amount, 2));
}

QString FrontQrSlip::paymentTitle(const QString &mode)
{
    const QString lower = mode.toLower();
    if (lower == u"maemanee")
        return QStringLiteral("Mae Manee QR Code");
    if (lower == u"promptpay")
        return QStringLiteral("PromptPay QR Code");
    if (lower == u"kshop")
        return QStringLiteral("K-Shop QR Code");
    if (lower == u"mungmee")
        return QStringLiteral("Mungmee QR Code");
    if (lower == u"beam")
        return QStringLiteral("Beam QR Code");
    return QStringLiteral("QR Code Payment");
}

int FrontQrSlip::qrSide(int screenWidth)
{
    // A width of 700 gives 280; 500 gives 200, raised to 250; 1000 gives 400, cut to 300.
    return std::clamp(int(screenWidth * 0.4), 250, 300);
}

QString FrontQrSlip::amountText(double amount)
{
    return numfmt::formatGrouped(amount) + QStringLiteral(" ฿");
}

bool FrontQrSlip::lineWaitShown(const LineNotificationProvider *line)
{
    return line && line->isFeatureEnabled() && line->hasPermission();
}

void FrontQrSlip::start()
{
    // A second call would connect the gateway signal twice, and a call after end() must not start
    // anything.
    if (m_started || m_ended)
        return;
    m_started = true;
    core::runDetached(printOnce(), kLog.className());
    if (m_settings && m_settings->qrCodeMode().toLower() == u"beam" && m_beam) {
        connect(m_beam, &core::ChangeNotifier::changed, this, &FrontQrSlip::onGatewayChanged);
        // The QR may have been created before the connection, in which case no further change
        // signal need come, so the present state is checked once by hand.
        onGatewayChanged();
    }
}

void FrontQrSlip::end()
{
    // Timers already running still fire, but printOnce then sees this flag and returns false.
    m_ended = true;
}

void FrontQrSlip::onGatewayChanged()
{
    if (m_ended || m_printed || !m_beam || !m_beam->hasQRCode() || !m_beam->qrCode())
        return;
    // Each change with a QR present starts its own timer, so several may fire; the flags in
    // printOnce keep them to one slip. With this object as context, a pending timer is dropped
    // when the object is destroyed.
    QTimer::singleShot(m_gatewayDelay, this, [this] { core::runDetached(printOnce(), kLog.className()); });
}

QCoro::Task<bool> FrontQrSlip::printOnce()
{
    // One attempt at a time: the flag is set only once a print succeeded, so a second attempt
    // while one prints is skipped rather than printing a second slip.
    if (m_printed || m_printing || m_ended || !m_settings)
        co_return false;
    // The object may be destroyed while the print is awaited, so its members and signal are
    // touched afterwards only if the guard still holds.
    auto alive = core::aliveGuard(this);
    m_printing = true;
    const bool ok = co_await _attempt();
    if (!alive)
        co_return ok;
    m_printing = false;
    // A failed attempt leaves m_printed false, so a later trigger may try again.
    if (ok)
        m_printed = true;
    Q_EMIT attemptFinished(ok);
    co_return ok;
}

QCoro::Task<bool> FrontQrSlip::_attempt()
{
    // m_settings is used without a null check because printOnce has just made one; call this only
    // from there.
    if (!m_settings->frontQrPayment() || !m_settings->enableQrPrint()) {
        kLog.line(QStringLiteral("QR slip printing is disabled in the settings"));
        co_return false;
    }
    const QString mode = m_settings->qrCodeMode();
    // The content is decided anew at each attempt, so a delayed one sees the gateway's state when
    // its timer fires, not when it was set.
    const QrPaymentContent content
        = QrPaymentContent::decide(shopqr::inputs(mode, m_settings->promptPayId(), m_amount, m_settings, m_beam));
    // A slip without a code to pay (not configured, the gateway's QR not created yet or already
    // paid) would send the customer nowhere.
    if (content.payload.isEmpty()) {
        kLog.line(QStringLiteral("No QR text to print"));
        co_return false;
    }
    const QString shopName = m_settings->getSettingValue(QStringLiteral("shop_name")).value_or(QString());
    // An exception becomes false here; if it escaped, printOnce would never clear m_printing and
    // later attempts would all be skipped.
    try {
        const bool ok = co_await ReceiptPrintService::printQrSlip(
            paymentTitle(mode), shopName, m_amount, QrPaymentSlipWidget::qrPicture(content));
        // After the await only locals and the file's logger are used, since this object may be
        // gone.
        if (!ok)
            kLog.failure(QStringLiteral("The QR slip did not print"));
        co_return ok;
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("QR slip failed: ") + QString::fromUtf8(failure.what()));
    }
    co_return false;
}
