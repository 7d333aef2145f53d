// The authentication and role guards over a real navigator and the in-process stand-in shop:
// the login screen in place, the progress page, the one-time redirects, the profile refresh of
// the settings route, the settings load, the snack bar of the session holder's error, the role
// table with its access-denied screen, and the return to the login route when the session ends.
#include "guards_test_support.h"

#include "core/clock.h"
#include "core/event_bus.h"
#include "models/shared/app_events.h"
#include "request_context.h"
#include "router.h"
#include "wait_for.h"
#include "widgets/wrappers/access_denied_screen.h"

#include <QPushButton>

using namespace guardtest;

namespace {

const QStringList kAllRoles { QStringLiteral("admin"), QStringLiteral("manager"), QStringLiteral("supervisor"),
    QStringLiteral("cashier") };
const QStringList kManagement { QStringLiteral("admin"), QStringLiteral("manager") };
const QStringList kAdminOnly { QStringLiteral("admin") };

AuthWrapper *guardOf(screentest::ScreenHost &host)
{
    return qobject_cast<AuthWrapper *>(host.page());
}

QString labelText(screentest::ScreenHost &host, const QString &name)
{
    auto *label = shown<QLabel>(host, name);
    return label ? label->text() : QString();
}

// Counts the profile reads the stand-in answers, answering them as before.
void countProfileReads(standin::StandinServer &shop, int *count)
{
    const auto previous = shop.router().handler(standin::HttpMethod::Get, QStringLiteral("/api/auth/profile"));
    shop.router().addRoute(standin::HttpMethod::Get, QStringLiteral("/api/auth/profile"),
        [previous, count](const standin::RequestContext &context) -> QHttpServerResponse {
            ++*count;
            return previous(context);
        });
}

} // namespace

class TstRouteGuards final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<GuardWorld>();
        QVERIFY(m_world->device.folder.isValid());
        QVERIFY2(m_world->started, qPrintable(m_world->shop->errorString()));
        m_world->addGuardedRoute(QStringLiteral("/pos"), kAllRoles, QStringLiteral("POS"), QStringLiteral("posScreen"));
        m_world->addGuardedRoute(QStringLiteral("/settings"), kManagement, QStringLiteral("Settings"),
            QStringLiteral("settingsScreen"), false, true);
        m_world->addGuardedRoute(
            QStringLiteral("/users"), kManagement, QStringLiteral("Users"), QStringLiteral("usersScreen"));
        m_world->addOpenRoute(QStringLiteral("/login"), QStringLiteral("/pos"));
        m_world->addRedirectRoute(QStringLiteral("/"), QStringLiteral("/pos"));
        m_world->addRedirectRoute(QStringLiteral("/products"), QStringLiteral("/products"));
    }
    void cleanup() { m_world.reset(); }

    // Each role against a few routes' lists: the screen, or the access-denied screen naming the
    // page, the roles it needs and the user's own role.
    void roleTable_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<bool>("admitted");
        const QStringList users { QStringLiteral("admin"), QStringLiteral("manager"), QStringLiteral("supervisor"),
            QStringLiteral("cashier") };
        for (const QString &user : users) {
            QTest::addRow("%s on every role", qPrintable(user)) << user << kAllRoles << true;
            QTest::addRow("%s on management", qPrintable(user)) << user << kManagement << kManagement.contains(user);
            QTest::addRow("%s on admin only", qPrintable(user)) << user << kAdminOnly << (user == u"admin");
        }
        QTest::addRow("admin on a list spelling Admin")
            << QStringLiteral("admin") << QStringList { QStringLiteral("Admin") } << false;
        QTest::addRow("cashier on an empty list") << QStringLiteral("cashier") << QStringList() << false;
    }
    void roleTable()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, allowed);
        QFETCH(bool, admitted);
        QVERIFY(m_world->login(user));
        m_world->addGuardedRoute(
            QStringLiteral("/page"), allowed, QStringLiteral("Reports"), QStringLiteral("pageScreen"));
        m_world->host->nav.pushNamed(QStringLiteral("/page"));
        screentest::ScreenHost &host = *m_world->host;

        QCOMPARE(shown(host, QStringLiteral("pageScreen")) != nullptr, admitted);
        QCOMPARE(shown(host, QStringLiteral("accessDeniedScreen")) != nullptr, !admitted);
        QCOMPARE(m_world->screenBuilds[QStringLiteral("pageScreen")], admitted ? 1 : 0);
        if (!admitted) {
            QCOMPARE(labelText(host, QStringLiteral("accessDeniedTitle")), QStringLiteral("🚫 Access Denied"));
            QCOMPARE(labelText(host, QStringLiteral("accessDeniedHeading")), QStringLiteral("ไม่มีสิทธิ์เข้าถึง"));
            QCOMPARE(labelText(host, QStringLiteral("accessDeniedPage")), QStringLiteral("คุณไม่มีสิทธิ์เข้าถึงหน้า Reports"));
            QCOMPARE(labelText(host, QStringLiteral("accessDeniedRequired")),
                QStringLiteral("สิทธิ์ที่ต้องการ: ") + allowed.join(QStringLiteral(", ")));
            QCOMPARE(labelText(host, QStringLiteral("accessDeniedCurrent")), QStringLiteral("สิทธิ์ปัจจุบัน: ") + user);
        }
        QCOMPARE(host.routeName(), QStringLiteral("/page"));
    }

    void accessDeniedButtonsLeaveThePage()
    {
        screentest::ScreenHost &host = *m_world->host;
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        host.nav.pushNamed(QStringLiteral("/pos"));
        host.nav.pushNamed(QStringLiteral("/users"));
        QVERIFY(shown(host, QStringLiteral("accessDeniedScreen")));
        host.screenshot(QStringLiteral("guards_access_denied"));

        shown<QPushButton>(host, QStringLiteral("accessDeniedBack"))->click();
        QCOMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/pos") });

        host.nav.pushNamed(QStringLiteral("/users"));
        host.nav.pushNamed(QStringLiteral("/settings"));
        QCOMPARE(host.nav.depth(), 3);
        shown<QPushButton>(host, QStringLiteral("accessDeniedHome"))->click();
        QCOMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/pos") });
        QVERIFY(shown(host, QStringLiteral("posScreen")));

        // Opened in place of every other page, "กลับ" has nothing to pop and leads home.
        host.nav.removeAllAndPush(QStringLiteral("/users"));
        QCOMPARE(host.nav.depth(), 1);
        shown<QPushButton>(host, QStringLiteral("accessDeniedBack"))->click();
        QCOMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/pos") });
        QVERIFY(shown(host, QStringLiteral("posScreen")));
    }

    void roleChangeFollowsTheSessionHolder()
    {
        screentest::ScreenHost &host = *m_world->host;
        QVERIFY(m_world->login(QStringLiteral("admin")));
        host.nav.pushNamed(QStringLiteral("/users"));
        QVERIFY(shown(host, QStringLiteral("usersScreen")));

        // Another user of a lesser role signs in while the page is open: the screen goes.
        authtest::runVoid(m_world->auth().logout());
        QVERIFY(shown(host, kLoginStubName));
        QVERIFY(m_world->login(QStringLiteral("supervisor")));
        QVERIFY(shown(host, QStringLiteral("accessDeniedScreen")));
        QCOMPARE(labelText(host, QStringLiteral("accessDeniedCurrent")), QStringLiteral("สิทธิ์ปัจจุบัน: supervisor"));
    }

    // Without a session the guarded route shows the login screen in place; after the login the
    // same route shows its screen.
    void loginShownInPlaceWithoutSession()
    {
        screentest::ScreenHost &host = *m_world->host;
        host.nav.pushNamed(QStringLiteral("/users"));
        QVERIFY(shown(host, kLoginStubName));
        QCOMPARE(m_world->screenBuilds[QStringLiteral("usersScreen")], 0);
        QCOMPARE(host.routeName(), QStringLiteral("/users"));

        QVERIFY(m_world->login(QStringLiteral("manager")));
        QTRY_VERIFY(shown(host, QStringLiteral("usersScreen")));
        QCOMPARE(host.routeName(), QStringLiteral("/users"));
        QCOMPARE(host.nav.depth(), 1);
    }

    // The login route replaces itself by "/pos" exactly once, however often it rebuilds; while the
    // login runs it shows the progress page.
    void loginRouteRedirectsOnce()
    {
        screentest::ScreenHost &host = *m_world->host;
        host.nav.pushNamed(QStringLiteral("/login"));
        QVERIFY(shown(host, kLoginStubName));
        QPointer<AuthWrapper> loginGuard = guardOf(host);

        auto running
            = tasktest::start(m_world->auth().login(kShop, QStringLiteral("cashier"), QStringLiteral("cashier1234")));
        QVERIFY(m_world->auth().isLoading());
        QVERIFY(loginGuard->isShowingProgress());
        QVERIFY(tasktest::finish(running, 10000));
        QCOMPARE(running->value, true);

        QTRY_COMPARE(host.routeName(), QStringLiteral("/pos"));
        QCOMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/pos") });
        QTRY_VERIFY(shown(host, QStringLiteral("posScreen")));
        // Rebuilds after the redirect change nothing.
        m_world->auth().clearError();
        m_world->auth().clearError();
        testsupport::deliverQueued();
        QCOMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/pos") });
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("🔄 Redirecting from /login to /pos")), 1);
        QCOMPARE(m_world->screenBuilds[QStringLiteral("posScreen")], 1);
    }

    // A refused login shows a login page built afresh (the one shown while it ran is gone) and the
    // error as a snack bar whose action clears it.
    void failedLoginShowsTheErrorSnackBar()
    {
        screentest::ScreenHost &host = *m_world->host;
        host.nav.pushNamed(QStringLiteral("/login"));
        QPointer<QWidget> login = shown(host, kLoginStubName);
        QVERIFY(login);

        QCOMPARE(authtest::run(m_world->auth().login(kShop, QStringLiteral("cashier"), QStringLiteral("wrong")))
                     .value.value_or(true),
            false);
        QCOMPARE(m_world->auth().error(), std::optional<QString>(AuthProvider::kLoginFailedMessage));
        QTRY_VERIFY(!login);
        QVERIFY(shown(host, kLoginStubName));
        QCOMPARE(m_world->loginBuilds, 2);
        QTRY_VERIFY(host.snackBars->isShowing());
        QCOMPARE(host.snackBars->currentText(), AuthProvider::kLoginFailedMessage);
        QCOMPARE(host.snackBars->currentKind(), core::SnackBarHost::Kind::Error);
        QCOMPARE(host.snackBars->currentActionLabel(), QStringLiteral("ตกลง"));

        host.snackBars->actionButton()->click();
        QVERIFY(!m_world->auth().error());
        QCOMPARE(host.routeName(), QStringLiteral("/login"));
    }

    // "/" with a session: progress, then "/pos" in its place.
    void initialRouteSendsToPos()
    {
        screentest::ScreenHost &host = *m_world->host;
        QVERIFY(m_world->login(QStringLiteral("supervisor")));
        host.nav.pushNamed(QStringLiteral("/"));
        QVERIFY(guardOf(host)->isShowingProgress());
        QVERIFY(guardOf(host)->hasRedirected());
        QTRY_COMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/pos") });
        QVERIFY(apitest::hasLine(QStringLiteral("🔄 Loading screen displayed: กำลังเปลี่ยนหน้า...")));
    }

    // A redirect to the route already shown is skipped, and the guard never tries again.
    void redirectToTheSameRouteIsSkipped()
    {
        screentest::ScreenHost &host = *m_world->host;
        QVERIFY(m_world->login(QStringLiteral("admin")));
        host.nav.pushNamed(QStringLiteral("/products"));
        QTRY_VERIFY(apitest::hasLine(QStringLiteral("🚫 Already on /products, skipping redirect")));
        m_world->auth().clearError();
        testsupport::deliverQueued();
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("🚫 Already on /products")), 1);
        QVERIFY(guardOf(host)->isShowingProgress());
        QVERIFY(apitest::hasLine(QStringLiteral("🔄 Loading screen displayed: ไม่พบหน้าที่ต้องการ")));
        QCOMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/products") });
    }

    // Only the settings route reads the profile again when it opens; the screen shows afterwards.
    void settingsRouteRefreshesTheProfile()
    {
        screentest::ScreenHost &host = *m_world->host;
        int reads = 0;
        countProfileReads(*m_world->shop, &reads);
        QVERIFY(m_world->login(QStringLiteral("admin")));
        const int afterLogin = reads;

        host.nav.pushNamed(QStringLiteral("/users"));
        QVERIFY(testsupport::holdsFor([&] { return reads == afterLogin; }, 200));

        host.nav.pushNamed(QStringLiteral("/settings"));
        QTRY_COMPARE(reads, afterLogin + 1);
        QTRY_VERIFY(!m_world->auth().isLoading());
        QTRY_VERIFY(shown(host, QStringLiteral("settingsScreen")));
        QVERIFY(testsupport::holdsFor([&] { return reads == afterLogin + 1; }, 200));
        QVERIFY(!guardOf(host)->firstCheck());
    }

    // A guard opened before the login does not refresh the profile once a session comes.
    void profileCheckIsNotRepeatedLater()
    {
        screentest::ScreenHost &host = *m_world->host;
        int reads = 0;
        countProfileReads(*m_world->shop, &reads);
        host.nav.pushNamed(QStringLiteral("/settings"));
        testsupport::deliverQueued();
        QVERIFY(m_world->login(QStringLiteral("admin")));
        const int afterLogin = reads;
        QTRY_VERIFY(shown(host, QStringLiteral("settingsScreen")));
        QVERIFY(testsupport::holdsFor([&] { return reads == afterLogin; }, 200));
        QVERIFY(guardOf(host)->firstCheck());
    }

    // A signed-in guarded route starts the shop settings load once.
    void sessionLoadsTheShopSettings()
    {
        screentest::ScreenHost &host = *m_world->host;
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        SettingsProvider &settings = m_world->scope.get<SettingsProvider>();
        QVERIFY(!settings.isLoaded());
        host.nav.pushNamed(QStringLiteral("/pos"));
        QTRY_VERIFY(settings.isLoaded());
        QVERIFY(!settings.settings().isEmpty());
    }

    // The guard hands the session holder its hooks: an expired session removes every route and
    // opens "/login".
    void expiredSessionOpensTheLoginRoute()
    {
        screentest::ScreenHost &host = *m_world->host;
        QVERIFY(m_world->login(QStringLiteral("admin")));
        host.nav.pushNamed(QStringLiteral("/pos"));
        host.nav.pushNamed(QStringLiteral("/users"));
        QTRY_VERIFY(m_world->auth().hasScreenContext());

        core::globalEventBus().fire(TokenExpiredEvent { QStringLiteral("test"), core::Clock::now().addSecs(1) });
        QTRY_COMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/login") });
        QTRY_VERIFY(shown(host, kLoginStubName));
        QVERIFY(!m_world->auth().isAuthenticated());
    }

private:
    std::unique_ptr<GuardWorld> m_world;
};

QTEST_MAIN(TstRouteGuards)
#include "tst_route_guards.moc"
