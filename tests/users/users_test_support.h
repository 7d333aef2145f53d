#pragma once
// One test's world for the user administration tests: a private data folder (the session token
// lives in the encrypted store), console lines captured, and an in-process stand-in shop the REST
// client points at, with every signed-in request it receives recorded.
#include "../common/standin_session.h"
#include "api_test_support.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/console_log.h"
#include "services/api/base_api_service.h"
#include "services/storage/local_database.h"
#include "services/storage/secure_store.h"
#include "standin_client.h"
#include "standin_server.h"
#include "temp_data_folder.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <chrono>
#include <memory>

namespace userstest {

using tasktest::Outcome;
using tasktest::run;
using tasktest::start;

// A request as the shop received it, after its token was accepted.
struct SeenRequest
{
    QString method;
    QString path;
    QList<std::pair<QString, QString>> query; // in the order sent
    QJsonObject body;
    bool hasBody = false;
};

inline QString methodName(standin::HttpMethod method)
{
    switch (method) {
    case standin::HttpMethod::Get:
        return QStringLiteral("GET");
    case standin::HttpMethod::Post:
        return QStringLiteral("POST");
    case standin::HttpMethod::Put:
        return QStringLiteral("PUT");
    case standin::HttpMethod::Delete:
        return QStringLiteral("DELETE");
    default:
        return QStringLiteral("OTHER");
    }
}

class ShopWorld final
{
public:
    ShopWorld()
        : seen(std::make_shared<QList<SeenRequest>>())
    {
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
        ApiConfig::resetForTests();
        LocalModeConfig::resetForTests();
        BaseApiService::setTimeoutsForTests(std::chrono::seconds(5), std::chrono::seconds(5));
        shop = std::make_unique<standin::StandinServer>();
        started = standintest::startAndPoint(*shop, QStringLiteral("demo"));
        const auto requests = seen;
        shop->router().addGuard(QStringLiteral("/api"), [requests](standin::RequestContext &ctx) {
            SeenRequest request;
            request.method = methodName(ctx.method());
            request.path = ctx.path();
            const auto items = QUrlQuery(ctx.request().url()).queryItems(QUrl::FullyDecoded);
            for (const auto &[key, value] : items)
                request.query.append({ key, value });
            const QJsonDocument body = QJsonDocument::fromJson(ctx.request().body());
            request.hasBody = body.isObject();
            request.body = body.object();
            requests->append(request);
            return std::optional<QHttpServerResponse>();
        });
    }
    ~ShopWorld()
    {
        shop.reset();
        BaseApiService::resetTimeouts();
        core::ConsoleLog::setSink(nullptr);
        LocalModeConfig::resetForTests();
        ApiConfig::resetForTests();
        LocalDatabase::resetForTests();
        SecureStore::resetForTests();
    }
    ShopWorld(const ShopWorld &) = delete;
    ShopWorld &operator=(const ShopWorld &) = delete;

    // Logs in through the shop's own API and keeps the token where the services read it.
    bool signIn(const QString &username, const QString &password)
    {
        const QString token = client.login(*shop, username, password);
        if (token.isEmpty())
            return false;
        BaseApiService::storeToken(token);
        return true;
    }
    bool signIn(const QString &username) { return signIn(username, username + QStringLiteral("1234")); }

    // The requests to one path (with a method, when given), in arrival order.
    QList<SeenRequest> requestsTo(const QString &path, const QString &method = QString()) const
    {
        QList<SeenRequest> found;
        for (const SeenRequest &request : std::as_const(*seen)) {
            if (request.path == path && (method.isEmpty() || request.method == method))
                found.append(request);
        }
        return found;
    }

    static QStringList queryKeys(const SeenRequest &request)
    {
        QStringList keys;
        for (const auto &item : request.query)
            keys.append(item.first);
        return keys;
    }

    static QStringList linesContaining(const QString &text) { return apitest::linesContaining(text); }

    testsupport::TempDataFolder folder;
    std::shared_ptr<QList<SeenRequest>> seen;
    std::unique_ptr<standin::StandinServer> shop;
    StandinClient client;
    bool started = false;
};

} // namespace userstest
