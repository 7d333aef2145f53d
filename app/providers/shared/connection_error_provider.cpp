/*
 * Turns connection error events from the global bus into a flag and message that listeners can
 * read. Each event overwrites the previous message, and the state stays raised until clearError()
 * is called.
 */
#include "providers/shared/connection_error_provider.h"

#include "core/console_log.h"
#include "core/event_bus.h"
#include "models/shared/app_events.h"

namespace {
const core::Logger kLog { QStringLiteral("ConnectionErrorProvider") };
}

ConnectionErrorProvider::ConnectionErrorProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
    core::globalEventBus().subscribe<ConnectionErrorEvent>(
        this, [this](const ConnectionErrorEvent &event) { onConnectionError(event); });
}

void ConnectionErrorProvider::onConnectionError(const ConnectionErrorEvent &event)
{
    kLog.line(core::mark::plug, QStringLiteral("Connection error received: ") + event.message);
    // Flag and message are both set before listeners are told, so they never read a new flag with
    // an old message.
    m_hasError = true;
    m_errorMessage = event.message;
    kLog.failure(QStringLiteral("Error displayed to user"));
    notifyListeners();
}

void ConnectionErrorProvider::clearError()
{
    m_hasError = false;
    m_errorMessage.clear();
    kLog.success(QStringLiteral("Error cleared"));
    notifyListeners();
}
