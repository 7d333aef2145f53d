#pragma once
// Shared by the settings tests: a world with private stores, a fixed clock, captured console lines
// and a scripted shop server the REST client points at; and running a task of any result type
// to its end on the test's event loop.
#include "api_test_support.h"
#include "store_fixture.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "scripted_http_server.h"

#include <QStringList>

namespace settingstest {

using namespace std::chrono_literals;

using tasktest::finish;
using tasktest::Outcome;
using tasktest::run;
using tasktest::start;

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

    static QStringList linesContaining(const QString &text) { return apitest::linesContaining(text); }

    storetest::StoreFixture stores;
    testsupport::ScriptedHttpServer server;
};

} // namespace settingstest
