/*
 * Supplies a paged, filtered requisition list from a shared provider. request() passes on the
 * page, size and filters, and take() copies the rows and totals back; both are overrides for the
 * paging base class. The project choices load separately, and a failure there is logged and leaves
 * the earlier choices in place.
 */
#include "providers/requisitions/requisition_list_state.h"

#include "core/console_log.h"
#include "providers/projects/project_provider.h"
#include "providers/requisitions/requisition_provider.h"
#include "services/api/api_exceptions.h"

namespace {
const core::Logger kLog { QStringLiteral("RequisitionList") };
} // namespace

RequisitionListState::RequisitionListState(
    RequisitionProvider &requisitions, ProjectProvider &projects, QObject *parent)
    : FilteredHolderPages(parent)
    , m_holder(&requisitions)
    , m_projects(&projects)
{
}

QCoro::Task<void> RequisitionListState::loadProjects()
{
    const QPointer<RequisitionListState> alive(this);
    const QPointer<ProjectProvider> projects = m_projects;
    if (!projects)
        co_return;
    try {
        co_await projects->loadProjects();
    } catch (...) {
        kLog.failure(QStringLiteral("Error loading projects: ") + describeCurrentFailure());
        co_return;
    }
    if (!alive || !projects)
        co_return;
    m_projectChoices = projects->projects();
    notifyListeners();
}

// Not a coroutine: it hands back the provider's own task and uses m_holder unchecked, so
// hasHolder() must be true before the call.
QCoro::Task<void> RequisitionListState::request()
{
    const Filters &shown = filters();
    kLog.line(core::mark::magnifier,
        QStringLiteral("Loading with filters: page ") + QString::number(page()) + QStringLiteral(", status ")
            + shown.status.value_or(QStringLiteral("-")) + QStringLiteral(", type ")
            + (shown.type ? QString::number(*shown.type) : QStringLiteral("-")) + QStringLiteral(", project ")
            + (shown.projectId ? QString::number(*shown.projectId) : QStringLiteral("-")));
    RequisitionFilters asked;
    asked.status = shown.status;
    asked.type = shown.type;
    asked.projectId = shown.projectId;
    return m_holder->loadRequisitions(page(), perPage(), asked);
}

bool RequisitionListState::hasHolder() const
{
    return !m_holder.isNull();
}

// The rows are copied before the answer is returned, so isEmpty() already speaks of the new page
// when the caller handles the totals. No provider gives no answer and keeps the old rows.
std::optional<HolderPageState::Answer> RequisitionListState::take()
{
    if (!m_holder)
        return std::nullopt;
    m_requisitions = m_holder->requisitions();
    return Answer { m_holder->total(), m_holder->totalPages(), m_holder->currentPage(), m_holder->error() };
}
