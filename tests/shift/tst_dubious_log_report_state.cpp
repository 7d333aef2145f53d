// The dubious-operation report's state: the filter strip, summary columns and table cells, and
// its start-up against the stand-in (period, users, logs, and the red texts of failed loads).
#include "shift_standin_world.h"
#include "shift_test_support.h"

#include "core/clock.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/reports/dubious_log_report_state.h"
#include "providers/users/user_provider.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace shifttest;

namespace {

// The fixed time is 23:59 UTC, one minute before midnight, so a conversion to any zone east of UTC
// also moves the date and not just the hour. A shift that is left out stays empty, which is the
// case where the table cell has to fall back to a dash.
DubiousLog logOf(const QString &type, std::optional<double> amount, std::optional<qint64> shift = std::nullopt)
{
    DubiousLog log;
    log.operationType = type;
    log.amount = amount;
    log.shiftId = shift;
    log.dateTime = QDateTime(QDate(2025, 3, 1), QTime(23, 59), Qt::UTC);
    return log;
}

// The operation type of an entry is its own index as text, so after a split the type tells where
// the entry stood before: "3" is the fourth one. Count and amount follow the index too, as in "3",
// 4, 30.0.
QList<DubiousLogSummary> summaryOf(int entries)
{
    QList<DubiousLogSummary> all;
    for (int i = 0; i < entries; ++i)
        all.append({ QString::number(i), i + 1, 10.0 * i });
    return all;
}

} // namespace

// The static helpers for cells and columns are tested without a server; the two loading tests
// build a world first and then the providers and the state on top of it.
class TstDubiousLogReportState final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableCells()
    {
        // One log covers two cases: no amount, which must read as a dash and not as zero, and a
        // shift that is present. The log of cleared items below covers the missing shift and the
        // missing notes.
        const DubiousLog cancelled = logOf(u"cancel_bill"_qs, std::nullopt, qint64(9));
        QCOMPARE(DubiousLogReportState::amountText(cancelled), u"-"_qs);
        // Red depends on the operation type alone, so a cancelled bill is red even though its
        // amount is missing.
        QVERIFY(DubiousLogReportState::isAmountRed(cancelled.operationType));
        const DubiousLog cleared = logOf(u"clear_bill_items"_qs, std::nullopt);
        QVERIFY(!DubiousLogReportState::isAmountRed(cleared.operationType));
        QVERIFY(!DubiousLogReportState::isAmountRed(u"open_drawer"_qs));
        QVERIFY(DubiousLogReportState::isAmountRed(u"cash_out"_qs));
        // Amounts get the baht sign, grouped thousands and two decimals: 1234.5 becomes 1,234.50.
        QCOMPARE(DubiousLogReportState::amountText(logOf(u"cash_in"_qs, 1234.5)), u"฿1,234.50"_qs);
        QCOMPARE(DubiousLogReportState::shiftText(cancelled), u"กะ #9"_qs);
        QCOMPARE(DubiousLogReportState::shiftText(cleared), u"-"_qs);
        QCOMPARE(DubiousLogReportState::notesText(cleared), u"-"_qs);
        // Bangkok time: 23:59 UTC is the next morning.
        QCOMPARE(DubiousLogReportState::timeText(cleared), u"02/03/2025 06:59"_qs);
    }

    void stripAndSummaryColumns()
    {
        DubiousLogProvider logs;
        UserProvider users;
        // Nothing is loaded by constructing the state, so these texts are what the strip shows
        // before open(). An unset user reads as "all" while an unset type gives an empty text.
        DubiousLogReportState state(logs, users);
        QCOMPARE(state.periodText(), u"ช่วงเวลา: ไม่ระบุ - ไม่ระบุ"_qs);
        QCOMPARE(state.userText(), u"พนักงาน: ทั้งหมด"_qs);
        QCOMPARE(state.typeText(), QString());
        QCOMPARE(state.foundText(), u"พบ 0 รายการ"_qs);
        state.setStartDate(QDateTime(QDate(2025, 3, 9), QTime(10, 0)));
        state.setEndDate(QDateTime(QDate(2025, 3, 2), QTime(10, 0))); // a start after the end is kept
        state.setOperationType(u"cash_out"_qs);
        QCOMPARE(state.periodText(), u"ช่วงเวลา: 09/03/2025 - 02/03/2025"_qs);
        QCOMPARE(state.typeText(), u"ประเภท: เอาเงินออกลิ้นชัก"_qs);
        QCOMPARE(DubiousLogReportState::filterTypes().size(), 4);
        QCOMPARE(DubiousLogReportState::countText({ u"x"_qs, 3, 0 }), u"3 ครั้ง"_qs);

        const struct
        {
            // The left column takes the odd entry: 5 entries give 3 and 2, 6 give 3 and 3, and a
            // single one leaves the right column empty.
            int entries, left, right;
        } cases[] = { { 0, 0, 0 }, { 1, 1, 0 }, { 5, 3, 2 }, { 6, 3, 3 } };
        for (const auto &c : cases) {
            const auto columns = DubiousLogReportState::splitColumns(summaryOf(c.entries));
            QCOMPARE(columns.first.size(), c.left);
            QCOMPARE(columns.second.size(), c.right);
            // With five entries the left column holds "0", "1" and "2", so the right one must
            // begin with "3". Dealing the entries out alternately would give the same sizes but
            // put "1" there.
            if (c.entries == 5)
                QCOMPARE(columns.second.first().operationType, u"3"_qs); // in order
        }
    }

    // Opening: the last seven days, the user list and every log at once; the strip's count is
    // the summary's.
    void opensOnTheLastWeek()
    {
        StandinWorld world;
        QVERIFY2(world.ok, qPrintable(world.server.errorString()));
        const Login admin = world.signIn(u"admin"_qs, u"admin1234"_qs);
        // Indexes 0, 3, up to 129 make 44 cash_out logs, and the other 86 are cancel_bill. Two
        // types are needed for the two summary columns checked further down.
        for (int i = 0; i < 130; ++i)
            QCOMPARE(world
                         .call(admin, "POST", u"/api/dubious-logs"_qs,
                             { { u"operation_type"_qs, i % 3 == 0 ? u"cash_out"_qs : u"cancel_bill"_qs },
                                 { u"amount"_qs, 10 } })
                         .status,
                201);
        // Read after the logs were posted, so that the period ending at this moment reaches past
        // them.
        const QDateTime now = QDateTime::currentDateTime();
        // The clock is pinned to the same moment, so the two dates set by open() can be compared
        // exactly and not within a tolerance.
        core::TestClock clock(now);
        DubiousLogProvider logs;
        UserProvider users;
        DubiousLogReportState state(logs, users);
        // The spy has to be connected before open(), or a failure reported early would go
        // uncounted.
        QSignalSpy failed(&state, &DubiousLogReportState::loadFailed);
        state.open();
        // 604800 seconds are 7 × 24 × 3600, seven days back to the same time of day.
        QCOMPARE(state.startDate(), std::optional<QDateTime>(now.addSecs(-604800)));
        QCOMPARE(state.endDate(), std::optional<QDateTime>(now));
        // open() returns before its answers are in. Users and logs arrive separately, so the wait
        // asks for both lists and for the end of loading before anything is compared.
        QTRY_VERIFY_WITH_TIMEOUT(!state.users().isEmpty() && state.logs().size() == 130 && !state.isLoading(), 20000);
        QCOMPARE(state.foundText(), u"พบ 130 รายการ"_qs);
        qint64 counted = 0;
        // The summary has an entry per type and not per log, so the counts are added up: 44 + 86 =
        // 130.
        for (const DubiousLogSummary &entry : state.summary())
            counted += entry.count;
        QCOMPARE(counted, 130);
        QCOMPARE(state.summaryColumns().first.size(), 1);
        QCOMPARE(state.summaryColumns().second.size(), 1);
        QCOMPARE(failed.size(), 0);

        // The name comes from the user list loaded above; the state is given nothing but the id.
        state.setUserId(admin.userId);
        QCOMPARE(state.userText(), u"พนักงาน: admin"_qs);
        // All the logs were posted by the admin, so an id that far away matches none of them. An
        // empty result still has to count as a successful load.
        state.setUserId(admin.userId + 1000);
        state.setOperationType(u"cash_out"_qs);
        QVERIFY(run(state.loadLogs()).value);
        QCOMPARE(state.foundText(), u"พบ 0 รายการ"_qs);
    }

    // The server refuses both loads: each says so in red, and nothing held changes.
    void failedLoadsSaySo()
    {
        ScriptedWorld world(u"tok-dubious-report"_qs);
        // The two routes answer with different messages, so that each red text can be traced to
        // its own load.
        world.server.respondJson("GET", "/api/users/all", 500, QJsonObject { { u"message"_qs, u"ล่ม"_qs } });
        world.server.respondJson("GET", "/api/dubious-logs", 500, QJsonObject { { u"message"_qs, u"ไม่ว่าง"_qs } });
        DubiousLogProvider logs;
        UserProvider users;
        DubiousLogReportState state(logs, users);
        QSignalSpy failed(&state, &DubiousLogReportState::loadFailed);
        state.open();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 2, 20000);
        // Which load fails first is not fixed, so the texts are sorted before they are compared.
        // They share a beginning and then differ at "ข" and "ร", which puts the failed log load
        // first.
        QStringList texts { failed.at(0).at(0).toString(), failed.at(1).at(0).toString() };
        texts.sort();
        QCOMPARE(texts.at(0), u"เกิดข้อผิดพลาดในการโหลดข้อมูล: ไม่ว่าง"_qs);
        QVERIFY2(texts.at(1).startsWith(u"เกิดข้อผิดพลาดในการโหลดรายชื่อผู้ใช้: Failed to load users: "_qs),
            qPrintable(texts.at(1)));
        QVERIFY(state.users().isEmpty());
        QVERIFY(state.logs().isEmpty());
        QVERIFY(!state.isLoading());
    }
};

QTEST_GUILESS_MAIN(TstDubiousLogReportState)
#include "tst_dubious_log_report_state.moc"
