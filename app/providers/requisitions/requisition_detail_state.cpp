/*
 * Shows one requisition through a shared provider and carries out its approve, return or delete.
 * load() reads the record by the id the screen was opened with and copies it here; run() makes the
 * change and answers with an outcome and its message. Both raise the busy flag, which already
 * starts raised, so run() answers with an empty outcome until a first load has ended. After an
 * approve or return that worked, another load() has to follow.
 */
#include "providers/requisitions/requisition_detail_state.h"

#include "providers/requisitions/requisition_provider.h"
#include "services/api/api_exceptions.h"

// The id is read before the move: m_receivedId is declared ahead of m_requisition, and members are
// set in declaration order.
RequisitionDetailState::RequisitionDetailState(
    RequisitionProvider &requisitions, Requisition requisition, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_requisitions(&requisitions)
    , m_receivedId(requisition.id)
    , m_requisition(std::move(requisition))
{
}

bool RequisitionDetailState::allows(Action action) const
{
    if (action == Action::giveBack)
        return m_requisition.canBeReturned();
    return m_requisition.isDraft();
}

QCoro::Task<std::optional<QString>> RequisitionDetailState::load()
{
    const QPointer<RequisitionDetailState> alive(this);
    const QPointer<RequisitionProvider> holder = m_requisitions;
    if (!holder)
        co_return std::nullopt;
    m_busy = true;
    notifyListeners();
    std::optional<QString> message;
    try {
        co_await holder->loadRequisitionById(m_receivedId);
    } catch (...) {
        message = QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
    }
    if (!alive)
        co_return std::nullopt;
    // The provider is shared, so another load may have changed its current requisition during the
    // wait; the id check keeps that one off this screen. A failed read leaves no current
    // requisition and takes the next branch.
    if (!message && holder && holder->currentRequisition() && holder->currentRequisition()->id == m_receivedId) {
        m_requisition = *holder->currentRequisition();
        m_items = holder->currentItems();
    } else if (!message) {
        message = QStringLiteral("เกิดข้อผิดพลาด: ") + (holder ? holder->error().value_or(QString()) : QString());
    }
    m_busy = false;
    notifyListeners();
    co_return message;
}

QCoro::Task<ClosingOutcome> RequisitionDetailState::run(Action action)
{
    const QPointer<RequisitionDetailState> alive(this);
    const QPointer<RequisitionProvider> holder = m_requisitions;
    if (!holder || m_busy || !allows(action))
        co_return ClosingOutcome {};
    m_busy = true;
    notifyListeners();
    const qint64 id = m_requisition.id;
    bool done = false;
    std::optional<QString> raised;
    try {
        if (action == Action::approve)
            done = co_await holder->approveRequisition(id);
        else if (action == Action::giveBack)
            done = co_await holder->returnRequisition(id);
        else
            done = co_await holder->deleteRequisition(id);
    } catch (...) {
        raised = QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
    }
    if (!alive)
        co_return ClosingOutcome {};
    if (done) {
        // A delete that worked also leaves the busy flag up, so run() refuses further actions on
        // the deleted record.
        if (action == Action::remove)
            co_return ClosingOutcome { true, QStringLiteral("ลบรายการเบิกสำเร็จ"), true };
        // The busy flag stays until the load that follows clears it.
        co_return ClosingOutcome { true,
            action == Action::approve ? QStringLiteral("อนุมัติรายการเบิกสำเร็จ") : QStringLiteral("คืนสินค้าสำเร็จ") };
    }
    // What the holder read again after a failed move is what the server holds now.
    if (holder && action != Action::remove && holder->currentRequisition() && holder->currentRequisition()->id == id) {
        m_requisition = *holder->currentRequisition();
        m_items = holder->currentItems();
    }
    m_busy = false;
    notifyListeners();
    if (raised)
        co_return ClosingOutcome { false, *raised };
    // Indexed by Action, so the order has to stay approve, giveBack, remove; remove is 2 and picks
    // the third text.
    static const QString fallbacks[] = { QStringLiteral("ไม่สามารถอนุมัติรายการเบิกได้"), QStringLiteral("ไม่สามารถคืนสินค้าได้"),
        QStringLiteral("ไม่สามารถลบรายการเบิกได้") };
    const std::optional<QString> error = holder ? holder->error() : std::nullopt;
    co_return ClosingOutcome { false, error && !error->isEmpty() ? *error : fallbacks[int(action)] };
}
