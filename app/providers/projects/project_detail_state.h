#pragma once
// What the project detail decides: the project on show (the one received, replaced by each
// successful reload by its id through the application-wide ProjectProvider; a failed reload keeps
// it), the busy flag of a reload or a delete, the delete's question and the message it ends with.
// Owned by its screen.
#include "core/change_notifier.h"
#include "models/projects/project.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class ProjectProvider;

class ProjectDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectDetailState)

public:
    ProjectDetailState(ProjectProvider &projects, Project project, QObject *parent = nullptr);

    const Project &project() const { return m_project; }
    bool isLoading() const { return m_loading; }

    // Reloads the received project by its id; a failure the call raises is answered as the
    // snack bar's text (none otherwise).
    QCoro::Task<std::optional<QString>> reload();
    // "คุณต้องการลบโครงการ "…" หรือไม่?"
    QString deleteQuestion() const;
    QCoro::Task<Outcome> deleteProject();

private:
    QPointer<ProjectProvider> m_projects;
    qint64 m_receivedId = 0;
    Project m_project;
    bool m_loading = false;
};
