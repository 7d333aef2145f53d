/*
 * Answers each start request with false and keeps one flag, m_initialized, which dispose clears.
 */
#include "services/checkout/line_notification_service.h"

#include "core/console_log.h"

namespace {
const core::Logger kLog { QStringLiteral("LineNotificationService") };
}

LineNotificationService::LineNotificationService(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<bool> LineNotificationService::startListening()
{
    // The flag decides just whether the warning is logged; the answer is false on both paths.
    if (!m_initialized) {
        kLog.named(core::mark::warning, QStringLiteral("Not initialized, call initialize() first"));
        co_return false;
    }
    co_return false;
}

QCoro::Task<void> LineNotificationService::stopListening()
{
    co_return;
}

void LineNotificationService::dispose()
{
    m_initialized = false;
    kLog.named(core::mark::info, QStringLiteral("Disposed"));
}
