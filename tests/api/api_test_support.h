#pragma once
// Helpers shared by the REST client tests: a minimal service, running a request to its end on
// the test's event loop, console-line capture and a recorder of the two bus events.
#include "core/console_log.h"
#include "core/event_bus.h"
#include "models/shared/app_events.h"
#include "services/api/api_failure.h"
#include "services/api/base_api_service.h"
#include "wait_for.h"

#include <QCoroTask>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace apitest {

// The smallest service: only what the base gives.
class ProbeService final : public BaseApiService
{
public:
    ProbeService()
        : BaseApiService(QStringLiteral("ProbeService"))
    {
    }
};

// The message of a captured failure, for test diagnostics.
inline QString failureText(const std::exception_ptr &failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("<not a std::exception>");
}

// How one request ended.
struct Outcome
{
    std::optional<ApiResponse> response;
    std::exception_ptr failure;
    bool done = false;

    std::optional<ApiFailure> apiFailure() const
    {
        if (!failure)
            return std::nullopt;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiFailure &f) {
            return f;
        } catch (...) {
        }
        return std::nullopt;
    }

    QString failureText() const { return apitest::failureText(failure); }
};

inline QCoro::Task<void> captureInto(QCoro::Task<ApiResponse> task, std::shared_ptr<Outcome> out)
{
    try {
        out->response = co_await std::move(task);
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}

// Starts awaiting the task; the request runs while the test processes events.
inline std::shared_ptr<Outcome> start(QCoro::Task<ApiResponse> task)
{
    auto out = std::make_shared<Outcome>();
    captureInto(std::move(task), out);
    return out;
}

inline bool finish(const std::shared_ptr<Outcome> &out, int timeoutMs = testsupport::kWaitLimitMs)
{
    return testsupport::waitFor([&out] { return out->done; }, timeoutMs);
}

inline Outcome run(QCoro::Task<ApiResponse> task, int timeoutMs = testsupport::kWaitLimitMs)
{
    auto out = start(std::move(task));
    if (!finish(out, timeoutMs))
        qWarning("request did not finish in %d ms", timeoutMs);
    return *out;
}

inline QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

// Background writers (the stock count's store worker) log from their own thread while the test
// logs and reads on its own: the capture and the look-ups below take this lock.
inline QMutex &capturedLinesMutex()
{
    static QMutex mutex;
    return mutex;
}

inline void captureLine(const QString &line)
{
    const QMutexLocker lock(&capturedLinesMutex());
    capturedLines().append(line);
}

inline bool hasLine(const QString &line)
{
    const QMutexLocker lock(&capturedLinesMutex());
    return capturedLines().contains(line);
}

// The captured lines that contain the text; for checking that secrets never reach the console.
inline QStringList linesContaining(const QString &text)
{
    const QMutexLocker lock(&capturedLinesMutex());
    QStringList found;
    for (const QString &line : std::as_const(capturedLines())) {
        if (line.contains(text))
            found.append(line);
    }
    return found;
}

inline int countLinesContaining(const QString &text)
{
    return int(linesContaining(text).size());
}

// Records the events of the bus while it lives.
class EventRecorder final : public QObject
{
public:
    EventRecorder()
    {
        core::globalEventBus().subscribe<TokenExpiredEvent>(
            this, [this](const TokenExpiredEvent &e) { expired.append(e); });
        core::globalEventBus().subscribe<ConnectionErrorEvent>(
            this, [this](const ConnectionErrorEvent &e) { connection.append(e); });
    }

    // Lets queued deliveries arrive (the bus delivers through the event loop).
    static void settle() { testsupport::deliverQueued(); }

    QList<TokenExpiredEvent> expired;
    QList<ConnectionErrorEvent> connection;
};

} // namespace apitest

// Running a coroutine of any result type to its end on the test's event loop; shared by the
// service tests of every area.
namespace tasktest {

// How one task ended; a void task's value is true once it completed.
template <class T> struct Outcome
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr failure;
    bool done = false;

    QString failureText() const { return apitest::failureText(failure); }

    template <class E> bool failedWith() const
    {
        if (!failure)
            return false;
        try {
            std::rethrow_exception(failure);
        } catch (const E &) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

template <class T> QCoro::Task<void> captureInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = true;
        } else {
            out->value = co_await std::move(task);
        }
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}

// Starts awaiting the task; it runs while the test processes events.
template <class T> std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    captureInto(std::move(task), out);
    return out;
}

template <class T> bool finish(const std::shared_ptr<Outcome<T>> &out, int timeoutMs = testsupport::kWaitLimitMs)
{
    return testsupport::waitFor([&out] { return out->done; }, timeoutMs);
}

template <class T> Outcome<T> run(QCoro::Task<T> task, int timeoutMs = testsupport::kWaitLimitMs)
{
    auto out = start(std::move(task));
    if (!finish(out, timeoutMs))
        qWarning("task did not finish in %d ms", timeoutMs);
    return *out;
}

} // namespace tasktest
