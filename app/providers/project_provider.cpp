/*
 * Runs project requests through the service and stores what comes back for listeners to read. Work
 * is counted in by begin() and out by finish(). List loads first queue in waitForTurn() until that
 * count is zero, while loads by id and changes start at once and may overlap. After each await the
 * holder's existence is checked before its members are touched.
 */
#include "providers/project_provider.h"

#include "services/api_exceptions.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

ProjectProvider::ProjectProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

ProjectProvider::~ProjectProvider()
{
    // Set before the signal: QPointer is cleared only in ~QObject, so a waiter resumed by this
    // emit still sees a live pointer and stops because of this flag.
    m_closing = true;
    Q_EMIT idle();
}

void ProjectProvider::begin(bool notifyNow)
{
    ++m_running;
    m_error.reset();
    // The deferred form lets the caller return before listeners run; the timer is bound to this
    // object, so it dies with it.
    if (notifyNow)
        notifyListeners();
    else
        QTimer::singleShot(0, this, &ProjectProvider::notifyListeners);
}

void ProjectProvider::finish()
{
    m_running = std::max(0, m_running - 1);
    // Waking waiters later, from the event loop, matters to refresh(): called straight after
    // finish(), it must still find them counted in m_waiting.
    if (m_running == 0)
        QTimer::singleShot(0, this, &ProjectProvider::idle);
}

QCoro::Task<bool> ProjectProvider::waitForTurn(quint64 ticket)
{
    const QPointer<ProjectProvider> alive(this);
    // A loop, since other work may begin between the end of one operation and the wake-up. With
    // tickets 4 and 5 waiting, 4 wakes, sees m_listAsked at 5 and gives up, and 5 goes on.
    while (m_running > 0) {
        ++m_waiting;
        co_await qCoro(this, &ProjectProvider::idle);
        if (!alive || m_closing)
            co_return false;
        --m_waiting;
        if (ticket != m_listAsked)
            co_return false;
    }
    co_return ticket == m_listAsked;
}

QCoro::Task<void> ProjectProvider::loadProjects(int page, int perPage, ProjectFilters filters)
{
    const QPointer<ProjectProvider> alive(this);
    const quint64 ticket = ++m_listAsked;
    if (!co_await waitForTurn(ticket))
        co_return;
    begin(true);
    // Emptied before the request, so a failed load leaves no rows of the earlier page, though the
    // page figures stay as they were.
    m_projects.clear();
    notifyListeners();
    m_filters = filters;
    std::optional<PaginationResponse<Project>> answer;
    std::optional<QString> failure;
    try {
        answer = co_await m_service.getProjects(page, perPage, filters);
    } catch (...) {
        if (!alive)
            co_return;
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    if (answer) {
        m_projects = answer->data();
        m_currentPage = answer->pagination().currentPage();
        m_totalPages = answer->pagination().totalPages();
        m_total = answer->pagination().total();
    } else {
        m_error = QStringLiteral("ไม่สามารถโหลดรายการโครงการได้: ") + failure.value_or(QString());
    }
    finish();
    notifyListeners();
}

QCoro::Task<void> ProjectProvider::refresh()
{
    // A list load asked for while the change ran is newer than this reload: it runs instead.
    if (m_waiting > 0)
        co_return;
    co_await loadProjects(1, kDefaultPageSize, m_filters);
}

QCoro::Task<void> ProjectProvider::loadProjectById(qint64 id)
{
    const QPointer<ProjectProvider> alive(this);
    begin(false);
    std::optional<Project> found;
    std::optional<QString> failure;
    try {
        found = co_await m_service.getProjectById(id);
    } catch (...) {
        if (!alive)
            co_return;
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    // A failure stores nullopt, which drops the earlier selection.
    m_selected = found;
    if (!found)
        m_error = QStringLiteral("ไม่สามารถโหลดข้อมูลโครงการได้: ") + failure.value_or(QString());
    finish();
    notifyListeners();
}

QCoro::Task<bool> ProjectProvider::change(Change kind, qint64 id, Project project)
{
    const QPointer<ProjectProvider> alive(this);
    begin(kind == Change::remove);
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
    // Must come before refresh(): its list load waits for the count to reach zero and would
    // otherwise wait for this very change.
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
    // The result stays true even if this reload fails; that failure shows only in error().
    co_await refresh();
    co_return true;
}

QCoro::Task<bool> ProjectProvider::createProject(Project project)
{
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
