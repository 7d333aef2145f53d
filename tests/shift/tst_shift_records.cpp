// The shift and terminal records and the ownership answer: lenient amounts, required keys, the
// JSON round trip the device store relies on, the named answers and what equality compares.
#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shifts/shift.h"
#include "models/shifts/shift_ownership_result.h"
#include "models/terminals/pos_terminal.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

namespace {

// Leaves out the amounts, end_time, notes and machine_timestamp, so a test can add just the one it
// is about, and a row for a missing amount really has none.
QJsonObject baseShift()
{
    return QJsonObject { { QStringLiteral("id"), 42 }, { QStringLiteral("pos_terminal_id"), 3 },
        { QStringLiteral("pos_terminal_name"), QStringLiteral("POS-01") }, { QStringLiteral("user_id"), 12 },
        { QStringLiteral("username"), QStringLiteral("cashier") },
        { QStringLiteral("start_time"), QStringLiteral("2025-03-01T08:00:00.000Z") },
        { QStringLiteral("status"), QStringLiteral("open") },
        { QStringLiteral("created_at"), QStringLiteral("2025-03-01T08:00:00.000Z") } };
}

// Has no is_active, updated_at or descriptive texts, which shows that a terminal reads without
// them.
QJsonObject baseTerminal()
{
    return QJsonObject { { QStringLiteral("id"), 3 }, { QStringLiteral("name"), QStringLiteral("POS-01") },
        { QStringLiteral("stock_location_id"), 7 },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-02T03:04:05.000Z") } };
}

// Works on its own copy, so the caller's object stays as it was. Undefined takes the key out,
// while Null puts an explicit null in; the tests use both because a reader may meet either.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

// Through text, as the device store keeps it.
QJsonObject viaText(const QJsonObject &object)
{
    // Comparing the objects directly would miss whatever is lost when values become text and are
    // parsed again.
    return QJsonDocument::fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact)).object();
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name. The tests share no
// state, and most rows change a single key of a base object, so a failure points to that key.
class TstShiftRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // D() means no amount at all and D(0.0) means zero. An unusable opening balance falls back to
    // zero, whereas closing balance and sales stay empty, so an amount not yet known is not shown
    // as 0.
    void shiftAmounts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<double>>("expected");

        using D = std::optional<double>;
        // Numeric text counts as an amount: "1500.50" reads as 1500.5.
        QTest::newRow("opening text") << u"opening_balance"_qs << QJsonValue(u"1500.50"_qs) << D(1500.5);
        QTest::newRow("opening not a number") << u"opening_balance"_qs << QJsonValue(u"abc"_qs) << D(0.0);
        QTest::newRow("opening missing") << u"opening_balance"_qs << QJsonValue(QJsonValue::Undefined) << D(0.0);
        QTest::newRow("opening null") << u"opening_balance"_qs << QJsonValue(QJsonValue::Null) << D(0.0);
        // A boolean is not taken as 1 or 0 but treated like any other value that is no number.
        QTest::newRow("opening bool") << u"opening_balance"_qs << QJsonValue(true) << D(0.0);
        QTest::newRow("closing text not a number") << u"closing_balance"_qs << QJsonValue(u"x"_qs) << D();
        QTest::newRow("closing integer") << u"closing_balance"_qs << QJsonValue(2000) << D(2000.0);
        QTest::newRow("closing missing") << u"closing_balance"_qs << QJsonValue(QJsonValue::Undefined) << D();
        // Spaces around the digits are ignored, so " 12.25 " gives 12.25.
        QTest::newRow("sales text") << u"total_sales"_qs << QJsonValue(u" 12.25 "_qs) << D(12.25);
        QTest::newRow("sales null") << u"total_sales"_qs << QJsonValue(QJsonValue::Null) << D();
    }

    void shiftAmounts()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<double>, expected);

        const Shift shift = Shift::fromJson(with(baseShift(), key, value));
        // The opening balance is wrapped to match the column's optional type; the other two
        // amounts are compared as they are.
        if (key == u"opening_balance")
            QCOMPARE(std::optional<double>(shift.openingBalance), expected);
        else if (key == u"closing_balance")
            QCOMPARE(shift.closingBalance, expected);
        else
            QCOMPARE(shift.totalSales, expected);
    }

    // Unlike the amounts, these keys have no fallback: one bad value makes the whole shift
    // unreadable. Text is not converted here, so "42" is refused as an id although "1500.50" is
    // accepted as a balance.
    void shiftRefusesBadRequiredKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");

        QTest::newRow("id as text") << u"id"_qs << QJsonValue(u"42"_qs);
        // A fractional id is refused and not cut down to 42.
        QTest::newRow("id fractional") << u"id"_qs << QJsonValue(42.5);
        QTest::newRow("no user") << u"user_id"_qs << QJsonValue(QJsonValue::Undefined);
        // For a required key, null is as bad as a missing key.
        QTest::newRow("no terminal") << u"pos_terminal_id"_qs << QJsonValue(QJsonValue::Null);
        QTest::newRow("start not a date") << u"start_time"_qs << QJsonValue(u"yesterday"_qs);
        QTest::newRow("no status") << u"status"_qs << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no created_at") << u"created_at"_qs << QJsonValue(QJsonValue::Undefined);
        // This key may be absent, as it is in baseShift, but once present it must hold a date.
        QTest::newRow("machine timestamp not a date") << u"machine_timestamp"_qs << QJsonValue(u"soon"_qs);
        QTest::newRow("username a number") << u"username"_qs << QJsonValue(5);
    }

    void shiftRefusesBadRequiredKeys()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // The base object reads without error in the other tests, so the changed key is the only
        // possible cause of the exception.
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Shift::fromJson(with(baseShift(), key, value)));
    }

    void shiftAcceptsWholeReals()
    {
        // The number is passed as a double. What counts is that it has no fraction: 42.0 reads as
        // 42, while 42.5 in the rows above is refused.
        const Shift shift = Shift::fromJson(with(baseShift(), u"id"_qs, 42.0));
        QCOMPARE(shift.id, 42);
    }

    // The rows cover a shift with few keys, one with the closing data filled in, and the forms a
    // machine timestamp can take.
    void shiftRoundTrip_data()
    {
        QTest::addColumn<QJsonObject>("json");

        QTest::newRow("open, no machine timestamp") << baseShift();
        QJsonObject closed = baseShift();
        // The 250 milliseconds would be lost if times were written in whole seconds, and the round
        // trip would then fail.
        closed.insert(u"end_time"_qs, u"2025-03-01T17:30:00.250Z"_qs);
        // This amount and the sales below are exact in binary, so comparing them after the round
        // trip needs no tolerance.
        closed.insert(u"closing_balance"_qs, 2500.75);
        closed.insert(u"total_sales"_qs, 1999.5);
        // Text outside ASCII checks that the notes survive the conversion to UTF-8 and back.
        closed.insert(u"notes"_qs, u"ส่งเงินแล้ว"_qs);
        closed.insert(u"status"_qs, u"closed"_qs);
        QTest::newRow("closed") << closed;
        QTest::newRow("machine timestamp with zone")
            << with(baseShift(), u"machine_timestamp"_qs, u"2025-03-01T08:00:01.500Z"_qs);
        // Without a zone the text names no fixed instant, so this form has to survive writing and
        // reading separately from the zoned one.
        QTest::newRow("machine timestamp without zone")
            << with(baseShift(), u"machine_timestamp"_qs, u"2025-03-01 15:00:01"_qs);
        QTest::newRow("machine timestamp null") << with(baseShift(), u"machine_timestamp"_qs, QJsonValue::Null);
    }

    void shiftRoundTrip()
    {
        QFETCH(QJsonObject, json);
        const Shift shift = Shift::fromJson(json);
        const QJsonObject written = shift.toJson();
        QCOMPARE(Shift::fromJson(viaText(written)), shift);
        // A missing machine timestamp is left out of the written object altogether.
        QCOMPARE(written.contains(u"machine_timestamp"), shift.machineTimestamp.has_value());
        // An open shift must have end_time written as an explicit null. Leaving the key out would
        // fail here, because value() then returns Undefined, for which isNull() is false.
        QVERIFY(written.value(u"end_time").isNull() == !shift.endTime.has_value());
        QCOMPARE(shift.isOpen(), json.value(u"status").toString() == u"open");
    }

    void shiftKeepsZonedTimesAsInstants()
    {
        const Shift shift = Shift::fromJson(with(baseShift(), u"machine_timestamp"_qs, u"2025-03-01T08:00:01Z"_qs));
        // A time ending in Z stays in UTC after reading and is not turned into local time.
        QCOMPARE(shift.machineTimestamp->timeSpec(), Qt::UTC);
        // Milliseconds since the epoch do not depend on the time zone of the machine that runs the
        // test.
        QCOMPARE(shift.machineTimestamp->toMSecsSinceEpoch(),
            QDateTime(QDate(2025, 3, 1), QTime(8, 0, 1), Qt::UTC).toMSecsSinceEpoch());
        // Writing adds the milliseconds even if the input had none: 08:00:01Z comes back as
        // 08:00:01.000Z.
        QCOMPARE(shift.toJson().value(u"machine_timestamp").toString(), u"2025-03-01T08:00:01.000Z"_qs);
    }

    // When reads is false the record is expected to throw, and the active column is then only a
    // filler that is not checked.
    void terminalReading_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<bool>("active");

        // A terminal that does not say whether it is active counts as active.
        QTest::newRow("no is_active") << baseTerminal() << true << true;
        QTest::newRow("inactive") << with(baseTerminal(), u"is_active"_qs, false) << true << false;
        QTest::newRow("updated_at null") << with(baseTerminal(), u"updated_at"_qs, QJsonValue::Null) << true << true;
        QTest::newRow("updated_at valid")
            << with(baseTerminal(), u"updated_at"_qs, u"2025-02-01T00:00:00Z"_qs) << true << true;
        // The value is checked when the terminal is read, even though toJson does not write it
        // back, so a bad one still makes the terminal unreadable.
        QTest::newRow("updated_at not a date") << with(baseTerminal(), u"updated_at"_qs, u"never"_qs) << false << true;
        QTest::newRow("id as text") << with(baseTerminal(), u"id"_qs, u"3"_qs) << false << true;
        QTest::newRow("name a number") << with(baseTerminal(), u"name"_qs, 5) << false << true;
        QTest::newRow("no name") << with(baseTerminal(), u"name"_qs, QJsonValue::Undefined) << false << true;
        QTest::newRow("no stock location")
            << with(baseTerminal(), u"stock_location_id"_qs, QJsonValue::Null) << false << true;
        QTest::newRow("no created_at") << with(baseTerminal(), u"created_at"_qs, QJsonValue::Undefined) << false
                                       << true;
        // The id is optional for a terminal, unlike for a shift, but an id of the wrong type is
        // still refused, as the row with text shows.
        QTest::newRow("no id") << with(baseTerminal(), u"id"_qs, QJsonValue::Undefined) << true << true;
    }

    void terminalReading()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, reads);
        QFETCH(bool, active);
        if (!reads) {
            // The exception is all there is to check in these rows, since no record exists to look
            // at afterwards.
            QVERIFY_THROWS_EXCEPTION(core::JsonError, POSTerminal::fromJson(json));
            return;
        }
        const POSTerminal terminal = POSTerminal::fromJson(json);
        QCOMPARE(terminal.isActive(), active);
        QCOMPARE(terminal.id().has_value(), json.contains(u"id"));
    }

    void terminalRoundTrip()
    {
        QJsonObject json = baseTerminal();
        json.insert(u"description"_qs, u"หน้าร้าน"_qs);
        json.insert(u"stock_location_name"_qs, u"คลังหลัก"_qs);
        json.insert(u"printer_name"_qs, u"XP-80"_qs);
        json.insert(u"is_active"_qs, false);
        json.insert(u"updated_at"_qs, u"2025-02-01T00:00:00Z"_qs);
        const POSTerminal terminal = POSTerminal::fromJson(json);
        const QJsonObject written = terminal.toJson();
        // The input has nine keys, four from the base and five added here. All but updated_at are
        // written, which leaves eight.
        QCOMPARE(written.keys().size(), 8);
        QVERIFY(!written.contains(u"updated_at"));
        QCOMPARE(written.value(u"created_at").toString(), u"2025-01-02T03:04:05.000Z"_qs);
        // Equality holds although updated_at was dropped on the way, so a stored terminal still
        // matches the one it was made from.
        QCOMPARE(POSTerminal::fromJson(viaText(written)), terminal);

        // A terminal without an id writes the key as null, and that null must read back as no id,
        // not as an error.
        const POSTerminal bare = POSTerminal::fromJson(with(baseTerminal(), u"id"_qs, QJsonValue::Undefined));
        QVERIFY(bare.toJson().value(u"id").isNull());
        QCOMPARE(POSTerminal::fromJson(viaText(bare.toJson())), bare);
    }

    void statusText()
    {
        // This text is what the device store keeps as the shift status. Changing it would make
        // entries that are already stored unreadable.
        QCOMPARE(shiftOwnershipStatusText(ShiftOwnershipStatus::noShift), u"ShiftOwnershipStatus.noShift"_qs);
        QCOMPARE(shiftOwnershipStatusText(ShiftOwnershipStatus::owner), u"ShiftOwnershipStatus.owner"_qs);
        QCOMPARE(shiftOwnershipStatusText(ShiftOwnershipStatus::blocked), u"ShiftOwnershipStatus.blocked"_qs);
        QCOMPARE(shiftOwnershipStatusFromText(u"ShiftOwnershipStatus.blocked"_qs), ShiftOwnershipStatus::blocked);
        // The match is exact: neither the bare name nor a different capital letter is accepted,
        // and the answer is then empty, not a default status.
        QVERIFY(!shiftOwnershipStatusFromText(u"owner"_qs));
        QVERIFY(!shiftOwnershipStatusFromText(u"ShiftOwnershipStatus.Owner"_qs));
    }

    // The terminal record's name comes first. The name inside the shift, POS-01 in baseShift, is
    // used when there is no record or the record has no name.
    void namedResults_data()
    {
        QTest::addColumn<QString>("terminalName"); // "-" for no terminal record
        QTest::addColumn<QString>("expectedName");

        QTest::newRow("terminal record") << u"Front"_qs << u"Front"_qs;
        QTest::newRow("no terminal record") << u"-"_qs << u"POS-01"_qs;
        QTest::newRow("terminal without a name") << QString() << u"POS-01"_qs;
    }

    void namedResults()
    {
        QFETCH(QString, terminalName);
        QFETCH(QString, expectedName);
        const Shift shift = Shift::fromJson(baseShift());
        std::optional<POSTerminal> terminal;
        if (terminalName != u"-")
            terminal = POSTerminal::fromJson(baseTerminal()).copyWith(std::nullopt, terminalName);

        const auto owner = ShiftOwnershipResult::owner(shift, terminal);
        QCOMPARE(owner.status(), ShiftOwnershipStatus::owner);
        QCOMPARE(owner.terminalName(), std::optional<QString>(expectedName));
        // The id and start time are taken from the shift itself, so the caller does not pass them
        // separately.
        QCOMPARE(owner.shiftId(), std::optional<qint64>(42));
        QCOMPARE(owner.shiftStartTime(), std::optional<QDateTime>(shift.startTime));
        QCOMPARE(owner.shift(), std::optional<Shift>(shift));
        QCOMPARE(owner.terminal(), terminal);
        QVERIFY(!owner.blockingUsername());

        const auto blocked = ShiftOwnershipResult::blocked(shift, u"admin"_qs, terminal);
        QCOMPARE(blocked.status(), ShiftOwnershipStatus::blocked);
        QCOMPARE(blocked.blockingUsername(), std::optional<QString>(u"admin"_qs));
        QCOMPARE(blocked.terminalName(), std::optional<QString>(expectedName));

        const auto none = ShiftOwnershipResult::noShift(terminal);
        QCOMPARE(none.status(), ShiftOwnershipStatus::noShift);
        // With no shift there is no second source for the name, so it is just the terminal's own,
        // and nothing at all without a terminal record.
        QCOMPARE(none.terminalName(), terminal ? std::optional<QString>(terminalName) : std::nullopt);
        QVERIFY(!none.shift() && !none.shiftId() && !none.shiftStartTime() && !none.blockingUsername());
        // A duration needs a start time, so this answer has none, as opposed to a duration of
        // zero.
        QVERIFY(!none.shiftDuration());
    }

    void equalityComparesThreeFields()
    {
        // The two results differ in terminal name and start time but agree in status, blocking
        // user and shift id, the three fields that decide equality.
        const auto a = ShiftOwnershipResult(ShiftOwnershipStatus::blocked, u"admin"_qs, u"POS-01"_qs, std::nullopt, 42);
        const auto b = ShiftOwnershipResult(
            ShiftOwnershipStatus::blocked, u"admin"_qs, u"POS-02"_qs, QDateTime::currentDateTime(), 42);
        QCOMPARE(a, b);
        // Equal results must have equal hashes, or the set below could keep both. A field added to
        // the comparison or the hash has to keep the two in step.
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(QSet<ShiftOwnershipResult>({ a, b }).size(), 1);
        // Each of these checks changes one of the three deciding fields and leaves the rest alone:
        // first the user, then the status, then the id from 42 to 43.
        QVERIFY(
            a != ShiftOwnershipResult(ShiftOwnershipStatus::blocked, u"cashier"_qs, u"POS-01"_qs, std::nullopt, 42));
        QVERIFY(a != ShiftOwnershipResult(ShiftOwnershipStatus::owner, u"admin"_qs, u"POS-01"_qs, std::nullopt, 42));
        QVERIFY(a != ShiftOwnershipResult(ShiftOwnershipStatus::blocked, u"admin"_qs, u"POS-01"_qs, std::nullopt, 43));
    }

    void textForm()
    {
        const auto none = ShiftOwnershipResult(ShiftOwnershipStatus::noShift);
        // Fields without a value are printed as the word null and not left out.
        QCOMPARE(none.toString(),
            u"ShiftOwnershipResult{status: ShiftOwnershipStatus.noShift, blockingUsername: null, "
            "terminalName: null, shiftStartTime: null, shiftId: null}"_qs);
        const auto blocked = ShiftOwnershipResult(
            ShiftOwnershipStatus::blocked, u"admin"_qs, u"POS-01"_qs, QDateTime(QDate(2025, 3, 1), QTime(15, 0)), 42);
        // The start is a local time, so it is printed with milliseconds and without a zone suffix,
        // unlike the times a shift writes to JSON.
        QCOMPARE(blocked.toString(),
            u"ShiftOwnershipResult{status: ShiftOwnershipStatus.blocked, blockingUsername: "
            "admin, terminalName: POS-01, shiftStartTime: 2025-03-01T15:00:00.000, "
            "shiftId: 42}"_qs);
    }

    void durationFollowsTheClock()
    {
        const QDateTime start(QDate(2025, 3, 1), QTime(8, 0));
        // The clock is set 26 hours and 5 minutes after the start, 93,900 seconds. Going past 24
        // hours shows that the duration does not begin again after a day.
        core::TestClock clock(start.addSecs(26 * 3600 + 5 * 60));
        const auto result = ShiftOwnershipResult(ShiftOwnershipStatus::blocked, u"a"_qs, std::nullopt, start, 1);
        // 93,900 seconds are 93,900,000 milliseconds, the unit in which the duration is returned.
        QCOMPARE(result.shiftDuration(), std::optional<std::chrono::milliseconds>((26 * 3600 + 5 * 60) * 1000));
        // The same result object is asked again after a minute and gives 93,960,000. The duration
        // is worked out at each call and not fixed when the result is made.
        clock.advanceSecs(60);
        QCOMPARE(result.shiftDuration(), std::optional<std::chrono::milliseconds>((26 * 3600 + 6 * 60) * 1000));
    }
};

QTEST_GUILESS_MAIN(TstShiftRecords)
#include "tst_shift_records.moc"
