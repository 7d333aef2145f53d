#pragma once
// What the requisition detail decides: the requisition and items on show (the one received,
// replaced by each load through the application-wide RequisitionProvider; a failed load keeps
// them), the busy flag, which actions its status allows, and the approve, return and delete with
// the messages they end with. After a failed approve or return the holder has read the
// requisition again; what it read is shown, so the actions follow the server. Owned by its screen.
#include "core/change_notifier.h"
#include "models/requisitions/requisition.h"
#include "models/requisitions/requisition_item.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class RequisitionProvider;

class RequisitionDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionDetailState)

public:
    enum class Action { approve, giveBack, remove };

    RequisitionDetailState(RequisitionProvider &requisitions, Requisition requisition, QObject *parent = nullptr);

    const Requisition &requisition() const { return m_requisition; }
    const QList<RequisitionItem> &items() const { return m_items; }
    bool isBusy() const { return m_busy; }
    bool allows(Action action) const;

    // The snack bar's text after a load that failed; none after one that worked.
    QCoro::Task<std::optional<QString>> load();
    // A deleted requisition's screen closes; no message when the screen went or nothing was asked.
    QCoro::Task<ClosingOutcome> run(Action action);

private:
    QPointer<RequisitionProvider> m_requisitions;
    qint64 m_receivedId = 0;
    Requisition m_requisition;
    QList<RequisitionItem> m_items;
    bool m_busy = true;
};
