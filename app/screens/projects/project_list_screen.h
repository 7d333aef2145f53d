#pragma once
// The back office's project list ("/projects"): one page of projects with the server's paging,
// the name and date filters of ProjectFilterDialog, and the ways to the project form (to create
// one) and the detail (a card's tap); returning from either loads the page again. A view over
// ProjectListState.
#include "providers/project_list_state.h"
#include "screens/projects/record_list_frame.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class PaginationControls;
class QFrame;
class QPushButton;
class QToolButton;

namespace core {
class AppScope;
}

class ProjectListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectListScreen)

public:
    explicit ProjectListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProjectListScreen() override;

    ProjectListState &state() { return m_state; }
    QToolButton *filterButton() const { return m_frame.filterButton; }
    QPushButton *addButton() const { return m_frame.addButton; }
    PaginationControls *paging() const { return m_frame.paging; }
    // The cards shown, in list order (named "projectCard").
    QList<QFrame *> cards() const;

    QCoro::Task<void> _showFilterDialog();
    QCoro::Task<void> _createProject();
    QCoro::Task<void> _viewProject(Project project);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void run(QCoro::Task<void> task);
    void refresh();
    QWidget *makeCard(const Project &project);

    core::AppScope &m_scope;
    ProjectListState m_state;
    recordlist::Frame m_frame;
    QList<Project> m_shown;
};
