/*
 * Matches payment amounts announced by the notification service against one stored expectation and
 * runs that expectation's callback on a match. A settings change goes through onSettingsChanged(),
 * which starts or stops the listener; once it runs, paymentReceived leads to onPaymentReceived(),
 * which reads what setExpectedPayment() stored. Amount, callback and set time form one state: they
 * are set together and cleared together. Starting and stopping are coroutines, so the provider may
 * be destroyed while either one waits.
 */
#include "providers/checkout/line_notification_provider.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "providers/settings/settings_provider.h"
#include "utils/number_format.h"

#include <cmath>

namespace {
const core::Logger kLog { QStringLiteral("LineNotificationProvider") };
const QString kSeparator = QString(51, QChar(0x2550));

QString lineFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString baht(double amount)
{
    return numfmt::formatShortest(amount) + QStringLiteral(" บาท");
}
} // namespace

LineNotificationProvider::LineNotificationProvider(SettingsProvider *settings, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_settings(settings)
{
    // Initialisation: this desktop cannot read notifications, so it ends here.
    if (!m_service.isPlatformSupported())
        kLog.named(core::mark::info, QStringLiteral("Platform not supported"));
    // Without settings there is nothing to follow: the feature reads as disabled until
    // updateSettingsProvider() supplies a provider.
    if (m_settings)
        m_settingsConnection = connect(m_settings, &SettingsProvider::changed, this, [this] { onSettingsChanged(); });
}

LineNotificationProvider::~LineNotificationProvider()
{
    dispose();
}

bool LineNotificationProvider::isFeatureEnabled() const
{
    // m_settings is a QPointer, so it turns null when the settings object is destroyed and the
    // feature then reads as disabled.
    return m_settings && m_settings->listenLineNotification();
}

bool LineNotificationProvider::hasActiveExpectedPayment() const
{
    if (!m_expectedAmount || !m_setAt)
        return false;
    // Compared in milliseconds, with the limit itself excluded: 299999 ms after setting is still
    // active, 300000 ms is expired.
    return m_setAt->msecsTo(core::Clock::now()) < qint64(kExpectationLifetime.count()) * 1000;
}

void LineNotificationProvider::onSettingsChanged()
{
    kLog.given(QStringLiteral("[LINE NOTIFICATION] Settings changed, re-evaluating feature status"));
    kLog.given(QStringLiteral("   Feature enabled: ") + lineFlag(isFeatureEnabled()));
    kLog.given(QStringLiteral("   Is listening: ") + lineFlag(m_listening));
    if (isFeatureEnabled() && m_permission && !m_listening) {
        kLog.given(QStringLiteral("   → Starting listener (feature enabled)"));
        // Run detached because this is a plain signal handler that cannot await. The notification
        // below reports the settings change; startListening() sends its own once listening has
        // begun.
        core::runDetached(startListening(), kLog.className());
        notifyListeners();
        return;
    }
    if (!isFeatureEnabled() && m_listening) {
        kLog.given(QStringLiteral("   → Stopping listener (feature disabled)"));
        core::runDetached(stopListening(), kLog.className());
    }
    // Also reached when the listener needs no change, since the value of isFeatureEnabled() may
    // still differ for those who show it.
    notifyListeners();
}

QCoro::Task<bool> LineNotificationProvider::startListening()
{
    if (!isFeatureEnabled()) {
        kLog.named(core::mark::warning, QStringLiteral("Feature disabled in settings"));
        co_return false;
    }
    if (!m_permission) {
        kLog.named(core::mark::warning, QStringLiteral("No permission"));
        co_return false;
    }
    // Going on from here would connect paymentReceived a second time, and each payment would then
    // be handled twice.
    if (m_listening) {
        kLog.named(core::mark::info, QStringLiteral("Already listening"));
        co_return true;
    }
    // Guards the wait below: `this` may be gone when the coroutine resumes, so self is tested
    // before any member is used.
    QPointer<LineNotificationProvider> self(this);
    try {
        const bool started = co_await m_service.startListening();
        if (!self || !started)
            co_return false;
        // Connected only after the service reports a start; the handle is kept so that
        // stopListening() and dispose() can cut exactly this connection.
        m_subscription = connect(
            &m_service, &LineNotificationService::paymentReceived, this, &LineNotificationProvider::onPaymentReceived);
        m_listening = true;
        notifyListeners();
        kLog.named(core::mark::check, QStringLiteral("Started listening"));
        kLog.given(QStringLiteral("   Ready to receive LINE notifications"));
        kLog.given(QStringLiteral("   Waiting for payment notifications..."));
        co_return true;
    } catch (const std::exception &e) {
        kLog.named(core::mark::cross, QStringLiteral("Start listening failed: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<void> LineNotificationProvider::stopListening()
{
    if (!m_listening)
        co_return;
    QPointer<LineNotificationProvider> self(this);
    // Cut before the wait, so that no payment reaches the matcher while the service is still
    // stopping.
    disconnect(m_subscription);
    co_await m_service.stopListening();
    if (!self)
        co_return;
    m_listening = false;
    notifyListeners();
    kLog.named(core::mark::info, QStringLiteral("Stopped listening"));
}

void LineNotificationProvider::setExpectedPayment(double amount, std::function<void()> onConfirmed)
{
    // Replaces an earlier expectation without running its callback and starts a new 300-second
    // window. All three fields are set before the listeners run, so they never see half an
    // expectation.
    m_expectedAmount = amount;
    m_onConfirmed = std::move(onConfirmed);
    m_setAt = core::Clock::now();
    notifyListeners();
    logExpectation();
}

// Dereferences the amount and the set time unchecked, so it may be called only while an
// expectation is stored.
void LineNotificationProvider::logExpectation() const
{
    kLog.given(kSeparator);
    kLog.given(QStringLiteral("[EXPECTED PAYMENT SET]"));
    kLog.given(QStringLiteral("   Amount: ") + baht(*m_expectedAmount));
    kLog.given(QStringLiteral("   Set at: ") + m_setAt->toString(Qt::ISODateWithMs));
    // Fixed text, not derived from kExpectationLifetime: a change to that constant must be
    // repeated here.
    kLog.given(QStringLiteral("   Timeout: 5 minutes"));
    kLog.given(QStringLiteral("   Listening: ") + lineFlag(m_listening));
    kLog.given(QStringLiteral("   Feature enabled: ") + lineFlag(isFeatureEnabled()));
    kLog.given(kSeparator);
}

void LineNotificationProvider::clearExpectedPayment()
{
    // The callback is dropped without being run, which also releases whatever it captured.
    m_expectedAmount.reset();
    m_onConfirmed = {};
    m_setAt.reset();
    notifyListeners();
    kLog.named(core::mark::broom, QStringLiteral("Expected payment cleared"));
}

void LineNotificationProvider::onPaymentReceived(double amount)
{
    kLog.given(kSeparator);
    kLog.given(QStringLiteral("[PAYMENT RECEIVED] Amount: ") + baht(amount));
    kLog.given(kSeparator);
    if (hasActiveExpectedPayment()) {
        // With 100.00 expected, 100.01 received differs by 1 satang and matches, while 100.02
        // differs by 2 and does not. Paying too little is treated like paying too much.
        const double difference = std::abs(amount - *m_expectedAmount);
        // At most 0.01 baht, compared in whole satang so 0.01 itself matches; NaN never does.
        const bool match = std::isfinite(difference) && numfmt::toSatang(difference) <= 1;
        kLog.given(QStringLiteral("[PAYMENT COMPARE]"));
        kLog.given(QStringLiteral("   Expected: ") + baht(*m_expectedAmount));
        kLog.given(QStringLiteral("   Received: ") + baht(amount));
        kLog.given(QStringLiteral("   Difference: ") + baht(difference));
        kLog.given(QStringLiteral("   Tolerance: ") + baht(0.01));
        kLog.given(QStringLiteral("   Match: ") + (match ? QStringLiteral("YES ✅") : QStringLiteral("NO ❌")));
        if (match) {
            kLog.given(QStringLiteral("[AUTO-CONFIRM] Payment amount matches! Confirming payment..."));
            // Run from a copy, because the action may itself call clearExpectedPayment() or
            // setExpectedPayment(), which would otherwise replace the function while it is
            // executing.
            const std::function<void()> action = m_onConfirmed;
            if (action)
                action();
            kLog.given(QStringLiteral("[AUTO-CONFIRM] Callback executed"));
            clearExpectedPayment();
            kLog.given(QStringLiteral("[AUTO-CONFIRM] Expected payment cleared"));
        } else {
            // The expectation stays in place, so a later payment within the same window can still
            // confirm it.
            kLog.given(QStringLiteral("[AUTO-CONFIRM] Payment amount mismatch - not confirming"));
        }
    } else {
        kLog.given(QStringLiteral("[PAYMENT CHECK] No active expected payment"));
        // An expired expectation is not removed by the check, so a stored amount here means it is
        // too old. m_setAt can be read because it is set together with the amount.
        if (!m_expectedAmount) {
            kLog.given(QStringLiteral("[PAYMENT CHECK] No expected payment configured"));
        } else {
            kLog.given(QStringLiteral("[PAYMENT CHECK] Expected payment exists but expired"));
            kLog.given(QStringLiteral("   Set at: ") + m_setAt->toString(Qt::ISODateWithMs));
            kLog.given(QStringLiteral("   Amount: ") + baht(*m_expectedAmount));
        }
    }
    kLog.given(kSeparator);
}

void LineNotificationProvider::updateSettingsProvider(SettingsProvider *settings)
{
    if (settings == m_settings.data())
        return;
    // Otherwise the previous settings object, if it still lives, would keep triggering
    // onSettingsChanged().
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (m_settings)
        m_settingsConnection = connect(m_settings, &SettingsProvider::changed, this, [this] { onSettingsChanged(); });
    // The new settings may already hold another value without emitting anything, so the listener
    // is brought in line at once; with null settings a running listener is stopped.
    onSettingsChanged();
}

void LineNotificationProvider::dispose()
{
    // Both connections are cut before the service is disposed, so neither a payment nor a settings
    // change can call back into the provider during the teardown.
    disconnect(m_subscription);
    disconnect(m_settingsConnection);
    m_service.dispose();
}
