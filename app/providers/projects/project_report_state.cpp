/*
 * Drives a report on one project: loadProjects() fetches the projects to choose from,
 * selectProject() and the filter setters store a choice and run load(), and load() copies the
 * provider's answer. The kind given at construction decides which request is sent and which list
 * counts as rows. face() derives the view from the busy flag, error, project and rows.
 */
#include "providers/projects/project_report_state.h"

#include "providers/projects/project_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <QMap>

ProjectReportState::ProjectReportState(ProjectProvider &projects, Kind kind, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_projects(&projects)
    , m_kind(kind)
{
}

ProjectReportState::Face ProjectReportState::face() const
{
    // The order sets the priority: a running load hides an old error, and an error hides rows that
    // are still held.
    if (m_busy)
        return Face::loading;
    if (m_error)
        return Face::failed;
    if (!m_project)
        return Face::noProject;
    const bool any = m_kind == Kind::requisitions ? !m_requisitions.isEmpty() : !m_items.isEmpty();
    return any ? Face::rows : Face::empty;
}

QCoro::Task<void> ProjectReportState::loadProjects()
{
    const QPointer<ProjectReportState> alive(this);
    const QPointer<ProjectProvider> projects = m_projects;
    if (!projects)
        co_return;
    m_busy = true;
    m_error.reset();
    notifyListeners();
    std::optional<QString> failure;
    try {
        co_await projects->loadProjects();
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    // The provider keeps service failures in error() instead of throwing, so its error is copied
    // even when nothing was caught. The catch path leaves the earlier choices in place.
    if (!failure && projects) {
        m_choices = projects->projects();
        m_error = projects->error();
    } else {
        m_error = failure;
    }
    m_busy = false;
    notifyListeners();
}

QCoro::Task<void> ProjectReportState::selectProject(Project project)
{
    m_project = std::move(project);
    // Cleared before loading, so the previous project's rows cannot appear under the new one, even
    // if the load fails with an exception.
    m_requisitions.clear();
    m_items.clear();
    return load();
}

QCoro::Task<void> ProjectReportState::load()
{
    const QPointer<ProjectReportState> alive(this);
    const QPointer<ProjectProvider> projects = m_projects;
    if (!projects || !m_project)
        co_return;
    m_busy = true;
    m_error.reset();
    notifyListeners();
    const qint64 id = m_project->id;
    std::optional<QString> failure;
    try {
        if (m_kind == Kind::requisitions)
            co_await projects->loadProjectRequisitions(id, m_status, m_type);
        else
            co_await projects->loadProjectRequisitionItems(id);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    if (!failure && projects) {
        // The holder's lists hold the answer that came last.
        m_requisitions = projects->projectRequisitions();
        // Both lists are copied whatever the kind; face() looks only at the one that belongs to
        // this report.
        m_items = projects->projectRequisitionItems();
        m_error = projects->error();
    } else {
        m_error = failure;
    }
    m_busy = false;
    notifyListeners();
}

QCoro::Task<void> ProjectReportState::setStatusFilter(std::optional<QString> status)
{
    // With no project chosen, load() returns at once, but the filter is kept and applies when one
    // is selected.
    m_status = std::move(status);
    return load();
}

QCoro::Task<void> ProjectReportState::setTypeFilter(std::optional<qint64> type)
{
    m_type = type;
    return load();
}

QCoro::Task<void> ProjectReportState::clearFilters()
{
    m_status.reset();
    m_type.reset();
    return load();
}

QList<ProjectReportState::ItemGroup> ProjectReportState::groupByProduct(const QList<RequisitionItem> &items)
{
    QMap<qint64, ItemGroup> groups; // ordered by product id
    for (const RequisitionItem &item : items) {
        ItemGroup &group = groups[item.productId];
        // The map creates an empty group on first access, so having no lines marks a new one; its
        // title comes from that first line.
        if (group.lines.isEmpty()) {
            group.productId = item.productId;
            group.title = item.productName.value_or(QStringLiteral("สินค้า #") + QString::number(item.productId));
        }
        group.lines.append(item);
        // Adds base quantities rather than qty, as lines may use different packagings. Products 7,
        // 3, 7 with base quantities 2, 5, 4 give product 3 with 5, then product 7 with 6.
        group.total += item.baseQuantity();
    }
    QList<ItemGroup> ordered;
    for (ItemGroup &group : groups) {
        // Taking the first line is valid because each group received at least one above; its unit
        // labels the whole total.
        group.totalText = numfmt::formatQuantity(group.total) + u' '
            + group.lines.constFirst().unit.value_or(QStringLiteral("หน่วย"));
        ordered.append(group);
    }
    return ordered;
}

QString ProjectReportState::lineText(const RequisitionItem &item)
{
    // An empty packaging name counts as none and falls back to the item's unit, then to the
    // general word.
    const QString unit = item.packagingName && !item.packagingName->isEmpty()
        ? *item.packagingName
        : item.unit.value_or(QStringLiteral("หน่วย"));
    return numfmt::formatQuantity(item.qty) + u' ' + unit;
}

QString ProjectReportState::lineBaseText(const RequisitionItem &item)
{
    // Without a quantity per package there is no conversion to show, so the text is empty.
    if (!item.quantityPerPackage)
        return {};
    return QStringLiteral("= ") + numfmt::formatQuantity(item.baseQuantity()) + u' '
        + item.unit.value_or(QStringLiteral("หน่วย"));
}

QString ProjectReportState::lineStatusText(const std::optional<QString> &status)
{
    // An unset optional equals neither literal, so a missing status gets the last text, as other
    // values do.
    if (status == u"draft")
        return QStringLiteral("ร่าง");
    if (status == u"approved")
        return QStringLiteral("อนุมัติ");
    return QStringLiteral("คืน");
}
