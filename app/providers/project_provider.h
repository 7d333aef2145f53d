#pragma once
// The application-wide holder of projects: the page of projects last loaded with its filters,
// the project last loaded by id, and the creation, change and removal of one (each followed by a
// reload of page 1 with the same filters). One busy flag covers every operation. A list load
// asked for while other work runs waits for that work to end and then runs, unless a later list
// load was asked for meanwhile (that one runs instead): the list always follows the page and
// filters asked last. No operation throws: a failure ends in error(), worded for the user, and
// the changing operations answer false. Lives as long as the application.
#include "core/change_notifier.h"
#include "models/project.h"
#include "services/project_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class ProjectProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectProvider)

public:
    static constexpr int kDefaultPageSize = ProjectService::kPageSize;

    explicit ProjectProvider(QObject *parent = nullptr);
    ~ProjectProvider() override;

    const QList<Project> &projects() const { return m_projects; }
    bool isLoading() const { return m_running > 0; }
    const std::optional<QString> &error() const { return m_error; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    int total() const { return m_total; }
    const ProjectFilters &filters() const { return m_filters; }
    const std::optional<Project> &selectedProject() const { return m_selected; }

    QCoro::Task<void> loadProjects(
        int page = 1, int perPage = kDefaultPageSize, ProjectFilters filters = ProjectFilters {});
    // Page 1 of the default size with the stored filters.
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadProjectById(qint64 id);
    // `project`'s name, description, dates and worker id are sent (its id is not).
    QCoro::Task<bool> createProject(Project project);
    QCoro::Task<bool> updateProject(qint64 id, Project project);
    QCoro::Task<bool> deleteProject(qint64 id);

Q_SIGNALS:
    // The holder's work has ended (also sent as the holder goes, so no waiter is left behind).
    void idle();

protected:
    // For the holder's own operations: the busy count, the cleared error and the notifications.
    void begin(bool notifyNow);
    void finish();
    // Waits while other work runs; false when the holder went or a later list load was asked for.
    QCoro::Task<bool> waitForTurn(quint64 ticket);
    bool closing() const { return m_closing; }

private:
    enum class Change { create, update, remove };
    QCoro::Task<bool> change(Change kind, qint64 id, Project project);

    ProjectService m_service;
    QList<Project> m_projects;
    int m_running = 0;
    bool m_closing = false;
    std::optional<QString> m_error;
    int m_currentPage = 1;
    int m_totalPages = 1;
    int m_total = 0;
    ProjectFilters m_filters;
    std::optional<Project> m_selected;
    quint64 m_listAsked = 0;
    int m_waiting = 0; // list loads waiting for their turn
};
