#pragma once
// Runs one owner's background writes on a thread of their own, one at a time and in the order
// they were asked, where only the newest state matters: a job asked while another waits to start
// replaces the waiting one (it carries everything the older one would have written). The UI
// thread only hands over a job; flush() awaits every job asked before it. Destroying the worker
// waits for the jobs still waiting or running, so a last write on close is never lost. Owned by
// the holder whose state it writes (the stock count's "counting_cache").
#include <QCoroTask>
#include <QMutex>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>
#include <functional>
#include <vector>

namespace core {

class CoalescingWorker final
{
public:
    using Job = std::function<void()>;

    // `owner` names the console lines of a job that throws.
    explicit CoalescingWorker(QString owner);
    ~CoalescingWorker();
    CoalescingWorker(const CoalescingWorker &) = delete;
    CoalescingWorker &operator=(const CoalescingWorker &) = delete;

    // Queues the job, replacing one that has not started yet. What it throws is logged.
    void post(Job job);
    // Completes once every job posted before the call has ended (at once when none is waiting).
    QCoro::Task<void> flush();
    // The same, blocking the calling thread: for a close that cannot await.
    void waitForDone();

    // How many posted jobs were replaced before they started (for the tests and the figures).
    int replacedCount() const;

private:
    // A flush waiting for the job of that number (or a later one that replaced it) to end.
    struct Waiter
    {
        quint64 number;
        QPromise<void> done;
    };

    void drain();
    void runOne(const Job &job) const;

    QString m_owner;
    QThreadPool m_pool;
    mutable QMutex m_mutex;
    QWaitCondition m_idle;
    Job m_waiting; // the job asked last and not started; empty when none
    quint64 m_asked = 0; // the number of the last job posted
    quint64 m_ended = 0; // the number of the last job that ended (it covers every one before)
    bool m_draining = false; // a drain is queued or running
    std::vector<Waiter> m_waiters;
    int m_replaced = 0;
};

} // namespace core
