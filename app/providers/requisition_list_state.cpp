/*
 * Keeps one screen's copy of a requisition page that is fetched through a shared provider. Changes
 * of page, size or filters adjust the request first and then go through load, which copies the
 * provider's result if it is still wanted. Both providers are held by weak pointers and checked
 * again after each wait.
 */
#include "providers/requisition_list_state.h"

#include "core/console_log.h"
#include "providers/project_provider.h"
#include "providers/requisition_provider.h"
#include "services/api_exceptions.h"

namespace {
const core::Logger kLog { QStringLiteral("RequisitionList") };
} // namespace

RequisitionListState::RequisitionListState(
    RequisitionProvider &requisitions, ProjectProvider &projects, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_holder(&requisitions)
    , m_projects(&projects)
{
}

// Rows win over everything else: a reload or a failed reload keeps the old page visible. As
// m_loading starts true, the loading face shows even before the first load.
RequisitionListState::Face RequisitionListState::face() const
{
    if (m_loading && m_requisitions.isEmpty())
        return Face::loading;
    if (m_error && m_requisitions.isEmpty())
        return Face::failed;
    return m_requisitions.isEmpty() ? Face::empty : Face::rows;
}

QCoro::Task<void> RequisitionListState::loadProjects()
{
    const QPointer<RequisitionListState> alive(this);
    // A local copy, because the member cannot be read after the wait if this object is gone.
    const QPointer<ProjectProvider> projects = m_projects;
    if (!projects)
        co_return;
    try {
        co_await projects->loadProjects();
    } catch (...) {
        kLog.failure(QStringLiteral("Error loading projects: ") + describeCurrentFailure());
        // A failure is just logged, and the earlier choices stay.
        co_return;
    }
    if (!alive || !projects)
        co_return;
    m_projectChoices = projects->projects();
    notifyListeners();
}

QCoro::Task<void> RequisitionListState::load()
{
    const QPointer<RequisitionListState> alive(this);
    const QPointer<RequisitionProvider> holder = m_holder;
    if (!holder)
        co_return;
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    kLog.line(core::mark::magnifier,
        QStringLiteral("Loading with filters: page ") + QString::number(m_page) + QStringLiteral(", status ")
            + m_filters.status.value_or(QStringLiteral("-")) + QStringLiteral(", type ")
            + (m_filters.type ? QString::number(*m_filters.type) : QStringLiteral("-")) + QStringLiteral(", project ")
            + (m_filters.projectId ? QString::number(*m_filters.projectId) : QStringLiteral("-")));
    RequisitionFilters filters;
    filters.status = m_filters.status;
    filters.type = m_filters.type;
    filters.projectId = m_filters.projectId;
    std::optional<QString> failure;
    try {
        co_await holder->loadRequisitions(m_page, m_perPage, filters);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // A later load has taken over the flag and the filters, so this one leaves without a trace.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    if (holder && !failure) {
        m_requisitions = holder->requisitions();
        m_totalItems = holder->total();
        m_totalPages = holder->totalPages();
        // The provider's page replaces the one asked for, so the two agree if it answered with
        // another.
        m_page = holder->currentPage();
        // The provider can hold an error without having thrown, so a normal return is not yet a
        // success.
        m_error = holder->error();
    } else {
        m_error = failure;
    }
    m_loading = false;
    notifyListeners();
}

QCoro::Task<void> RequisitionListState::changePage(int page)
{
    m_page = std::max(1, page);
    return load();
}

QCoro::Task<void> RequisitionListState::changePerPage(int perPage)
{
    m_perPage = std::max(1, perPage);
    // A page number means another place once the size changes: page 3 starts at item 21 with 10
    // per page, but at 101 with 50.
    m_page = 1;
    return load();
}

QCoro::Task<void> RequisitionListState::applyFilters(Filters filters)
{
    m_filters = std::move(filters);
    // The new filters may leave fewer pages than the current number.
    m_page = 1;
    return load();
}

QCoro::Task<void> RequisitionListState::clearFilters()
{
    return applyFilters(Filters {});
}
