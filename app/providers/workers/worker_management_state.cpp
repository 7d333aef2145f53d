/*
 * Stands between the worker list screen and the two providers it reads. It keeps no worker data:
 * rows, error and paging are read from the holder at each call, and a change of either provider is
 * passed on as its own. The one thing it remembers is the status filter, which chooseFilter() sets
 * and search() sends along. Loads and changes return the holder's task directly, so their results
 * and their refusals while busy are the holder's.
 */
#include "providers/workers/worker_management_state.h"

#include "providers/login/auth_provider.h"
#include "providers/workers/worker_provider.h"

WorkerManagementState::WorkerManagementState(WorkerProvider &workers, AuthProvider &auth, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_workers(workers)
    , m_auth(auth)
{
    connect(&m_workers, &core::ChangeNotifier::changed, this, &WorkerManagementState::notifyListeners);
    connect(&m_auth, &core::ChangeNotifier::changed, this, &WorkerManagementState::notifyListeners);
}

WorkerManagementState::Face WorkerManagementState::face() const
{
    // Loading and failure get a face only while there are no rows. With 20 workers held and a
    // failed loadMore(), the face stays rows and the message is read through error().
    const bool empty = m_workers.workers().isEmpty();
    if (m_workers.isLoading() && empty)
        return Face::loading;
    if (m_workers.error() && empty)
        return Face::failed;
    return empty ? Face::empty : Face::rows;
}

const QList<Worker> &WorkerManagementState::workers() const
{
    return m_workers.workers();
}

const std::optional<QString> &WorkerManagementState::error() const
{
    return m_workers.error();
}

bool WorkerManagementState::hasMorePages() const
{
    return m_workers.currentPage() < m_workers.totalPages();
}

bool WorkerManagementState::canManage() const
{
    return m_auth.isAdminRole() || m_auth.isManagerRole();
}

QCoro::Task<void> WorkerManagementState::loadAll()
{
    return m_workers.loadWorkers();
}

QCoro::Task<void> WorkerManagementState::search(QString text)
{
    // An empty text goes on as a search that is set but empty, whereas loadAll() passes no search
    // at all.
    return m_workers.loadWorkers(1, text, m_statusFilter);
}

QCoro::Task<void> WorkerManagementState::chooseFilter(std::optional<bool> filter, QString text)
{
    // Must come first, since search() reads the member.
    m_statusFilter = filter;
    return search(std::move(text));
}

QCoro::Task<void> WorkerManagementState::loadMore()
{
    return m_workers.loadMore();
}

QCoro::Task<void> WorkerManagementState::refresh()
{
    return m_workers.refresh();
}

QCoro::Task<bool> WorkerManagementState::create(QString name, QString phone)
{
    return m_workers.createWorker(std::move(name), std::move(phone));
}

QCoro::Task<bool> WorkerManagementState::update(qint64 workerId, QString name, QString phone, bool isActive)
{
    return m_workers.updateWorker(workerId, std::move(name), std::move(phone), isActive);
}

QCoro::Task<bool> WorkerManagementState::remove(qint64 workerId)
{
    return m_workers.deleteWorker(workerId);
}

QString WorkerManagementState::changeFailureText() const
{
    return m_workers.error().value_or(QStringLiteral("เกิดข้อผิดพลาด"));
}
