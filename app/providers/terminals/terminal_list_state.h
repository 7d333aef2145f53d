#pragma once
// What the terminal list decides and asks for: one page of terminals from the server (only the
// latest request's answer is taken), the search text that narrows the fetched page by name or
// description (the server is not asked to search, and typing keeps the page), and the removal of a
// terminal. Owned by the terminal list screen; lives as long as it.
#include "core/change_notifier.h"
#include "models/terminals/pos_terminal.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class POSTerminalProvider;

class TerminalListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminalListState)

public:
    explicit TerminalListState(POSTerminalProvider &provider, QObject *parent = nullptr);

    PagedList<POSTerminal> &list() { return m_list; }
    const PagedList<POSTerminal> &list() const { return m_list; }
    const QString &searchText() const { return m_search; }
    void setSearchText(const QString &text) { m_search = text; }
    // The fetched page's terminals whose name, or description, holds the search text (ignoring
    // case); all of them for an empty search.
    QList<POSTerminal> shown() const;
    static bool matches(const POSTerminal &terminal, const QString &search);

    // A failure empties the list and reads "เกิดข้อผิดพลาดในการโหลดข้อมูล: " and its text.
    QCoro::Task<PagedListBase::Reply> load();
    // The failure's text, or none when the terminal was removed.
    QCoro::Task<std::optional<QString>> remove(qint64 terminalId);

private:
    POSTerminalProvider &m_provider;
    QString m_search;
    PagedList<POSTerminal> m_list;
};
