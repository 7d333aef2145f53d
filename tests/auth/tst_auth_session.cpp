// The session holder against the stand-in shop server over real HTTP: login with its warm-up,
// failed logins, suspended accounts (one of them switched off while signed in), a profile read
// that fails during login, the session restored after a restart, an expired token met by several
// requests at once, the logout's wipe, the stock-on-hand load and the role tests.
#include "../common/standin_session.h"
#include "auth_test_support.h"

#include "core/event_bus.h"
#include "json_reply.h"
#include "models/shared/app_events.h"
#include "providers/login/auth_provider.h"
#include "request_context.h"
#include "router.h"
#include "services/login/auth_service.h"
#include "services/pins/product_pin_service.h"
#include "services/products/packaging_cache_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/storage_service.h"
#include "services/workers/worker_service.h"
#include "standin_server.h"
#include "wait_for.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace authtest;
using namespace std::chrono_literals;

namespace {

const QString kShop = QStringLiteral("demo");

// What the fake application tree saw of the holder.
struct TreeRecord
{
    // Step names in the order the hooks ran. One test compares the whole list, so a hook that
    // appends an extra name, or appends in another place, changes that result.
    QStringList calls;
    // Read through the shopSetting hook at the moment the holder asks, so a test must fill it
    // before the login or load that depends on it.
    QHash<QString, QString> settings;
    StockQuantityMap stock; // the last fill handed over
    // A counter, not a flag, so that a second trip to the login screen for the same expiry would
    // show up as 2.
    int loginRoutes = 0;
};

// The name is taken by value so that the coroutine frame owns it. The record is a plain pointer
// and has to outlive the task.
QCoro::Task<void> recordCall(TreeRecord *record, QString name)
{
    record->calls.append(name);
    co_return;
}

// Unlike the hooks built on recordCall, this one also makes the real request, which is how the
// workers cache has something to hold after a login.
QCoro::Task<QList<Worker>> activeWorkers(TreeRecord *record)
{
    record->calls.append(QStringLiteral("workers"));
    // A local of the coroutine lives in its frame, so the service stays alive while the awaited
    // request is under way.
    WorkerService service;
    co_return co_await service.getActiveWorkers();
}

// An ordinary signed-in request made past the provider. The tests use it to meet a refused account
// or an ended session the way any page would; it leaves no entry in the record.
QCoro::Task<QList<ProductPin>> pins()
{
    ProductPinService service;
    co_return co_await service.getProductPins();
}

// A context whose hooks write into `record`; `screen` stands for the guard's widget.
AuthScreenContext contextFor(TreeRecord *record, QObject *screen)
{
    AuthScreenContext context;
    // expiryWithoutScreenCannotRedirect destroys this object while the provider still holds the
    // context, and expects the login route to stay uncalled.
    context.screen = screen;
    context.loadShopSettings = [record] { return recordCall(record, QStringLiteral("settings")); };
    // A missing key becomes nullopt, not an empty string, so the holder can be tested against a
    // setting the shop does not have.
    context.shopSetting = [record](const QString &name) -> std::optional<QString> {
        if (!record->settings.contains(name))
            return std::nullopt;
        return record->settings.value(name);
    };
    // The holder calls this hook when cafe_mode is exactly "enabled", so "notes" in the record
    // also tells how that setting was read.
    context.loadProductNotes = [record] { return recordCall(record, QStringLiteral("notes")); };
    context.clearProductNotes = [record] { record->calls.append(QStringLiteral("clear notes")); };
    context.loadProducts = [record] { return recordCall(record, QStringLiteral("products")); };
    context.getActiveWorkers = [record] { return activeWorkers(record); };
    // The assignment replaces the whole map and does not merge into it. A test can therefore empty
    // the map and see from its size whether another fill arrived.
    context.loadStockQuantities = [record](StockQuantityFill fill) { record->stock = fill.takeQuantities(); };
    context.openLoginRoute = [record] { ++record->loginRoutes; };
    return context;
}

// Only the stock location differs between the terminals built here. Location 1 gives quantities
// when the setting allows the load; location 99 is used to make the load fail.
POSTerminal terminalOfLocation(qint64 locationId)
{
    return POSTerminal::fromJson(QJsonObject { { QStringLiteral("id"), 1 },
        { QStringLiteral("name"), QStringLiteral("POS-01") }, { QStringLiteral("stock_location_id"), locationId },
        { QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00Z") } });
}

// Keeps the event loop running until the provider stops loading and returns false if that takes
// longer than 10 seconds. It is needed after construction, since a new provider may already be
// restoring a stored session.
bool waitIdle(const AuthProvider &provider)
{
    return QTest::qWaitFor([&provider] { return !provider.isLoading(); }, 10000);
}

// A profile route that answers the signed-in user with one field changed.
void replaceProfile(standin::StandinServer &shop, const QString &key, const QJsonValue &value)
{
    // The handler outlives this call, so it captures a copy of the connection name and looks the
    // database up on each request instead of holding the server reference.
    const QString connection = shop.connectionName();
    // The path already has a route on a started server, as the plain logins show by refreshing the
    // profile. The suspension test relies on the route added here being the one that answers.
    shop.router().addRoute(standin::HttpMethod::Get, QStringLiteral("/api/auth/profile"),
        [connection, key, value](const standin::RequestContext &context) -> QHttpServerResponse {
            // The false argument means the lookup does not try to open the connection if it is
            // closed.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            QJsonObject user = *standin::ShopAuth::userRecord(db, context.user()->id);
            // insert overwrites a key that is already there, so the answer is the real record with
            // just this field different: is_active false, for example, with the user name and role
            // untouched.
            user.insert(key, value);
            return standin::JsonReply::success(user);
        });
}

} // namespace

// Each test, and each data row of a test, gets its own device folder, server, record and screen
// from init. The providers are locals of the tests. State carried between sessions is therefore
// set up inside one test, by dropping a provider and making another.
class TstAuthSession final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<DeviceWorld>();
        QVERIFY(m_world->folder.isValid());
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, kShop), qPrintable(m_shop->errorString()));
        // Reset in place, because the hooks hold the address of this member.
        m_record = TreeRecord {};
        m_screen = std::make_unique<QObject>();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init. The test's provider has already been destroyed
        // by now, so it never outlives the screen or the record its context points to.
        m_screen.reset();
        m_shop.reset();
        m_world.reset();
    }

    void loginStoresSessionAndWarmsCaches()
    {
        // Set before the login because the warm-up reads it then. Without it the notes step is
        // skipped and the list compared below would have three names instead of four.
        m_record.settings.insert(QStringLiteral("cafe_mode"), QStringLiteral("enabled"));
        auto provider = newProvider();
        // Attached after newProvider has waited for the start-up, so changes signalled while the
        // provider was being set up are not counted.
        QSignalSpy changes(provider.get(), &core::ChangeNotifier::changed);

        const auto result = run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234")));
        QCOMPARE(result.value, true);
        QVERIFY(provider->isAuthenticated());
        QVERIFY(!provider->isLoading());
        QVERIFY(!provider->error());
        QCOMPARE(provider->currentUser()->username(), QStringLiteral("admin"));
        QVERIFY(provider->lastProfileRefresh());
        // A lower bound on purpose: further notifications during the login are allowed and do not
        // break the test.
        QVERIFY(changes.count() >= 2);

        // Read from the store and not from the provider, which shows that the token would be there
        // for a later start.
        const std::optional<QString> token = BaseApiService::getStoredToken();
        QVERIFY(token && !token->isEmpty());
        // A new AuthService shares no object with the provider, so the user it returns cannot come
        // from the provider's own members.
        QCOMPARE(AuthService().getCurrentUser()->role(), QStringLiteral("admin"));

        // The warm-up ran in order, and every cache it fills is there.
        QCOMPARE(m_record.calls,
            (QStringList { QStringLiteral("settings"), QStringLiteral("notes"), QStringLiteral("products"),
                QStringLiteral("workers") }));
        QVERIFY(StorageService::hasPricelistsCache());
        QVERIFY(StorageService::hasCategoriesCache());
        QVERIFY(StorageService::hasPromotionsCache());
        QVERIFY(!StorageService::loadListJson(StorageService::Family::ProductGroups).isEmpty());
        QVERIFY(!StorageService::loadListJson(StorageService::Family::ProductPins).isEmpty());
        const QJsonArray workers = StorageService::loadListJson(StorageService::Family::Workers);
        QCOMPARE(workers.size(), 2);
        QVERIFY(workers.first().toObject().contains(u"isActive")); // the record's cache form
        QVERIFY(!PackagingCacheService::loadFromStore().isEmpty());

        // Neither secret reaches the console.
        QCOMPARE(apitest::countLinesContaining(*token), 0);
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("admin1234")), 0);
    }

    void warmUpWithoutContextSkipsItsSteps()
    {
        // Built directly, since newProvider would set the screen context this test has to do
        // without. The login must still succeed; the steps that need a context log a line and are
        // passed over.
        auto provider = std::make_unique<AuthProvider>();
        QVERIFY(waitIdle(*provider));
        // value_or(false) turns a login that ended without a value into false, so it cannot be
        // mistaken for success.
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("cashier"), QStringLiteral("cashier1234"))).value.value_or(false),
            true);
        for (const char *what :
            { "shop settings", "product notes", "products", "product groups", "workers", "product pins" })
            QVERIFY2(apitest::hasLine(
                         QStringLiteral("⚠️ AuthProvider: Context not set, cannot load ") + QLatin1String(what)),
                what);
        QVERIFY(!StorageService::hasCache(StorageService::Family::ProductGroups));
        QVERIFY(!StorageService::hasCache(StorageService::Family::ProductPins));
        // The packaging cache needs no context.
        QVERIFY(!PackagingCacheService::loadFromStore().isEmpty());
    }

    void cafeModeMustBeExactlyEnabled()
    {
        // The comparison with "enabled" is case-sensitive here, while show_pos_stock accepts
        // "Enabled", as stockQuantitiesLoadOncePerLogin shows. Bringing the two into line would
        // change which shops load notes.
        m_record.settings.insert(QStringLiteral("cafe_mode"), QStringLiteral("ENABLED"));
        auto provider = newProvider();
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(false),
            true);
        QVERIFY(!m_record.calls.contains(QStringLiteral("notes")));
        QVERIFY(apitest::hasLine(QStringLiteral("AuthProvider: cafe_mode is disabled, skipping product notes load")));
    }

    // The rows break the password, the user and the shop in turn. All three must end in the same
    // message, so the user is not told which part was wrong.
    void failedLogins_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << kShop << QStringLiteral("admin") << QStringLiteral("nope");
        QTest::newRow("unknown user") << kShop << QStringLiteral("ghost") << QStringLiteral("admin1234");
        QTest::newRow("other shop") << QStringLiteral("shop1") << QStringLiteral("admin")
                                    << QStringLiteral("admin1234");
    }
    void failedLogins()
    {
        QFETCH(QString, shop);
        QFETCH(QString, user);
        QFETCH(QString, password);
        auto provider = newProvider();
        // The fallback is true here, the opposite of the successful logins: a call that ended
        // without a value would read as true and fail the comparison with false.
        QCOMPARE(run(provider->login(shop, user, password)).value.value_or(true), false);
        QCOMPARE(provider->error().value_or(QString()), AuthProvider::kLoginFailedMessage);
        QVERIFY(!provider->isAuthenticated());
        QVERIFY(!provider->isLoading());
        QVERIFY(!provider->currentUser());
        QVERIFY(!BaseApiService::getStoredToken());
        // An empty list means the warm-up had not begun, as its first recorded step is "settings".
        QVERIFY(m_record.calls.isEmpty());
        QCOMPARE(apitest::countLinesContaining(password), 0);

        // The next login clears the message.
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(false),
            true);
        QVERIFY(!provider->error());
    }

    // Each row marks the account in a different way, and either mark alone must be enough:
    // is_active false with no deletion date, or a deletion date with is_active left as it was.
    void suspendedAccountEndsTheLogin_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("inactive") << QStringLiteral("is_active") << QJsonValue(false);
        QTest::newRow("deleted") << QStringLiteral("deleted_at") << QJsonValue(QStringLiteral("2024-05-01T00:00:00Z"));
    }
    void suspendedAccountEndsTheLogin()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // Must come before the login, which reads the profile after the password is accepted. The
        // password is correct, so the refusal comes from the profile, and the login has to leave
        // neither a user nor a token behind.
        replaceProfile(*m_shop, key, value);
        auto provider = newProvider();
        QCOMPARE(run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(true),
            false);
        QCOMPARE(provider->error().value_or(QString()), AuthProvider::kSuspendedMessage);
        QVERIFY(!provider->isAuthenticated());
        QVERIFY(!provider->isLoading());
        QVERIFY(!provider->currentUser());
        QVERIFY(!BaseApiService::getStoredToken());
        QVERIFY(!m_record.calls.contains(QStringLiteral("settings"))); // no warm-up
    }

    // The shop switches the account off while it is signed in. Its other calls are refused with the
    // suspension text and leave the session as it is (no expiry); the next profile read, on a page
    // that refreshes it or at a restart, ends the session with the suspension message.
    void accountSwitchedOffWhileSignedIn_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("profile refresh") << false;
        QTest::newRow("restart") << true;
    }
    void accountSwitchedOffWhileSignedIn()
    {
        QFETCH(bool, restart);
        auto provider = newProvider();
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("cashier"), QStringLiteral("cashier1234"))).value.value_or(false),
            true);
        // Taken now because the provider has no user left by the time the session count below
        // needs the id.
        const qint64 userId = provider->currentUser()->id();
        // Changes the server's data behind the provider's back, so the device learns of it only
        // from the answers to its next requests.
        QSqlQuery query(m_shop->database());
        QVERIFY(query.exec(QStringLiteral("UPDATE users SET is_active = 0 WHERE username = 'cashier'")));

        const auto refused = run(pins());
        QCOMPARE(refused.failureText(), AuthProvider::kSuspendedMessage);
        QVERIFY(provider->isAuthenticated());
        QVERIFY(BaseApiService::getStoredToken());

        if (restart) {
            // The old provider goes first and the stores are then opened afresh, so the new one
            // can know the session only from what was stored. Its own start-up read of the profile
            // is what finds the suspension.
            provider.reset();
            DeviceWorld::forgetStores();
            provider = newProvider();
        } else {
            runVoid(provider->refreshProfile());
        }
        QCOMPARE(provider->error().value_or(QString()), AuthProvider::kSuspendedMessage);
        QVERIFY(!provider->isAuthenticated());
        QVERIFY(!provider->currentUser());
        QVERIFY(!BaseApiService::getStoredToken());
        QCOMPARE(m_record.loginRoutes, 0); // not the expiry's trip to the login screen
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("Token expired event received")), 0);
        // The logout reached the server.
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE user_id = ") + QString::number(userId)));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }

    // The profile read fails after the server accepted the password: the login still succeeds and
    // keeps the user of the login answer, so the guards do not hold the user on the login screen.
    void profileFailureKeepsTheLoginUser_data()
    {
        // Both rows send the same body, success set to false, and differ in the status. The 200
        // row shows that a good status is not enough for the profile read to count.
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("answer without success") << 200;
    }
    void profileFailureKeepsTheLoginUser()
    {
        QFETCH(int, status);
        m_shop->router().addRoute(standin::HttpMethod::Get, QStringLiteral("/api/auth/profile"),
            [status](const standin::RequestContext &) -> QHttpServerResponse {
                return standin::JsonReply::object(
                    QJsonObject { { QStringLiteral("success"), false } }, static_cast<standin::HttpStatus>(status));
            });
        auto provider = newProvider();
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("manager"), QStringLiteral("manager1234"))).value.value_or(false),
            true);
        QVERIFY(provider->isAuthenticated());
        QVERIFY(provider->currentUser());
        QCOMPARE(provider->currentUser()->username(), QStringLiteral("manager"));
        QVERIFY(!provider->error());
        QVERIFY(BaseApiService::getStoredToken());
    }

    void sessionRestoredAfterRestart()
    {
        {
            // The inner block destroys this provider before the stores are forgotten, so nothing
            // of it is left for the restored one to share.
            auto provider = newProvider();
            QCOMPARE(run(provider->login(kShop, QStringLiteral("supervisor"), QStringLiteral("supervisor1234"))).value,
                true);
        }
        DeviceWorld::forgetStores(); // a restart: the stores are opened afresh
        apitest::capturedLines().clear();

        AuthProvider restored;
        // Construction alone starts the restore. At this point it is either still running or
        // already finished, and both are accepted.
        QVERIFY(restored.isLoading() || restored.isAuthenticated());
        QVERIFY(waitIdle(restored));
        QVERIFY(restored.isAuthenticated());
        QCOMPARE(restored.currentUser()->username(), QStringLiteral("supervisor"));
        QVERIFY(restored.lastProfileRefresh()); // read again from the server
        QVERIFY(!restored.error());
        QVERIFY(restored.hasAnyRole({ QStringLiteral("supervisor") }));
    }

    void restartWithServerDownKeepsStoredUser()
    {
        {
            auto provider = newProvider();
            QCOMPARE(
                run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(false),
                true);
        }
        // Stopped before the next provider is made, so its start-up profile read fails. An
        // unreachable server is not an expiry: the stored user stays, no message is shown, and the
        // failure appears only in the log.
        m_shop->stop();
        DeviceWorld::forgetStores();

        AuthProvider restored;
        QVERIFY(waitIdle(restored));
        QVERIFY(restored.isAuthenticated());
        QCOMPARE(restored.currentUser()->username(), QStringLiteral("admin"));
        // Empty because no read from the server succeeded. This is what tells a user taken from
        // the store from one that was refreshed.
        QVERIFY(!restored.lastProfileRefresh());
        QVERIFY(!restored.error());
        QVERIFY(apitest::countLinesContaining(QStringLiteral("Error refreshing profile: ")) > 0);
    }

    void storedTokenWithoutUserAndServerDown()
    {
        // A token with no stored user beside it. The session counts as signed in while currentUser
        // is empty, so code that runs after isAuthenticated must still check the user; the role
        // test must answer false without one.
        BaseApiService::storeToken(QStringLiteral("stale"));
        m_shop->stop();
        AuthProvider provider;
        QVERIFY(waitIdle(provider));
        QVERIFY(provider.isAuthenticated());
        QVERIFY(!provider.currentUser());
        QVERIFY(!provider.isAdminRole());
    }

    // The server ends the session; three requests meet the 401 together. One logout, one trip to
    // the login screen with the expiry message; the other two events are skipped.
    void expiredTokenLogsOutOnce()
    {
        auto provider = newProvider();
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(false),
            true);
        // Drops the warm-up's entries so that what is recorded from here on belongs to the expiry.
        // The log is emptied for the same reason, as the lines are counted exactly.
        m_record.calls.clear();
        apitest::capturedLines().clear();
        // Ends the session on the server alone. The device still holds its token and believes it
        // is signed in until a request is refused.
        QVERIFY(m_shop->auth().closeSession(*BaseApiService::getStoredToken()));

        // start does not wait for the answer, unlike run, so the three requests are outstanding
        // together. Waiting for each in turn would let the first expiry finish before the next one
        // began.
        auto first = start(pins());
        auto second = start(pins());
        auto third = start(pins());
        QVERIFY(QTest::qWaitFor([&] { return first->done && second->done && third->done; }, 10000));
        QVERIFY(first->failure && second->failure && third->failure);

        QTRY_COMPARE(m_record.loginRoutes, 1);
        QTRY_COMPARE(apitest::countLinesContaining(QStringLiteral("[AuthProvider] Token expired event received: ")), 3);
        // Lets anything still queued arrive before the count is checked again. The wait above
        // stops as soon as the count is 1 and would miss a second redirect that came later.
        testsupport::deliverQueued();
        QCOMPARE(m_record.loginRoutes, 1);
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("กำลังออกจากระบบ")), 1);
        // Three events came in and one did the logout, which leaves two to be skipped.
        QCOMPARE(apitest::countLinesContaining(
                     QStringLiteral("[AuthProvider] Already handling token expiration, skipping...")),
            2);
        QCOMPARE(provider->error().value_or(QString()), AuthProvider::kSessionExpiredMessage);
        QVERIFY(!provider->isAuthenticated());
        QVERIFY(!provider->currentUser());
        QVERIFY(!BaseApiService::getStoredToken());
        QVERIFY(m_record.calls.contains(QStringLiteral("clear notes")));

        // The guard clears two seconds after the redirect; a late event then finds no session.
        QTRY_VERIFY_WITH_TIMEOUT(!provider->isHandlingTokenExpiry(), testsupport::kWaitLimitMs);
        // Stamped with the present time, so its age gives no reason to ignore it. The event is
        // received and logged, but neither the logout line nor the redirect count may grow.
        core::globalEventBus().fire(TokenExpiredEvent { QStringLiteral("late"), QDateTime::currentDateTime() });
        QTRY_VERIFY(apitest::countLinesContaining(QStringLiteral("Token expired event received: late")) == 1);
        testsupport::deliverQueued();
        QCOMPARE(m_record.loginRoutes, 1);
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("กำลังออกจากระบบ")), 1);

        // The login screen's "ตกลง" clears the message.
        provider->clearError();
        QVERIFY(!provider->error());
    }

    void expiryWithoutScreenCannotRedirect()
    {
        auto provider = newProvider();
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(false),
            true);
        // Only the redirect depends on the screen. The logout and the expiry message must still
        // happen, so the user is signed out even though no page can be opened.
        m_screen.reset(); // the guard's widget is gone
        core::globalEventBus().fire(TokenExpiredEvent { QStringLiteral("test"), QDateTime::currentDateTime() });
        QTRY_VERIFY(!provider->isAuthenticated());
        QTRY_VERIFY(apitest::hasLine(QStringLiteral("[AuthProvider] Cannot redirect - context not available")));
        QCOMPARE(m_record.loginRoutes, 0);
        QCOMPARE(provider->error().value_or(QString()), AuthProvider::kSessionExpiredMessage);
    }

    void expiryEventsThatDoNotEndASession()
    {
        auto provider = newProvider();
        // Signed out: nothing changes.
        core::globalEventBus().fire(TokenExpiredEvent { QStringLiteral("signed out"), QDateTime::currentDateTime() });
        // Waiting for this line proves the event was delivered. Without it the checks that nothing
        // changed would pass simply because the event had not arrived yet.
        QTRY_VERIFY(apitest::countLinesContaining(QStringLiteral("Token expired event received: signed out")) == 1);
        testsupport::deliverQueued();
        QVERIFY(!provider->error());
        QCOMPARE(apitest::countLinesContaining(QStringLiteral("กำลังออกจากระบบ")), 0);

        // An event made before this login belongs to the session before it.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(false),
            true);
        // The event carries a time five seconds before the login, so it is older than the session
        // and must not end it. This covers a refusal of the old token that is reported after the
        // user has signed in again.
        core::globalEventBus().fire(TokenExpiredEvent { QStringLiteral("stale"), before });
        QTRY_VERIFY(
            apitest::countLinesContaining(QStringLiteral("Token expired event predates this session, ignoring")) == 1);
        QVERIFY(provider->isAuthenticated());

        // After dispose the holder no longer listens.
        provider->dispose();
        core::globalEventBus().fire(TokenExpiredEvent { QStringLiteral("disposed"), QDateTime::currentDateTime() });
        testsupport::deliverQueued(); // the bus delivers through the event loop
        // The session itself survives dispose. Had the provider still been listening, this event,
        // newer than the login, would have signed it out.
        QVERIFY(provider->isAuthenticated());
    }

    void logoutClearsSessionAndCachesButKeepsShopInfo()
    {
        StorageService::saveShopInfo(kShop, QStringLiteral("10.1.2.3"));
        // Declared before the provider, so it is destroyed after it; the provider is given its
        // address and not a copy.
        CacheContext caches;
        QStringList cleared;
        // Each clearer copies its name because the loop variable refers to a list that is gone
        // after the loop. The list of cleared names is captured by reference and has to outlive
        // the logout.
        for (const QString &name : { QStringLiteral("StockQuantityProvider"), QStringLiteral("ShiftProvider"),
                 QStringLiteral("CartProvider"), QStringLiteral("ShiftOwnershipService") })
            caches.registerClearer(name, [&cleared, name] { cleared.append(name); });
        auto provider = newProvider();
        provider->setCacheContext(&caches);
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(false),
            true);
        // The products hook only records its call, so the warm-up leaves no product cache in this
        // test. One is saved by hand to give the logout something to remove.
        StorageService::saveProducts(QJsonArray { QJsonObject { { QStringLiteral("id"), 1 } } });
        QVERIFY(StorageService::hasCache(StorageService::Family::ProductPins));

        QVERIFY(!runVoid(provider->logout()).failure);
        QVERIFY(!provider->isAuthenticated());
        QVERIFY(!provider->currentUser());
        QVERIFY(!provider->lastProfileRefresh());
        QVERIFY(!provider->error());
        QVERIFY(!provider->isLoading());
        QVERIFY(!BaseApiService::getStoredToken());
        QVERIFY(!BaseApiService::getStoredUserData());
        // These families are checked one by one so that a failure names the key of the cache that
        // was left behind.
        for (const auto family : { StorageService::Family::Pricelists, StorageService::Family::Categories,
                 StorageService::Family::Promotions, StorageService::Family::ProductPins,
                 StorageService::Family::ProductGroups, StorageService::Family::Workers,
                 StorageService::Family::Products, StorageService::Family::ShopSettings })
            QVERIFY2(!StorageService::hasCache(family), qPrintable(StorageService::info(family).key));
        // The packaging cache is kept in the preference store under its own key, so the loop over
        // the families does not cover it.
        QVERIFY(!PreferenceStore::contains(StorageService::Keys::productPackagingCache));
        QVERIFY(cleared.contains(QStringLiteral("StockQuantityProvider")));
        QVERIFY(cleared.contains(QStringLiteral("ShiftProvider")));
        QVERIFY(m_record.calls.contains(QStringLiteral("clear notes")));
        // The shop name and server address belong to the device and not to the user, so the next
        // login can still find the shop.
        QCOMPARE(StorageService::getShopName().value_or(QString()), kShop);
        QCOMPARE(StorageService::getShopServerIp().value_or(QString()), QStringLiteral("10.1.2.3"));
    }

    void logoutWithServerDownAlwaysEndsSignedOut()
    {
        auto provider = newProvider();
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(false),
            true);
        // The server can no longer be told of the logout. That must not surface as a failure or
        // stop the local wipe, or the device would stay signed in whenever the network is down.
        m_shop->stop();
        QVERIFY(!runVoid(provider->logout()).failure);
        QVERIFY(!provider->isAuthenticated());
        QVERIFY(!BaseApiService::getStoredToken());
        QVERIFY(!StorageService::hasPricelistsCache());
    }

    // "Enabled" loads as well as "enabled", so case does not matter for this setting. The empty
    // string in the last row is never inserted, and the hook then answers nullopt.
    void stockQuantitiesLoadOncePerLogin_data()
    {
        QTest::addColumn<QString>("setting"); // empty: absent
        QTest::addColumn<bool>("loads");
        QTest::newRow("enabled") << QStringLiteral("enabled") << true;
        QTest::newRow("capitals") << QStringLiteral("Enabled") << true;
        QTest::newRow("disabled") << QStringLiteral("disabled") << false;
        QTest::newRow("absent") << QString() << false;
    }
    void stockQuantitiesLoadOncePerLogin()
    {
        QFETCH(QString, setting);
        QFETCH(bool, loads);
        if (!setting.isEmpty())
            m_record.settings.insert(QStringLiteral("show_pos_stock"), setting);
        auto provider = newProvider();
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("cashier"), QStringLiteral("cashier1234"))).value.value_or(false),
            true);

        // Holds for the rows that do not load as well: a setting that is off or absent makes the
        // call do nothing, which is not a failure.
        QVERIFY(!runVoid(provider->loadStockQuantities(terminalOfLocation(1))).failure);
        QCOMPARE(provider->stockQuantitiesLoaded(), loads);
        QCOMPARE(m_record.stock.size() > 0, loads);
        if (!loads)
            return;
        // Emptied so that a second fill would be visible. The size staying at 0 shows that the
        // repeated call in the same session handed nothing over.
        m_record.stock = {};
        runVoid(provider->loadStockQuantities(terminalOfLocation(1)));
        QCOMPARE(m_record.stock.size(), 0);
        QVERIFY(apitest::hasLine(QStringLiteral("Stock quantities already loaded this session, using cache")));

        // The logout clears the loaded flag. After the next login the same call fills the map
        // again, so one user's quantities are not carried into the following session.
        runVoid(provider->logout());
        QVERIFY(!provider->stockQuantitiesLoaded());
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("cashier"), QStringLiteral("cashier1234"))).value.value_or(false),
            true);
        runVoid(provider->loadStockQuantities(terminalOfLocation(1)));
        QVERIFY(m_record.stock.size() > 0);
    }

    void stockQuantitiesFailureLeavesFlagClear()
    {
        m_record.settings.insert(QStringLiteral("show_pos_stock"), QStringLiteral("enabled"));
        auto provider = newProvider();
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("cashier"), QStringLiteral("cashier1234"))).value.value_or(false),
            true);
        // The load fails inside the provider, which logs it and leaves the flag clear. If the flag
        // were set before the load succeeded, the retry with location 1 below would be skipped as
        // already loaded.
        runVoid(provider->loadStockQuantities(terminalOfLocation(99)));
        QVERIFY(!provider->stockQuantitiesLoaded());
        QVERIFY(apitest::countLinesContaining(QStringLiteral("AuthProvider: Error loading stock quantities: ")) > 0);
        runVoid(provider->loadStockQuantities(terminalOfLocation(1)));
        QVERIFY(provider->stockQuantitiesLoaded());
    }

    void explicitProfileRefreshFailureShowsMessage()
    {
        auto provider = newProvider();
        QCOMPARE(
            run(provider->login(kShop, QStringLiteral("admin"), QStringLiteral("admin1234"))).value.value_or(false),
            true);
        m_shop->stop();
        // The same unreachable server that stays silent at a restart gives a message here, because
        // the refresh was asked for. The session and the user are kept in both cases.
        runVoid(provider->refreshProfile());
        QCOMPARE(provider->error().value_or(QString()), AuthProvider::kProfileFailedMessage);
        QVERIFY(provider->isAuthenticated());
        QCOMPARE(provider->currentUser()->username(), QStringLiteral("admin"));
        QVERIFY(!provider->isLoading());
    }

    // Management covers admin and manager, but the manager test is true for the manager alone: an
    // admin gives true, false, true. Supervisor and cashier fail all three.
    void roleTests_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<bool>("management");
        QTest::newRow("admin") << QStringLiteral("admin") << true << false << true;
        QTest::newRow("manager") << QStringLiteral("manager") << false << true << true;
        QTest::newRow("supervisor") << QStringLiteral("supervisor") << false << false << false;
        QTest::newRow("cashier") << QStringLiteral("cashier") << false << false << false;
    }
    void roleTests()
    {
        QFETCH(QString, user);
        QFETCH(bool, admin);
        QFETCH(bool, manager);
        QFETCH(bool, management);
        auto provider = newProvider();
        // Before the login there is no user, and each role test must answer false without one.
        QVERIFY(!provider->isAdminRole() && !provider->isManagementRole());
        QVERIFY(!provider->hasAnyRole({ user }));
        QCOMPARE(run(provider->login(kShop, user, user + QStringLiteral("1234"))).value.value_or(false), true);
        QCOMPARE(provider->isAdminRole(), admin);
        QCOMPARE(provider->isManagerRole(), manager);
        QCOMPARE(provider->isManagementRole(), management);
        QVERIFY(provider->hasAnyRole({ QStringLiteral("guest"), user }));
        QVERIFY(!provider->hasAnyRole({}));
        // Role names are compared with their case, so "ADMIN" does not match a user whose role is
        // "admin".
        QVERIFY(!provider->hasAnyRole({ user.toUpper() }));
    }

private:
    // Gives a provider that has its context and has finished its start-up. The context points at
    // m_record and m_screen, so the provider must be gone before cleanup.
    std::unique_ptr<AuthProvider> newProvider()
    {
        auto provider = std::make_unique<AuthProvider>();
        // Set before waitIdle runs the event loop, so a start-up that restores a stored session
        // finds the context in place when its answers arrive.
        provider->setScreenContext(contextFor(&m_record, m_screen.get()));
        waitIdle(*provider);
        return provider;
    }

    std::unique_ptr<DeviceWorld> m_world;
    std::unique_ptr<standin::StandinServer> m_shop;
    // Held by value, so its address stays the same for the life of the test object and the
    // pointers in the hooks remain good.
    TreeRecord m_record;
    std::unique_ptr<QObject> m_screen;
};

// Runs the tests with a QCoreApplication, which gives them an event loop but no GUI. That is why a
// plain QObject can stand in for the screen.
QTEST_GUILESS_MAIN(TstAuthSession)
#include "tst_auth_session.moc"
