// The dubious-operation log: its strict records, the query and the write over HTTP, the holder's
// list rules, and the writers' gate on the shop setting against the stand-in, which stamps each
// record with the caller and the shift's terminal.
#include "shift_standin_world.h"
#include "shift_test_support.h"

#include "models/cctv/dubious_log.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"

#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace shifttest;

namespace {

// A complete record with all twelve keys, valid as it stands, so that a test can spoil one field
// and know what caused the refusal. The related id is null to cover an optional field that is
// present but empty.
QJsonObject logJson(qint64 id, const QString &type = u"cash_out"_qs)
{
    return QJsonObject { { u"id"_qs, id }, { u"user_id"_qs, 4 }, { u"username"_qs, u"cashier"_qs },
        { u"operation_type"_qs, type }, { u"amount"_qs, 100 }, { u"date_time"_qs, u"2025-03-01T08:30:00Z"_qs },
        { u"shift_id"_qs, 9 }, { u"related_id"_qs, QJsonValue::Null }, { u"notes"_qs, u"จำนวนเงิน 100.00 บาท"_qs },
        { u"created_at"_qs, u"2025-03-01T08:30:01Z"_qs }, { u"shift_start_time"_qs, u"2025-03-01T08:00:00Z"_qs },
        { u"pos_terminal_name"_qs, u"POS-01"_qs } };
}

// Works on its own copy, so the caller's object stays as it was. An undefined value removes the
// key and a null value stays in as null, which lets tests tell a missing field from an empty one.
QJsonObject withValue(QJsonObject json, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);
    return json;
}

// The total equals the number of records passed in, so a loader that follows the pages finds
// nothing left after page 1 and one scripted answer is enough.
QJsonObject page(const QJsonArray &logs, const QJsonArray &summary = {})
{
    return envelope(QJsonObject { { u"logs"_qs, logs }, { u"summary"_qs, summary },
        { u"pagination"_qs, QJsonObject { { u"current_page"_qs, 1 }, { u"total"_qs, logs.size() } } } });
}

} // namespace

// The cases climb from the record to the shop: first JSON is parsed without any network, then the
// service and the provider talk to a ScriptedWorld whose answers are fixed in advance, and finally
// the provider works against a StandinWorld that really stores what is sent. Service tasks go
// through run(), which finishes them on the test's event loop and returns either a value or a
// failure. Each world points the process-wide REST client at its own server and puts the settings
// back when destroyed, so it is created first in a test.
class TstDubiousLog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordReads()
    {
        const DubiousLog log = DubiousLog::fromJson(logJson(1));
        QCOMPARE(log.amount, std::optional<double>(100.0));
        // The trailing Z in the text makes this a UTC time.
        QCOMPARE(log.dateTime, QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC));
        QVERIFY(!log.relatedId);
        QCOMPARE(log.posTerminalName, std::optional<QString>(u"POS-01"_qs));
        // Writing and reading back must give an equal record, so a field added to the type has to
        // be handled in fromJson, toJson and the comparison alike.
        QCOMPARE(DubiousLog::fromJson(log.toJson()), log);

        // Holds just the six required keys; its times carry no zone, unlike those of logJson.
        const QJsonObject bare { { u"id"_qs, 2 }, { u"user_id"_qs, 4 }, { u"username"_qs, u"a"_qs },
            { u"operation_type"_qs, u"open_drawer"_qs }, { u"date_time"_qs, u"2025-03-01T08:30:00"_qs },
            { u"created_at"_qs, u"2025-03-01T08:30:00"_qs } };
        const DubiousLog minimal = DubiousLog::fromJson(bare);
        QVERIFY(!minimal.amount && !minimal.shiftId && !minimal.notes && !minimal.shiftStartTime);
        // All twelve keys are written even though only six were read, so absent optional fields
        // still appear in the output.
        QCOMPARE(minimal.toJson().size(), 12);
        QCOMPARE(DubiousLog::fromJson(minimal.toJson()), minimal);
    }

    // Each row changes one key of the valid record. Optional fields are covered too: leaving out
    // the shift id or the notes is fine, as recordReads shows, but a value of the wrong type is
    // refused and not treated as absent.
    void recordRefuses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");

        QTest::newRow("amount as digits text") << u"amount"_qs << QJsonValue(u"100"_qs);
        QTest::newRow("id as text") << u"id"_qs << QJsonValue(u"1"_qs);
        // User ids must be whole numbers; 4.5 is refused, not rounded.
        QTest::newRow("fractional user id") << u"user_id"_qs << QJsonValue(4.5);
        // Undefined makes withValue drop the key, so this row tests a missing required field.
        QTest::newRow("no user name") << u"username"_qs << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("shift id as text") << u"shift_id"_qs << QJsonValue(u"9"_qs);
        QTest::newRow("notes as number") << u"notes"_qs << QJsonValue(5);
        QTest::newRow("time not a date") << u"date_time"_qs << QJsonValue(u"yesterday"_qs);
        QTest::newRow("shift start a number") << u"shift_start_time"_qs << QJsonValue(3);
    }

    void recordRefuses()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, DubiousLog::fromJson(withValue(logJson(1), key, value)));
    }

    void summaryRead()
    {
        const QJsonObject json { { u"operation_type"_qs, u"cash_in"_qs }, { u"count"_qs, 3 },
            { u"total_amount"_qs, 250 } };
        QCOMPARE(DubiousLogSummary::fromJson(json).totalAmount, 250.0);
        // The empty braces make a null QJsonValue, not an undefined one, so the key stays in the
        // object and it is the null count that is refused.
        QVERIFY_THROWS_EXCEPTION(core::JsonError, DubiousLogSummary::fromJson(withValue(json, u"count"_qs, {})));
        QVERIFY_THROWS_EXCEPTION(
            core::JsonError, DubiousLogSummary::fromJson(withValue(json, u"total_amount"_qs, u"250"_qs)));
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("cash_in") << u"cash_in"_qs << u"เอาเงินเข้าลิ้นชัก"_qs;
        QTest::newRow("cash_out") << u"cash_out"_qs << u"เอาเงินออกลิ้นชัก"_qs;
        QTest::newRow("clear") << u"clear_bill_items"_qs << u"ล้างรายการในบิล"_qs;
        QTest::newRow("cancel") << u"cancel_bill"_qs << u"ยกเลิกบิล"_qs;
        QTest::newRow("drawer") << u"open_drawer"_qs << u"เปิดลิ้นชัก"_qs;
        // Matching is exact, and a type that is not known comes back unchanged, so an operation
        // added by the server still shows some text.
        QTest::newRow("case counts") << u"Cash_In"_qs << u"Cash_In"_qs;
        QTest::newRow("unknown") << u"price_override"_qs << u"price_override"_qs;
    }

    void displayNames()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        DubiousLog log = DubiousLog::fromJson(logJson(1));
        // Set on the parsed record directly, so that only the name lookup is under test.
        log.operationType = type;
        QCOMPARE(log.getOperationDisplayName(), name);
    }

    void queryAndWriteOverHttp()
    {
        ScriptedWorld world(u"tok-dubious"_qs);
        world.server.respondJson("GET", "/api/dubious-logs", 200, page(QJsonArray { logJson(2), logJson(1) }));
        world.server.respondJson("POST", "/api/dubious-logs", 201, envelope(logJson(3, u"open_drawer"_qs)));
        DubiousLogService service;

        const auto loaded = run(service.getDubiousLogs(u"2025-03-01"_qs, u"2025-03-02"_qs, u"cash_out"_qs, qint64(4)));
        QVERIFY2(loaded.value, qPrintable(loaded.failureText()));
        QCOMPARE(loaded.value->logs.size(), 2);
        QCOMPARE(loaded.value->logs.first().id, 2);
        // Compared as raw bytes, so the order of the parameters counts. It differs from the order
        // of the arguments: the dates are passed first but sent last.
        QCOMPARE(world.server.lastRequest().rawQuery,
            QByteArray("page=1&limit=100&user_id=4&operation_type=cash_out&start_date=2025-03-01&end_date=2025-03-02"));
        QVERIFY(run(service.getDubiousLogs()).value);
        // Filters that are not given are left out altogether, not sent as empty parameters; page
        // and limit are still sent.
        QCOMPARE(world.server.lastRequest().rawQuery, QByteArray("page=1&limit=100"));

        QVERIFY(run(service.createDubiousLog(u"เปิดลิ้นชัก: ทอนเงิน"_qs, u"open_drawer"_qs)).value);
        // The body follows the same rule: amount, shift and related id have no key when they are
        // not given.
        QCOMPARE(world.server.lastRequest().jsonObject(),
            (QJsonObject { { u"operation_type"_qs, u"open_drawer"_qs }, { u"notes"_qs, u"เปิดลิ้นชัก: ทอนเงิน"_qs } }));
        // The related id comes before the shift id here. Both are qint64, so swapped arguments
        // would still compile; the distinct values 77 and 9 make such a mix-up show in the body.
        QVERIFY(run(service.createDubiousLog(u"n"_qs, u"cancel_bill"_qs, 12.5, qint64(77), qint64(9))).value);
        QCOMPARE(world.server.lastRequest().jsonObject(),
            (QJsonObject { { u"operation_type"_qs, u"cancel_bill"_qs }, { u"amount"_qs, 12.5 }, { u"shift_id"_qs, 9 },
                { u"related_id"_qs, 77 }, { u"notes"_qs, u"n"_qs } }));
    }

    // The holder's list: a write joins a loaded list in front, never an empty one; a failed load
    // (one unreadable record is enough) keeps what was there.
    void holderListRules()
    {
        ScriptedWorld world(u"tok-dubious"_qs);
        world.server.respondJson("POST", "/api/dubious-logs", 201, envelope(logJson(3)));
        DubiousLogProvider provider;
        QSignalSpy changed(&provider, &DubiousLogProvider::changed);

        // The provider takes the shift id third and the amount after it, unlike the service, which
        // takes the amount first.
        QVERIFY(run(provider.createLog(u"x"_qs, u"cash_out"_qs, std::nullopt)).value);
        QVERIFY(provider.logs().isEmpty());
        // Listeners are told once about the write, although the list itself did not change.
        QCOMPARE(changed.size(), 1);

        world.server.respondJson("GET", "/api/dubious-logs", 200,
            page(QJsonArray { logJson(2), logJson(1) },
                QJsonArray { QJsonObject {
                    { u"operation_type"_qs, u"cash_out"_qs }, { u"count"_qs, 2 }, { u"total_amount"_qs, 200 } } }));
        QVERIFY(run(provider.loadLogs(std::nullopt, std::nullopt)).value);
        QCOMPARE(provider.summary().size(), 1);
        // Two loaded records plus this one make three. The one put in front is the server's answer
        // with id 3, not something built from the arguments.
        QVERIFY(run(provider.createLog(u"x"_qs, u"cash_out"_qs, qint64(9), 100.0)).value);
        QCOMPARE(provider.logs().size(), 3);
        QCOMPARE(provider.logs().first().id, 3);

        // Replaces the earlier scripted answer. Record 5 is readable and record 6 has its amount
        // as text, so keeping 5 alone would show up as a changed list.
        world.server.respondJson("GET", "/api/dubious-logs", 200,
            page(QJsonArray { logJson(5), withValue(logJson(6), u"amount"_qs, u"10"_qs) }));
        const auto failed = run(provider.loadLogs(u"2025-03-01"_qs, std::nullopt));
        QVERIFY(failed.failedWith<AppError>());
        QCOMPARE(provider.logs().size(), 3);
        // The loading flag has to fall on the failure path too, or a screen following it would
        // wait forever.
        QVERIFY(!provider.isLoading());

        world.server.respondJson("POST", "/api/dubious-logs", 500, QJsonObject { { u"message"_qs, u"ล่ม"_qs } });
        // The failure text is taken from the "message" of the server's answer.
        QCOMPARE(run(provider.createLog(u"x"_qs, u"cash_out"_qs, std::nullopt)).failureText(), u"ล่ม"_qs);
    }

    // The writers' gate against the stand-in: nothing is sent while "log_dubious" is off; once it
    // is on the record is stored with the caller's name, without a shift when none was given, and a
    // refused write stays on the console.
    void writersFollowTheShopSetting()
    {
        StandinWorld world;
        QVERIFY2(world.ok, qPrintable(world.server.errorString()));
        world.signIn(u"admin"_qs, u"admin1234"_qs);
        ScriptedWorld::captureConsole();
        SettingsProvider settings;
        // The gate reads the setting from this object, so it is loaded before the first attempt to
        // write.
        QVERIFY(run(settings.loadSettings(true)).value);
        DubiousLogProvider provider;

        // A closed gate is a normal result: the task finishes with false and does not fail.
        QCOMPARE(run(provider.logIfEnabled(&settings, u"กดล้างบิล"_qs, u"clear_bill_items"_qs, std::nullopt)).value,
            std::optional<bool>(false));
        // Having no settings object counts as logging being off.
        QVERIFY(!DubiousLogProvider::isLoggingEnabled(nullptr));

        // Changed through the same object the gate reads, so the next write passes without loading
        // the settings again.
        QVERIFY(*run(settings.updateSetting(u"log_dubious"_qs, u"enabled"_qs)).value);
        QCOMPARE(run(provider.logIfEnabled(&settings, u"กดล้างบิล"_qs, u"clear_bill_items"_qs, std::nullopt)).value,
            std::optional<bool>(true));
        QCOMPARE(
            run(provider.logIfEnabled(&settings, u"จำนวนเงิน 20.00 บาท"_qs, u"cash_in"_qs, std::nullopt, 20.0)).value,
            std::optional<bool>(true));

        QVERIFY(run(provider.loadLogs(std::nullopt, std::nullopt)).value);
        // Three writes were attempted and two are stored, which confirms that the one made while
        // the setting was off never arrived.
        QCOMPARE(provider.logs().size(), 2);
        // Newest records come first, so this is the cash_in written second and last() is the
        // clear_bill_items before it.
        const DubiousLog newest = provider.logs().first();
        QCOMPARE(newest.operationType, u"cash_in"_qs);
        QCOMPARE(newest.username, u"admin"_qs);
        QCOMPARE(newest.amount, std::optional<double>(20.0));
        QVERIFY(!newest.shiftId && !newest.posTerminalName);
        QVERIFY(!provider.logs().last().amount);
        // One summary entry for each operation type found, here two types with one record each.
        QCOMPARE(provider.summary().size(), 2);

        QVERIFY(run(provider.loadLogs(std::nullopt, std::nullopt, u"clear_bill_items"_qs)).value);
        QCOMPARE(provider.logs().size(), 1);

        // A cashier writes at the counter but may not read the log.
        world.signIn(u"cashier"_qs, u"cashier1234"_qs);
        // Comparing the optional with true demands both a finished task and a write that went
        // through; testing the optional alone would also accept false.
        QVERIFY(run(provider.logIfEnabled(&settings, u"x"_qs, u"open_drawer"_qs, std::nullopt)).value == true);
        QVERIFY(run(provider.loadLogs(std::nullopt, std::nullopt)).failure);
        // Replaces the signed-in token, so the server refuses the next write while the gate is
        // still open.
        BaseApiService::storeToken(u"not-a-live-token"_qs);
        // A refused write also ends as false, not as a failure, so the caller can carry on with
        // its own work. False can therefore mean either that logging is off or that the write
        // failed; only the console line tells them apart.
        QCOMPARE(run(provider.logIfEnabled(&settings, u"x"_qs, u"open_drawer"_qs, std::nullopt, std::nullopt,
                         std::nullopt, u"Failed to log drawer cash: "_qs))
                     .value,
            std::optional<bool>(false));
        QCOMPARE(apitest::countLinesContaining(u"❌ Failed to log drawer cash: "_qs), 1);
    }

    // A query wider than one page of the server is read whole: 250 records come as three pages of
    // 100, and the list then holds what the per-type totals count.
    void everyPageIsRead()
    {
        StandinWorld world;
        QVERIFY2(world.ok, qPrintable(world.server.errorString()));
        const Login admin = world.signIn(u"admin"_qs, u"admin1234"_qs);
        for (int i = 0; i < 250; ++i) {
            // Even numbers become cash_in and odd ones open_drawer, which gives 125 records of
            // each type.
            const QString type = i % 2 == 0 ? u"cash_in"_qs : u"open_drawer"_qs;
            QCOMPARE(
                world.call(admin, "POST", u"/api/dubious-logs"_qs, { { u"operation_type"_qs, type } }).status, 201);
        }
        // Must be set before the load, because the page lines counted below are caught only from
        // here on.
        ScriptedWorld::captureConsole();
        DubiousLogProvider provider;

        QVERIFY(run(provider.loadLogs(std::nullopt, std::nullopt)).value);
        QCOMPARE(provider.logs().size(), 250);
        // The size alone could hide a page read twice in place of another; 250 distinct ids rule
        // that out.
        QSet<qint64> ids;
        for (const DubiousLog &log : provider.logs())
            ids.insert(log.id);
        QCOMPARE(ids.size(), 250);
        // The totals come from the server by type, 125 + 125, and must agree with the list that
        // was put together page by page.
        qint64 counted = 0;
        for (const DubiousLogSummary &entry : provider.summary())
            counted += entry.count;
        QCOMPARE(counted, 250);
        // 250 records at 100 a page are 100 + 100 + 50. The third page is asked for once and a
        // fourth never, so the loader knows where to stop without fetching an empty page.
        QCOMPARE(apitest::countLinesContaining(u"page: 3, limit: 100"_qs), 1);
        QCOMPARE(apitest::countLinesContaining(u"page: 4, limit: 100"_qs), 0);

        // The filter holds across pages as well: 125 records are one full page and 25 more.
        QVERIFY(run(provider.loadLogs(std::nullopt, std::nullopt, u"cash_in"_qs)).value);
        QCOMPARE(provider.logs().size(), 125);
    }
};

// Needs no widgets, so a QCoreApplication is enough; it still provides the event loop that run()
// and the network calls depend on.
QTEST_GUILESS_MAIN(TstDubiousLog)
#include "tst_dubious_log.moc"
