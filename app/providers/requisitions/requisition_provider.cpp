/*
 * Keeps the shared list page, the current requisition with its items and the last error, and sends
 * changes to the service. List loads take a ticket and wait for their turn. The changes run
 * through change(), which records the failure or reloads what the change made outdated. Approve
 * and return pass through moveStock() first, which gives each a key. Service failures are not
 * thrown on to callers: they get false or no current requisition, and read the error here.
 */
#include "providers/requisitions/requisition_provider.h"

#include "services/api/api_exceptions.h"

#include <QPointer>

RequisitionProvider::RequisitionProvider(QObject *parent)
    : BusyHolder(parent)
{
}

RequisitionProvider::~RequisitionProvider()
{
    closeWaiters();
}

QCoro::Task<void> RequisitionProvider::loadRequisitions(int page, int perPage, RequisitionFilters filters)
{
    // The ticket is taken before the wait, so it marks when the load was asked for. If the wait
    // answers false, no request is sent.
    const quint64 ticket = askList();
    if (!co_await waitForTurn(ticket))
        co_return;
    startListLoad(m_requisitions);
    // Stored before the request, so refresh() repeats these filters even if this load fails.
    m_filters = filters;
    const Attempt<PaginationResponse<Requisition>> got
        = co_await attempt(m_service.getRequisitions(page, perPage, filters));
    if (got.gone)
        co_return;
    endListLoad(got, m_requisitions, m_pages, QStringLiteral("ไม่สามารถโหลดรายการเบิกสินค้าได้: "));
}

QCoro::Task<void> RequisitionProvider::refresh()
{
    // A list load asked for while a change ran is newer than this reload: it runs instead.
    if (listWaiting())
        co_return;
    // Goes back to page 1 at the default size, whatever page was loaded before.
    co_await loadRequisitions(1, kDefaultPageSize, m_filters);
}

QCoro::Task<void> RequisitionProvider::loadRequisitionById(qint64 id)
{
    start(false);
    const Attempt<RequisitionDetail> got = co_await attempt(m_service.getRequisitionById(id));
    if (got.gone)
        co_return;
    if (got.answer) {
        m_current = got.answer->requisition;
        m_items = got.answer->items;
    } else {
        m_error = QStringLiteral("ไม่สามารถโหลดข้อมูลการเบิกสินค้าได้: ") + got.failure;
        // The old record is dropped on failure, so callers that compare currentRequisition()->id
        // cannot take it for a fresh answer.
        m_current.reset();
        m_items.clear();
    }
    finish();
    notifyListeners();
}

// Gathers the service calls so that change() handles their failures in one place. Create ignores
// the id; update and remove ignore the key. The arguments are taken by value because they must
// outlive the caller's own across the wait.
QCoro::Task<void> RequisitionProvider::call(Change kind, qint64 id, RequisitionInput input, QString idempotencyKey)
{
    switch (kind) {
    case Change::create:
        co_await m_service.createRequisition(std::move(input), std::move(idempotencyKey));
        break;
    case Change::update:
        co_await m_service.updateRequisition(id, std::move(input));
        break;
    case Change::remove:
        co_await m_service.deleteRequisition(id);
        break;
    case Change::approve:
        co_await m_service.approveRequisition(id, std::move(idempotencyKey));
        break;
    case Change::giveBack:
        co_await m_service.returnRequisition(id, std::move(idempotencyKey));
        break;
    }
}

QCoro::Task<bool> RequisitionProvider::change(Change kind, qint64 id, RequisitionInput input, QString idempotencyKey)
{
    const QPointer<RequisitionProvider> alive(this);
    start(false);
    std::optional<QString> failure;
    std::exception_ptr thrown;
    try {
        co_await call(kind, id, std::move(input), std::move(idempotencyKey));
    } catch (...) {
        if (!alive)
            co_return false;
        failure = describeCurrentFailure();
        thrown = std::current_exception();
    }
    if (!alive)
        co_return false;
    finish();
    // Also set after success, when it is null, so no failure of an earlier change lingers.
    m_lastFailure = thrown;
    const bool moves = kind == Change::approve || kind == Change::giveBack;
    if (failure) {
        // Indexed by the value of Change, so the texts have to follow that enum's order.
        static const QString prefixes[] = { QStringLiteral("ไม่สามารถสร้างการเบิกสินค้าได้: "),
            QStringLiteral("ไม่สามารถแก้ไขการเบิกสินค้าได้: "), QStringLiteral("ไม่สามารถลบการเบิกสินค้าได้: "),
            QStringLiteral("ไม่สามารถอนุมัติการเบิกสินค้าได้: "), QStringLiteral("ไม่สามารถคืนสินค้าได้: ") };
        const QString error = prefixes[int(kind)] + *failure;
        m_error = error;
        notifyListeners();
        if (moves) {
            // The server may have moved the stock all the same (an answer lost or unreadable):
            // the requisition is read again so its status and actions follow the server's.
            co_await loadRequisitionById(id);
            if (!alive)
                co_return false;
            // The reread may have put its own failure in m_error; the error of the change itself
            // is put back for the caller to show.
            m_error = error;
            notifyListeners();
        }
        co_return false;
    }
    notifyListeners();
    // After a move that worked, the record is read again just when it is the one held; otherwise
    // the list reload is enough.
    if (moves && m_current && m_current->id == id) {
        co_await loadRequisitionById(id);
        // True even though the provider is gone, because the server accepted the change.
        if (!alive)
            co_return true;
    }
    co_await refresh();
    co_return true;
}

QCoro::Task<bool> RequisitionProvider::createRequisition(RequisitionInput input, QString idempotencyKey)
{
    return change(Change::create, 0, std::move(input), std::move(idempotencyKey));
}

QCoro::Task<bool> RequisitionProvider::updateRequisition(qint64 id, RequisitionInput input)
{
    return change(Change::update, id, std::move(input));
}

QCoro::Task<bool> RequisitionProvider::deleteRequisition(qint64 id)
{
    return change(Change::remove, id, RequisitionInput {});
}

QCoro::Task<bool> RequisitionProvider::approveRequisition(qint64 id)
{
    return moveStock(Change::approve, id);
}

QCoro::Task<bool> RequisitionProvider::returnRequisition(qint64 id)
{
    return moveStock(Change::giveBack, id);
}

// Keys are kept by kind and id, so approving 7 and returning 7 do not block each other, while a
// second approve of 7 during the first answers false at once.
QCoro::Task<bool> RequisitionProvider::moveStock(Change kind, qint64 id)
{
    const QPointer<RequisitionProvider> alive(this);
    const std::pair<int, qint64> slot { int(kind), id };
    if (m_moveKeys.value(slot).isRunning())
        co_return false;
    const QString key = m_moveKeys[slot].begin();
    const bool done = co_await change(kind, id, RequisitionInput {}, key);
    if (!alive)
        co_return done;
    // Looked up again after the wait: other moves may have changed the map meanwhile, and a
    // reference taken earlier could dangle.
    ActionKey &ended = m_moveKeys[slot];
    if (done)
        ended.succeeded();
    else
        ended.failed(m_lastFailure);
    // A key still held stays in the map for the next attempt; the others are removed so finished
    // moves do not pile up.
    if (!ended.isHeld())
        m_moveKeys.remove(slot);
    co_return done;
}
