/*
 * Connects the shared project provider to the paging base class: request() turns the current page
 * and filters into a list load, and take() copies the rows and hands back the totals, page and
 * error.
 */
#include "providers/projects/project_list_state.h"

#include "providers/projects/project_provider.h"
#include "utils/date_time.h"

namespace {

std::optional<QString> dayText(const std::optional<QDate> &day)
{
    return day ? std::optional<QString>(datetime::toDateParam(*day)) : std::nullopt;
}

} // namespace

ProjectListState::ProjectListState(ProjectProvider &projects, QObject *parent)
    : FilteredHolderPages(parent)
    , m_holder(&projects)
{
}

bool ProjectListState::isFiltered() const
{
    const Filters &shown = filters();
    return (shown.search && !shown.search->isEmpty()) || shown.startFrom || shown.startTo || shown.endFrom
        || shown.endTo;
}

QCoro::Task<void> ProjectListState::request()
{
    // m_holder is used unchecked below, so callers must have seen hasHolder() answer true.
    const Filters &shown = filters();
    const ProjectFilters asked { shown.search, dayText(shown.startFrom), dayText(shown.startTo), dayText(shown.endFrom),
        dayText(shown.endTo) };
    return m_holder->loadProjects(page(), perPage(), asked);
}

bool ProjectListState::hasHolder() const
{
    return !m_holder.isNull();
}

std::optional<HolderPageState::Answer> ProjectListState::take()
{
    if (!m_holder)
        return std::nullopt;
    // Copied, so a load started elsewhere does not change the rows shown here.
    m_projects = m_holder->projects();
    return Answer { m_holder->total(), m_holder->totalPages(), m_holder->currentPage(), m_holder->error() };
}
