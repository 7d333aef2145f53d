#pragma once
// The application-wide holder of requisitions: the page last loaded with its filters, the
// requisition last loaded by id with its items, and the changes (create, update and delete of a
// draft, approve, return), each followed by a reload of the list (and, after an approval or a
// return, of the requisition on show). One busy flag covers every operation; a list load asked
// for while other work runs waits for it (BusyHolder). After a failed approval or return the
// requisition is loaded again, so what is shown follows what the server did. No operation
// throws: failures end in error(), worded for the user, and the changes answer false.
#include "models/requisitions/requisition.h"
#include "models/requisitions/requisition_item.h"
#include "providers/shared/action_key.h"
#include "providers/shared/busy_holder.h"
#include "services/requisitions/requisition_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <exception>
#include <optional>
#include <utility>

class RequisitionProvider final : public BusyHolder
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionProvider)

public:
    static constexpr int kDefaultPageSize = RequisitionService::kPageSize;

    explicit RequisitionProvider(QObject *parent = nullptr);
    ~RequisitionProvider() override;

    const QList<Requisition> &requisitions() const { return m_requisitions; }
    int currentPage() const { return m_pages.currentPage; }
    int totalPages() const { return m_pages.totalPages; }
    int total() const { return m_pages.total; }
    const RequisitionFilters &filters() const { return m_filters; }
    const std::optional<Requisition> &currentRequisition() const { return m_current; }
    const QList<RequisitionItem> &currentItems() const { return m_items; }

    QCoro::Task<void> loadRequisitions(
        int page = 1, int perPage = kDefaultPageSize, RequisitionFilters filters = RequisitionFilters {});
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadRequisitionById(qint64 id);
    // The create goes under the key of the user's save (its form keeps it until a definite answer).
    QCoro::Task<bool> createRequisition(RequisitionInput input, QString idempotencyKey = {});
    QCoro::Task<bool> updateRequisition(qint64 id, RequisitionInput input);
    QCoro::Task<bool> deleteRequisition(qint64 id);
    // An approval or a return keeps one "Idempotency-Key" per requisition until a definite answer,
    // so one sent again after a lost answer moves the stock once.
    QCoro::Task<bool> approveRequisition(qint64 id);
    QCoro::Task<bool> returnRequisition(qint64 id);
    // The failure of the last change that failed, as thrown (null after a success).
    std::exception_ptr lastFailure() const { return m_lastFailure; }

private:
    enum class Change { create, update, remove, approve, giveBack };
    QCoro::Task<bool> change(Change kind, qint64 id, RequisitionInput input, QString idempotencyKey = {});
    QCoro::Task<void> call(Change kind, qint64 id, RequisitionInput input, QString idempotencyKey);
    QCoro::Task<bool> moveStock(Change kind, qint64 id);

    RequisitionService m_service;
    QList<Requisition> m_requisitions;
    HolderPageFigures m_pages;
    RequisitionFilters m_filters;
    std::optional<Requisition> m_current;
    QList<RequisitionItem> m_items;
    std::exception_ptr m_lastFailure;
    QHash<std::pair<int, qint64>, ActionKey> m_moveKeys; // per change kind and requisition
};
