// The login screen driven through its widgets: signing in through the directory and in local mode
// against the stand-in shop, the directory's refusals, the entry rules, the mode badge, the hidden
// staff entry with its code check, and the link to the shop sign-up.
#include "../common/named_widget.h"
#include "login_test_support.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/clock.h"
#include "directory_server.h"
#include "screens/login/login_screen.h"
#include "screens/login/register_shop_screen.h"
#include "screens/login/staff_verification_dialog.h"
#include "scripted_http_server.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"
#include "standin_server.h"
#include "wait_for.h"
#include "widgets/dialogs/local_mode_dialog.h"
#include "widgets/wrappers/auth_wrapper.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>

// Drives the login screen as a user would, by typing into entries and clicking buttons, and checks
// what appears on screen, what reaches the HTTP servers and what is left in storage. Each test
// works on one shared world that is built before it and torn down after it. A test first sets its
// surroundings (a local-mode record, a stored shop or the central root URL) and then shows the
// screen, because the mode check that follows reads them. Sign-in and the staff check finish
// asynchronously, so their outcomes are polled, while entry rules and dialogs opened by a click
// are checked at once. Most sign-in tests show the screen directly; one shows it through the route
// guard, which replaces the screen after a failure.
Q_DECLARE_METATYPE(testsupport::ScriptedResponse)

using namespace logintest;
using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;

namespace {

// Fifteen digits, the length the entry rule asks for, so this code gets past the dialog and
// reaches the server. It is also the text searched for in the captured console output.
const QString kStaffCode = QStringLiteral("123456789012345");

// Builds an object from key and value pairs inside one expression, for scripted bodies and for
// comparing a request's body. A repeated key keeps its last value, since insert replaces.
QJsonObject json(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject object;
    for (const auto &member : members)
        object.insert(member.first, member.second);
    return object;
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, init, cleanup and the _data
// slots, which supply the rows. The helpers sit in the plain private section so that they are not
// taken for tests.
class TstLoginScreen final : public QObject
{
    Q_OBJECT

private:
    // Replaced for every test and every data row. Screens and dialogs the helpers return live in
    // this world's window, so no pointer to them may be kept past cleanup().
    std::unique_ptr<World> m_world;

    // Shows a new login screen as "/login" once the session holder and the mode check are done.
    LoginScreen *showLogin()
    {
        // The session holder is settled before the screen is built, so that its start-up loading
        // cannot overlap with what the test does next.
        AuthProvider &auth = m_world->auth();
        // On a time-out the result is null rather than a failed check, because QVERIFY cannot be
        // used in a function that returns a value. Callers therefore check the pointer first.
        if (!QTest::qWaitFor([&auth] { return !auth.isLoading(); }, testsupport::kWaitLimitMs))
            return nullptr;
        auto *screen = new LoginScreen(m_world->scope);
        m_world->host->show(screen, QStringLiteral("/login"));
        // The mode check is still running after the screen is shown. Waiting for it here lets
        // callers read isLocalMode(), the badge and the prefilled entries straight away.
        if (!QTest::qWaitFor([screen] { return !screen->isCheckingMode(); }, testsupport::kWaitLimitMs))
            return nullptr;
        return screen;
    }

    // Looks the entry up by its exact object name. Callers use the result without a null check, so
    // a renamed entry has to be renamed in these tests too.
    static QLineEdit *field(LoginScreen *screen, const char *name)
    {
        return child<QLineEdit>(screen, QString::fromLatin1(name));
    }

    // Returns as soon as the button is clicked, with the request possibly still under way, so
    // callers wait for the holder or the snack bar before judging the result.
    static void signIn(LoginScreen *screen, const QString &shop, const QString &user, const QString &password)
    {
        // In local mode the shop entry is hidden and already holds the database name. It is left
        // alone then, which is why local-mode tests pass an empty shop.
        if (field(screen, "login_shopname_field")->isVisible())
            typeInto(field(screen, "login_shopname_field"), shop);
        typeInto(field(screen, "login_username_field"), user);
        typeInto(field(screen, "login_password_field"), password);
        click(child<QPushButton>(screen, QStringLiteral("login_signin_button")));
    }

    // The directory sends the program to port 8080 of the shop's address: a loopback address of
    // its own keeps that port free of anything else on the machine.
    static QString freeLoopbackAddress()
    {
        // The upper bound of bounded() is exclusive, so the second part runs from 100 to 249. That
        // keeps the result away from the ordinary loopback address, which the screen does not
        // accept as a stored shop server.
        return QStringLiteral("127.%1.%2.%3")
            .arg(QRandomGenerator::global()->bounded(100, 250))
            .arg(QRandomGenerator::global()->bounded(1, 250))
            .arg(QRandomGenerator::global()->bounded(2, 250));
    }
    static standin::StandinOptions shopOptionsAt(const QString &address)
    {
        standin::StandinOptions options;
        options.host = QHostAddress(address);
        // The port cannot be left to the system: the directory's options carry just an address,
        // and the program adds 8080 itself. Starting can fail where the address or port is
        // unavailable, so tests using these options skip in that case.
        options.port = 8080;
        return options;
    }

    // The login route as the program builds it: its guard shows a login screen while nobody is
    // signed in, and builds one afresh whenever it shows one again.
    void showLoginRoute()
    {
        // The factory has to be in place before the guard is built below. It is set on the class,
        // not on one guard, so cleanup() takes it out again.
        AuthWrapper::setLoginScreenFactory([](core::AppScope &scope) { return new LoginScreen(scope); });
        AuthWrapper::Options options;
        options.requireAuth = false;
        options.redirectTo = QStringLiteral("/pos");
        m_world->host->show(new AuthWrapper(m_world->scope, options, [] { return new QLabel(QStringLiteral("POS")); }),
            QStringLiteral("/login"));
    }
    // The login screen the guard shows once its mode check is done, or null.
    LoginScreen *shownLogin() const
    {
        // During a replacement the window can hold both the old and the new screen, so being found
        // is not enough: the screen must be visible and past its mode check. Null means not yet,
        // which suits a polling caller.
        for (LoginScreen *screen : m_world->host->window.findChildren<LoginScreen *>())
            if (screen->isVisible() && !screen->isCheckingMode())
                return screen;
        return nullptr;
    }

    // Opens the staff dialog with eight quick taps on the icon.
    StaffVerificationDialog *openStaffDialog(LoginScreen *screen)
    {
        auto *logo = child<QToolButton>(screen, QStringLiteral("login_logo"));
        // The taps follow each other in real time, far closer than the three seconds that restart
        // the count. The number comes from the screen's own constant, so a change there is
        // followed here.
        for (int i = 0; i < LoginScreen::kStaffTapsToOpen; ++i)
            click(logo);
        // Looked up right after the last tap, without waiting. The dialog must therefore open
        // without blocking, as a modal loop of its own would keep that last click from returning.
        return openDialog<StaffVerificationDialog>(*m_world);
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    // Runs before every test function and again before each data row, so no row sees another's
    // stores, session or window.
    void init()
    {
        m_world = std::make_unique<World>();
        QVERIFY(m_world->device.folder.isValid());
    }
    void cleanup()
    {
        // The world goes first, and the guard in its window with it, so no guard is left that
        // could ask for a login screen once the factory is cleared. Qt Test also runs this after a
        // failed or skipped test.
        m_world.reset();
        AuthWrapper::setLoginScreenFactory({});
    }

    void localModeSignsInWithTheDatabaseName()
    {
        standin::StandinServer shop;
        QVERIFY2(shop.start(), qPrintable(shop.errorString()));
        // Stored before the screen is shown, since the screen's mode check reads the record and
        // decides on local mode from it.
        storeLocalModeRecord(shop.apiUrl().toString(), QStringLiteral("demo"));

        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        QVERIFY(screen->isLocalMode());
        // The database name takes the place of the shop name: the entry is filled with it but
        // hidden, as there is no shop to choose in local mode.
        QCOMPARE(field(screen, "login_shopname_field")->text(), QStringLiteral("demo"));
        QVERIFY(!field(screen, "login_shopname_field")->isVisible());
        QVERIFY(!child<QWidget>(screen, QStringLiteral("login_signup_section"))->isVisible());
        QCOMPARE(
            child<QLabel>(screen, QStringLiteral("login_mode_badge_text"))->text(), QStringLiteral("Local Mode: demo"));
        QCOMPARE(field(screen, "login_username_field")->text(), QStringLiteral("admin"));

        // The user entry starts with "admin"; typing clears it first, so the name sent is
        // "cashier" and not "admincashier".
        signIn(screen, {}, QStringLiteral("cashier"), QStringLiteral("cashier1234"));
        AuthProvider &auth = m_world->auth();
        // Both conditions are needed: the session has to exist and the holder has to be done with
        // its work before the user and the stores are read.
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 10000);
        QCOMPARE(auth.currentUser()->username(), QStringLiteral("cashier"));
        QVERIFY(!StorageService::getShopName()); // local mode never touches the directory entry
    }

    void wrongPasswordShowsTheHolderMessage()
    {
        standin::StandinServer shop;
        QVERIFY2(shop.start(), qPrintable(shop.errorString()));
        storeLocalModeRecord(shop.apiUrl().toString(), QStringLiteral("demo"));
        LoginScreen *screen = showLogin();
        QVERIFY(screen);

        signIn(screen, {}, QStringLiteral("admin"), QStringLiteral("wrong"));
        AuthProvider &auth = m_world->auth();
        // Waits for the error as well as the end of loading. Right after the click the holder may
        // not have started yet, and "not loading" alone would then pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(auth.error().has_value() && !auth.isLoading(), 10000);
        QVERIFY(!auth.isAuthenticated());
        // This screen was shown without the route guard, so the same object is still there after
        // the failure and the old pointer can be used for the panel.
        QVERIFY(child<QFrame>(screen, QStringLiteral("login_error_message"))->isVisible());
        QCOMPARE(child<QLabel>(screen, QStringLiteral("login_error_text"))->text(),
            QStringLiteral("Login failed. Please try again."));
        QVERIFY(child<QPushButton>(screen, QStringLiteral("login_signin_button"))->isEnabled());
    }

    void normalModeAsksTheDirectoryOnce()
    {
        const QString address = freeLoopbackAddress();
        standin::StandinServer shop(shopOptionsAt(address));
        // An environment that does not allow listening on this address says nothing about the
        // login screen, so the test is skipped rather than failed.
        if (!shop.start())
            QSKIP(qPrintable(QStringLiteral("cannot listen on ") + address + QStringLiteral(":8080")));
        standin::DirectoryOptions directoryOptions;
        directoryOptions.shopServerIp = address;
        // Held by pointer so that it can be shut down halfway through the test, before the second
        // sign-in.
        auto directory = std::make_unique<standin::DirectoryServer>(directoryOptions);
        QVERIFY2(directory->start(), qPrintable(directory->errorString()));
        ApiConfig::setCentralRootUrlForTests(directory->baseUrl().toString());

        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        QVERIFY(!screen->isLocalMode());
        QCOMPARE(child<QLabel>(screen, QStringLiteral("login_mode_badge_text"))->text(), QStringLiteral("Online Mode"));
        QVERIFY(field(screen, "login_shopname_field")->isVisible());
        QVERIFY(field(screen, "login_shopname_field")->text().isEmpty());
        m_world->host->screenshot(QStringLiteral("login_screen"));

        signIn(screen, QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("admin1234"));
        // Checked without waiting: the "checking the shop" bar has to appear during the click
        // itself, before the directory has answered.
        QCOMPARE(m_world->snackText(), QStringLiteral("กำลังตรวจสอบข้อมูลร้านค้า..."));
        AuthProvider &auth = m_world->auth();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 10000);
        // After a sign-in through the directory both the shop name and its address are stored. The
        // second half of the test depends on this entry.
        QCOMPARE(StorageService::getShopName(), QStringLiteral("demo"));
        QCOMPARE(StorageService::getShopServerIp(), address);

        // The same shop again, with the directory gone: the stored entry is enough.
        authtest::runVoid(auth.logout());
        // With the directory destroyed and the configuration reset, a lookup has nothing to answer
        // it. The second sign-in can succeed only by taking the address from the stored entry.
        directory.reset();
        ApiConfig::resetForTests();
        screen = showLogin();
        QVERIFY(screen);
        QCOMPARE(field(screen, "login_shopname_field")->text(), QStringLiteral("demo"));
        signIn(screen, QStringLiteral("demo"), QStringLiteral("manager"), QStringLiteral("manager1234"));
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 10000);
        // A different user than the first time, so a session left over from before the logout
        // could not pass for this one.
        QCOMPARE(auth.currentUser()->username(), QStringLiteral("manager"));
        QCOMPARE(ApiConfig::shopServerIp(), address);
    }

    // A failed sign-in comes back to a login screen built afresh (user "admin", no password)
    // whose panel carries the holder's message; each later failure's text replaces the one before.
    void failedSignInStartsAfreshAndTheNextErrorReplacesTheLast()
    {
        const QString address = freeLoopbackAddress();
        standin::StandinServer shop(shopOptionsAt(address));
        if (!shop.start())
            QSKIP(qPrintable(QStringLiteral("cannot listen on ") + address + QStringLiteral(":8080")));
        // With "demo" stored under a usable address, its sign-in goes straight to the shop. The
        // directory is scripted for "shop2" alone, and the request count at the end relies on
        // this.
        StorageService::saveShopInfo(QStringLiteral("demo"), address);
        ScriptedHttpServer directory;
        directory.respondJson(
            "GET", "/api/public/shops/info/shop2", 404, json({ { QStringLiteral("success"), false } }));
        ApiConfig::setCentralRootUrlForTests(directory.baseUrl().toString());
        AuthProvider &auth = m_world->auth();
        // showLogin() is not used in this test, so its wait for the session holder is repeated
        // here before the guard goes up.
        QVERIFY(QTest::qWaitFor([&auth] { return !auth.isLoading(); }, 5000));
        showLoginRoute();
        LoginScreen *first = nullptr;
        QTRY_VERIFY((first = shownLogin()) != nullptr);
        // QPointer turns null when the screen is deleted. That makes it possible to wait for the
        // old screen's end without touching a dangling pointer.
        QPointer<LoginScreen> firstScreen(first);

        signIn(first, QStringLiteral("demo"), QStringLiteral("cashier"), QStringLiteral("wrong"));
        QTRY_VERIFY_WITH_TIMEOUT(auth.error().has_value() && !auth.isLoading(), 10000);
        QTRY_VERIFY(!firstScreen);
        LoginScreen *again = nullptr;
        QTRY_VERIFY((again = shownLogin()) != nullptr);
        // These values prove a new screen: the user is "admin" again instead of the "cashier" just
        // typed and the password is gone, while the shop name comes back from the store.
        QCOMPARE(field(again, "login_username_field")->text(), QStringLiteral("admin"));
        QCOMPARE(field(again, "login_password_field")->text(), QString());
        QCOMPARE(field(again, "login_shopname_field")->text(), QStringLiteral("demo"));
        QVERIFY(child<QFrame>(again, QStringLiteral("login_error_message"))->isVisible());
        QCOMPARE(child<QLabel>(again, QStringLiteral("login_error_text"))->text(), AuthProvider::kLoginFailedMessage);

        // The directory's refusal of another shop: its red bar alone, the panel gone.
        signIn(again, QStringLiteral("shop2"), QStringLiteral("admin"), QStringLiteral("admin1234"));
        QTRY_COMPARE(m_world->snackText(), QStringLiteral("ไม่พบร้านค้า \"shop2\" ในระบบ"));
        // The earlier login failure must be cleared from the holder, not just covered by the bar,
        // or the panel would go on showing it beside the directory's refusal.
        QVERIFY(!auth.error());
        QVERIFY(!child<QFrame>(again, QStringLiteral("login_error_message"))->isVisible());

        // An entry left empty: its line alone, the red bar gone.
        typeInto(field(again, "login_password_field"), QString());
        click(child<QPushButton>(again, QStringLiteral("login_signin_button")));
        QVERIFY(child<QLabel>(again, QStringLiteral("login_password_error"))->isVisible());
        QVERIFY(m_world->snackText().isEmpty());
        // One request over three attempts: "demo" was served from the store, "shop2" asked the
        // directory, and the empty password was stopped before anything was sent.
        QCOMPARE(directory.requestCount(), 1);
    }

    void directoryRefusals_data()
    {
        // An empty value means that no shop is stored before the screen opens.
        QTest::addColumn<QString>("storedAddress");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack");
        QTest::newRow("unknown shop") << QString() << 404 << QStringLiteral("ไม่พบร้านค้า \"shop1\" ในระบบ");
        QTest::newRow("refused name") << QString() << 400 << QStringLiteral("ชื่อร้านค้าไม่ถูกต้อง");
        // The text goes on after the last colon with details of the failure, so the row gives just
        // the start and the test compares with startsWith.
        QTest::newRow("server failure") << QString() << 500 << QStringLiteral("เกิดข้อผิดพลาด: เกิดข้อผิดพลาดในการเชื่อมต่อ: ");
        // A stored loopback address is no shop server: the directory is asked again.
        QTest::newRow("stored loopback address")
            << QStringLiteral("127.0.0.1") << 404 << QStringLiteral("ไม่พบร้านค้า \"shop1\" ในระบบ");
    }
    void directoryRefusals()
    {
        QFETCH(QString, storedAddress);
        QFETCH(int, status);
        QFETCH(QString, snack);
        ScriptedHttpServer directory;
        directory.respondJson("GET", "/api/public/shops/info/shop1", status,
            json({ { QStringLiteral("success"), false }, { QStringLiteral("error"), QStringLiteral("no") } }));
        ApiConfig::setCentralRootUrlForTests(directory.baseUrl().toString());
        if (!storedAddress.isEmpty())
            StorageService::saveShopInfo(QStringLiteral("shop1"), storedAddress);

        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        signIn(screen, QStringLiteral("shop1"), QStringLiteral("admin"), QStringLiteral("admin1234"));
        QTRY_VERIFY(m_world->snackText().startsWith(snack));
        QCOMPARE(m_world->host->snackBars->currentKind(), core::SnackBarHost::Kind::Error);
        // Exactly one request, for the 500 row too, so a failed lookup is not repeated on its own.
        QCOMPARE(directory.requestCount(), 1);
        AuthProvider &auth = m_world->auth();
        QVERIFY(!auth.isLoading());
        QVERIFY(!auth.isAuthenticated());
        QVERIFY(!auth.error()); // directory failures never reach the holder
        // The row with a stored address put a shop name there itself, so the check that a refusal
        // stores nothing applies to the other rows.
        if (storedAddress.isEmpty())
            QVERIFY(!StorageService::getShopName());
        // The screen stays in place after a refusal and keeps the password, so the user can
        // correct the shop name without typing everything again.
        QCOMPARE(field(screen, "login_password_field")->text(), QStringLiteral("admin1234"));
    }

    void entryRules_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The object name of the label expected to show the message, so each row also fixes which
        // entry gets the blame.
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<QString>("message");
        const QString rule = QStringLiteral("Shop name must be lowercase letters, numbers, and underscores only");
        QTest::newRow("no shop") << QString() << "admin"
                                 << "x"
                                 << "login_shopname_error" << QStringLiteral("Please enter shop name");
        QTest::newRow("capital letter") << "Shop1"
                                        << "admin"
                                        << "x"
                                        << "login_shopname_error" << rule;
        QTest::newRow("blank inside") << "my shop"
                                      << "admin"
                                      << "x"
                                      << "login_shopname_error" << rule;
        // Shows that the shop name is not trimmed before the rule is applied: " shop1" is refused
        // although "shop1" would pass.
        QTest::newRow("leading blank") << " shop1"
                                       << "admin"
                                       << "x"
                                       << "login_shopname_error" << rule;
        // The empty user matters because the entry starts with "admin"; typing an empty text
        // clears it, and without that this row would pass the entry rules.
        QTest::newRow("no user") << "shop1" << QString() << "x"
                                 << "login_username_error" << QStringLiteral("Please enter your username");
        QTest::newRow("no password") << "shop1"
                                     << "admin" << QString() << "login_password_error"
                                     << QStringLiteral("Please enter your password");
    }
    void entryRules()
    {
        QFETCH(QString, shop);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, errorLine);
        QFETCH(QString, message);
        ScriptedHttpServer directory;
        ApiConfig::setCentralRootUrlForTests(directory.baseUrl().toString());
        LoginScreen *screen = showLogin();
        QVERIFY(screen);

        signIn(screen, shop, user, password);
        auto *line = child<QLabel>(screen, errorLine);
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), message);
        // A request would arrive some time after the click, so a single look at the count could
        // miss it. The count has to stay at zero for the whole 200 ms.
        QVERIFY(testsupport::holdsFor([&directory] { return directory.requestCount() == 0; }, 200));
        QVERIFY(!m_world->auth().isLoading());
    }

    void enterInTheLastEntrySignsIn()
    {
        ScriptedHttpServer directory;
        directory.respondJson(
            "GET", "/api/public/shops/info/shop1", 404, json({ { QStringLiteral("success"), false } }));
        ApiConfig::setCentralRootUrlForTests(directory.baseUrl().toString());
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        // The user entry is left at its prefilled "admin", so all entries are filled by the time
        // Return is pressed.
        typeInto(field(screen, "login_shopname_field"), QStringLiteral("shop1"));
        typeInto(field(screen, "login_password_field"), QStringLiteral("secret"));
        QTest::keyClick(field(screen, "login_password_field"), Qt::Key_Return);
        // The sign-in button is not clicked here, so the request reaching the directory shows that
        // Return alone submits. The answer itself is not looked at.
        QVERIFY(directory.waitForRequests(1));
    }

    void passwordEyeShowsAndHides()
    {
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        QLineEdit *password = field(screen, "login_password_field");
        // The eye is an action rather than a button, so it is triggered directly instead of being
        // clicked with the mouse.
        auto *eye = screen->findChild<QAction *>(QStringLiteral("login_password_toggle"));
        QVERIFY(eye);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        eye->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        eye->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    void unreadableLocalModeRecord()
    {
        // A string of broken JSON where a record object belongs. The mode check has to end with an
        // error message and fall back to normal mode, instead of hanging or taking local mode as
        // set.
        PreferenceStore::setValue(StorageService::Keys::localModeData, QStringLiteral("{not json"));
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        QCOMPARE(screen->localModeError(), QStringLiteral("Failed to load local mode configuration"));
        auto *panel = child<QLabel>(screen, QStringLiteral("login_local_mode_error"));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), QStringLiteral("Failed to load local mode configuration"));
        QVERIFY(!screen->isLocalMode());
    }

    void iconTaps_data()
    {
        QTest::addColumn<QList<int>>("gapsMs"); // the pause before each tap after the first
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("count");
        // The eighth tap opens the dialog and puts the count back to 0, ready for a new series.
        QTest::newRow("eight taps a second apart")
            << QList<int> { 1000, 1000, 1000, 1000, 1000, 1000, 1000 } << true << 0;
        // Seven taps bring the count to 7. The pause of four seconds drops it, so the last tap
        // counts as 1 and nothing opens.
        QTest::newRow("seven, a pause of four seconds, one")
            << QList<int> { 1000, 1000, 1000, 1000, 1000, 1000, 4000 } << false << 1;
        // Whole seconds count: 2.9 s is two seconds, 3 s is more than two.
        QTest::newRow("pauses just under three seconds")
            << QList<int> { 2900, 2900, 2900, 2900, 2900, 2900, 2900 } << true << 0;
        // The count goes 1, 2, 3, then the pause of three seconds makes the next tap 1 again, and
        // four more bring it to 5. Eight taps in all, yet no dialog.
        QTest::newRow("a pause of three seconds restarts")
            << QList<int> { 1000, 1000, 3000, 1000, 1000, 1000, 1000 } << false << 5;
    }
    void iconTaps()
    {
        QFETCH(QList<int>, gapsMs);
        QFETCH(bool, opens);
        QFETCH(int, count);
        // Stands in for real time, so the long pauses between taps cost no waiting. It is created
        // before the screen and outlives all the taps.
        core::TestClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        auto *logo = child<QToolButton>(screen, QStringLiteral("login_logo"));
        click(logo);
        for (int gap : gapsMs) {
            // The clock moves before the tap, so each gap lies between the previous tap and this
            // one. Seven gaps after the first click make eight taps.
            clock.advanceMsecs(gap);
            click(logo);
        }
        QCOMPARE(screen->tapCount(), count);
        QCOMPARE(openDialog<StaffVerificationDialog>(*m_world) != nullptr, opens);
    }

    void staffCodeEntryRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("snack");
        QTest::newRow("empty") << QString() << QStringLiteral("กรุณากรอกรหัสพนักงาน");
        // Blanks get the same message as an empty entry, not the one about fifteen digits, so they
        // are dropped before the length is judged.
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("กรุณากรอกรหัสพนักงาน");
        QTest::newRow("fourteen digits") << QStringLiteral("12345678901234") << QStringLiteral("รหัสพนักงานต้องมี 15 หลัก");
    }
    void staffCodeEntryRules()
    {
        QFETCH(QString, code);
        QFETCH(QString, snack);
        ScriptedHttpServer central;
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        StaffVerificationDialog *dialog = openStaffDialog(screen);
        QVERIFY(dialog);
        // The entry and the button are checked before use, so that a missing widget fails the test
        // instead of crashing the whole run.
        QVERIFY(testseam::named<QLineEdit>(dialog, QStringLiteral("staff_code_field")));
        typeInto(testseam::named<QLineEdit>(dialog, QStringLiteral("staff_code_field")), code);
        QVERIFY(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        click(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        QCOMPARE(m_world->snackText(), snack);
        QVERIFY(testsupport::holdsFor([&central] { return central.requestCount() == 0; }, 200));
        // A refused entry leaves the dialog open for another try.
        QVERIFY(dialog->isVisible());
    }

    void staffCodeCheck_data()
    {
        // A type of the tests' own can serve as a data column because it is declared to Qt's
        // meta-type system at the top.
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("snack"); // the start of the snack bar's text when not verified
        // Leaves the error member out when there is no text, so rows can tell the server's own
        // message from the dialog's general one: 401 with a text shows that text, 200 with success
        // false and no text shows the general refusal.
        const auto body = [](bool success, const QString &error = {}) {
            QJsonObject object { { QStringLiteral("success"), success } };
            if (!error.isEmpty())
                object.insert(QStringLiteral("error"), error);
            return object;
        };
        QTest::newRow("200 with success") << ScriptedResponse::json(200, body(true)) << true << QString();
        // A failing status never verifies, whatever its body says.
        QTest::newRow("500 whose body says success")
            << ScriptedResponse::json(500, body(true)) << false << QStringLiteral("รหัสพนักงานไม่ถูกต้อง");
        QTest::newRow("401 with its text") << ScriptedResponse::json(401, body(false, QStringLiteral("รหัสไม่ตรง")))
                                           << false << QStringLiteral("รหัสไม่ตรง");
        QTest::newRow("200 refusing") << ScriptedResponse::json(200, body(false)) << false
                                      << QStringLiteral("รหัสพนักงานไม่ถูกต้อง");
        // Success is tied to status 200 exactly. Another 2xx status counts as an invalid response,
        // even with the same body.
        QTest::newRow("201 with success")
            << ScriptedResponse::json(201, body(true)) << false << QStringLiteral("Invalid response from server");
        QTest::newRow("200 without a body")
            << ScriptedResponse::empty(200) << false << QStringLiteral("Invalid response from server");
        // This row and the next leave the wording open: some message has to appear, whatever it
        // says.
        QTest::newRow("500 with a text body") << ScriptedResponse::raw(500, "oops") << false << QString();
        QTest::newRow("dropped connection") << ScriptedResponse::drop() << false << QString();
    }
    void staffCodeCheck()
    {
        QFETCH(ScriptedResponse, answer);
        QFETCH(bool, verified);
        QFETCH(QString, snack);
        ScriptedHttpServer central;
        central.respond("POST", "/api/staff/verify-password", answer);
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        StaffVerificationDialog *dialog = openStaffDialog(screen);
        QVERIFY(dialog);
        QVERIFY(testseam::named<QLineEdit>(dialog, QStringLiteral("staff_code_field")));
        typeInto(testseam::named<QLineEdit>(dialog, QStringLiteral("staff_code_field")), kStaffCode);
        QVERIFY(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        click(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        QVERIFY(central.waitForRequests(1));
        // Compares the whole body, so any member sent besides the code would fail the test.
        QCOMPARE(central.lastRequest().jsonObject(), json({ { QStringLiteral("password"), kStaffCode } }));

        if (verified) {
            // The console takes the staff dialog's place, so in this branch the dialog pointer
            // from above must not be used again.
            QTRY_VERIFY(openDialog<LocalModeDialog>(*m_world));
            QVERIFY(!openDialog<StaffVerificationDialog>(*m_world));
            // An accepted code is kept in the secure store together with an expiry. The other
            // branch checks that a refused code is not stored.
            QCOMPARE(SecureStore::read(StorageService::Keys::staffPassword), kStaffCode);
            QVERIFY(SecureStore::read(StorageService::Keys::staffPasswordExpiration));
        } else {
            // The snack bar and the button are read after the check has ended, since the answer
            // arrives later than the request seen above.
            QTRY_VERIFY(!dialog->isVerifying());
            QVERIFY(dialog->isVisible());
            QVERIFY(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button"))->isEnabled());
            QVERIFY(!m_world->snackText().isEmpty());
            QVERIFY2(m_world->snackText().startsWith(snack), qPrintable(m_world->snackText()));
            QVERIFY(!openDialog<LocalModeDialog>(*m_world));
            QVERIFY(!SecureStore::read(StorageService::Keys::staffPassword));
        }
        // Holds for accepted and refused codes alike: the staff code must not show up in any
        // captured console line.
        QCOMPARE(apitest::countLinesContaining(kStaffCode), 0);
    }

    void consoleClosedRunsTheModeCheckAgain()
    {
        standin::DirectoryServer central;
        QVERIFY2(central.start(), qPrintable(central.errorString()));
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        QVERIFY(!screen->isLocalMode());

        StaffVerificationDialog *dialog = openStaffDialog(screen);
        QVERIFY(dialog);
        // This server answers the staff check as well as the directory lookups, and its default
        // code is what opens the console here.
        typeInto(testseam::named<QLineEdit>(dialog, QStringLiteral("staff_code_field")),
            standin::SignupRoutes::kDefaultStaffCode);
        QVERIFY(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        click(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        LocalModeDialog *console = nullptr;
        QTRY_VERIFY((console = openDialog<LocalModeDialog>(*m_world)) != nullptr);

        // What the console would have saved; the screen reads it once the console closes.
        storeLocalModeRecord(QStringLiteral("http://10.0.0.9:8080"), QStringLiteral("branch_db"));
        // Saving the record changes nothing on the open screen yet. It is the closing of the
        // console that starts the mode check again.
        QVERIFY(!screen->isLocalMode());
        console->accept();
        QTRY_VERIFY(screen->isLocalMode());
        QCOMPARE(field(screen, "login_shopname_field")->text(), QStringLiteral("branch_db"));
        // The stored base URL has no path; the configuration adds "/api" to it.
        QCOMPARE(LocalModeConfig::apiBaseUrl(), QStringLiteral("http://10.0.0.9:8080/api"));
        QVERIFY(!child<QWidget>(screen, QStringLiteral("login_signup_section"))->isVisible());
    }

    void staffCheckUsesTheLocalServerInLocalMode()
    {
        ScriptedHttpServer local;
        // The refusal carries a text of its own, so the snack bar at the end shows that the answer
        // came from this server.
        local.respondJson("POST", "/api/staff/verify-password", 401,
            json({ { QStringLiteral("success"), false }, { QStringLiteral("error"), QStringLiteral("ไม่ผ่าน") } }));
        // The local server is named in the record alone and no central URL is set in this test.
        // The request arriving there proves that local mode redirects the staff check.
        storeLocalModeRecord(local.baseUrl().toString(), QStringLiteral("demo"));
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        QVERIFY(screen->isLocalMode());
        StaffVerificationDialog *dialog = openStaffDialog(screen);
        QVERIFY(dialog);
        QVERIFY(testseam::named<QLineEdit>(dialog, QStringLiteral("staff_code_field")));
        typeInto(testseam::named<QLineEdit>(dialog, QStringLiteral("staff_code_field")), kStaffCode);
        QVERIFY(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        click(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        QVERIFY(local.waitForRequests(1));
        QTRY_COMPARE(m_world->snackText(), QStringLiteral("ไม่ผ่าน"));
    }

    void standInRefusesAWrongStaffCode()
    {
        standin::DirectoryServer central;
        QVERIFY2(central.start(), qPrintable(central.errorString()));
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        StaffVerificationDialog *dialog = openStaffDialog(screen);
        QVERIFY(dialog);
        // The code has the required fifteen digits, so it passes the entry rule and the refusal
        // comes from the server.
        typeInto(
            testseam::named<QLineEdit>(dialog, QStringLiteral("staff_code_field")), QStringLiteral("000000000000000"));
        QVERIFY(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        click(testseam::named<QPushButton>(dialog, QStringLiteral("staff_verify_button")));
        QTRY_VERIFY(!dialog->isVerifying());
        QCOMPARE(m_world->snackText(), QStringLiteral("รหัสพนักงานไม่ถูกต้อง"));
        QVERIFY(!openDialog<LocalModeDialog>(*m_world));
    }

    void signUpLinkPushesTheSignUpPage()
    {
        LoginScreen *screen = showLogin();
        QVERIFY(screen);
        auto *link = child<QPushButton>(screen, QStringLiteral("login_register_button"));
        QVERIFY(link->isVisible());
        click(link);
        // Depth 2 means that the sign-up page was pushed on top of the login page rather than
        // replacing it, so the login page is still there to go back to.
        QCOMPARE(m_world->host->nav.depth(), 2);
        QVERIFY(qobject_cast<RegisterShopScreen *>(m_world->host->page()));
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// generated meta-object code, required because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
QTEST_MAIN(TstLoginScreen)
#include "tst_login_screen.moc"
