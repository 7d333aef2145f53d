#pragma once
// The application-wide holder of the shop's POS terminals: the whole list (active and inactive)
// that the shift history's terminal filter reads, and the pass-throughs of the terminal screens.
// Failures of the changes reach the screen; logout leaves the list as it is.
#include "core/change_notifier.h"
#include "models/shared/pagination.h"
#include "models/terminals/pos_terminal.h"
#include "services/terminals/terminal_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

class POSTerminalProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(POSTerminalProvider)

public:
    explicit POSTerminalProvider(QObject *parent = nullptr);

    const QList<POSTerminal> &terminals() const { return m_terminals; }

    // Replaces the list with every terminal; a failure keeps the old list and is not passed on.
    // Notifies at the start and at the end.
    QCoro::Task<void> loadTerminals();
    QCoro::Task<PaginationResponse<POSTerminal>> getTerminals(int page, int perPage);
    // The active terminals a user's default may be, without touching the list; failures are thrown.
    static QCoro::Task<QList<POSTerminal>> activeTerminals();
    // The wanted terminal when the list holds it, else none.
    static std::optional<qint64> listedTerminal(const QList<POSTerminal> &terminals, std::optional<qint64> wanted);
    // These leave the list alone (the screens reload what they show) and pass failures on.
    QCoro::Task<POSTerminal> createTerminal(QJsonObject body);
    QCoro::Task<POSTerminal> updateTerminal(qint64 terminalId, QJsonObject body);
    QCoro::Task<void> deleteTerminal(qint64 terminalId);

private:
    TerminalService m_service;
    QList<POSTerminal> m_terminals;
};
