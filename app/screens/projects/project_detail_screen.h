#pragma once
// One project ("/project-detail", the list's card): its name and description, dates, responsible
// worker and time stamps, reloaded from the server as it opens; edit (the form, then a reload when
// it saved) and delete (after a question; the screen then closes with true). A view over
// ProjectDetailState.
#include "providers/projects/project_detail_state.h"
#include "screens/projects/record_list_frame.h"

#include <QCoroTask>
#include <QWidget>

class QToolButton;

namespace core {
class AppScope;
}

class ProjectDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectDetailScreen)

public:
    ProjectDetailScreen(core::AppScope &scope, Project project, QWidget *parent = nullptr);
    ~ProjectDetailScreen() override;

    ProjectDetailState &state() { return m_state; }

private:
    QCoro::Task<void> _loadProjectDetail();
    QCoro::Task<void> _editProject();
    QCoro::Task<void> _deleteProject();
    void run(QCoro::Task<void> task);
    void refresh();

    core::AppScope &m_scope;
    ProjectDetailState m_state;
    recordlist::DetailFrame m_frame;
};
