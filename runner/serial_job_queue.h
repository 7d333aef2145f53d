#pragma once
// One worker thread that runs jobs one after another in the order they were posted (the printer
// handle's calls never interleave). shutdown() drops the jobs not yet started, waits for the
// running one and ends the thread; the destructor does the same.
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SerialJobQueue final
{
public:
    using Job = std::function<void()>;

    explicit SerialJobQueue(QString name);
    ~SerialJobQueue();
    SerialJobQueue(const SerialJobQueue &) = delete;
    SerialJobQueue &operator=(const SerialJobQueue &) = delete;

    // False (the job is dropped) once shutdown has begun.
    bool post(Job job);
    void shutdown();
    // True while a job runs or waits.
    bool isBusy() const;

private:
    void run();

    QString m_name;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    bool m_running = false;
    std::thread m_thread;
};
