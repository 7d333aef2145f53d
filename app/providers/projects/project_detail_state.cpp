/*
 * Holds one project and runs its reload and its delete by awaiting the shared provider, then
 * reading the provider's selection or error. Both methods keep QPointers across the await, because
 * the screen or the provider may go meanwhile.
 */
#include "providers/projects/project_detail_state.h"

#include "providers/projects/project_provider.h"
#include "services/api/api_exceptions.h"

ProjectDetailState::ProjectDetailState(ProjectProvider &projects, Project project, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_projects(&projects)
    , m_receivedId(project.id)
    , m_project(std::move(project))
    , m_loading(true)
{
}

QCoro::Task<std::optional<QString>> ProjectDetailState::reload()
{
    const QPointer<ProjectDetailState> alive(this);
    const QPointer<ProjectProvider> projects = m_projects;
    if (!projects)
        co_return std::nullopt;
    m_loading = true;
    notifyListeners();
    std::optional<QString> failure;
    try {
        co_await projects->loadProjectById(m_receivedId);
    } catch (...) {
        failure = QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
    }
    if (!alive)
        co_return std::nullopt;
    // The provider's selection is shared, so another load may have replaced it; only a project
    // with the received id is taken.
    if (!failure && projects && projects->selectedProject() && projects->selectedProject()->id == m_receivedId)
        m_project = *projects->selectedProject();
    m_loading = false;
    notifyListeners();
    co_return failure;
}

QString ProjectDetailState::deleteQuestion() const
{
    return QStringLiteral("คุณต้องการลบโครงการ \"") + m_project.name + QStringLiteral("\" หรือไม่?");
}

QCoro::Task<Outcome> ProjectDetailState::deleteProject()
{
    const QPointer<ProjectDetailState> alive(this);
    const QPointer<ProjectProvider> projects = m_projects;
    if (!projects || m_loading)
        co_return Outcome {};
    m_loading = true;
    notifyListeners();
    bool deleted = false;
    std::optional<QString> failure;
    try {
        deleted = co_await projects->deleteProject(m_project.id);
    } catch (...) {
        failure = QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
    }
    if (!alive)
        co_return Outcome {};
    // The busy flag stays set after a successful delete, so a second one is refused.
    if (deleted)
        co_return Outcome { true, QStringLiteral("ลบโครงการสำเร็จ") };
    m_loading = false;
    notifyListeners();
    if (failure)
        co_return Outcome { false, *failure };
    // The provider's own wording is preferred; the general text serves when it has none or is
    // gone.
    const std::optional<QString> error = projects ? projects->error() : std::nullopt;
    co_return Outcome { false, error.value_or(QStringLiteral("ไม่สามารถลบโครงการได้")) };
}
