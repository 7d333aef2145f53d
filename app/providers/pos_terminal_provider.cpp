/*
 * Reads and changes terminals through a service, telling listeners before and after the request.
 * Loading fills the kept list and ends normally even on a failure, which is only logged, while
 * creating, updating and deleting throw theirs to the caller. These three leave the kept list as
 * it is; loadTerminals() is what refreshes it.
 */
#include "providers/pos_terminal_provider.h"

#include "core/console_log.h"
#include "services/api_exceptions.h"

namespace {

const core::Logger kLog { QStringLiteral("POSTerminalProvider") };

} // namespace

POSTerminalProvider::POSTerminalProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> POSTerminalProvider::loadTerminals()
{
    notifyListeners();
    try {
        // When the request throws, the assignment does not happen and the earlier list stays.
        m_terminals = co_await m_service.getAllPOSTerminals();
        notifyListeners();
    } catch (...) {
        kLog.failure(QStringLiteral("Error loading POS terminals: ") + describeCurrentFailure());
    }
    notifyListeners();
}

QCoro::Task<PaginationResponse<POSTerminal>> POSTerminalProvider::getTerminals(int page, int perPage)
{
    // The service's task is handed on without a notification or a stored result, so a failure
    // surfaces where the caller awaits it.
    return m_service.getPOSTerminals(page, perPage);
}

QCoro::Task<POSTerminal> POSTerminalProvider::createTerminal(QJsonObject body)
{
    notifyListeners();
    try {
        POSTerminal terminal = co_await m_service.createPOSTerminal(body);
        notifyListeners();
        co_return terminal;
    } catch (...) {
        // Listeners hear the end of the request before the failure travels on; the bare throw
        // keeps the exception's type for the caller.
        notifyListeners();
        throw;
    }
}

QCoro::Task<POSTerminal> POSTerminalProvider::updateTerminal(qint64 terminalId, QJsonObject body)
{
    notifyListeners();
    try {
        POSTerminal terminal = co_await m_service.updatePOSTerminal(terminalId, body);
        notifyListeners();
        co_return terminal;
    } catch (...) {
        notifyListeners();
        throw;
    }
}

QCoro::Task<void> POSTerminalProvider::deleteTerminal(qint64 terminalId)
{
    notifyListeners();
    try {
        co_await m_service.deletePOSTerminal(terminalId);
    } catch (...) {
        notifyListeners();
        throw;
    }
    notifyListeners();
}
