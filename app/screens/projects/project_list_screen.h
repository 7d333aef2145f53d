#pragma once
// The back office's project list ("/projects"): one page of projects with the server's paging,
// the name and date filters of ProjectFilterDialog, and the ways to the project form (to create
// one) and the detail (a card's tap); returning from either loads the page again. A view over
// ProjectListState.
#include "providers/projects/project_list_state.h"
#include "screens/projects/record_list_page.h"

#include <QCoroTask>
#include <QList>

namespace core {
class AppScope;
}

class ProjectListScreen final : public RecordListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectListScreen)

public:
    explicit ProjectListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProjectListScreen() override;

    ProjectListState &state() { return m_state; }

private:
    QCoro::Task<void> _showFilterDialog();
    QCoro::Task<void> _createProject();
    QCoro::Task<void> _viewProject(Project project);
    void refresh() override;
    QWidget *makeCard(const Project &project);

    ProjectListState m_state;
    QList<Project> m_shown;
};
