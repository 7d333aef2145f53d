// The shift owner guard of the counter routes over a real navigator and the in-process stand-in
// shop: the user's own shift, no shift, a terminal held by another user (and the terminal-blocked
// screen), the one-machine rule, a user without a terminal, a failed check with its retry and the
// return to the foreground, and the answers reaching the shift holder.
#include "../common/named_widget.h"
#include "guards_test_support.h"

#include "../standin/standin_client.h"
#include "core/clock.h"
#include "json_reply.h"
#include "models/shifts/shift.h"
#include "request_context.h"
#include "router.h"
#include "screens/login/terminal_blocked_screen.h"
#include "services/storage/storage_service.h"
#include "wait_for.h"
#include "widgets/app_drawer.h"

#include <QDialog>
#include <QJsonDocument>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>

using namespace guardtest;
using Status = ShiftOwnershipStatus;

namespace {

// Every role the tests sign in with is on this list, so the role guard lets each user through and
// the result of a route depends on the shift owner guard alone.
const QStringList kCounterRoles { QStringLiteral("admin"), QStringLiteral("manager"), QStringLiteral("supervisor"),
    QStringLiteral("cashier") };

// Looks for the guard among the descendants of the page on top, beneath the authentication and
// role guards that addGuardedRoute puts around it. It gives null while those have not built it
// yet, and also when the guard is itself the page, since findChild does not consider the parent.
// Tests that cover the counter or show a bare guard therefore keep their own pointer.
ShiftOwnerWrapper *shiftGuard(screentest::ScreenHost &host)
{
    QWidget *page = host.page();
    return page ? page->findChild<ShiftOwnerWrapper *>() : nullptr;
}

// A label that is absent or hidden reads as an empty string, so comparing with an expected text
// fails the test instead of dereferencing null, and a non-empty result also proves that the label
// is visible.
QString labelText(screentest::ScreenHost &host, const QString &name)
{
    auto *label = shown<QLabel>(host, name);
    return label ? label->text() : QString();
}

} // namespace

// Each test sets up the shop first (a shift, a changed user, failing look-ups), then signs in,
// then opens a route, so that the guard's first check already meets the intended state. The check
// is asynchronous: what must hold before the answer is tested with plain QVERIFY or QCOMPARE right
// after the push, and what follows from the answer with the QTRY forms, which run the event loop.
class TstShiftOwnerGuard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row, so no shift, session or grant set up by one is
    // meant to carry over. A failed QVERIFY here makes Qt Test skip the test function, but
    // cleanup() still runs.
    void init()
    {
        m_world = std::make_unique<GuardWorld>();
        QVERIFY(m_world->device.folder.isValid());
        QVERIFY2(m_world->started, qPrintable(m_world->shop->errorString()));
        // The final `true` puts the shift owner guard inside the role guard. Both counter routes
        // need it because the same answer has opposite effects on them: an owner stays on "/pos"
        // but leaves "/shift-open", and a user with no shift does the reverse.
        m_world->addGuardedRoute(
            QStringLiteral("/pos"), kCounterRoles, QStringLiteral("POS"), QStringLiteral("posScreen"), true);
        m_world->addGuardedRoute(QStringLiteral("/shift-open"), kCounterRoles, QStringLiteral("Open Shift"),
            QStringLiteral("shiftOpenScreen"), true);
    }
    void cleanup()
    {
        // The captured log is printed only for a failed test, which keeps passing runs quiet;
        // noquote() writes the lines without added quotes or escapes.
        if (QTest::currentTestFailed()) {
            for (const QString &line : apitest::capturedLines())
                qInfo().noquote() << line;
        }
        // The clock is dropped here and not at the end of the test that sets it, because a failing
        // QVERIFY returns early and would otherwise leave the changed time in force for the next
        // test.
        m_clock.reset();
        m_world.reset();
    }

    void ownerOnPosSeesTheCounter()
    {
        screentest::ScreenHost &host = *m_world->host;
        const Shift shift = openShift(QStringLiteral("cashier"));
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        host.nav.pushNamed(QStringLiteral("/pos"));
        // No event loop has run since the push, so the shop's answer cannot have been handled yet:
        // the progress page must be up, and the zero build count shows that the counter is not
        // created ahead of the answer.
        QVERIFY(shown(host, QStringLiteral("shiftOwnerProgress")));
        QCOMPARE(m_world->screenBuilds[QStringLiteral("posScreen")], 0);

        QTRY_VERIFY(shown(host, QStringLiteral("posScreen")));
        QCOMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/pos") });
        QCOMPARE(shiftGuard(host)->lastResult()->status(), Status::owner);
        // The machine that entered within the window now holds the grant.
        const StorageService::ShiftAccessInfo grant = StorageService::getShiftAccessInfo();
        QVERIFY(grant.successAccessShift);
        // The grant names the shift it was given for, so it is compared by id and not merely
        // checked for presence.
        QCOMPARE(grant.shiftId, std::optional<qint64>(shift.id));

        // The scope hands out the same holder that the guard reports to, so these checks show that
        // status, shift and terminal all reached it, not just the guard's own lastResult().
        const ShiftProvider &shifts = m_world->scope.get<ShiftProvider>();
        QCOMPARE(shifts.ownershipStatus(), Status::owner);
        QCOMPARE(shifts.currentShift()->id, shift.id);
        QCOMPARE(shifts.userTerminal()->name(), QStringLiteral("POS-01"));
        QCOMPARE(shifts.context(), &m_world->scope);
    }

    void ownerOnShiftOpenIsSentToPos()
    {
        screentest::ScreenHost &host = *m_world->host;
        openShift(QStringLiteral("supervisor"));
        QVERIFY(m_world->login(QStringLiteral("supervisor")));
        host.nav.pushNamed(QStringLiteral("/shift-open"));
        QTRY_COMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/pos") });
        // The "/pos" page comes with a guard of its own, so its screen appears only after that
        // second guard has admitted the owner too.
        QTRY_VERIFY(shown(host, QStringLiteral("posScreen")));
        QCOMPARE(m_world->screenBuilds[QStringLiteral("shiftOpenScreen")], 0);
    }

    void noShiftOnPosIsSentToShiftOpen()
    {
        screentest::ScreenHost &host = *m_world->host;
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        host.nav.pushNamed(QStringLiteral("/pos"));
        QTRY_COMPARE(host.nav.routeNames(), QStringList { QStringLiteral("/shift-open") });
        QTRY_VERIFY(shown(host, QStringLiteral("shiftOpenScreen")));
        // The redirect must come instead of the counter, not after it: a count of 1 would mean
        // that the screen was built for a user without a shift.
        QCOMPARE(m_world->screenBuilds[QStringLiteral("posScreen")], 0);
        QVERIFY(apitest::hasLine(QStringLiteral("   🔄 Redirect to /shift-open")));
        QCOMPARE(m_world->scope.get<ShiftProvider>().ownershipStatus(), Status::noShift);
        QVERIFY(!m_world->scope.get<ShiftProvider>().currentShift());
    }

    void blockedTerminalShowsWhoHoldsIt()
    {
        screentest::ScreenHost &host = *m_world->host;
        openShift(QStringLiteral("supervisor"));
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        host.nav.pushNamed(QStringLiteral("/pos"));
        QTRY_COMPARE(host.routeName(), QStringLiteral("/terminal-blocked"));
        QCOMPARE(host.nav.depth(), 1);
        QTRY_VERIFY(shown(host, QStringLiteral("terminalBlockedScreen")));
        // The cast works because the page on top is the AuthWrapper itself, with the blocked
        // screen inside it; the blocked page thus still requires a session.
        QCOMPARE(qobject_cast<AuthWrapper *>(host.page())->options().requireAuth, true);
        QCOMPARE(labelText(host, QStringLiteral("terminalBlockedTitle")), QStringLiteral("เครื่อง POS ไม่พร้อมใช้งาน"));
        QCOMPARE(labelText(host, QStringLiteral("terminalBlockedHeading")), QStringLiteral("เครื่อง POS กำลังถูกใช้งาน"));
        QCOMPARE(labelText(host, QStringLiteral("terminalBlockedTerminal")), QStringLiteral("POS-01"));
        QCOMPARE(labelText(host, QStringLiteral("terminalBlockedUser")), QStringLiteral("supervisor"));
        // The shift was opened moments ago and only whole minutes are shown, so anything under 60
        // seconds reads "00:00".
        QCOMPARE(labelText(host, QStringLiteral("terminalBlockedDuration")), QStringLiteral("00:00"));
        QCOMPARE(m_world->screenBuilds[QStringLiteral("posScreen")], 0);

        const ShiftProvider &shifts = m_world->scope.get<ShiftProvider>();
        QCOMPARE(shifts.ownershipStatus(), Status::blocked);
        QCOMPARE(shifts.blockingUsername(), std::optional<QString>(QStringLiteral("supervisor")));
        // The shift found on the terminal belongs to the supervisor, so the holder must not offer
        // it as the cashier's current one.
        QVERIFY(!shifts.currentShift());
        host.screenshot(QStringLiteral("guards_terminal_blocked"));

        // The drawer is the way out.
        auto *screen = shown<TerminalBlockedScreen>(host, QStringLiteral("terminalBlockedScreen"));
        shown<QToolButton>(host, QStringLiteral("terminalBlockedDrawerButton"))->click();
        QTRY_VERIFY(testseam::named<AppDrawer>(screen, QStringLiteral("app_drawer"))->isOpen());
    }

    // A page opened over "/pos" while its check runs stays on top: the guard's redirect waits
    // until the user comes back to the counter, then replaces the counter's page alone.
    void redirectWaitsForItsOwnPage_data()
    {
        // An empty holder means that nobody opens a shift, which gives the "no shift" answer; a
        // named holder occupies the terminal and gives the "blocked" one.
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("target");
        QTest::newRow("no shift") << QString() << QStringLiteral("/shift-open");
        QTest::newRow("terminal held") << QStringLiteral("supervisor") << QStringLiteral("/terminal-blocked");
    }
    void redirectWaitsForItsOwnPage()
    {
        QFETCH(QString, holder);
        QFETCH(QString, target);
        screentest::ScreenHost &host = *m_world->host;
        if (!holder.isEmpty())
            openShift(holder);
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        // The page is kept by pointer because host.page() returns "/sales" once that is pushed, so
        // shiftGuard() would search the wrong page.
        QWidget *pos = host.nav.pushNamed(QStringLiteral("/pos"));
        auto *over = new QWidget;
        host.nav.push(over, core::RouteSettings { QStringLiteral("/sales"), {} });
        ShiftOwnerWrapper *guard = nullptr;
        // The guard is looked up anew on each try, as the outer guards may build it only later.
        // The && order keeps a null guard from being used, and waiting for isRedirecting() ensures
        // that the redirect is already pending when the route list is examined.
        QTRY_VERIFY((guard = pos->findChild<ShiftOwnerWrapper *>()) && guard->lastResult() && guard->isRedirecting());
        // Gives a redirect that failed to wait its chance to run, so that the unchanged route list
        // below means something.
        testsupport::deliverQueued();
        QCOMPARE(host.nav.routeNames(), (QStringList { QStringLiteral("/pos"), QStringLiteral("/sales") }));
        QCOMPARE(host.nav.currentPage(), over);

        // With "/sales" gone the counter is on top again and the pending redirect proceeds: the
        // list goes from "/pos", "/sales" to "/pos" and then to the target alone.
        QVERIFY(host.nav.pop());
        QTRY_COMPARE(host.nav.routeNames(), QStringList { target });
    }

    void blockedOnTheBlockedRouteStaysPut()
    {
        screentest::ScreenHost &host = *m_world->host;
        openShift(QStringLiteral("supervisor"));
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        // The guard is shown bare, without the authentication and role guards, under the very
        // route that a blocked answer leads to. The page must remain the same object, since
        // redirecting to itself would check and redirect again without end.
        auto *guard = new ShiftOwnerWrapper(m_world->scope, [] { return screenStub(QStringLiteral("posScreen")); });
        host.show(guard, QStringLiteral("/terminal-blocked"));
        QTRY_VERIFY(guard->lastResult());
        testsupport::deliverQueued();
        QCOMPARE(guard->lastResult()->status(), Status::blocked);
        QCOMPARE(host.page(), guard);
        QCOMPARE(host.nav.depth(), 1);
    }

    void durationText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // -1 is this table's mark for a shift without a start time; it is turned into nullopt in
        // durationText() and never used as a duration.
        QTest::newRow("none") << qint64(-1) << QStringLiteral("--:--");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00");
        // One millisecond short of a minute still gives "00:00", which pins rounding down.
        QTest::newRow("59 s") << qint64(59'999) << QStringLiteral("00:00");
        QTest::newRow("1 h 5 min") << qint64(3'900'000) << QStringLiteral("01:05");
        // Days are folded into the hours: 26 * 60 + 5 = 1565 minutes reads "26:05". The next row
        // shows that hours may grow to three digits.
        QTest::newRow("1 day 2 h 5 min") << qint64((26 * 60 + 5) * 60'000LL) << QStringLiteral("26:05");
        QTest::newRow("100 h") << qint64(100 * 3'600'000LL + 59 * 60'000LL) << QStringLiteral("100:59");
    }
    void durationText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        const QDateTime now(QDate(2024, 5, 1), QTime(9, 0));
        // Fixing the time makes the duration exactly `ms`, however slowly the test runs. For
        // 3'900'000 ms the start is 07:55 against a clock at 09:00, hence "01:05". The clock has
        // to be in place before the screen is made, because the text is read straight after
        // show().
        core::TestClock clock(now);
        const auto start = ms < 0 ? std::nullopt : std::optional(now.addMSecs(-ms));
        auto *screen = new TerminalBlockedScreen(m_world->scope,
            ShiftOwnershipResult(Status::blocked, QStringLiteral("supervisor"), QStringLiteral("POS-01"), start));
        m_world->host->show(screen, QStringLiteral("/terminal-blocked"));
        auto *shownDuration = screen->findChild<QLabel *>(QStringLiteral("terminalBlockedDuration"));
        QVERIFY(shownDuration);
        QCOMPARE(shownDuration->text(), text);
    }

    // A second machine: the shift was opened elsewhere 30 s ago and this one holds no grant.
    // "กลับ" goes to "/shift-open", whose guard sends the owner back to the refusal.
    void anotherMachineIsRefused()
    {
        screentest::ScreenHost &host = *m_world->host;
        const Shift shift = openShift(QStringLiteral("cashier"));
        // The time is taken from the shift's own timestamp, so the 30 seconds hold exactly and
        // nobody has to wait for them. It is set before the route opens, because the guard's check
        // judges the age of the shift by it.
        m_clock = std::make_unique<core::TestClock>(shift.machineTimestamp->toLocalTime().addSecs(30));
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        host.nav.pushNamed(QStringLiteral("/pos"));
        QTRY_VERIFY(shown(host, QStringLiteral("shiftOwnerError")));
        QCOMPARE(labelText(host, QStringLiteral("shiftOwnerErrorHeading")), QStringLiteral("ไม่สามารถเข้าใช้งานได้"));
        QCOMPARE(labelText(host, QStringLiteral("shiftOwnerErrorMessage")),
            QStringLiteral("มีเครื่องอื่นเข้ากะอยู่ กรุณาปิดกะในเครื่องนั้นก่อน"));
        QVERIFY(shiftGuard(host)->isMachineAccessDenied());
        // A refusal must leave no grant behind, or the retry below would be admitted for the wrong
        // reason.
        QVERIFY(!StorageService::getShiftAccessInfo().successAccessShift);
        QCOMPARE(m_world->screenBuilds[QStringLiteral("posScreen")], 0);
        QVERIFY(shown<QPushButton>(host, QStringLiteral("shiftOwnerRetry")));
        host.screenshot(QStringLiteral("guards_machine_refused"));

        shown<QPushButton>(host, QStringLiteral("shiftOwnerBack"))->click();
        QTRY_COMPARE(host.routeName(), QStringLiteral("/pos"));
        QTRY_VERIFY(shown(host, QStringLiteral("shiftOwnerError")));
        QVERIFY(host.nav.routeNames() == QStringList { QStringLiteral("/pos") });

        // Once the machine holds a grant for the shift, it is admitted however old the timestamp.
        StorageService::saveShiftAccessGranted(shift.id);
        // The test clock has not been moved back, so the saved grant is the only thing that can
        // turn the refusal into an admission.
        shown<QPushButton>(host, QStringLiteral("shiftOwnerRetry"))->click();
        QTRY_VERIFY(shown(host, QStringLiteral("posScreen")));
    }

    void userWithoutTerminalSeesTheError()
    {
        screentest::ScreenHost &host = *m_world->host;
        // The terminal is taken away directly in the shop's database before the login, so that
        // everything the session reads about the user already lacks it.
        QSqlQuery detach(m_world->shop->database());
        QVERIFY(
            detach.exec(QStringLiteral("UPDATE users SET default_pos_terminal_id = NULL WHERE username = 'cashier'")));
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        host.nav.pushNamed(QStringLiteral("/pos"));
        QTRY_VERIFY(shown(host, QStringLiteral("shiftOwnerError")));
        QCOMPARE(
            labelText(host, QStringLiteral("shiftOwnerErrorHeading")), QStringLiteral("เกิดข้อผิดพลาดในการตรวจสอบสิทธิ์"));
        QCOMPARE(labelText(host, QStringLiteral("shiftOwnerErrorMessage")),
            QStringLiteral("ไม่มีจุดขายที่กำหนดให้กับผู้ใช้นี้ กรุณาติดต่อผู้ดูแลระบบ"));
        // Unlike the refusal of a second machine, this error offers no way back.
        QVERIFY(!shown(host, QStringLiteral("shiftOwnerBack")));
        QVERIFY(apitest::hasLine(QStringLiteral("🚫 ShiftOwnerWrapper: User ไม่มี terminal ที่กำหนด")));
    }

    // A failed check shows its message with "ลองใหม่"; the retry, and a return to the foreground
    // while no answer has been acted on, check again past the cache.
    void failedCheckCanBeRetried()
    {
        screentest::ScreenHost &host = *m_world->host;
        int lookups = 0;
        // Two failures cover the first check and the retry; the third look-up, caused by the
        // return to the foreground, gets the real answer.
        failShiftLookups(2, &lookups);
        QVERIFY(m_world->login(QStringLiteral("cashier")));
        host.nav.pushNamed(QStringLiteral("/shift-open"));
        QTRY_VERIFY(shown(host, QStringLiteral("shiftOwnerError")));
        QCOMPARE(lookups, 1);
        QCOMPARE(
            labelText(host, QStringLiteral("shiftOwnerErrorHeading")), QStringLiteral("เกิดข้อผิดพลาดในการตรวจสอบสิทธิ์"));
        QVERIFY(!labelText(host, QStringLiteral("shiftOwnerErrorMessage")).isEmpty());
        // A failed check leaves no result, which is the state in which a return to the foreground
        // checks again.
        QVERIFY(!shiftGuard(host)->lastResult());

        shown<QPushButton>(host, QStringLiteral("shiftOwnerRetry"))->click();
        // The count is awaited first because the error page of the first failure could satisfy the
        // next line before the retry has reached the shop.
        QTRY_COMPARE(lookups, 2);
        QTRY_VERIFY(shown(host, QStringLiteral("shiftOwnerError")));

        // Going to the background changes nothing; coming back checks again.
        shiftGuard(host)->didChangeAppLifecycleState(Qt::ApplicationInactive);
        testsupport::deliverQueued();
        QVERIFY(!shiftGuard(host)->isChecking()); // a check would have begun at once
        QCOMPARE(lookups, 2);
        shiftGuard(host)->didChangeAppLifecycleState(Qt::ApplicationActive);
        QTRY_VERIFY(shown(host, QStringLiteral("shiftOpenScreen")));
        QCOMPARE(lookups, 3);
        QCOMPARE(shiftGuard(host)->lastResult()->status(), Status::noShift);

        // With an answer shown, neither a return to the foreground nor anything else checks again.
        shiftGuard(host)->didChangeAppLifecycleState(Qt::ApplicationActive);
        testsupport::deliverQueued();
        QVERIFY(!shiftGuard(host)->isChecking());
        QCOMPARE(lookups, 3);
    }

private:
    // Opens a shift on terminal 1 as `username` through the shop's own API.
    Shift openShift(const QString &username)
    {
        // This login belongs to the test's own client and leaves the AuthProvider of the world
        // signed out, so a shift can be opened for one user while another signs in on the device.
        const QString token = m_client.login(*m_world->shop, username, passwordOf(username));
        const QByteArray body
            = QJsonDocument(QJsonObject { { QStringLiteral("opening_balance"), 500 } }).toJson(QJsonDocument::Compact);
        const auto opened = m_client.call(m_world->shop->baseUrl(), "POST", QStringLiteral("/api/shifts/open"), body,
            { { "Authorization", StandinClient::bearer(token) } });
        // Only a warning, since QVERIFY returns without a value and cannot be used in a function
        // that returns a Shift; a test that needs the shift then fails at its own checks.
        if (opened.status != 201)
            qWarning("opening a shift failed with %d", opened.status);
        return Shift::fromJson(opened.body.value(QStringLiteral("data")).toObject());
    }

    // The first `failures` current-shift look-ups answer 500; later ones as before.
    void failShiftLookups(int failures, int *count)
    {
        const QString pattern = QStringLiteral("/api/pos-terminals/:id/current-shift");
        // The handler in place must be fetched before addRoute() replaces it, and is captured by
        // value because the new handler outlives this function. `count` stays the caller's
        // variable and must live as long as look-ups can arrive.
        const auto previous = m_world->shop->router().handler(standin::HttpMethod::Get, pattern);
        m_world->shop->router().addRoute(standin::HttpMethod::Get, pattern,
            [previous, failures, count](const standin::RequestContext &context) -> QHttpServerResponse {
                // Counts before comparing, so with `failures` = 2 the calls numbered 1 and 2 fail
                // and number 3 is passed on; the count goes on rising afterwards, which lets tests
                // prove that no further look-up took place.
                if (++*count <= failures)
                    return standin::JsonReply::failure(
                        standin::HttpStatus::InternalServerError, QStringLiteral("ระบบขัดข้อง"));
                return previous(context);
            });
    }

    std::unique_ptr<GuardWorld> m_world;
    std::unique_ptr<core::TestClock> m_clock;
    StandinClient m_client;
};

QTEST_MAIN(TstShiftOwnerGuard)
#include "tst_shift_owner_guard.moc"
