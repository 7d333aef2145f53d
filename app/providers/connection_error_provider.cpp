/*
 * Keeps the latest connection error for display: an event from the global bus sets the flag and
 * the message, and clearError() resets both, each time notifying the listeners.
 */
#include "providers/connection_error_provider.h"

#include "core/console_log.h"
#include "core/event_bus.h"
#include "models/app_events.h"

namespace {
const QString kClass = QStringLiteral("ConnectionErrorProvider");
}

ConnectionErrorProvider::ConnectionErrorProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
    core::globalEventBus().subscribe<ConnectionErrorEvent>(
        this, [this](const ConnectionErrorEvent &event) { onConnectionError(event); });
}

void ConnectionErrorProvider::onConnectionError(const ConnectionErrorEvent &event)
{
    core::ConsoleLog::raw(QStringLiteral("🔌 [ConnectionErrorProvider] Connection error received: ") + event.message);
    // A newer error overwrites the previous message. Both fields are set before notifyListeners(),
    // so a listener reads a matching pair.
    m_hasError = true;
    m_errorMessage = event.message;
    core::logFailure(kClass, QStringLiteral("Error displayed to user"));
    notifyListeners();
}

void ConnectionErrorProvider::clearError()
{
    m_hasError = false;
    m_errorMessage.clear();
    core::logSuccess(kClass, QStringLiteral("Error cleared"));
    notifyListeners();
}
