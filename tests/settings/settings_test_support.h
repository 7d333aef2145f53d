#pragma once
// Shared by the settings tests: a world with private stores, a fixed clock, captured console lines
// and a scripted shop server the REST client points at; and running a task of any result type
// to its end on the test's event loop.
#include "api_test_support.h"
#include "store_fixture.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "scripted_http_server.h"

#include <QCoroTask>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace settingstest {

using namespace std::chrono_literals;

// How one task ended; a void task's value is true once it completed.
template <class T> struct Outcome
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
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

template <class T> std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    captureInto(std::move(task), out);
    return out;
}

template <class T> Outcome<T> run(QCoro::Task<T> task, int timeoutMs = 5000)
{
    auto out = start(std::move(task));
    if (!QTest::qWaitFor([&out] { return out->done; }, timeoutMs))
        qWarning("task did not finish in %d ms", timeoutMs);
    return *out;
}

// One test's world: stores in a private folder, the clock fixed at storetest::startTime(), console
// lines in apitest::capturedLines(), and a scripted server behind the REST base address.
class World final
{
public:
    World()
    {
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
        ApiConfig::resetForTests();
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + QStringLiteral("/api"), QStringLiteral("test"));
        BaseApiService::setTimeoutsForTests(5s, 5s);
    }
    ~World()
    {
        BaseApiService::resetTimeouts();
        LocalModeConfig::resetForTests();
        ApiConfig::resetForTests();
    }
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    // Lines that contain the text; for checking that secrets never reach the console.
    static QStringList linesContaining(const QString &text)
    {
        QStringList found;
        for (const QString &line : std::as_const(apitest::capturedLines())) {
            if (line.contains(text))
                found.append(line);
        }
        return found;
    }

    storetest::StoreFixture stores;
    testsupport::ScriptedHttpServer server;
};

} // namespace settingstest
