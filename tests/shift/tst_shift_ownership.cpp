// The ownership check's timing and decisions against a scripted server: the debounce pause shared
// by every caller of a key, the time limit, 120-second reuse measured by the clock, failures never
// kept, clearCache during a run, and the one-machine-per-shift rule.
#include "shift_test_support.h"

#include "core/clock.h"
#include "scripted_http_server.h"
#include "services/api/api_exceptions.h"
#include "services/shifts/shift_ownership_service.h"
#include "services/storage/storage_service.h"
#include "wait_for.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;
using namespace shifttest;
using testsupport::ScriptedResponse;
using Status = ShiftOwnershipStatus;
using Result = ShiftOwnershipResult;

namespace {

// Together with the terminal below, this forms the key 12_3 that the tests look for in the log and
// pass to isCheckRunning. Changing either number means changing those strings as well.
constexpr qint64 kUser = 12;
constexpr qint64 kTerminal = 3;
// The terminal number is written out in both paths and has to agree with kTerminal, or the service
// would request a path that has no scripted answer.
const char *const kTerminalPath = "/api/pos-terminals/3";
const char *const kShiftPath = "/api/pos-terminals/3/current-shift";

// A short pause; a limit no loaded machine reaches with two answers from a local server.
ShiftOwnershipService::Timing fastTiming()
{
    // The first value is the debounce pause, the second the time limit of the run that follows it.
    return ShiftOwnershipService::Timing { 100ms, 10'000ms };
}

// The timestamp is set after parsing, so a test can give an exact instant or, with nullopt, a
// shift that has none at all.
Shift shiftWithMachineTime(qint64 id, std::optional<QDateTime> machineTimestamp)
{
    Shift shift = Shift::fromJson(shiftJson(id, kUser));
    shift.machineTimestamp = std::move(machineTimestamp);
    return shift;
}

} // namespace

class TstShiftOwnership final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test starts from the same default: a readable terminal POS-03 and an open shift that
    // belongs to kUser, so an unchanged check answers owner. Tests script a path again to change
    // only what they are about. The console is captured because several tests look for log lines.
    void init()
    {
        m_world = std::make_unique<ScriptedWorld>(u"tok-ownership"_qs);
        QVERIFY(m_world->data.isValid());
        m_world->server.respondJson("GET", kTerminalPath, 200, envelope(terminalJson(kTerminal, u"POS-03"_qs)));
        ownShift();
        ScriptedWorld::captureConsole();
    }

    void cleanup() { m_world.reset(); }

    // ---- One check run per key ----

    void callersWithinThePauseShareOneRun()
    {
        // The pause is a full second so that the second call surely lands inside it, even on a
        // slow machine.
        ShiftOwnershipService service(ShiftOwnershipService::Timing { 1000ms, 10'000ms });
        auto first = start(service.validateShiftOwnership(kUser, kTerminal));
        testsupport::deliverQueued(); // the second caller comes later, still within the pause
        // Nothing may be sent while the pause lasts; a request here would mean that the check had
        // started with the first caller alone.
        QCOMPARE(m_world->server.requestCount(), 0);
        auto second = start(service.validateShiftOwnership(kUser, kTerminal));
        // A key counts as running from its first call, already during the pause and before any
        // request goes out.
        QVERIFY(service.isCheckRunning(ShiftOwnershipService::ownershipKey(kUser, kTerminal)));
        QVERIFY(finish(first) && finish(second));
        QVERIFY2(first->value && second->value, qPrintable(first->failureText() + second->failureText()));
        QCOMPARE(first->value->status(), Status::owner);
        QCOMPARE(*first->value, *second->value);
        // Two callers, but one terminal read and one shift read: the second caller waited for the
        // first one's run.
        QCOMPARE(m_world->server.requestCount(kTerminalPath), 1);
        QCOMPARE(m_world->server.requestCount(kShiftPath), 1);
        QVERIFY(apitest::hasLine(u"🔍 [ShiftOwnershipService] รอผลลัพธ์จาก request ที่มีอยู่แล้ว: key: 12_3"_qs));
        QVERIFY(!service.isCheckRunning(u"12_3"_qs));
    }

    // Forcing skips the stored answer, not a run in progress. A forced call that arrives during a
    // run for its key takes that run's result and sends no second read.
    void forcedCallJoinsTheRunningCheck()
    {
        // The delay keeps the run open long enough for the forced call to arrive while it is still
        // going.
        m_world->server.respond(
            "GET", kShiftPath, ScriptedResponse::json(200, envelope(shiftJson(42, kUser))).withDelay(300));
        ShiftOwnershipService service(fastTiming());
        auto first = start(service.validateShiftOwnership(kUser, kTerminal));
        QVERIFY(m_world->server.waitForRequests(2)); // the run has started: terminal read, shift read under way
        auto forced = start(service.validateShiftOwnership(kUser, kTerminal, true));
        QVERIFY(finish(first) && finish(forced));
        QVERIFY(forced->value);
        QCOMPARE(m_world->server.requestCount(kShiftPath), 1);
    }

    void firstAnswerWaitsForThePause()
    {
        ShiftOwnershipService service; // the real 500 ms pause
        QElapsedTimer elapsed;
        // -1 means that no request has been seen yet; the handler then keeps only the first
        // arrival and ignores the shift read that follows.
        qint64 firstRequestAt = -1;
        connect(&m_world->server, &testsupport::ScriptedHttpServer::requestReceived, this, [&] {
            if (firstRequestAt < 0)
                firstRequestAt = elapsed.elapsed();
        });
        // The timer starts before the call, so the measured time covers the whole pause and cannot
        // come out shorter than it.
        elapsed.start();
        auto out = start(service.validateShiftOwnership(kUser, kTerminal));
        QVERIFY(finish(out));
        QVERIFY(out->value);
        QVERIFY2(firstRequestAt >= 500, qPrintable(QString::number(firstRequestAt)));
    }

    void keysRunIndependently()
    {
        ShiftOwnershipService service(fastTiming());
        auto mine = start(service.validateShiftOwnership(kUser, kTerminal));
        // The server reports a shift of user 12 for this terminal, so the same answer makes user
        // 77 blocked and user 12 owner. The key holds both numbers, which is why each user gets a
        // separate run and a separate stored answer.
        auto other = start(service.validateShiftOwnership(77, kTerminal));
        QVERIFY(finish(mine) && finish(other));
        QCOMPARE(mine->value->status(), Status::owner);
        QCOMPARE(other->value->status(), Status::blocked);
        QCOMPARE(m_world->server.requestCount(kShiftPath), 2);
        QCOMPARE(service.cachedAnswerCount(), 2);
    }

    // ---- Time limit and failures ----

    void runOverTheLimitFailsEveryCallerAndIsNotKept()
    {
        // The shift read never gets an answer, so only the service's own limit can end the run.
        m_world->server.respond("GET", kShiftPath, ScriptedResponse::hang());
        ShiftOwnershipService service(ShiftOwnershipService::Timing { 50ms, 300ms });
        QElapsedTimer elapsed;
        elapsed.start();
        auto first = start(service.validateShiftOwnership(kUser, kTerminal));
        auto second = start(service.validateShiftOwnership(kUser, kTerminal));
        QVERIFY(finish(first) && finish(second));
        QVERIFY(first->failedWith<ShiftOwnershipTimeout>());
        QVERIFY(second->failedWith<ShiftOwnershipTimeout>());
        // Not before the pause and the limit; sooner than the request's own 5 s time-out.
        QVERIFY2(elapsed.elapsed() >= 350 && elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
        // A timeout leaves neither a stored answer nor a running entry, so the next call is free
        // to start again.
        QCOMPARE(service.cachedAnswerCount(), 0);
        QVERIFY(!service.isCheckRunning(u"12_3"_qs));
        QVERIFY(apitest::countLinesContaining(u"ตรวจสอบความเป็นเจ้าของ shift: การตรวจสอบความเป็นเจ้าของ shift หมดเวลา"_qs)
            >= 1);

        // The next call starts a new run, which now succeeds and is kept.
        ownShift();
        // Not forced, so the fresh run is possible only because the timeout was not stored. The
        // shift path then counts two requests: the one that hung and this one.
        const auto again = run(service.validateShiftOwnership(kUser, kTerminal));
        QVERIFY2(again.value, qPrintable(again.failureText()));
        QCOMPARE(again.value->status(), Status::owner);
        QCOMPARE(m_world->server.requestCount(kShiftPath), 2);
        QCOMPARE(service.cachedAnswerCount(), 1);
    }

    void lateAnswerAfterTheLimitIsDropped()
    {
        // The answer takes 500 ms while the run gives up after about 220 ms (20 pause + 200
        // limit), so it arrives when the caller has already failed.
        m_world->server.respond(
            "GET", kShiftPath, ScriptedResponse::json(200, envelope(shiftJson(42, kUser))).withDelay(500));
        ShiftOwnershipService service(ShiftOwnershipService::Timing { 20ms, 200ms });
        const auto out = run(service.validateShiftOwnership(kUser, kTerminal));
        QVERIFY(out.failedWith<ShiftOwnershipTimeout>());
        QTRY_VERIFY(apitest::countLinesContaining(u"ดึง shift ปัจจุบันสำเร็จ"_qs) == 1); // the slow answer arrived
        // Lets any work queued by the late answer run before the cache is checked; otherwise the
        // count could be read too early.
        testsupport::deliverQueued();
        QCOMPARE(service.cachedAnswerCount(), 0);
    }

    void failedLookupIsNotKept()
    {
        // The first shift read gets the error and the second gets "no shift", so the retry below
        // can be told apart from a repeated failure.
        m_world->server.respondSequence("GET", kShiftPath,
            { ScriptedResponse::json(500, QJsonObject { { u"success"_qs, false }, { u"message"_qs, u"ระบบขัดข้อง"_qs } }),
                ScriptedResponse::json(200, envelope(QJsonValue::Null)) });
        ShiftOwnershipService service(fastTiming());
        auto first = start(service.validateShiftOwnership(kUser, kTerminal));
        auto second = start(service.validateShiftOwnership(kUser, kTerminal));
        QVERIFY(finish(first) && finish(second));
        // Every waiting caller gets the shift service's mapped message.
        QCOMPARE(first->failureText(), u"ระบบขัดข้อง"_qs);
        QCOMPARE(second->failureText(), u"ระบบขัดข้อง"_qs);
        QCOMPARE(service.cachedAnswerCount(), 0);
        // Two callers failed but the error is logged once, because they shared one run.
        QVERIFY(apitest::countLinesContaining(u"เกิดข้อผิดพลาดในการตรวจสอบ: error: ระบบขัดข้อง"_qs) == 1);

        // An ordinary call goes back to the server, which shows that the failure was not stored as
        // an answer.
        const auto retry = run(service.validateShiftOwnership(kUser, kTerminal));
        QVERIFY(retry.value);
        QCOMPARE(retry.value->status(), Status::noShift);
        QCOMPARE(retry.value->terminalName(), std::optional<QString>(u"POS-03"_qs));
        QCOMPARE(m_world->server.requestCount(kShiftPath), 2);
    }

    // Callers still waiting when the service goes fail; they are never left suspended. A check
    // already talking to the server lets its request end and drops the answer.
    void destroyedServiceFailsItsWaitersAndLetsItsRequestEnd()
    {
        m_world->server.respond(
            "GET", kShiftPath, ScriptedResponse::json(200, envelope(shiftJson(42, kUser))).withDelay(300));
        // The outcomes are declared outside the block because they are read after the service has
        // been destroyed.
        std::shared_ptr<Outcome<Result>> running;
        std::shared_ptr<Outcome<Result>> joined;
        std::shared_ptr<Outcome<Result>> paused;
        {
            ShiftOwnershipService service(ShiftOwnershipService::Timing { 10ms, 10'000ms });
            running = start(service.validateShiftOwnership(kUser, kTerminal));
            // Two requests mean that the terminal has been read and the shift read is under way,
            // so the service is destroyed in the middle of a request.
            QVERIFY(m_world->server.waitForRequests(2));
            joined = start(service.validateShiftOwnership(kUser, kTerminal));
            paused = start(service.validateShiftOwnership(77, kTerminal)); // still in its pause
        }
        // The three callers stand at different points: one started the run, one joined it and one
        // is still in its pause. All of them have to end with the same cancelled error.
        for (const auto &out : { running, joined, paused }) {
            QVERIFY(finish(out));
            QVERIFY2(out->failedWith<ShiftOwnershipCancelled>(), qPrintable(out->failureText()));
        }
        // The answer reaches a check whose service is gone: nothing may crash.
        QTRY_VERIFY(apitest::countLinesContaining(u"ดึง shift ปัจจุบันสำเร็จ"_qs) == 1);
        testsupport::deliverQueued();
        // Only the first run reached the shift path. The check for user 77 ended in its pause and
        // sent nothing.
        QCOMPARE(m_world->server.requestCount(kShiftPath), 1);
    }

    // ---- Decisions ----

    void decisions_data()
    {
        // The data column is the body of the shift answer, and null stands for a terminal with no
        // open shift.
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("terminalReadable");
        QTest::addColumn<Status>("status");
        QTest::addColumn<std::optional<QString>>("blockingUser");
        QTest::addColumn<std::optional<QString>>("terminalName");

        using T = std::optional<QString>;
        QTest::newRow("no shift") << QJsonValue(QJsonValue::Null) << true << Status::noShift << T() << T(u"POS-03"_qs);
        // With neither a terminal nor a shift there is no source for a name, so the terminal name
        // stays empty and the check still succeeds.
        QTest::newRow("no shift, terminal unreadable")
            << QJsonValue(QJsonValue::Null) << false << Status::noShift << T() << T();
        QTest::newRow("own shift") << QJsonValue(shiftJson(42, kUser)) << true << Status::owner << T()
                                   << T(u"POS-03"_qs);
        // When the terminal cannot be read, the name carried by the shift takes its place; compare
        // the row above, where the terminal's own name wins.
        QTest::newRow("own shift, terminal unreadable")
            << QJsonValue(shiftJson(42, kUser)) << false << Status::owner << T() << T(u"POS-จากกะ"_qs);
        QTest::newRow("other user") << QJsonValue(shiftJson(42, 99, u"somchai"_qs)) << true << Status::blocked
                                    << T(u"somchai"_qs) << T(u"POS-03"_qs);
        // A blocked answer names someone even when the shift has no username: the fixed text
        // Unknown User stands in.
        QTest::newRow("other user without a name")
            << QJsonValue(shiftJson(42, 99)) << false << Status::blocked << T(u"Unknown User"_qs) << T(u"POS-จากกะ"_qs);
    }

    void decisions()
    {
        QFETCH(QJsonValue, data);
        QFETCH(bool, terminalReadable);
        QFETCH(Status, status);
        QFETCH(std::optional<QString>, blockingUser);
        QFETCH(std::optional<QString>, terminalName);

        m_world->server.respondJson("GET", kShiftPath, 200, envelope(data));
        // The connection is dropped without an answer. A failed terminal read is only logged and
        // the decision goes on, unlike a failed shift read, which fails the whole check.
        if (!terminalReadable)
            m_world->server.respond("GET", kTerminalPath, ScriptedResponse::drop());
        ShiftOwnershipService service(fastTiming());
        const auto out = run(service.validateShiftOwnership(kUser, kTerminal));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(out.value->status(), status);
        QCOMPARE(out.value->blockingUsername(), blockingUser);
        QCOMPARE(out.value->terminalName(), terminalName);
        // The terminal object is present only when its own read succeeded, even if the name could
        // still be taken from the shift.
        QCOMPARE(out.value->terminal().has_value(), terminalReadable);
        QCOMPARE(out.value->shiftId().has_value(), status != Status::noShift);
        if (!terminalReadable)
            QVERIFY(apitest::countLinesContaining(u"ไม่สามารถดึงข้อมูล terminal ได้: terminal: 3, error: "_qs) == 1);
        // The terminal is read first, then the shift.
        QCOMPARE(m_world->server.requests().first().path, QString::fromLatin1(kTerminalPath));
    }

    // ---- Reuse ----

    void answerIsReusedFor120Seconds()
    {
        // The age of a stored answer follows this clock, which moves only when the test advances
        // it. The debounce pause still passes in real time.
        core::TestClock clock(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
        ShiftOwnershipService service(fastTiming());
        QCOMPARE(run(service.validateShiftOwnership(kUser, kTerminal)).value->status(), Status::owner);
        QCOMPARE(m_world->server.requestCount(kShiftPath), 1);

        m_world->server.respondJson(
            "GET", kShiftPath, 200, envelope(QJsonValue::Null)); // the shift was closed elsewhere
        // Exactly 120 seconds is still inside the reuse period; the extra millisecond further down
        // ends it.
        clock.advanceSecs(120);
        // The wait of 50 ms is shorter than the 100 ms pause, so a call that started a new run
        // could not finish in time.
        const auto cached = run(service.validateShiftOwnership(kUser, kTerminal), 50); // no pause: served at once
        QVERIFY(cached.done);
        // The server would now say that there is no shift, so owner can come only from the stored
        // answer.
        QCOMPARE(cached.value->status(), Status::owner);
        QCOMPARE(m_world->server.requestCount(kShiftPath), 1);
        QVERIFY(apitest::hasLine(u"🔍 [ShiftOwnershipService] ใช้ข้อมูลจาก cache: key: 12_3"_qs));

        clock.advanceMsecs(1);
        QCOMPARE(run(service.validateShiftOwnership(kUser, kTerminal)).value->status(), Status::noShift);
        QCOMPARE(m_world->server.requestCount(kShiftPath), 2);
    }

    // Each caller gets the whole answer: joiners of one run and every later cache hit alike, not
    // only the fields that equality compares.
    void everyCallerGetsTheWholeAnswer()
    {
        ShiftOwnershipService service(fastTiming());
        auto first = start(service.validateShiftOwnership(kUser, kTerminal));
        auto second = start(service.validateShiftOwnership(kUser, kTerminal));
        QVERIFY(finish(first) && finish(second));
        // The stored answer is read twice, so a first reader that emptied it by moving the
        // contents out would show up in the second read.
        const auto cachedOnce = run(service.validateShiftOwnership(kUser, kTerminal), 50);
        const auto cachedTwice = run(service.validateShiftOwnership(kUser, kTerminal), 50);
        using Answer = const Outcome<Result> *;
        for (Answer out : { Answer(first.get()), Answer(second.get()), &cachedOnce, &cachedTwice }) {
            QVERIFY(out->value);
            QCOMPARE(out->value->terminalName(), std::optional<QString>(u"POS-03"_qs));
            // The start time, the username and the terminal name are checked one by one, because
            // comparing two results would not notice if such a field were lost.
            QVERIFY(out->value->shift() && out->value->shift()->startTime.isValid());
            QCOMPARE(out->value->shift()->username, std::optional<QString>(u"cashier"_qs));
            QCOMPARE(out->value->terminal()->name(), u"POS-03"_qs);
        }
    }

    void forcedCallReplacesTheStoredAnswer()
    {
        core::TestClock clock(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
        ShiftOwnershipService service(fastTiming());
        QCOMPARE(run(service.validateShiftOwnership(kUser, kTerminal)).value->status(), Status::owner);
        m_world->server.respondJson("GET", kShiftPath, 200, envelope(shiftJson(43, 99, u"somchai"_qs)));
        // The stored answer is still fresh, since the clock has not moved, yet the forced call
        // reads the server again and finds the shift of another user.
        QCOMPARE(run(service.validateShiftOwnership(kUser, kTerminal, true)).value->status(), Status::blocked);
        // An ordinary call now gets blocked, so the forced result has replaced the old entry. The
        // request count stays at 2 because this call was served from the cache.
        const auto cached = run(service.validateShiftOwnership(kUser, kTerminal), 50);
        QCOMPARE(cached.value->status(), Status::blocked);
        QCOMPARE(m_world->server.requestCount(kShiftPath), 2);
    }

    void clearCacheForgetsAnswersButNotRuns()
    {
        ShiftOwnershipService service(fastTiming());
        QVERIFY(run(service.validateShiftOwnership(kUser, kTerminal)).value);
        QCOMPARE(service.cachedAnswerCount(), 1);
        service.clearCache();
        QCOMPARE(service.cachedAnswerCount(), 0);
        // The log gives the number of entries held before clearing, here the single stored answer.
        QVERIFY(apitest::hasLine(u"🔍 [ShiftOwnershipService] ล้าง cache ทั้งหมด: entries: 1"_qs));

        // Cleared during a run: the run still answers its callers and stores its answer.
        auto out = start(service.validateShiftOwnership(kUser, kTerminal));
        // The call is still in its pause here. Clearing removes stored answers only, so the run
        // goes on and its result is stored afterwards, which the count of 1 confirms.
        service.clearCache();
        QVERIFY(finish(out));
        QVERIFY(out->value);
        QCOMPARE(service.cachedAnswerCount(), 1);
        QCOMPARE(m_world->server.requestCount(kShiftPath), 2);
    }

    // ---- One machine per shift ----

    void machineWindow_data()
    {
        // The window is open at both ends: a distance of less than 7,000 ms in either direction is
        // within it. 6,999 ms ahead passes, while exactly 7,000 ms on either side does not.
        QTest::addColumn<qint64>("offsetMsecs"); // machine timestamp minus now
        QTest::addColumn<bool>("within");

        QTest::newRow("same moment") << qint64(0) << true;
        QTest::newRow("6.9 s ago") << qint64(-6900) << true;
        QTest::newRow("7.0 s ago") << qint64(-7000) << false;
        QTest::newRow("5 s ahead") << qint64(5000) << true;
        QTest::newRow("6.999 s ahead") << qint64(6999) << true;
        QTest::newRow("7 s ahead") << qint64(7000) << false;
        QTest::newRow("30 s ago") << qint64(-30000) << false;
    }

    void machineWindow()
    {
        QFETCH(qint64, offsetMsecs);
        QFETCH(bool, within);
        const QDateTime now(QDate(2025, 3, 1), QTime(9, 0));
        // The current time is passed in, so the limits can be tested to the millisecond without a
        // test clock.
        QCOMPARE(ShiftOwnershipService::isWithinMachineWindow(now.addMSecs(offsetMsecs), now), within);
        // A timestamp in UTC is the same instant.
        QCOMPARE(ShiftOwnershipService::isWithinMachineWindow(now.addMSecs(offsetMsecs).toUTC(), now), within);
    }

    void machineAccess_data()
    {
        // The rows follow the order of the decision. A stored grant for this very shift is enough,
        // whatever the timestamp says. Otherwise a missing timestamp, or one inside the window,
        // grants access and stores the shift. Anything else is refused.
        QTest::addColumn<std::optional<qint64>>("grantedShift"); // stored grant before the test
        QTest::addColumn<std::optional<qint64>>("timestampOffsetMsecs"); // none: no machine timestamp
        QTest::addColumn<bool>("granted");
        QTest::addColumn<std::optional<qint64>>("grantAfter");

        using I = std::optional<qint64>;
        // The timestamp is an hour old and would be refused by itself; the stored grant for shift
        // 42 decides.
        QTest::newRow("grant for this shift, old timestamp") << I(42) << I(-3600 * 1000) << true << I(42);
        QTest::newRow("no grant, no timestamp") << I() << I() << true << I(42);
        QTest::newRow("grant for 41, no timestamp") << I(41) << I() << true << I(42);
        QTest::newRow("just opened elsewhere") << I() << I(-6900) << true << I(42);
        QTest::newRow("clock behind the server") << I() << I(5000) << true << I(42);
        QTest::newRow("second machine") << I() << I(-30000) << false << I();
        // The timestamp lies exactly on the 7 second limit and is therefore outside. The grant for
        // shift 41 is removed as well, so a refusal leaves no stale grant behind.
        QTest::newRow("grant for 41 removed, then refused") << I(41) << I(-7000) << false << I();
    }

    void machineAccess()
    {
        QFETCH(std::optional<qint64>, grantedShift);
        QFETCH(std::optional<qint64>, timestampOffsetMsecs);
        QFETCH(bool, granted);
        QFETCH(std::optional<qint64>, grantAfter);

        const QDateTime now(QDate(2025, 3, 1), QTime(9, 0));
        // The test clock is set to the same instant the offsets are counted from, so the row's
        // offset is exactly the distance the check sees.
        core::TestClock clock(now);
        if (grantedShift)
            StorageService::saveShiftAccessGranted(*grantedShift);
        const Shift shift = shiftWithMachineTime(
            42, timestampOffsetMsecs ? std::optional<QDateTime>(now.addMSecs(*timestampOffsetMsecs)) : std::nullopt);

        const auto access = ShiftOwnershipService::checkMachineAccess(shift);
        QCOMPARE(access.granted, granted);
        QCOMPARE(access.errorMessage,
            granted ? std::optional<QString>() : std::optional<QString>(u"มีเครื่องอื่นเข้ากะอยู่ กรุณาปิดกะในเครื่องนั้นก่อน"_qs));
        const auto info = StorageService::getShiftAccessInfo();
        // The check also writes: it stores the granted shift or removes a grant that no longer
        // fits, so the storage is compared as well as the returned value.
        QCOMPARE(info.shiftId, grantAfter);
        QCOMPARE(info.successAccessShift, grantAfter.has_value());
        // The logged values are those found before the check changed anything: with a grant for 41
        // the line says 41, even when 42 is stored afterwards.
        QVERIFY(apitest::hasLine(u"🔒 Machine Access: cached_success="_qs + (grantedShift ? u"true"_qs : u"false"_qs)
            + u", cached_shift_id="_qs + (grantedShift ? QString::number(*grantedShift) : u"null"_qs)
            + u", current_shift_id=42"_qs));
    }

private:
    // Used by init as the default answer, and again by the timeout test to replace the hanging
    // one.
    void ownShift()
    {
        m_world->server.respondJson("GET", kShiftPath, 200, envelope(shiftJson(42, kUser, u"cashier"_qs)));
    }

    std::unique_ptr<ScriptedWorld> m_world;
};

// The service and the scripted server need an event loop but no window, so the main function
// without a GUI is enough.
QTEST_GUILESS_MAIN(TstShiftOwnership)
#include "tst_shift_ownership.moc"
