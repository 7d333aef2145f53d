#pragma once
// The in-process stand-in shop for the shift tests: a private data folder, the shop, the REST client
// pointed at it with short time-outs, and demo logins whose token the client then carries.
#include "../common/standin_session.h"
#include "../standin/standin_client.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "services/api/base_api_service.h"
#include "standin_server.h"
#include "temp_data_folder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <memory>

namespace shifttest {

struct Login
{
    QString token;
    qint64 userId = 0;
};

class StandinWorld final
{
public:
    StandinWorld()
    {
        using namespace std::chrono_literals;
        ok = server.start();
        ApiConfig::resetForTests();
        standintest::pointAt(server, QStringLiteral("test"));
        BaseApiService::setTimeoutsForTests(5s, 5s);
    }
    ~StandinWorld()
    {
        BaseApiService::resetTimeouts();
        LocalModeConfig::resetForTests();
    }
    StandinWorld(const StandinWorld &) = delete;
    StandinWorld &operator=(const StandinWorld &) = delete;

    static QByteArray body(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

    // The answer's "data" of a demo login: "token" and "user".
    QJsonObject loginData(const QString &username, const QString &password)
    {
        const auto result = client.call(server.baseUrl(), "POST", QStringLiteral("/api/auth/login"),
            body({ { QStringLiteral("shop_name"), server.shopName() }, { QStringLiteral("username"), username },
                { QStringLiteral("password"), password } }));
        return result.body.value(QStringLiteral("data")).toObject();
    }

    Login login(const QString &username, const QString &password)
    {
        const QJsonObject data = loginData(username, password);
        return Login { data.value(QStringLiteral("token")).toString(),
            data.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toInteger() };
    }

    // Logs in and makes the REST client carry the user's token; also stores the user's profile,
    // which the screens read.
    Login signIn(const QString &username, const QString &password)
    {
        const QJsonObject data = loginData(username, password);
        const QJsonObject user = data.value(QStringLiteral("user")).toObject();
        BaseApiService::storeToken(data.value(QStringLiteral("token")).toString());
        BaseApiService::storeUserData(user);
        return Login { data.value(QStringLiteral("token")).toString(), user.value(QStringLiteral("id")).toInteger() };
    }

    StandinClient::Result call(
        const Login &who, const QByteArray &verb, const QString &path, const QJsonObject &json = {})
    {
        return client.call(server.baseUrl(), verb, path, verb == "GET" ? QByteArray() : body(json),
            { { QByteArrayLiteral("Authorization"), StandinClient::bearer(who.token) } });
    }

    testsupport::TempDataFolder data;
    standin::StandinServer server;
    StandinClient client;
    bool ok = false;
};

} // namespace shifttest
