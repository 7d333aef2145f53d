#pragma once
// Helpers of the shift tests: running any service task on the test's event loop, records built
// from small JSON objects, and a scripted test server the REST client points at.
#include "../api/api_test_support.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/console_log.h"
#include "models/shifts/shift.h"
#include "models/terminals/pos_terminal.h"
#include "scripted_http_server.h"
#include "temp_data_folder.h"

#include <QJsonObject>
#include <chrono>

namespace shifttest {

using tasktest::finish;
using tasktest::Outcome;
using tasktest::run;
using tasktest::start;

inline void pointAt(const QString &apiUrl)
{
    LocalModeConfig::setLocalMode(apiUrl, QStringLiteral("test"));
}

// One test's world: a private data folder and a scripted server the REST client points at, signed
// in with the token and with short timeouts; everything is put back when it goes.
class ScriptedWorld final
{
public:
    explicit ScriptedWorld(const QString &token)
    {
        using namespace std::chrono_literals;
        ApiConfig::resetForTests();
        pointAt(server.baseUrl().toString() + QStringLiteral("/api"));
        BaseApiService::setTimeoutsForTests(5s, 5s);
        BaseApiService::storeToken(token);
    }
    ~ScriptedWorld()
    {
        core::ConsoleLog::setSink(nullptr);
        BaseApiService::resetTimeouts();
        LocalModeConfig::resetForTests();
    }
    ScriptedWorld(const ScriptedWorld &) = delete;
    ScriptedWorld &operator=(const ScriptedWorld &) = delete;

    // From here on console lines go to apitest::capturedLines(), which starts empty.
    static void captureConsole()
    {
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
    }

    testsupport::TempDataFolder data;
    testsupport::ScriptedHttpServer server;
};

inline QJsonObject terminalJson(qint64 id, const QString &name)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("description"), QJsonValue::Null }, { QStringLiteral("stock_location_id"), 1 },
        { QStringLiteral("stock_location_name"), QStringLiteral("คลังหน้าร้าน") },
        { QStringLiteral("printer_name"), QJsonValue::Null }, { QStringLiteral("is_active"), true },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-02T03:04:05.000Z") },
        { QStringLiteral("updated_at"), QStringLiteral("2025-01-02T03:04:05.000Z") } };
}

inline QJsonObject shiftJson(qint64 id, qint64 userId, const QJsonValue &username = QJsonValue::Undefined)
{
    QJsonObject json { { QStringLiteral("id"), id }, { QStringLiteral("pos_terminal_id"), 3 },
        { QStringLiteral("pos_terminal_name"), QStringLiteral("POS-จากกะ") }, { QStringLiteral("user_id"), userId },
        { QStringLiteral("start_time"), QStringLiteral("2025-03-01T08:00:00.000Z") },
        { QStringLiteral("opening_balance"), 500 }, { QStringLiteral("status"), QStringLiteral("open") },
        { QStringLiteral("created_at"), QStringLiteral("2025-03-01T08:00:00.000Z") } };
    if (!username.isUndefined())
        json.insert(QStringLiteral("username"), username);
    return json;
}

inline QJsonObject envelope(const QJsonValue &data)
{
    return QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), data } };
}

} // namespace shifttest
