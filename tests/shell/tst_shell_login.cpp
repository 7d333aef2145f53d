// The whole program's window against the in-process stand-in shop: logging in through the login
// screen lands on the counter's routes, the session survives a restart, roles are refused by the
// real route table, unknown names lead to the product list, and a menu's logout ends on "/login".
#include "../login/login_test_support.h"
#include "../standin/standin_client.h"
#include "models/shared/menu_item.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "request_context.h"
#include "router.h"
#include "screens/login/login_screen.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "shell/my_app.h"
#include "standin_server.h"
#include "utils/app_translations.h"
#include "utils/translation_provider.h"
#include "wait_for.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/server_error_overlay.h"
#include "widgets/wrappers/access_denied_screen.h"

#include <atomic>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Puts the whole application in a top-level widget and drives it with typed text, mouse clicks and
// route pushes, while a server in the same process answers its requests. init() builds a fresh
// device and server for each test row and stores a record with that server's address, so a Program
// is built only after it. Most tests pass through logIn() and then wait for the route to settle
// before they push pages or read providers from the app's scope. Requests are counted by wrapping
// a handler in the server's router before the Program exists. A restart is played by ending one
// Program, forgetting the stores and building another.
class TestShellLogin final : public QObject
{
    Q_OBJECT

private:
    // The program's window: the root in a top-level widget, as the host shows it.
    struct Program
    {
        Program()
        {
            window.resize(1280, 800);
            app = new MyApp(QString(), &window);
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(app);
            // loginOn() asks for isVisible(), which holds for a child widget only once its
            // top-level window is shown.
            window.show();
        }
        QString route() const { return app->navigator().currentRouteName(); }
        QWidget *page() const { return app->navigator().currentPage(); }
        AuthProvider &auth() const { return app->scope().get<AuthProvider>(); }

        QWidget window;
        // Owned by window through the widget parent, so the pointer is good for as long as the
        // Program lives and is not deleted here.
        MyApp *app = nullptr;
    };

    // The login screen once its mode check is done, or null when it never comes.
    static LoginScreen *loginOn(Program &program)
    {
        LoginScreen *screen = nullptr;
        testsupport::waitFor([&] {
            // The page is looked up again on each poll, because navigation can replace it while
            // the wait runs, and there may be no page yet.
            screen = program.page() ? program.page()->findChild<LoginScreen *>() : nullptr;
            return screen && screen->isVisible() && !screen->isCheckingMode();
        });
        // The result of the wait is not used, so the same conditions decide here: a screen that
        // was found but is hidden or still checking its mode gives null.
        return screen && screen->isVisible() && !screen->isCheckingMode() ? screen : nullptr;
    }

    // Fills in and submits the real form, then waits until the session exists and loading has
    // ended. The second half matters: loginLoadsTheActiveWorkers() counts requests right after
    // this returns, without a wait of its own. The route may still be changing at that point, so
    // callers wait for it themselves.
    void logIn(Program &program, const QString &user, const QString &password)
    {
        LoginScreen *screen = loginOn(program);
        QVERIFY(screen);
        logintest::typeInto(screen->findChild<QLineEdit *>(u"login_username_field"_s), user);
        logintest::typeInto(screen->findChild<QLineEdit *>(u"login_password_field"_s), password);
        QTest::mouseClick(screen->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(program.auth().isAuthenticated() && !program.auth().isLoading(), 10000);
    }

    // Made before the server and released after it, so the device storage outlasts the server in
    // each test.
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        // Needs the address of a running server, hence after start(), and has to be stored before
        // a test builds its Program.
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    void loginLandsOnTheCounterAndSurvivesARestart()
    {
        {
            // The inner block destroys this window before the stores are forgotten, so the second
            // Program cannot lean on objects of the first.
            Program program;
            QCOMPARE(program.route(), u"/"_s);
            logIn(program, u"cashier"_s, u"cashier1234"_s);
            // "/" sends a session to "/pos"; the shift owner guard sends a terminal without an
            // open shift on to "/shift-open".
            QTRY_VERIFY_WITH_TIMEOUT(program.route() == u"/pos" || program.route() == u"/shift-open", 15000);
            // The fresh server has no open shift, so the guard's step has to follow. The check
            // above also takes "/pos" because a poll may catch the route before that step.
            QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/shift-open"_s, 15000);
            // The redirects replaced the first entry and did not stack on it, so there is no way
            // back to "/" or "/pos".
            QCOMPARE(program.app->navigator().depth(), 1);
            program.app->navigator().pushNamed(u"/no-such-page"_s);
            QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/products"_s, testsupport::kWaitLimitMs);
        }
        // A restart finds the stored session and skips the login.
        authtest::DeviceWorld::forgetStores();
        Program again;
        // Nobody types a password here, so the session can come only from what the first run
        // stored.
        QTRY_VERIFY_WITH_TIMEOUT(again.auth().isAuthenticated(), 10000);
        QCOMPARE(again.auth().currentUser()->username(), u"cashier"_s);
        QTRY_VERIFY_WITH_TIMEOUT(again.route() == u"/pos" || again.route() == u"/shift-open", 15000);
    }

    // The warm-up after a login asks the shop server for its active workers and keeps them on the
    // device: the program itself supplies that step, not only the tests.
    void loginLoadsTheActiveWorkers()
    {
        // Shared because the handler stays in the router until cleanup(), after this function's
        // locals are gone. Atomic so that the handler may run on another thread than the test.
        auto asked = std::make_shared<std::atomic<int>>(0);
        auto activeOnly = std::make_shared<std::atomic<bool>>(false);
        standin::Router &router = m_shop->router();
        // The handler in place is fetched first and called by its replacement, so the program
        // still gets the normal answer while the request is counted.
        const standin::RouteHandler previous = router.handler(standin::HttpMethod::Get, u"/api/workers"_s);
        QVERIFY(previous);
        router.addRoute(standin::HttpMethod::Get, u"/api/workers"_s,
            [previous, asked, activeOnly](const standin::RequestContext &context) -> QHttpServerResponse {
                // Counts the request, then notes whether its query asked for active workers with
                // 100 per page. The flag describes the latest request, which is the only one when
                // the count is 1.
                ++*asked;
                *activeOnly
                    = context.queryValue(u"is_active"_s) == u"true" && context.queryValue(u"per_page"_s) == u"100";
                return previous(context);
            });

        Program program;
        logIn(program, u"cashier"_s, u"cashier1234"_s);
        QCOMPARE(asked->load(), 1);
        QVERIFY(activeOnly->load());
        // Read from storage and not from a provider, which shows that the list was written to the
        // device.
        QVERIFY(!StorageService::loadList<Worker>(StorageService::Family::Workers).isEmpty());
        QCOMPARE(apitest::countLinesContaining(u"Context not set, cannot load workers"_s), 0);
    }

    // A login on a terminal whose user holds its shift lands on the counter, and the shift owner
    // guard fills the stock on hand from the shop server through the program's own hooks; a
    // restart reads the figures back from the device.
    void loginFillsTheStockOnHand()
    {
        // The setting and the shift are put on the server before the Program exists, so the login
        // already finds both.
        StandinClient client;
        const QByteArray enabled = R"({"variable_value": "enabled"})";
        QCOMPARE(client.signedCall(*m_shop, "PUT", u"/api/settings/show_pos_stock"_s, enabled).status, 200);
        const QString token = client.login(*m_shop, u"cashier"_s, u"cashier1234"_s);
        // Opened by the same cashier who logs in below. Without this shift the guard would lead to
        // "/shift-open", as in the first test, and not to "/pos".
        QCOMPARE(client
                     .call(m_shop->baseUrl(), "POST", u"/api/shifts/open"_s, R"({"opening_balance": 500})",
                         { { "Authorization", StandinClient::bearer(token) } })
                     .status,
            201);
        auto asked = std::make_shared<std::atomic<int>>(0);
        standin::Router &router = m_shop->router();
        // Handlers are looked up by pattern text, so this has to match the registered route
        // including ":id".
        const QString pattern = u"/api/stock-locations/:id/products"_s;
        const standin::RouteHandler previous = router.handler(standin::HttpMethod::Get, pattern);
        QVERIFY(previous);
        router.addRoute(standin::HttpMethod::Get, pattern,
            [previous, asked](const standin::RequestContext &context) -> QHttpServerResponse {
                ++*asked;
                return previous(context);
            });

        {
            Program program;
            logIn(program, u"cashier"_s, u"cashier1234"_s);
            QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/pos"_s, 15000);
            QTRY_COMPARE_WITH_TIMEOUT(asked->load(), 1, 15000);
            const StockQuantityProvider &stock = program.app->scope().get<StockQuantityProvider>();
            // The count rises when the request reaches the server, but the figures are there only
            // after the reply has been handled, so this needs its own wait.
            QTRY_VERIFY_WITH_TIMEOUT(stock.size() > 0, 10000);
            // Comparing optionals keeps a product without a figure (nullopt) apart from one with a
            // quantity of 0.
            QCOMPARE(stock.getStockQuantity(1), std::optional<double>(120.0));
            QVERIFY(program.auth().stockQuantitiesLoaded());
            QCOMPARE(apitest::countLinesContaining(u"Context not set, cannot load stock quantities"_s), 0);
        }
        authtest::DeviceWorld::forgetStores();
        Program again;
        const StockQuantityProvider &restored = again.app->scope().get<StockQuantityProvider>();
        QTRY_COMPARE_WITH_TIMEOUT(restored.getStockQuantity(1), std::optional<double>(120.0), 10000);
    }

    // "/users" appears both ways, refused to the cashier and open to the admin, so the outcome
    // must come from the role and not from the route alone.
    void rolesAreCheckedByTheRouteTable_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("cashier, users") << u"cashier"_s << u"cashier1234"_s << u"/users"_s << false;
        QTest::newRow("cashier, sales") << u"cashier"_s << u"cashier1234"_s << u"/sales"_s << true;
        QTest::newRow("manager, api parameters") << u"manager"_s << u"manager1234"_s << u"/api-params"_s << false;
        QTest::newRow("manager, settings") << u"manager"_s << u"manager1234"_s << u"/settings"_s << true;
        QTest::newRow("supervisor, categories") << u"supervisor"_s << u"supervisor1234"_s << u"/categories"_s << false;
        QTest::newRow("admin, users") << u"admin"_s << u"admin1234"_s << u"/users"_s << true;
    }
    void rolesAreCheckedByTheRouteTable()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, route);
        QFETCH(bool, admitted);
        Program program;
        logIn(program, user, password);
        // Leaving "/" shows that the redirect after the login has begun. A route pushed earlier
        // could be overtaken by it.
        QTRY_VERIFY_WITH_TIMEOUT(program.route() != u"/", 15000);
        program.app->navigator().pushNamed(route);
        // Holds for refused rows too: the refusal is shown inside the requested page, and the
        // route name stays.
        QCOMPARE(program.route(), route);
        QWidget *page = program.page();
        if (admitted) {
            // An absence cannot be waited for, so it has to last 200 ms, which gives a late
            // refusal time to appear.
            QVERIFY(testsupport::holdsFor([page] { return !page->findChild<AccessDeniedScreen *>(); }, 200));
        } else {
            QTRY_VERIFY(page->findChild<AccessDeniedScreen *>());
        }
    }

    void languageSettingSwitchesTheProgram()
    {
        Program program;
        logIn(program, u"admin"_s, u"admin1234"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.route() == u"/shift-open", 15000);
        auto &translations = program.app->scope().get<TranslationProvider>();
        QCOMPARE(translations.currentLanguage(), u"th"_s);
        // Connected before the setting is saved, so a task that runs during the save is counted as
        // well.
        QSignalSpy tasks(program.app, &MyApp::reloadTaskRan);
        auto saved
            = tasktest::run(program.app->scope().get<SettingsProvider>().updateSetting(u"language"_s, u"english"_s));
        QCOMPARE(saved.value, std::optional<bool>(true));
        QCOMPARE(translations.currentLanguage(), u"en"_s);
        QTRY_VERIFY(tasks.count() > 0); // the frame was rebuilt and its task copied the setting again
        // Checked a second time because the rebuilt frame's task writes the language too and must
        // not turn it back to "th".
        QCOMPARE(translations.currentLanguage(), u"en"_s);
        // A menu opened now speaks English.
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(program.page());
        QVERIFY(menu);
        auto *logout = menu->findChild<QAbstractButton *>(u"menu_logout"_s);
        QVERIFY(logout);
        QCOMPARE(logout->toolTip(), AppTranslations::translate(u"logout"_s, u"en"_s));
        // Shows that the two languages differ for this key. If they were equal, the comparison
        // above would pass in either language.
        QVERIFY(logout->toolTip() != AppTranslations::translate(u"logout"_s, u"th"_s));
        menu->closeMenu();
    }

    void stoppedServerCoversTheWindow()
    {
        Program program;
        logIn(program, u"admin"_s, u"admin1234"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.route() == u"/shift-open", 15000);
        // The baseline: with the server running there is no layer, so the one found later comes
        // from the stop.
        QCOMPARE(program.app->errorOverlay(), nullptr);
        m_shop->stop();
        // The user list asks the server at once; the refused connection raises the layer.
        program.app->navigator().pushNamed(u"/users"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.app->errorOverlay() != nullptr, 10000);
        QVERIFY(program.app->errorOverlay()->isVisible());
        QVERIFY(!program.app->errorOverlay()->message().isEmpty());
        // A picture for people to look at. The result of save() is not checked, so it does not
        // decide the test.
        program.app->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/shell_connection_error.png"_s);
    }

    void logoutFromTheMenuOpensLogin()
    {
        Program program;
        logIn(program, u"admin"_s, u"admin1234"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.route() == u"/shift-open", 15000);
        program.app->navigator().pushNamed(u"/settings"_s);
        // "/settings" lies on top of "/shift-open", which gives the logout a stack of two to
        // clear.
        QCOMPARE(program.app->navigator().depth(), 2);
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(program.page());
        QVERIFY(menu);
        // The application's menus follow the session: an admin sees the users entry.
        QVERIFY(menu->listedSections().size() > 1);
        auto *logout = menu->findChild<QAbstractButton *>(u"menu_logout"_s);
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/login"_s, 10000);
        // Logout emptied the stack down to "/login", so going back cannot reach a page of the
        // ended session.
        QCOMPARE(program.app->navigator().depth(), 1);
        QVERIFY(!program.auth().isAuthenticated());
        program.app->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/shell_login.png"_s);
    }
};

QTEST_MAIN(TestShellLogin)
#include "tst_shell_login.moc"
