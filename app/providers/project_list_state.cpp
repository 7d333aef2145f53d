/*
 * Drives a paged, filtered project list. The changers store the new page or filters and hand over
 * to load, which asks the shared holder and copies its answer here. Each load takes a ticket, and
 * only the latest may write its result.
 */
#include "providers/project_list_state.h"

#include "providers/project_provider.h"
#include "services/api_exceptions.h"
#include "utils/date_time.h"

namespace {

std::optional<QString> dayText(const std::optional<QDate> &day)
{
    return day ? std::optional<QString>(datetime::toDateParam(*day)) : std::nullopt;
}

} // namespace

ProjectListState::ProjectListState(ProjectProvider &projects, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_holder(&projects)
{
    m_loading = true; // the list loads as it opens
}

ProjectListState::Face ProjectListState::face() const
{
    // Rows already held win over loading and failure, so a reload or a failed one keeps them on
    // view.
    if (m_loading && m_projects.isEmpty())
        return Face::loading;
    if (m_error && m_projects.isEmpty())
        return Face::failed;
    return m_projects.isEmpty() ? Face::empty : Face::rows;
}

bool ProjectListState::hasActiveFilters() const
{
    return (m_filters.search && !m_filters.search->isEmpty()) || m_filters.startFrom || m_filters.startTo
        || m_filters.endFrom || m_filters.endTo;
}

QString ProjectListState::totalText() const
{
    return QStringLiteral("ทั้งหมด ") + QString::number(m_totalItems) + QStringLiteral(" รายการ");
}

QCoro::Task<void> ProjectListState::load()
{
    const QPointer<ProjectListState> alive(this);
    const QPointer<ProjectProvider> holder = m_holder;
    if (!holder)
        co_return;
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    const ProjectFilters filters { m_filters.search, dayText(m_filters.startFrom), dayText(m_filters.startTo),
        dayText(m_filters.endFrom), dayText(m_filters.endTo) };
    std::optional<QString> failure;
    try {
        co_await holder->loadProjects(m_page, m_perPage, filters);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // An overtaken load leaves m_loading set; the later one clears it.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    if (holder && !failure) {
        // The holder may also report a failure without throwing, hence its error is copied too.
        // The page is taken back as well, as it may differ from the one asked for.
        m_projects = holder->projects();
        m_totalItems = holder->total();
        m_totalPages = holder->totalPages();
        m_page = holder->currentPage();
        m_error = holder->error();
    } else {
        m_error = failure;
    }
    m_loading = false;
    notifyListeners();
}

QCoro::Task<void> ProjectListState::changePage(int page)
{
    // Zero and negative pages become 1; no upper bound is applied here.
    m_page = std::max(1, page);
    return load();
}

QCoro::Task<void> ProjectListState::changePerPage(int perPage)
{
    m_perPage = std::max(1, perPage);
    // The old number would mean other rows: page 5 starts at row 41 with 10 a page, but at 201
    // with 50.
    m_page = 1;
    return load();
}

QCoro::Task<void> ProjectListState::applyFilters(Filters filters)
{
    m_filters = std::move(filters);
    m_page = 1;
    return load();
}

QCoro::Task<void> ProjectListState::clearFilters()
{
    return applyFilters(Filters {});
}
