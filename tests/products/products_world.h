#pragma once
// One test's world for the product pages: a private data folder, the in-process stand-in shop
// the REST client points at, the program's tree of application-wide objects, a signed-in manager
// and a window that hosts the pages as the program does.
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "api_test_support.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/app_scope.h"
#include "providers/login/auth_provider.h"
#include "services/api/base_api_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/local_database.h"
#include "services/storage/secure_store.h"
#include "shell/app_objects.h"
#include "shell/app_routes.h"
#include "standin_server.h"
#include "temp_data_folder.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <memory>

namespace productstest {

using tasktest::run;
using tasktest::start;

// Replaces an entry's text as a user does: focus, select all, erase, type (as one edit).
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    edit->insert(text);
    Q_EMIT edit->textEdited(edit->text());
}

class World final
{
public:
    explicit World(int extraProducts = 0)
    {
        ApiConfig::resetForTests();
        LocalModeConfig::resetForTests();
        BaseApiService::setTimeoutsForTests(std::chrono::seconds(10), std::chrono::seconds(10));
        standin::StandinOptions options;
        options.extraProducts = extraProducts;
        shop = std::make_unique<standin::StandinServer>(options);
        started = standintest::startAndPoint(*shop, QStringLiteral("demo"));
        AppObjects::registerAll(scope, cache);
        host = std::make_unique<screentest::ScreenHost>();
    }
    ~World()
    {
        host.reset();
        shop.reset();
        BaseApiService::resetTimeouts();
        LocalModeConfig::resetForTests();
        ApiConfig::resetForTests();
        LocalDatabase::resetForTests();
        SecureStore::resetForTests();
    }
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    // Signs in through the session holder, as the login screen does.
    bool signIn(const QString &username = QStringLiteral("manager"))
    {
        if (!started)
            return false;
        AuthProvider &auth = scope.get<AuthProvider>();
        if (!QTest::qWaitFor([&auth] { return !auth.isLoading(); }, 20000))
            return false;
        return run(auth.login(QStringLiteral("demo"), username, username + QStringLiteral("1234"))).value
            == std::optional<bool>(true);
    }

    // Pushes a page above a stand-in for the page that opened it, keeping its pop result.
    std::shared_ptr<tasktest::Outcome<QVariant>> push(QWidget *page)
    {
        if (host->nav.depth() == 0)
            host->show(new QLabel(QStringLiteral("below")), QStringLiteral("/below"));
        return start(host->nav.pushForResult(page));
    }

    // Opens `route` as the program does, through its route table; the screen once it is there.
    template <class Screen> Screen *openRoute(const QString &route)
    {
        host->nav.setRouteGenerator([this](const core::RouteSettings &s) { return AppRoutes::generate(scope, s); });
        host->nav.pushNamed(route);
        Screen *screen = nullptr;
        QTest::qWaitFor(
            [&] {
                QWidget *page = host->page();
                screen = page ? page->findChild<Screen *>() : nullptr;
                return screen != nullptr;
            },
            20000);
        return screen;
    }

    QDialog *openDialog(const QString &name) const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            for (QDialog *dialog : top->findChildren<QDialog *>(name))
                if (dialog->isVisible())
                    return dialog;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible() && top->objectName() == name)
                return dialog;
        return nullptr;
    }

    QString snackText() const { return host->snackBars->isShowing() ? host->snackBars->currentText() : QString(); }

    testsupport::TempDataFolder folder;
    std::unique_ptr<standin::StandinServer> shop;
    bool started = false;
    CacheContext cache;
    core::AppScope scope;
    std::unique_ptr<screentest::ScreenHost> host;
};

} // namespace productstest
