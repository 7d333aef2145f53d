#pragma once
// Shared by the settings tests: a world with private stores, a fixed clock, captured console lines
// and a scripted shop server the REST client points at; and running a task of any result type
// to its end on the test's event loop.
#include "api_test_support.h"
#include "store_fixture.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "models/settings/shop_settings.h"
#include "scripted_http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPair>
#include <QStringList>

namespace settingstest {

using Pairs = QList<QPair<QString, QString>>; // name, value

// Shop settings records of the pairs, with ids from 1.
inline QList<ShopSettings> settingsOf(const Pairs &pairs)
{
    QList<ShopSettings> settings;
    int id = 0;
    for (const auto &[name, value] : pairs)
        settings.append(ShopSettings(++id, name, name + QStringLiteral(" label"), value));
    return settings;
}

// The server's answer listing the settings.
inline QJsonObject listBody(const QList<ShopSettings> &settings)
{
    QJsonArray data;
    for (const ShopSettings &setting : settings)
        data.append(setting.toJson());
    return QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), data } };
}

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
