#include "core/coalescing_worker.h"

#include "core/console_log.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace core {

CoalescingWorker::CoalescingWorker(QString owner)
    : m_owner(std::move(owner))
{
    // One thread: the jobs run in the order they were asked, never side by side.
    m_pool.setMaxThreadCount(1);
}

CoalescingWorker::~CoalescingWorker()
{
    m_pool.waitForDone();
}

void CoalescingWorker::post(Job job)
{
    bool queued = false;
    {
        QMutexLocker lock(&m_mutex);
        queued = bool(m_waiting);
        if (queued)
            ++m_replaced;
        m_waiting = std::move(job);
    }
    // A run is already queued for the waiting job: it takes this one instead when it starts.
    if (!queued)
        m_pool.start([this] { runWaiting(); });
}

void CoalescingWorker::runWaiting()
{
    Job job;
    {
        QMutexLocker lock(&m_mutex);
        job = std::exchange(m_waiting, Job());
    }
    if (!job)
        return;
    try {
        job();
    } catch (const std::exception &e) {
        Logger(m_owner).failure(QString::fromUtf8(e.what()));
    } catch (...) {
        Logger(m_owner).failure(QStringLiteral("unknown failure in a background write"));
    }
}

QCoro::Task<void> CoalescingWorker::flush()
{
    // The pool runs its tasks in order on its one thread, so this empty one ends after every run
    // queued before it, and each of those took the job waiting when it started.
    QFuture<void> done = QtConcurrent::run(&m_pool, [] {});
    co_await done;
}

void CoalescingWorker::waitForDone()
{
    m_pool.waitForDone();
}

int CoalescingWorker::replacedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_replaced;
}

} // namespace core
