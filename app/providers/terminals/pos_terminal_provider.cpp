/*
 * Fetches the POS terminals through a service it holds and keeps the last full list for its
 * listeners. Loading replaces that list and swallows a failure after logging it, while create,
 * update and delete leave the list alone and rethrow; these four notify before the request and
 * again when it ends. The paged read and the active-terminal read bypass both the list and the
 * notifications.
 */
#include "providers/terminals/pos_terminal_provider.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "services/api/api_exceptions.h"

#include <algorithm>

namespace {

const core::Logger kLog { QStringLiteral("POSTerminalProvider") };

} // namespace

POSTerminalProvider::POSTerminalProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

// The service is the holder's own: a holder destroyed mid-request ends the await with a failure,
// and its catch blocks then touch nothing of it.
QCoro::Task<void> POSTerminalProvider::loadTerminals()
{
    // Taken before the first wait, while the holder surely exists, so that the catch block can ask
    // it before reaching a member.
    const auto alive = core::aliveGuard(this);
    notifyListeners();
    try {
        m_terminals = co_await m_service.getAllPOSTerminals();
        notifyListeners();
    } catch (...) {
        // Logging may come before the check because the logger belongs to the file, not to the
        // holder.
        kLog.failure(QStringLiteral("Error loading POS terminals: ") + describeCurrentFailure());
        if (!alive)
            co_return;
    }
    notifyListeners();
}

QCoro::Task<PaginationResponse<POSTerminal>> POSTerminalProvider::getTerminals(int page, int perPage)
{
    return m_service.getPOSTerminals(page, perPage);
}

QCoro::Task<POSTerminal> POSTerminalProvider::createTerminal(QJsonObject body)
{
    const auto alive = core::aliveGuard(this);
    notifyListeners();
    try {
        POSTerminal terminal = co_await m_service.createPOSTerminal(body);
        notifyListeners();
        co_return terminal;
    } catch (...) {
        if (alive)
            notifyListeners();
        throw;
    }
}

QCoro::Task<POSTerminal> POSTerminalProvider::updateTerminal(qint64 terminalId, QJsonObject body)
{
    const auto alive = core::aliveGuard(this);
    notifyListeners();
    try {
        POSTerminal terminal = co_await m_service.updatePOSTerminal(terminalId, body);
        notifyListeners();
        co_return terminal;
    } catch (...) {
        if (alive)
            notifyListeners();
        throw;
    }
}

QCoro::Task<void> POSTerminalProvider::deleteTerminal(qint64 terminalId)
{
    const auto alive = core::aliveGuard(this);
    notifyListeners();
    try {
        co_await m_service.deletePOSTerminal(terminalId);
    } catch (...) {
        if (alive)
            notifyListeners();
        throw;
    }
    // Reached after success alone, since the catch block notifies for itself and rethrows.
    notifyListeners();
}

QCoro::Task<QList<POSTerminal>> POSTerminalProvider::activeTerminals()
{
    // A service local to the coroutine lives in its frame until the answer is in, so no provider
    // is needed.
    TerminalService service;
    co_return co_await service.getAllPOSTerminals(true);
}

std::optional<qint64> POSTerminalProvider::listedTerminal(
    const QList<POSTerminal> &terminals, std::optional<qint64> wanted)
{
    if (!wanted)
        return std::nullopt;
    // A terminal without an id equals no wanted id, so it cannot match.
    const bool listed = std::any_of(
        terminals.cbegin(), terminals.cend(), [wanted](const POSTerminal &t) { return t.id() == *wanted; });
    return listed ? wanted : std::nullopt;
}
