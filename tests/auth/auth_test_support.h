#pragma once
// Helpers of the session tests: running a coroutine of any result type to its end on the test's
// event loop, and one test's world (a private data folder, console lines captured, the stores
// forgotten at the end as a restart would).
#include "../api/api_test_support.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/console_log.h"
#include "services/local_database.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "temp_data_folder.h"

#include <QCoroTask>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>

namespace authtest {

template <class T> struct TaskResult
{
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;

    QString failureText() const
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
};

template <class T> QCoro::Task<void> captureTask(QCoro::Task<T> task, std::shared_ptr<TaskResult<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}

inline QCoro::Task<void> captureVoid(QCoro::Task<void> task, std::shared_ptr<TaskResult<bool>> out)
{
    try {
        co_await std::move(task);
        out->value = true;
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}

// Starts awaiting the task; it runs while the test processes events.
template <class T> std::shared_ptr<TaskResult<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<TaskResult<T>>();
    captureTask(std::move(task), out);
    return out;
}

template <class T> TaskResult<T> run(QCoro::Task<T> task, int timeoutMs = 10000)
{
    auto out = start(std::move(task));
    if (!QTest::qWaitFor([&out] { return out->done; }, timeoutMs))
        qWarning("task did not finish in %d ms", timeoutMs);
    return *out;
}

// A void task: value holds true once it ended without a failure.
inline TaskResult<bool> runVoid(QCoro::Task<void> task, int timeoutMs = 10000)
{
    auto out = std::make_shared<TaskResult<bool>>();
    captureVoid(std::move(task), out);
    if (!QTest::qWaitFor([&out] { return out->done; }, timeoutMs))
        qWarning("task did not finish in %d ms", timeoutMs);
    return *out;
}

// One test's device: fresh stores in a private folder and the console captured.
class DeviceWorld final
{
public:
    DeviceWorld()
    {
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
        ApiConfig::resetForTests();
        LocalModeConfig::resetForTests();
    }
    ~DeviceWorld()
    {
        core::ConsoleLog::setSink(nullptr);
        ApiConfig::setCentralRootUrlForTests(QString());
        LocalModeConfig::resetForTests();
        ApiConfig::resetForTests();
        forgetStores();
    }
    DeviceWorld(const DeviceWorld &) = delete;
    DeviceWorld &operator=(const DeviceWorld &) = delete;

    // Closes the database and forgets the sealing key, as a restart of the program would.
    static void forgetStores()
    {
        LocalDatabase::resetForTests();
        SecureStore::resetForTests();
    }

    testsupport::TempDataFolder folder;
};

} // namespace authtest
