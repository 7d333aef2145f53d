/*
 * Carries out the steps of closing a shift for a screen: fetch the reports, close with the counted
 * cash, and send a summary to Telegram. The first two are awaited and hand failures back as text
 * instead of throwing. The summary is started and left to run, so its result does not reach the
 * caller.
 */
#include "providers/shifts/shift_close_state.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "services/api/api_exceptions.h"
#include "services/settings/telegram_service.h"
#include "services/shifts/shift_close_notifier.h"

#include <QPointer>

namespace {

const core::Logger kLog { QStringLiteral("ShiftSummaryScreen") };

QCoro::Task<bool> sendThroughShopTelegram(QPointer<SettingsProvider> settings, QString html)
{
    if (!settings)
        co_return false;
    // The setting is read before the first suspension, so the holder is not needed afterwards.
    const std::optional<QString> config = settings->getSettingValue(QStringLiteral("telegram_config"));
    co_return co_await TelegramService::sendMessageWithConfig(html, config);
}

// Sends through the shop's Telegram chat of the settings (which live as long as the program).
ShiftCloseNotifier::Sender shopTelegramSender(SettingsProvider *settings)
{
    const QPointer<SettingsProvider> held(settings);
    // The lambda only calls a coroutine that takes its arguments by value, so the running send
    // does not depend on the lambda's captures staying alive.
    return [held](QString html) { return sendThroughShopTelegram(held, html); };
}

} // namespace

QCoro::Task<ShiftCloseState::Loaded> ShiftCloseState::loadReports(ShiftProvider &shifts, qint64 shiftId)
{
    Loaded loaded;
    try {
        // The requests run one after another, and a failure of either of these two skips the rest.
        // The provider is held by reference across the awaits, so it must outlive this task.
        loaded.reports.shiftReport = co_await shifts.getShiftReport(shiftId);
        loaded.reports.paymentsReport = co_await shifts.getShiftPaymentsReport(shiftId);
        // The drawer report is optional: its failure is logged, and the other two reports are
        // still returned without a failure text.
        try {
            loaded.reports.drawerReport = co_await shifts.getShiftDrawerCashRecords(shiftId);
        } catch (...) {
            kLog.given(QStringLiteral("⚠️ Error loading drawer cash: ") + describeCurrentFailure());
        }
    } catch (...) {
        loaded.failure = describeCurrentFailure();
    }
    co_return loaded;
}

QCoro::Task<QString> ShiftCloseState::closeShift(ShiftProvider &shifts, qint64 shiftId, double counted)
{
    // Stays empty when closing threw nothing, which is how the caller tells success.
    QString failure;
    try {
        co_await shifts.closeShift(shiftId, counted);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    co_return failure;
}

void ShiftCloseState::sendSummary(
    SettingsProvider &settings, const Shift &shift, const ShiftCloseReports &reports, double counted)
{
    // The text is built before the send starts, so the detached work does not use the caller's
    // shift or reports.
    const QString summary = ShiftCloseNotifier::buildShiftSummaryMessage(shift, reports, counted, core::Clock::now());
    core::runDetached(ShiftCloseNotifier::sendTelegramNotification(shopTelegramSender(&settings), summary, &settings),
        kLog.className());
}
