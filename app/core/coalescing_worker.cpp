#include "core/coalescing_worker.h"

#include "core/console_log.h"
#include "core/release_aside.h"

#include <QCoroFuture>
#include <exception>

namespace core {

CoalescingWorker::CoalescingWorker(QString owner)
    : m_owner(std::move(owner))
{
    // One thread that lives as long as the worker: the jobs never run side by side, and no job
    // is handed to a thread that is just ending after an idle spell.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

CoalescingWorker::~CoalescingWorker()
{
    waitForDone();
}

void CoalescingWorker::post(Job job)
{
    bool start = false;
    Job replaced;
    {
        QMutexLocker lock(&m_mutex);
        if (m_waiting)
            ++m_replaced;
        replaced = std::exchange(m_waiting, std::move(job));
        ++m_asked;
        start = !m_draining;
        m_draining = true;
    }
    // The replaced job may hold the last copy of a large state (a count of 10,000 lines): it is
    // freed on a worker, not between two scans.
    if (replaced)
        core::releaseAside(std::move(replaced));
    // A drain already queued or running takes the waiting job before it ends: the order of the
    // jobs is the drain's, not the pool's.
    if (start)
        m_pool.start([this] { drain(); });
}

void CoalescingWorker::drain()
{
    QMutexLocker lock(&m_mutex);
    while (m_waiting) {
        const Job job = std::exchange(m_waiting, Job());
        // The job holds every change asked up to now, so its end covers every number up to this.
        const quint64 number = m_asked;
        lock.unlock();
        runOne(job);
        lock.relock();
        m_ended = number;
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if (it->number <= m_ended) {
                it->done.finish();
                it = m_waiters.erase(it);
            } else {
                ++it;
            }
        }
    }
    m_draining = false;
    m_idle.wakeAll();
}

void CoalescingWorker::runOne(const Job &job) const
{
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
    QFuture<void> done;
    {
        QMutexLocker lock(&m_mutex);
        if (m_ended >= m_asked)
            co_return;
        Waiter waiter { m_asked, QPromise<void>() };
        waiter.done.start();
        done = waiter.done.future();
        m_waiters.push_back(std::move(waiter));
    }
    co_await done;
}

void CoalescingWorker::waitForDone()
{
    {
        QMutexLocker lock(&m_mutex);
        while (m_draining)
            m_idle.wait(&m_mutex);
    }
    // The drain has returned its lock; let its task end before the pool or anything it used goes.
    m_pool.waitForDone();
}

int CoalescingWorker::replacedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_replaced;
}

} // namespace core
