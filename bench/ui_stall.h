#pragma once
// The UI-thread stall of a job: the longest gap between two ticks of a 1 ms timer on this
// thread's event loop while the job runs to its end, as a window would feel it. Registered as
// "BM_UiStall/<job>", its figure (manual time) is that gap; "job_ms" is how long the job took.
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace uistall {

// Ticks every millisecond and keeps the longest gap between two ticks.
class TickMeter final
{
public:
    TickMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // The longest gap so far, the one still open included, in milliseconds.
    double stop()
    {
        tick();
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Settled
{
    bool done = false;
    std::exception_ptr failure;
};

inline QCoro::Task<void> settle(QCoro::Task<void> task, std::shared_ptr<Settled> settled, QEventLoop *loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        settled->failure = std::current_exception();
    }
    settled->done = true;
    loop->quit();
}

// Runs the task to its end on an event loop; false when it failed or did not end within the limit
// (QCoro::waitFor would wait for ever on a task that failed).
inline bool runToEnd(QCoro::Task<void> task, std::chrono::milliseconds limit)
{
    QEventLoop loop;
    auto settled = std::make_shared<Settled>();
    QCoro::Task<void> watching = settle(std::move(task), settled, &loop);
    if (!settled->done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return settled->done && !settled->failure;
}

// Runs the event loop until `done` (a load started by a setter) or the limit.
inline void waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// One measured run: `prepare` (not measured) sets up, `job` starts the work, `check` says whether
// it ended as it should. The iteration's time is the longest stall.
struct Job
{
    std::function<void()> prepare;
    std::function<QCoro::Task<void>()> job;
    std::function<bool()> check;
};

inline void measure(benchmark::State &state, const Job &run)
{
    using namespace std::chrono_literals;
    double longest = 0;
    double jobMs = 0;
    for (auto _ : state) {
        if (run.prepare)
            run.prepare();
        TickMeter meter;
        QElapsedTimer took;
        meter.start();
        took.start();
        const bool ended = runToEnd(run.job(), 300s);
        const double stall = meter.stop();
        jobMs = double(took.nsecsElapsed()) / 1e6;
        if (!ended || (run.check && !run.check())) {
            state.SkipWithError("the job did not end as it should");
            return;
        }
        longest = std::max(longest, stall);
        state.SetIterationTime(stall / 1000.0);
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["job_ms"] = jobMs;
}

// Registers "BM_UiStall/<name>": two runs, each reported by its longest stall (the framework
// names it ".../iterations:2/manual_time"; scripts/bench reads it under its own name).
inline void add(const char *name, std::function<Job()> make)
{
    benchmark::RegisterBenchmark(
        (std::string("BM_UiStall/") + name).c_str(), [make](benchmark::State &state) { measure(state, make()); })
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
}

} // namespace uistall
