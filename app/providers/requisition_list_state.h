#pragma once
// What the requisition list decides: the page and page size asked for, the status, type and
// project filters, the project choices of the filter dialog, the copy of the page shown (taken
// from the application-wide RequisitionProvider after each load; an answer overtaken by a later
// load is dropped), and its faces. Owned by its screen.
#include "core/change_notifier.h"
#include "models/project.h"
#include "models/requisition.h"
#include "providers/paged_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class ProjectProvider;
class RequisitionProvider;

class RequisitionListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionListState)

public:
    enum class Face { loading, failed, empty, rows };
    struct Filters
    {
        std::optional<QString> status;
        std::optional<qint64> type;
        std::optional<qint64> projectId;
        bool operator==(const Filters &) const = default;
    };

    RequisitionListState(RequisitionProvider &requisitions, ProjectProvider &projects, QObject *parent = nullptr);

    Face face() const;
    const QList<Requisition> &requisitions() const { return m_requisitions; }
    const QList<Project> &projectChoices() const { return m_projectChoices; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    int page() const { return m_page; }
    int perPage() const { return m_perPage; }
    int totalItems() const { return m_totalItems; }
    int totalPages() const { return m_totalPages; }
    const Filters &filters() const { return m_filters; }
    bool isFiltered() const { return m_filters.status || m_filters.type || m_filters.projectId; }

    QCoro::Task<void> loadProjects();
    QCoro::Task<void> load();
    QCoro::Task<void> changePage(int page);
    QCoro::Task<void> changePerPage(int perPage);
    QCoro::Task<void> applyFilters(Filters filters);
    QCoro::Task<void> clearFilters();

private:
    QPointer<RequisitionProvider> m_holder;
    QPointer<ProjectProvider> m_projects;
    LatestRequest m_latest;
    QList<Requisition> m_requisitions;
    QList<Project> m_projectChoices;
    bool m_loading = true;
    std::optional<QString> m_error;
    int m_page = 1;
    int m_perPage = 10;
    int m_totalItems = 0;
    int m_totalPages = 0;
    Filters m_filters;
};
