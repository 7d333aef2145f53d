#pragma once
// The one queue in front of the receipt printer: a print job (connect, drawer pulse, strips; a
// test page; a QR slip) holds a turn from its first call to its last answer, and the next job
// starts only when the turn ends, in the order the turns were asked for. So a drawer command or
// another job's strips never land between a job's strips, and a connect (which makes the host
// close and reopen its port) never runs under a job still printing. Lives on the UI thread.
#include <QCoroTask>

#include <coroutine>
#include <deque>

class PrintJobQueue final
{
public:
    PrintJobQueue() = default;
    PrintJobQueue(const PrintJobQueue &) = delete;
    PrintJobQueue &operator=(const PrintJobQueue &) = delete;

    // Held while a job runs; the next waiting job starts when it is released or destroyed.
    class Turn final
    {
    public:
        Turn() = default;
        Turn(Turn &&other) noexcept;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn() { release(); }

        bool held() const { return m_queue != nullptr; }
        void release();

    private:
        friend class PrintJobQueue;
        explicit Turn(PrintJobQueue *queue)
            : m_queue(queue)
        {
        }
        PrintJobQueue *m_queue = nullptr;
    };

    // Completes once every turn asked for earlier has ended.
    QCoro::Task<Turn> next();

    bool busy() const { return m_busy; }
    qsizetype waiting() const { return qsizetype(m_waiting.size()); }

    // The queue of the printer channel, shared by every PrinterService.
    static PrintJobQueue &channelQueue();

private:
    struct Wait
    {
        PrintJobQueue *queue;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { queue->m_waiting.push_back(waiter); }
        void await_resume() const noexcept { }
    };

    void handOver();

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};
