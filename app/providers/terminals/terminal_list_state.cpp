/*
 * Holds one server page of terminals at a time and narrows it locally. Loading goes through the
 * paged list, which calls back into the provider for the page asked; shown filters the fetched
 * records anew at each call, so a changed search text takes effect without a request.
 */
#include "providers/terminals/terminal_list_state.h"

#include "providers/terminals/pos_terminal_provider.h"
#include "services/api/api_exceptions.h"

#include <QPointer>

TerminalListState::TerminalListState(POSTerminalProvider &provider, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_provider(provider)
    , m_list([this](PageRequest request) { return m_provider.getTerminals(request.page, request.perPage); })
{
    m_list.setLoading(true); // the page loads as it opens
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + describeFailure(failure);
    });
}

bool TerminalListState::matches(const POSTerminal &terminal, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QString term = search.toLower();
    // Both sides are lowered, so "bar" finds "Front Bar"; a terminal without a description is
    // judged by its name alone.
    return terminal.name().toLower().contains(term)
        || (terminal.description() && terminal.description()->toLower().contains(term));
}

QList<POSTerminal> TerminalListState::shown() const
{
    QList<POSTerminal> kept;
    for (const POSTerminal &terminal : m_list.records()) {
        if (matches(terminal, m_search))
            kept.append(terminal);
    }
    return kept;
}

QCoro::Task<PagedListBase::Reply> TerminalListState::load()
{
    return m_list.load();
}

QCoro::Task<std::optional<QString>> TerminalListState::remove(qint64 terminalId)
{
    try {
        // The fetched page is not touched here, so the removed terminal stays in it until the
        // records are fetched again.
        co_await m_provider.deleteTerminal(terminalId);
    } catch (...) {
        co_return describeCurrentFailure();
    }
    co_return std::nullopt;
}
