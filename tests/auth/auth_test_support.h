#pragma once
// Helpers of the session tests: running a coroutine of any result type to its end on the test's
// event loop, and one test's world (a private data folder, console lines captured, the stores
// forgotten at the end as a restart would).
#include "../api/api_test_support.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/console_log.h"
#include "services/api/keyed_write_servers.h"
#include "services/storage/local_database.h"
#include "services/storage/pending_write_store.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "temp_data_folder.h"

#include <QCoroTask>
#include <chrono>

namespace authtest {

template <class T> using TaskResult = tasktest::Outcome<T>;
using tasktest::start;

// The session tests talk to a real stand-in shop, so they allow a task longer than the default.
template <class T> TaskResult<T> run(QCoro::Task<T> task, int timeoutMs = 10000)
{
    return tasktest::run(std::move(task), timeoutMs);
}

// A void task: value holds true once it ended without a failure.
inline TaskResult<void> runVoid(QCoro::Task<void> task, int timeoutMs = 10000)
{
    return tasktest::run(std::move(task), timeoutMs);
}

// One test's device: fresh stores in a private folder, the console captured and short timeouts.
class DeviceWorld final
{
public:
    DeviceWorld()
    {
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
        ApiConfig::resetForTests();
        LocalModeConfig::resetForTests();
        BaseApiService::setTimeoutsForTests(std::chrono::seconds(5), std::chrono::seconds(5));
    }
    ~DeviceWorld()
    {
        BaseApiService::resetTimeouts();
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
        // What this run learnt of the servers and which kept writes it was sending.
        KeyedWriteServers::resetForTests();
        PendingWriteStore::resetForTests();
    }

    testsupport::TempDataFolder folder;
};

} // namespace authtest
