#pragma once
// The application-wide holder of projects: the page of projects last loaded with its filters,
// the project last loaded by id, and the creation, change and removal of one (each followed by a
// reload of page 1 with the same filters). One busy flag covers every operation. A list load
// asked for while other work runs waits for that work to end and then runs, unless a later list
// load was asked for meanwhile (that one runs instead): the list always follows the page and
// filters asked last. No operation throws: a failure ends in error(), worded for the user, and
// the changing operations answer false. Lives as long as the application.
#include "models/projects/project.h"
#include "providers/shared/busy_holder.h"
#include "services/projects/project_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class ProjectProvider final : public BusyHolder
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectProvider)

public:
    static constexpr int kDefaultPageSize = ProjectService::kPageSize;

    explicit ProjectProvider(QObject *parent = nullptr);
    ~ProjectProvider() override;

    const QList<Project> &projects() const { return m_projects; }
    int currentPage() const { return m_pages.currentPage; }
    int totalPages() const { return m_pages.totalPages; }
    int total() const { return m_pages.total; }
    const ProjectFilters &filters() const { return m_filters; }
    const std::optional<Project> &selectedProject() const { return m_selected; }
    const QList<Requisition> &projectRequisitions() const { return m_projectRequisitions; }
    const QList<RequisitionItem> &projectRequisitionItems() const { return m_projectItems; }

    QCoro::Task<void> loadProjects(
        int page = 1, int perPage = kDefaultPageSize, ProjectFilters filters = ProjectFilters {});
    // Page 1 of the default size with the stored filters.
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadProjectById(qint64 id);
    // `project`'s name, description, dates and worker id are sent (its id is not).
    QCoro::Task<bool> createProject(Project project);
    QCoro::Task<bool> updateProject(qint64 id, Project project);
    QCoro::Task<bool> deleteProject(qint64 id);
    // The project's requisitions (filtered by status and type when given) / its requisitioned
    // lines; a failure empties the list.
    QCoro::Task<void> loadProjectRequisitions(
        qint64 projectId, std::optional<QString> status = std::nullopt, std::optional<qint64> type = std::nullopt);
    QCoro::Task<void> loadProjectRequisitionItems(qint64 projectId);

private:
    enum class Change { create, update, remove };
    QCoro::Task<bool> change(Change kind, qint64 id, Project project);

    ProjectService m_service;
    QList<Project> m_projects;
    HolderPageFigures m_pages;
    ProjectFilters m_filters;
    std::optional<Project> m_selected;
    QList<Requisition> m_projectRequisitions;
    QList<RequisitionItem> m_projectItems;
};
