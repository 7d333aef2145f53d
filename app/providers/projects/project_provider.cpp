/*
 * Performs project requests on top of BusyHolder, which supplies the turn-taking, busy state and
 * notifications, and keeps the answers for listeners. List loads take a ticket and wait their
 * turn; the other loads and the changes start without waiting. A change that succeeds is followed
 * by a list reload before its task completes.
 */
#include "providers/projects/project_provider.h"

#include "services/api/api_exceptions.h"

#include <QPointer>

ProjectProvider::ProjectProvider(QObject *parent)
    : BusyHolder(parent)
{
}

ProjectProvider::~ProjectProvider()
{
    closeWaiters();
}

QCoro::Task<void> ProjectProvider::loadProjects(int page, int perPage, ProjectFilters filters)
{
    // The ticket is taken before waiting, so a load asked for later can outdate this one while it
    // waits.
    const quint64 ticket = askList();
    if (!co_await waitForTurn(ticket))
        co_return;
    startListLoad(m_projects);
    // Stored before the answer is known, so a refresh() after a failed load still uses the filters
    // asked for.
    m_filters = filters;
    const Attempt<PaginationResponse<Project>> got = co_await attempt(m_service.getProjects(page, perPage, filters));
    // When gone is set the holder no longer exists, so no member may be touched from here on.
    if (got.gone)
        co_return;
    endListLoad(got, m_projects, m_pages, QStringLiteral("ไม่สามารถโหลดรายการโครงการได้: "));
}

QCoro::Task<void> ProjectProvider::refresh()
{
    // A list load asked for while the change ran is newer than this reload: it runs instead.
    if (listWaiting())
        co_return;
    co_await loadProjects(1, kDefaultPageSize, m_filters);
}

QCoro::Task<void> ProjectProvider::loadProjectById(qint64 id)
{
    start(false);
    const Attempt<Project> got = co_await attempt(m_service.getProjectById(id));
    if (got.gone)
        co_return;
    // On failure the answer is empty, and the earlier selection is dropped with it.
    m_selected = got.answer;
    if (!got.answer)
        m_error = QStringLiteral("ไม่สามารถโหลดข้อมูลโครงการได้: ") + got.failure;
    finish();
    notifyListeners();
}

QCoro::Task<bool> ProjectProvider::change(Change kind, qint64 id, Project project)
{
    const QPointer<ProjectProvider> alive(this);
    start(kind == Change::remove);
    std::optional<QString> failure;
    try {
        switch (kind) {
        case Change::create:
            co_await m_service.createProject(std::move(project));
            break;
        case Change::update:
            co_await m_service.updateProject(id, std::move(project));
            break;
        case Change::remove:
            co_await m_service.deleteProject(id);
            break;
        }
    } catch (...) {
        if (!alive)
            co_return false;
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return false;
    // The change has to be counted out before refresh(), whose list load waits for running work
    // and would otherwise wait for this change.
    finish();
    if (failure) {
        const QString prefix = kind == Change::create ? QStringLiteral("ไม่สามารถสร้างโครงการได้: ")
            : kind == Change::update ? QStringLiteral("ไม่สามารถแก้ไขโครงการได้: ")
                                     : QStringLiteral("ไม่สามารถลบโครงการได้: ");
        m_error = prefix + *failure;
        notifyListeners();
        co_return false;
    }
    notifyListeners();
    // A failed reload does not turn the result false: the change itself succeeded, and only
    // error() tells of the reload.
    co_await refresh();
    co_return true;
}

QCoro::Task<bool> ProjectProvider::createProject(Project project)
{
    // The id is a filler; the create branch does not read it.
    return change(Change::create, 0, std::move(project));
}

QCoro::Task<bool> ProjectProvider::updateProject(qint64 id, Project project)
{
    return change(Change::update, id, std::move(project));
}

QCoro::Task<bool> ProjectProvider::deleteProject(qint64 id)
{
    return change(Change::remove, id, Project {});
}

QCoro::Task<void> ProjectProvider::loadProjectRequisitions(
    qint64 projectId, std::optional<QString> status, std::optional<qint64> type)
{
    // No ticket is taken here, so of two overlapping loads the one that finishes last fills the
    // list, whichever project it was for.
    start(false);
    const Attempt<QList<Requisition>> got = co_await attempt(m_service.getProjectRequisitions(projectId, status, type));
    if (got.gone)
        co_return;
    m_projectRequisitions = got.answer.value_or(QList<Requisition>());
    if (!got.answer)
        m_error = QStringLiteral("ไม่สามารถโหลดรายการเบิกของโครงการได้: ") + got.failure;
    finish();
    notifyListeners();
}

QCoro::Task<void> ProjectProvider::loadProjectRequisitionItems(qint64 projectId)
{
    start(false);
    const Attempt<QList<RequisitionItem>> got = co_await attempt(m_service.getProjectRequisitionItems(projectId));
    if (got.gone)
        co_return;
    // A failure gives an empty list, so lines of an earlier project do not remain beside the
    // error.
    m_projectItems = got.answer.value_or(QList<RequisitionItem>());
    if (!got.answer)
        m_error = QStringLiteral("ไม่สามารถโหลดรายการสินค้าที่เบิกของโครงการได้: ") + got.failure;
    finish();
    notifyListeners();
}
