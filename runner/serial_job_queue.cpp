/*
 * Hands jobs from any posting thread to one worker. post() appends under m_lock and wakes run(),
 * which takes a job out under the lock but runs it unlocked, so posting never waits for a printer
 * call. Popping a job and setting m_running happen under one lock, so isBusy() sees no gap between
 * waiting and running.
 */
#include "serial_job_queue.h"

#include "core/console_log.h"

#include <exception>

SerialJobQueue::SerialJobQueue(QString name)
    : m_name(std::move(name))
{
}

SerialJobQueue::~SerialJobQueue()
{
    shutdown();
}

bool SerialJobQueue::post(Job job)
{
    {
        const std::lock_guard guard(m_lock);
        if (m_stopping)
            return false;
        m_jobs.push_back(std::move(job));
        // The thread starts with the first job, so an idle plug-in holds none.
        if (!m_thread.joinable())
            m_thread = std::thread(&SerialJobQueue::run, this);
    }
    m_wake.notify_one();
    return true;
}

void SerialJobQueue::shutdown()
{
    // Declared outside the locked block: destroying a job runs its captures' destructors, which
    // must not happen while m_lock is held.
    std::deque<Job> dropped;
    {
        const std::lock_guard guard(m_lock);
        m_stopping = true;
        dropped.swap(m_jobs);
    }
    m_wake.notify_all();
    // Not joinable when no job was ever posted or an earlier shutdown() has joined.
    if (m_thread.joinable())
        m_thread.join();
    // The dropped jobs are destroyed here, on the caller's thread, after the worker has ended.
}

bool SerialJobQueue::isBusy() const
{
    const std::lock_guard guard(m_lock);
    return m_running || !m_jobs.empty();
}

void SerialJobQueue::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = true;
        }
        try {
            job();
        } catch (const std::exception &error) {
            core::Logger(m_name).failure(QString::fromUtf8(error.what()));
        } catch (...) {
            core::Logger(m_name).failure(QStringLiteral("unknown failure in a printer job"));
        }
        // Frees the captures before m_running falls, so they are gone once isBusy() turns false.
        job = nullptr;
        const std::lock_guard guard(m_lock);
        m_running = false;
    }
}
