#pragma once
// What the administration tests share: a data folder of their own per test, a scripted server
// for exact failures, the stand-in shop with a signed-in user, and the download folder the
// database client saves backups to. The test classes derive from it and call initBackends()
// and cleanupBackends() from their init() and cleanup().
#include "../common/standin_session.h"
#include "api_test_support.h"
#include "store_fixture.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "scripted_http_server.h"
#include "services/api/base_api_service.h"
#include "services/settings/database_management_service.h"
#include "services/settings/database_reset_phrase.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

namespace admintest {

inline QString resetPhrase()
{
    return QString::fromLatin1(database_reset::kConfirmPhrase);
}

class AdminTestBase : public QObject
{
protected:
    // Starts the stand-in shop and signs in as the user (password: the name and "1234").
    void startShop(const QString &user)
    {
        standin::StandinOptions options;
        options.dataFolder = m_files.path();
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(standintest::startAndPoint(*m_shop, QStringLiteral("demo")), qPrintable(m_shop->errorString()));
        const QString token = m_client.login(*m_shop, user, user + QStringLiteral("1234"));
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
    }

    void pointAtScripted()
    {
        LocalModeConfig::setLocalMode(
            m_scripted->baseUrl().toString() + QStringLiteral("/api"), QStringLiteral("test"));
    }

    void initBackends()
    {
        using namespace std::chrono_literals;
        m_stores = std::make_unique<storetest::StoreFixture>();
        m_scripted = std::make_unique<testsupport::ScriptedHttpServer>();
        ApiConfig::resetForTests();
        BaseApiService::setTimeoutsForTests(5s, 5s);
        const QString downloads = m_stores->folder.downloadPath();
        DatabaseManagementService::setDownloadsFolderProvider([downloads] { return downloads; });
    }

    void cleanupBackends()
    {
        DatabaseManagementService::setDownloadsFolderProvider({});
        m_shop.reset();
        m_scripted.reset();
        BaseApiService::resetTimeouts();
        LocalModeConfig::resetForTests();
        m_stores.reset();
    }

    std::unique_ptr<storetest::StoreFixture> m_stores;
    std::unique_ptr<testsupport::ScriptedHttpServer> m_scripted;
    std::unique_ptr<standin::StandinServer> m_shop;
    QTemporaryDir m_files;
    StandinClient m_client;
};

} // namespace admintest
