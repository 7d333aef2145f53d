// The shift holder's hand-over from the owner guard and its encrypted-store copy: what each
// ownership answer stores and clears, the wipe, the restore after a restart, and storage failures
// that stay on the console.
#include "../api/api_test_support.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shifts/shift_ownership_result.h"
#include "providers/shifts/shift_provider.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"
#include "temp_data_folder.h"
#include "utils/date_time.h"
#include "wait_for.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using Keys = StorageService::Keys;
using Status = ShiftOwnershipStatus;

namespace {

// The names are spelled out here, and the loops below use this list to decide what counts as shift
// data. A key the provider starts to store has to be added, or the wipe checks will pass without
// looking at it.
const QStringList kShiftKeys { u"current_shift"_qs, u"shift_status"_qs, u"user_terminal"_qs, u"blocking_username"_qs,
    u"last_updated"_qs };

// Takes an id so that a test can have two shifts that differ in nothing else, such as 42 for the
// user's own and 43 for the blocking one.
Shift sampleShift(qint64 id = 42)
{
    // Built through the JSON reader, so the required keys must all be here; with one missing,
    // fromJson throws and the tests that use the sample fail before their own checks.
    return Shift::fromJson(QJsonObject { { u"id"_qs, id }, { u"pos_terminal_id"_qs, 3 },
        { u"pos_terminal_name"_qs, u"POS-01"_qs }, { u"user_id"_qs, 12 }, { u"username"_qs, u"cashier"_qs },
        { u"start_time"_qs, u"2025-03-01T08:00:00.000Z"_qs }, { u"opening_balance"_qs, 500 },
        { u"status"_qs, u"open"_qs }, { u"created_at"_qs, u"2025-03-01T08:00:00.000Z"_qs },
        { u"machine_timestamp"_qs, u"2025-03-01T08:00:01.000Z"_qs } });
}

POSTerminal sampleTerminal()
{
    return POSTerminal::fromJson(QJsonObject { { u"id"_qs, 3 }, { u"name"_qs, u"POS-01"_qs },
        { u"stock_location_id"_qs, 1 }, { u"created_at"_qs, u"2025-01-02T03:04:05.000Z"_qs } });
}

// A key that is not stored becomes empty text and then an empty object. Handing that to a record's
// fromJson throws for the missing required keys, so an absent entry cannot pass for a stored one.
QJsonObject storedObject(const QString &key)
{
    return QJsonDocument::fromJson(SecureStore::read(key).value_or(QString()).toUtf8()).object();
}

// Lets the holder's restore (scheduled for the next turn of the event loop) run.
void letRestoreRun()
{
    testsupport::deliverQueued();
}

} // namespace

class TstShiftProvider final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before each test function and again for each data row, so the rows of
    // restoreOfBadData do not see each other's stored values.
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        // The hook and the console sink are process-wide. A hook left in place would make the
        // store calls of the next test throw.
        SecureStore::setFailureHook(nullptr);
        // Several tests compare exact line counts, so lines from an earlier test have to go first.
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
    }

    // Runs after a failed check as well, since QVERIFY only returns from the test function. That
    // is why the hook and sink are reset here and not at the end of each test.
    void cleanup()
    {
        core::ConsoleLog::setSink(nullptr);
        SecureStore::setFailureHook(nullptr);
        m_data.reset();
    }

    void startsWithNoShift()
    {
        // The event loop does not turn in this test, so the checks see the values the constructor
        // sets and nothing from the restore.
        ShiftProvider provider;
        QCOMPARE(provider.ownershipStatus(), Status::noShift);
        QVERIFY(!provider.currentShift() && !provider.userTerminal() && !provider.blockingUsername());
        QVERIFY(!provider.lastUpdate() && !provider.isLoading() && !provider.context());
    }

    void ownerAnswerIsStored()
    {
        const QDateTime now(QDate(2025, 3, 1), QTime(15, 0, 2));
        // While this clock is in scope it stands in for the real time, which lets the last update
        // be compared for equality instead of within a range.
        core::TestClock clock(now);
        ShiftProvider provider;
        // The pending restore is run before the spy is attached, so the single signal counted
        // below can only come from the update.
        letRestoreRun();
        QSignalSpy changed(&provider, &ShiftProvider::changed);

        provider.updateFromOwnershipResult(ShiftOwnershipResult::owner(sampleShift(), sampleTerminal()));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(provider.ownershipStatus(), Status::owner);
        QCOMPARE(provider.currentShift(), std::optional<Shift>(sampleShift()));
        QCOMPARE(provider.userTerminal(), std::optional<POSTerminal>(sampleTerminal()));
        QCOMPARE(provider.lastUpdate(), std::optional<QDateTime>(now));

        // The stored text is compared as a parsed record, so key order and number formatting do
        // not matter, only that it reads back as the same shift.
        QCOMPARE(Shift::fromJson(storedObject(Keys::currentShift)), sampleShift());
        QCOMPARE(SecureStore::read(Keys::shiftStatus), std::optional<QString>(u"ShiftOwnershipStatus.owner"_qs));
        QCOMPARE(POSTerminal::fromJson(storedObject(Keys::userTerminal)), sampleTerminal());
        // An owner answer has no blocking user, and the key must then be absent, not stored as
        // empty text.
        QVERIFY(!SecureStore::read(Keys::blockingUsername));
        QCOMPARE(datetime::parseIso(SecureStore::read(Keys::lastUpdated).value_or(QString())), now);
    }

    void blockedAnswerDropsTheShift()
    {
        ShiftProvider provider;
        letRestoreRun();
        // The owner answer fills the shift and terminal entries first. Without it, the absence
        // checked below would prove only that they were never written.
        provider.updateFromOwnershipResult(ShiftOwnershipResult::owner(sampleShift(), sampleTerminal()));
        // This answer does carry a shift, number 43, but it belongs to the blocking user. The
        // provider must neither keep it as the current shift nor store it, and the missing
        // terminal must clear the earlier one.
        provider.updateFromOwnershipResult(ShiftOwnershipResult::blocked(sampleShift(43), u"somchai"_qs, std::nullopt));

        QCOMPARE(provider.ownershipStatus(), Status::blocked);
        QVERIFY(!provider.currentShift());
        QVERIFY(!provider.userTerminal());
        QCOMPARE(provider.blockingUsername(), std::optional<QString>(u"somchai"_qs));
        QVERIFY(!SecureStore::read(Keys::currentShift));
        QVERIFY(!SecureStore::read(Keys::userTerminal));
        QCOMPARE(SecureStore::read(Keys::blockingUsername), std::optional<QString>(u"somchai"_qs));
        QCOMPARE(SecureStore::read(Keys::shiftStatus), std::optional<QString>(u"ShiftOwnershipStatus.blocked"_qs));
    }

    void ownerAnswerWithoutShiftKeepsNone()
    {
        ShiftProvider provider;
        // The status is taken as given even when no shift comes with it: the provider reports
        // owner, and no shift is made up or stored.
        provider.updateFromOwnershipResult(ShiftOwnershipResult(Status::owner));
        QCOMPARE(provider.ownershipStatus(), Status::owner);
        QVERIFY(!provider.currentShift());
        QVERIFY(!SecureStore::read(Keys::currentShift));
    }

    void clearShiftDataWipesEverything()
    {
        ShiftProvider provider;
        letRestoreRun();
        // A blocked answer with a terminal fills four of the five entries. The shift itself is the
        // one it leaves out, hence the exception in the loop.
        provider.updateFromOwnershipResult(ShiftOwnershipResult::blocked(sampleShift(), u"a"_qs, sampleTerminal()));
        for (const QString &key : kShiftKeys) {
            if (key != Keys::currentShift)
                QVERIFY2(SecureStore::read(key), qPrintable(key));
        }
        // A neighbour in the same store shows that the wipe removes the shift entries one by one
        // and does not empty the store.
        SecureStore::write(u"auth_token"_qs, u"tok-keep"_qs);
        QSignalSpy changed(&provider, &ShiftProvider::changed);

        provider.clearShiftData();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(provider.ownershipStatus(), Status::noShift);
        QVERIFY(!provider.currentShift() && !provider.userTerminal() && !provider.blockingUsername()
            && !provider.lastUpdate());
        for (const QString &key : kShiftKeys)
            QVERIFY2(!SecureStore::read(key), qPrintable(key));
        QCOMPARE(SecureStore::read(u"auth_token"_qs), std::optional<QString>(u"tok-keep"_qs)); // not a shift key
    }

    void restoresAfterARestart()
    {
        {
            // The inner scope destroys the first provider before the second is built, so the state
            // can reach the second only through the store.
            ShiftProvider before;
            letRestoreRun();
            before.updateFromOwnershipResult(ShiftOwnershipResult::owner(sampleShift(), sampleTerminal()));
        }
        ShiftProvider provider;
        // The spy must be attached before the event loop turns; wait() then runs the loop and
        // returns once the restore has signalled.
        QSignalSpy changed(&provider, &ShiftProvider::changed);
        QCOMPARE(provider.ownershipStatus(), Status::noShift); // not before the event loop turns
        QVERIFY(changed.wait(testsupport::kWaitLimitMs));
        QCOMPARE(provider.ownershipStatus(), Status::owner);
        QCOMPARE(provider.currentShift(), std::optional<Shift>(sampleShift()));
        QCOMPARE(provider.userTerminal(), std::optional<POSTerminal>(sampleTerminal()));
        QVERIFY(provider.lastUpdate());
        QVERIFY(apitest::hasLine(
            u"📱 ShiftProvider: Loaded from storage - status: ShiftOwnershipStatus.owner, shift: 42, canUsePOS: true"_qs));
    }

    // Each row replaces or adds one entry in a store that otherwise says blocked by somchai. The
    // wiped column tells whether the bad value makes the restore fail and clear the store, and
    // status is what the provider holds afterwards.
    void restoreOfBadData_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("wiped");
        QTest::addColumn<Status>("status");

        QTest::newRow("shift not JSON") << Keys::currentShift << u"{not json"_qs << true << Status::noShift;
        QTest::newRow("shift without id") << Keys::currentShift << u"{\"user_id\":1}"_qs << true << Status::noShift;
        // An array is valid JSON text but not the object a terminal needs. In this row and the
        // next the stored entries go, yet the provider still reports blocked, whereas a bad shift
        // leaves it at noShift.
        QTest::newRow("terminal not JSON") << Keys::userTerminal << u"[]"_qs << true << Status::blocked;
        QTest::newRow("last update not a time") << Keys::lastUpdated << u"later"_qs << true << Status::blocked;
        // An unknown status is not an error: it is read as noShift, the change is signalled and no
        // error line is logged.
        QTest::newRow("unknown status") << Keys::shiftStatus << u"ShiftOwnershipStatus.closed"_qs << false
                                        << Status::noShift;
    }

    void restoreOfBadData()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, wiped);
        QFETCH(Status, status);

        SecureStore::write(Keys::shiftStatus, u"ShiftOwnershipStatus.blocked"_qs);
        SecureStore::write(Keys::blockingUsername, u"somchai"_qs);
        // Has to come after the two writes above, because the unknown status row overwrites the
        // status entry written there.
        SecureStore::write(key, value);
        ShiftProvider provider;
        QSignalSpy changed(&provider, &ShiftProvider::changed);
        letRestoreRun();

        QCOMPARE(provider.ownershipStatus(), status);
        QVERIFY(!provider.currentShift());
        // A failed restore logs one line and sends no signal.
        QCOMPARE(changed.size(), wiped ? 0 : 1);
        QCOMPARE(apitest::countLinesContaining(u"❌ ShiftProvider: Error loading from storage: "_qs), wiped ? 1 : 0);
        for (const QString &stored : kShiftKeys) {
            // One bad entry costs all five, so no half-valid copy is left for the next start.
            if (wiped)
                QVERIFY2(!SecureStore::read(stored), qPrintable(stored));
        }
    }

    void storageFailuresStayOnTheConsole()
    {
        ShiftProvider provider;
        letRestoreRun();
        // Set only after the restore has run, so the failures counted below come from the save and
        // the clear. The hook throws whatever the operation or key.
        SecureStore::setFailureHook(
            [](SecureStore::Operation, const QString &) { throw StoreError(u"keychain locked"_qs); });
        QSignalSpy changed(&provider, &ShiftProvider::changed);

        // The provider's own state and its signal do not depend on the store: the answer takes
        // effect although saving it fails.
        provider.updateFromOwnershipResult(ShiftOwnershipResult::owner(sampleShift(), std::nullopt));
        QCOMPARE(provider.ownershipStatus(), Status::owner);
        QCOMPARE(changed.size(), 1);
        // One line for the whole save, not one for each entry.
        QVERIFY(apitest::countLinesContaining(u"❌ ShiftProvider: Error saving to storage: "_qs) == 1);

        // Clearing follows the same rule: the state is reset and signalled, and the store's error
        // ends as a console line instead of reaching the caller.
        provider.clearShiftData();
        QCOMPARE(provider.ownershipStatus(), Status::noShift);
        QCOMPARE(changed.size(), 2);
        QVERIFY(apitest::countLinesContaining(u"ShiftProvider: Error clearing storage: "_qs) == 1);
    }

private:
    // Made anew in init and released in cleanup, so each run of a test has its own folder.
    std::unique_ptr<testsupport::TempDataFolder> m_data;
};

// Starts a core application without a GUI, which still gives the event loop that the scheduled
// restore needs.
QTEST_GUILESS_MAIN(TstShiftProvider)
#include "tst_shift_provider.moc"
