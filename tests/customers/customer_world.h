#pragma once
// One customer test's world: private local stores, the stand-in shop started in-process and
// pointed at, and after signIn() the program's tree of holders with a window that hosts pages
// and builds named routes as the program does.
#include "../api/api_test_support.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "core/app_scope.h"
#include "providers/login/auth_provider.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "shell/app_routes.h"
#include "standin_server.h"
#include "store_fixture.h"
#include "utils/translation_provider.h"

#include <QTest>
#include <memory>

namespace customertest {

struct CustomerWorld
{
    // Declared in the order they are built; destroyed the other way round.
    storetest::StoreFixture stores;
    std::unique_ptr<standin::StandinServer> shop = std::make_unique<standin::StandinServer>();
    std::unique_ptr<CacheContext> cache;
    std::unique_ptr<core::AppScope> scope;
    std::unique_ptr<screentest::ScreenHost> host;

    bool start() { return standintest::startAndPoint(*shop, QStringLiteral("demo")); }

    // True when the user is signed in to the demo shop.
    bool signIn(const QString &user, const QString &password)
    {
        scope = std::make_unique<core::AppScope>();
        cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*scope, *cache);
        scope->get<TranslationProvider>(); // the pages' texts in the shop's language
        host = std::make_unique<screentest::ScreenHost>();
        host->nav.setRouteGenerator(
            [this](const core::RouteSettings &settings) { return AppRoutes::generate(*scope, settings); });
        const auto done = tasktest::run(scope->get<AuthProvider>().login(QStringLiteral("demo"), user, password));
        return done.value == std::optional<bool>(true);
    }

    QString snackText() const { return host->snackBars->currentText(); }
};

} // namespace customertest
