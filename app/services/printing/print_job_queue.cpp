#include "services/printing/print_job_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

PrintJobQueue::Turn::Turn(Turn &&other) noexcept
    : m_queue(std::exchange(other.m_queue, nullptr))
{
}

PrintJobQueue::Turn &PrintJobQueue::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        release();
        m_queue = std::exchange(other.m_queue, nullptr);
    }
    return *this;
}

void PrintJobQueue::Turn::release()
{
    if (PrintJobQueue *queue = std::exchange(m_queue, nullptr))
        queue->handOver();
}

QCoro::Task<PrintJobQueue::Turn> PrintJobQueue::next()
{
    if (m_busy)
        co_await Wait { this }; // resumed by handOver, which keeps the queue busy for this job
    else
        m_busy = true;
    co_return Turn(this);
}

void PrintJobQueue::handOver()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return; // the program is ending: nothing runs the waiting jobs any more
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    // Resumed from the event loop, not inside the ending job's own frame.
    QMetaObject::invokeMethod(
        application, [next] { next.resume(); }, Qt::QueuedConnection);
}

PrintJobQueue &PrintJobQueue::channelQueue()
{
    static PrintJobQueue queue;
    return queue;
}
