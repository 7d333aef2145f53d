// The shift detail's state over real HTTP, from one fixture of three answers: the report wrapped
// in a second "data" or bare and without a "shift" member, two cash entries (both count, as at the
// close), a drawer summary without "net_change" or a drawer call that fails; the figures are the
// close screen's, and the printed summary's. A failed report keeps the earlier answers; an open
// shift or an unreadable answer prints nothing.
#include "shift_test_support.h"

#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_detail_state.h"
#include "providers/shifts/shift_provider.h"
#include "providers/shifts/shift_summary_print.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace shifttest;
using namespace Qt::StringLiterals;

namespace {

// The record uses the keys started_at, ended_at and terminal_name. Its times are 125 minutes
// apart, and the counted 1100 is chosen to fall 50 short of the 1150 expected from the payments
// below.
const QJsonObject kRecord { { u"id"_s, 7 }, { u"started_at"_s, u"2025-03-01T01:00:00.000Z"_s },
    { u"ended_at"_s, u"2025-03-01T03:05:00.000Z"_s }, { u"status"_s, u"closed"_s }, { u"username"_s, u"cashier"_s },
    { u"terminal_name"_s, u"POS-01"_s }, { u"opening_balance"_s, 1000 }, { u"closing_balance"_s, 1100 },
    { u"total_sales"_s, 1000 } };

// Cash of 100 and 50 plus a transfer of 850 make the 1000 of the summary. Two of the rows have no
// transaction count, which must not stop them from being counted.
const QJsonObject kPayments { { u"payments"_s,
                                  QJsonArray { QJsonObject { { u"method_name"_s, u"Cash"_s }, { u"net_amount"_s, 100 },
                                                   { u"transaction_count"_s, 2 } },
                                      QJsonObject { { u"method_name"_s, u"เงินสด"_s }, { u"net_amount"_s, 50 } },
                                      QJsonObject { { u"method_name"_s, u"โอนเงิน"_s }, { u"net_amount"_s, 850 } } } },
    { u"summary"_s, QJsonObject { { u"total_sales_amount"_s, 1000 } } } };

} // namespace

// Every test scripts the three routes of shift 7, builds a ShiftDetailState and runs load().
// Scripting a route again replaces its answer, which is how the last test turns a working report
// into a failing one.
class TstShiftDetail final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so a route scripted for one
    // row cannot answer in the next.
    void init() { m_world = std::make_unique<ScriptedWorld>(u"tok-detail"_s); }
    void cleanup() { m_world.reset(); }

    void figuresAsAtTheClose_data()
    {
        // Two rows cover both shapes of the answers and both drawer cases in pairs, not in all
        // four combinations.
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("drawerFails");
        QTest::newRow("wrapped, drawer without net change") << true << false;
        QTest::newRow("bare, drawer call fails") << false << true;
    }
    void figuresAsAtTheClose()
    {
        QFETCH(bool, wrapped);
        QFETCH(bool, drawerFails);
        // No "shift" member: the report itself is the shift record.
        const QJsonObject report = wrapped ? QJsonObject { { u"data"_s, kRecord } } : kRecord;
        m_world->server.respondJson("GET", "/api/shifts/7/report", 200, envelope(report));
        m_world->server.respondJson("GET", "/api/shifts/7/payments", 200,
            envelope(wrapped ? QJsonObject { { u"data"_s, kPayments } } : kPayments));
        // The drawer call may fail without failing the load. This is unlike the payments report,
        // whose failure sets the error in the last test.
        if (drawerFails)
            m_world->server.respondJson(
                "GET", "/api/shifts/7/drawer-cash", 500, QJsonObject { { u"message"_s, u"x"_s } });
        else
            m_world->server.respondJson("GET", "/api/shifts/7/drawer-cash", 200,
                envelope(QJsonObject { { u"records"_s, QJsonArray {} },
                    { u"summary"_s, QJsonObject { { u"total_in"_s, 0 }, { u"total_out"_s, 0 } } } }));
        ShiftProvider shifts;
        ShiftDetailState state(shifts, 7);
        // The state counts as loading from its construction, before load() has been called, so a
        // view does not start out as an empty shift.
        QVERIFY(state.isLoading());
        QVERIFY(run(state.load()).value);
        QVERIFY(!state.isLoading());
        QVERIFY(!state.error());
        // A failed drawer call leaves its report empty, which keeps it apart from a report whose
        // figures are zero.
        QCOMPARE(state.reports().drawerReport.has_value(), !drawerFails);
        QCOMPARE(state.shiftRecord().value(u"id"_s).toInt(), 7);
        // The keys are tried in order; the record has no pos_terminal_name, so the second one
        // answers.
        QCOMPARE(state.text(u"pos_terminal_name"_s, u"terminal_name"_s), u"POS-01"_s);
        const ShiftCloseFigures figures = state.figures();
        // Both cash entries count, as on the close screen and the printout.
        QCOMPARE(figures.cashTotal(), 150.0);
        // Both rows must arrive at 0, one from a summary that lacks net_change and the other from
        // no drawer report at all.
        QCOMPARE(figures.drawerNet(), 0.0);
        // 1000 opening + 150 cash + 0 drawer = 1150. The count was 1100, so the difference below
        // is −50.
        QCOMPARE(figures.expectedCash(), 1150.0);
        QCOMPARE(state.discrepancy(), std::optional<double>(-50.0));
        QCOMPARE(state.totalSales(), 1000.0); // the shift's own, without a summary
        // 01:00 to 03:05 is 7500 seconds, which is 2 hours and 5 minutes.
        QCOMPARE(ShiftDetailState::durationText(state.startTime()->secsTo(*state.endTime())), u"2 ชั่วโมง 5 นาที"_s);

        // The printout from the same answers prints the same figures.
        const std::optional<ShiftSummary> printed = state.summaryToPrint(std::nullopt, {});
        // The checks that follow compare the printed summary with the state's own figures where
        // there are any, so that the screen and the paper cannot drift apart unnoticed.
        QVERIFY(printed);
        QCOMPARE(printed->shiftId, 7);
        QCOMPARE(printed->openingCash, figures.openingAmount());
        // The widget works out its cash from the summary it is given, so this also shows that both
        // sides pick the same methods as cash.
        QCOMPARE(ShiftSummaryWidget(PrintSettings(), *printed).cashFromSales(), figures.cashTotal());
        QCOMPARE(printed->drawerNetChange, figures.drawerNet());
        QCOMPARE(printed->expectedCash, figures.expectedCash());
        QCOMPARE(printed->countedCash, 1100.0);
        QCOMPARE(printed->difference, *state.discrepancy());
        QCOMPARE(printed->totalSales, state.totalSales());
        QCOMPARE(printed->terminalName, std::optional<QString>(u"POS-01"_s));
        // The same 125 minutes as above, in the shorter form used on paper.
        QCOMPARE(ShiftSummaryWidget::durationText(printed->startTime.secsTo(printed->endTime)), u"2:05 ชม."_s);
    }

    // An open shift, or answers the printout cannot read, print nothing: the run ends with its
    // message before any printer is asked for.
    void whatIsNeverPrinted_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QJsonArray>("payments");
        QTest::addColumn<QString>("message");
        QJsonObject open = kRecord;
        // The status stays "closed" while the end time is gone: the missing end is what marks the
        // shift as not closed.
        open.remove(u"ended_at"_s);
        open[u"status"_s] = u"closed"_s;
        QTest::newRow("no end time") << open << QJsonArray {} << ShiftSummaryPrint::kNotClosed;
        QJsonObject badTime = kRecord;
        // The unreadable text goes under end_time and the good ended_at is removed, so no readable
        // end is left to fall back on. The message names the key at fault.
        badTime[u"end_time"_s] = u"x"_s;
        badTime.remove(u"ended_at"_s);
        QTest::newRow("an end that is no time")
            << badTime << QJsonArray {} << u"เกิดข้อผิดพลาด: the shift's end_time is not a date-time"_s;
        QTest::newRow("a payment that is no map")
            << kRecord << QJsonArray { 5 } << u"เกิดข้อผิดพลาด: a payment entry is not a map"_s;
        // The amount is an array, which cannot be read as a number. It has to stop the printing,
        // since a 0 in its place would print a wrong total.
        QTest::newRow("an amount that is no number")
            << kRecord << QJsonArray { QJsonObject { { u"net_amount"_s, QJsonArray {} } } }
            << u"เกิดข้อผิดพลาด: a payment's net_amount is not a number"_s;
    }
    void whatIsNeverPrinted()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QJsonArray, payments);
        QFETCH(QString, message);
        m_world->server.respondJson("GET", "/api/shifts/7/report", 200, envelope(record));
        m_world->server.respondJson(
            "GET", "/api/shifts/7/payments", 200, envelope(QJsonObject { { u"payments"_s, payments } }));
        // The drawer call fails in every row, and the message must still be about the record or
        // the payments.
        m_world->server.respondJson("GET", "/api/shifts/7/drawer-cash", 500, QJsonObject {});
        ShiftProvider shifts;
        ShiftDetailState state(shifts, 7);
        QSignalSpy notices(&state, &ShiftDetailState::printNotice);
        // Nothing held yet: the data is incomplete.
        QVERIFY(run(state.printSummary(nullptr, nullptr, nullptr)).value);
        QCOMPARE(notices.takeFirst().at(0).value<ShiftSummaryPrint::Notice>().text, ShiftSummaryPrint::kIncomplete);
        // The load succeeds even with contents that the printout cannot read; they are judged when
        // printing is asked for.
        QVERIFY(run(state.load()).value);
        // The three null arguments hold up because the run ends before it needs a printer. A row
        // that got as far as printing could not be tested this way.
        QVERIFY(run(state.printSummary(nullptr, nullptr, nullptr)).value);
        // takeFirst() removed the earlier notice, so these two belong to the second run: first the
        // progress text, then the outcome.
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0).at(0).value<ShiftSummaryPrint::Notice>().text, u"กำลังพิมพ์..."_s);
        const auto last = notices.at(1).at(0).value<ShiftSummaryPrint::Notice>();
        QCOMPARE(last.text, message);
        // A shift that is still open is a normal state and gives a warning; data that cannot be
        // read gives an error.
        QCOMPARE(last.kind,
            message == ShiftSummaryPrint::kNotClosed ? ShiftSummaryPrint::Notice::Kind::warning
                                                     : ShiftSummaryPrint::Notice::Kind::error);
    }

    void aFailedReportKeepsTheEarlierAnswers()
    {
        // Here the record sits under "shift" beside a summary with two totals, 900 and 1000, so
        // the test can tell which one is read.
        m_world->server.respondJson("GET", "/api/shifts/7/report", 200,
            envelope(QJsonObject { { u"shift"_s, kRecord },
                { u"summary"_s, QJsonObject { { u"total_sales_amount"_s, 900 }, { u"total_sales"_s, 1000 } } } }));
        m_world->server.respondJson("GET", "/api/shifts/7/payments", 200, envelope(kPayments));
        m_world->server.respondJson("GET", "/api/shifts/7/drawer-cash", 200,
            envelope(QJsonObject {
                { u"records"_s, QJsonArray {} }, { u"summary"_s, QJsonObject { { u"net_change"_s, -500 } } } }));
        ShiftProvider shifts;
        ShiftDetailState state(shifts, 7);
        QVERIFY(run(state.load()).value);
        QCOMPARE(state.totalSales(), 900.0); // the summary's "total_sales_amount" first
        QCOMPARE(state.figures().drawerNet(), -500.0);
        // A negative change starts with a blank where the plus would stand and has its minus after
        // the baht sign. Zero counts as positive.
        QCOMPARE(ShiftDetailState::netChangeText(-500), u" ฿-500.00"_s);
        QCOMPARE(ShiftDetailState::netChangeText(0), u"+ ฿0.00"_s);
        QVERIFY(state.canPrint());

        // The payments route alone is changed. The report and the drawer still answer 200, so one
        // failed call must be enough to reject the whole reload.
        m_world->server.respondJson("GET", "/api/shifts/7/payments", 503, QJsonObject { { u"message"_s, u"ล่ม"_s } });
        // A failed reload does not fail the task; it is told through error().
        QVERIFY(run(state.load()).value);
        QVERIFY(state.error() && state.error()->startsWith(u"ไม่สามารถโหลดข้อมูลได้: "_s));
        // Printing is withheld while the error stands, although the earlier answers are still held
        // and shown.
        QVERIFY(!state.canPrint());
        QCOMPARE(state.figures().cashTotal(), 150.0); // the earlier answers stay
        // A time that cannot be parsed is shown as it came, so the reader still sees what the
        // server sent.
        QCOMPARE(ShiftDetailState::recordTime(u"เมื่อวาน"_s), u"เมื่อวาน"_s);
    }

private:
    // Rebuilt by init() and dropped by cleanup(), so the world exists just for the length of one
    // test. Nothing a test creates may keep using it afterwards.
    std::unique_ptr<ScriptedWorld> m_world;
};

QTEST_GUILESS_MAIN(TstShiftDetail)
#include "tst_shift_detail.moc"
