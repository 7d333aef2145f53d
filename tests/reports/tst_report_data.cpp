// The dashboard's and the reports' data without a window: the dashboard calls' envelope and
// wrapped failure texts, the report records' strictness, the chart axis arithmetic, the states'
// latest-answer rule (a slow earlier answer is dropped, a failed reload restores the filters) and
// the dashboard's loading rules (six requests at once, none when switching loaded tabs), against
// a scripted server.
#include "../api/api_test_support.h"
#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/json_reader.h"
#include "models/reports/cost_profit_report.h"
#include "models/reports/purchase_expense_report.h"
#include "providers/reports/cost_profit_report_state.h"
#include "providers/reports/dashboard_state.h"
#include "providers/reports/purchase_expense_report_state.h"
#include "scripted_http_server.h"
#include "services/reports/cost_profit_report_service.h"
#include "services/reports/dashboard_service.h"
#include "temp_data_folder.h"
#include "utils/chart_scale.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;
using namespace Qt::StringLiterals;

namespace {

// A literal with a syntax error gives a null document, and so an empty object, with no failure
// here. A typo in a test's JSON would therefore be read as {}, which the report records accept
// with their defaults.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Wraps the data in the envelope the services unwrap. Where the data holds a list of its own, as
// in ok({ data: [] }), the body carries "data" twice, one inside the other.
QJsonObject ok(const QJsonObject &data)
{
    return { { u"success"_s, true }, { u"data"_s, data } };
}

// The grouping and the summary are fixed, whatever was asked and whatever the items add up to.
// Tests that use this answer must look at the items, not at "group_by" or the total of 10.
QJsonObject costProfitAnswer(const QJsonArray &items)
{
    return ok(QJsonObject { { u"group_by"_s, u"date"_s }, { u"summary"_s, QJsonObject { { u"total_sales"_s, 10 } } },
        { u"data"_s, items } });
}

// Sales are worked out as cost plus profit, so a loss lowers them: cost 100 with profit -900 gives
// total_sales -800.
QJsonObject costItem(const QString &label, double cost, double profit)
{
    return { { u"label"_s, label }, { u"total_sales"_s, cost + profit }, { u"total_cost"_s, cost },
        { u"total_profit"_s, profit }, { u"transaction_count"_s, 1 } };
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data. Calls go through tasktest: run() waits for the result, while start() lets the
// task go on beside the test until finish() waits for it, which the tests about overlapping
// answers depend on.
class TstReportData final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row, so scripted answers, request counts and the
    // configured address never carry over from one row to the next.
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        m_server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(m_server->isListening());
        ApiConfig::resetForTests();
        // Comes last because the address is known only once the server listens. The "/api" added
        // here is why the scripted paths start with /api.
        LocalModeConfig::setLocalMode(m_server->baseUrl().toString() + u"/api"_s, u"test"_s);
    }

    void cleanup()
    {
        // Undoes init() backwards: the server first, then the address that pointed to it, and the
        // data folder last.
        m_server.reset();
        LocalModeConfig::resetForTests();
        m_data.reset();
    }

    void envelope_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // empty: completes with the data object
        QTest::newRow("success true") << 200 << QByteArray(R"({"success":true,"data":{"summary":{}}})") << QString();
        // The flag must be the JSON value true. The text "true" counts as a failure, and the
        // body's message is then put behind the call's own text.
        QTest::newRow("success as text") << 200 << QByteArray(R"({"success":"true","data":{},"message":"no"})")
                                         << u"Failed to get summary: no"_s;
        // Without a message the call's own text stands in for it, which is why the expected text
        // reads twice.
        QTest::newRow("success missing, no message")
            << 200 << QByteArray(R"({"data":{}})") << u"Failed to get summary: Failed to get summary"_s;
        QTest::newRow("data null") << 200 << QByteArray(R"({"success":true,"data":null})")
                                   << u"Failed to get summary: \"data\" is not an object"_s;
        // Only a success status is read: the body's message of a 500 is not the failure's text.
        QTest::newRow("http 500 with a message")
            << 500 << QByteArray(R"({"success":false,"message":"ปิดปรับปรุง"})") << u"Failed to get summary: "_s;
    }

    // An empty expected text selects the success branch, so each failure row must name a text.
    // Failures are compared by their beginning only, which leaves room for details after it.
    void envelope()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_server->respond("GET", "/api/dashboard/summary", ScriptedResponse::raw(status, body, "application/json"));
        DashboardService service;
        const auto outcome = tasktest::run(service.getSummary(u"yesterday"_s));
        // Checked before the branches, so the period must have been sent in the failing rows as
        // well.
        QCOMPARE(m_server->lastRequest().queryValue(u"period"_s), u"yesterday"_s);
        if (expected.isEmpty()) {
            QVERIFY2(outcome.value, qPrintable(outcome.failureText()));
            QVERIFY(outcome.value->value(u"summary"_s).isObject());
            return;
        }
        QVERIFY(!outcome.value);
        QVERIFY2(outcome.failureText().startsWith(expected), qPrintable(outcome.failureText()));
        // The check of the beginning would still pass if the body's message followed it, so its
        // absence needs a check of its own.
        if (status == 500)
            QVERIFY(!outcome.failureText().contains(u"ปิดปรับปรุง"_s));
    }

    void weekdayPeriodAndLowStockQuery()
    {
        // Answers whatever path is asked, so the count of 0 below shows that nothing was sent, not
        // that a path was left unscripted.
        m_server->setFallback(ScriptedResponse::json(200, ok({ { u"data"_s, QJsonArray() } })));
        DashboardService service;
        // "30days" is refused by the service itself: the task ends with the failure text before
        // any request leaves.
        const auto refused = tasktest::run(service.getSalesByWeekday(u"30days"_s));
        QCOMPARE(refused.failureText(), u"Period must be \"7days\" or \"28days\""_s);
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(tasktest::run(service.getSalesByWeekday(u"28days"_s)).value);
        QVERIFY(tasktest::run(service.getLowStockProducts(-3, 0)).value);
        // The threshold of -3 and the limit of 0 go out as given, neither clamped nor left out.
        // Comparing the raw query fixes the order of the two parameters too.
        QCOMPARE(m_server->lastRequest().rawQuery, QByteArray("threshold=-3&limit=0"));
    }

    void recordStrictness_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("count 12") << QByteArray(R"({"summary":{"total_transactions":12}})") << true;
        // JSON readers here cannot tell 12.0 from 12 (the house rule takes a whole real as a count);
        // a fraction is refused.
        QTest::newRow("count 12.0") << QByteArray(R"({"summary":{"total_transactions":12.0}})") << true;
        QTest::newRow("count 12.5") << QByteArray(R"({"summary":{"total_transactions":12.5}})") << false;
        // Amounts are not converted from text: "100" in quotes refuses the whole report, while the
        // bare 100 in the next row is accepted.
        QTest::newRow("amount as text") << QByteArray(R"({"data":[{"total_sales":"100"}]})") << false;
        QTest::newRow("amount 100") << QByteArray(R"({"data":[{"total_sales":100}]})") << true;
        // A null list is taken like a missing one, but a value of another kind, such as the {} in
        // the next row, is refused.
        QTest::newRow("data null") << QByteArray(R"({"data":null})") << true;
        QTest::newRow("data {}") << QByteArray(R"({"data":{}})") << false;
        QTest::newRow("label a number") << QByteArray(R"({"data":[{"label":5}]})") << false;
    }

    void recordStrictness()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        // Only core::JsonError counts as a refusal. Any other exception passes this catch and
        // fails the test instead of looking like a correctly refused record.
        bool parsedOk = true;
        try {
            CostProfitReport::fromJson(QJsonDocument::fromJson(data).object());
        } catch (const core::JsonError &) {
            parsedOk = false;
        }
        QCOMPARE(parsedOk, accepted);
    }

    void recordDefaultsAndForms()
    {
        // An empty object is a valid report: the grouping falls back to "date" and the rest stays
        // empty or zero. Only values that are present with the wrong kind are refused.
        const CostProfitReport empty = CostProfitReport::fromJson({});
        QCOMPARE(empty.groupBy, u"date"_s);
        QVERIFY(empty.reportType.isEmpty() && empty.data.isEmpty() && empty.summary == CostProfitSummary());
        // Revenue comes from "total_sales" only, and is written back as "total_revenue".
        const CostProfitSummary summary = CostProfitSummary::fromJson(parsed(R"({"total_revenue":50})"));
        QCOMPARE(summary.totalRevenue, 0.0);
        QVERIFY(summary.toJson().contains(u"total_revenue"_s));

        const PurchaseExpenseReport purchase = PurchaseExpenseReport::fromJson({});
        QCOMPARE(purchase.reportType, u"purchase_expense"_s);
        // A numeric group key is accepted and kept as text, 7 becoming "7", unlike the cost and
        // profit label, where a number is refused. An absent barcode stays absent when written
        // back and does not become an empty entry.
        const PurchaseExpenseDataItem item
            = PurchaseExpenseDataItem::fromJson(parsed(R"({"group_key":7,"label":"x","purchase_count":2})"));
        QCOMPARE(item.groupKey, u"7"_s);
        QVERIFY(!item.barcode && !item.toJson().contains(u"barcode"_s));
        // The fraction sits in an item of the list, so this also shows that an item's refusal
        // reaches the caller of the report's fromJson and the item is not skipped.
        QVERIFY_THROWS_EXCEPTION(
            core::JsonError, PurchaseExpenseReport::fromJson(parsed(R"({"data":[{"purchase_count":3.5}]})")));
    }

    void reportQueryOrder()
    {
        m_server->respondJson("GET", "/api/sales/reports/cost-profit", 200, costProfitAnswer({}));
        CostProfitReportService service;
        QVERIFY(tasktest::run(service.getCostProfitReport(u"2025-03-01"_s, u"2025-03-07"_s, u"month"_s)).value);
        // include_costs=true is no argument of the call; the service adds it. The whole raw query
        // is compared, so reordering the parameters breaks this test.
        QCOMPARE(m_server->lastRequest().rawQuery,
            QByteArray("start_date=2025-03-01&end_date=2025-03-07&group_by=month&include_costs=true"));
    }

    // The thousands column fits rounding the largest value up to a full thousand and adding a
    // tenth: 999.5 goes to 1,000 and gives 1,100, while 1,000.01 already goes to 2,000 and gives
    // 2,200. An exact 1,000 is not pushed up a step.
    void axisMaxima_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("thousands"); // the cost and profit chart
        QTest::addColumn<double>("bars"); // 1.2 × the largest
        QTest::newRow("999.5") << QList<double> { 999.5, 10 } << 1100.0 << 1199.4;
        QTest::newRow("1,000") << QList<double> { 1000 } << 1100.0 << 1200.0;
        QTest::newRow("1,000.01") << QList<double> { 1000.01 } << 2200.0 << 1200.012;
        // With no value above zero both axes fall back to 100, so that a chart of losses, or one
        // without values, still has a height to divide by.
        QTest::newRow("all at or below 0") << QList<double> { 0, -50 } << 100.0 << 100.0;
        QTest::newRow("5,000") << QList<double> { 5000, 20 } << 5500.0 << 6000.0;
        QTest::newRow("none") << QList<double> {} << 100.0 << 100.0;
    }

    void axisMaxima()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, thousands);
        QFETCH(double, bars);
        QCOMPARE(chartscale::thousandsAxisMax(values), thousands);
        // qFuzzyCompare allows a relative difference only, which suits a product such as 1.2 ×
        // 1,000.01. It would not work against an expected 0, and no row has one.
        QVERIFY(qFuzzyCompare(chartscale::barAxisMax(values), bars));
    }

    void gridAndLabels()
    {
        // The step is a fifth of the axis: 6,000 / 5 = 1,200. An axis of 0 gives 20, a fifth of
        // the fallback of 100, so the step never becomes zero there.
        QCOMPARE(chartscale::gridStep(6000), 1200.0);
        QCOMPARE(chartscale::gridStep(0), 20.0);
        QCOMPARE(chartscale::pieShares({ 100, 300, 600 }), (QStringList { u"10.0%"_s, u"30.0%"_s, u"60.0%"_s }));
        // When all values are zero there is no total to divide by, and each share reads 0.0%.
        QCOMPARE(chartscale::pieShares({ 0, 0 }), (QStringList { u"0.0%"_s, u"0.0%"_s }));
        QCOMPARE((QStringList { chartscale::oneDecimalCompact(0), chartscale::oneDecimalCompact(950),
                     chartscale::oneDecimalCompact(1500), chartscale::oneDecimalCompact(2'500'000) }),
            (QStringList { u"0"_s, u"950"_s, u"1.5K"_s, u"2.5M"_s }));
        // 999,999 must roll over to 1M and not read 1000K, so the unit has to fit the rounded
        // figure. Up to two decimals are kept, and trailing zeros are dropped: 1,234 gives 1.23K
        // and 1,000 gives 1K.
        QCOMPARE((QStringList { chartscale::compactLabel(950), chartscale::compactLabel(1000),
                     chartscale::compactLabel(1234), chartscale::compactLabel(999'999) }),
            (QStringList { u"950"_s, u"1K"_s, u"1.23K"_s, u"1M"_s }));
        QCOMPARE(chartscale::groupLabel(u"2025-03-01"_s, u"date"_s), u"01/03"_s);
        // The name is cut after ten characters, the space included, and three dots follow. The
        // next case shows that a label which is no date comes back unchanged even when grouping by
        // date.
        QCOMPARE(chartscale::groupLabel(u"Premium Arabica Beans 1kg"_s, u"product"_s), u"Premium Ar..."_s);
        QCOMPARE(chartscale::groupLabel(u"สัปดาห์แรก"_s, u"date"_s), u"สัปดาห์แรก"_s);
    }

    // The thousands axis of the sales charts: its labels, one per grid line up to the top, never
    // read the same twice.
    void thousandsLabelsNeverRepeat_data()
    {
        QTest::addColumn<double>("axisMax");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("3,300") << 3300.0 << QStringList { u"฿0k"_s, u"฿1k"_s, u"฿2k"_s, u"฿3k"_s };
        // The step is larger than the whole axis here, so only the zero line gets a label. Smaller
        // steps would round to the same thousand and show ฿0k more than once.
        QTest::newRow("under a thousand") << 540.0 << QStringList { u"฿0k"_s };
        QTest::newRow("22,000") << 22000.0 << QStringList { u"฿0k"_s, u"฿5k"_s, u"฿10k"_s, u"฿15k"_s, u"฿20k"_s };
        QTest::newRow("1,100") << 1100.0 << QStringList { u"฿0k"_s, u"฿1k"_s };
    }

    void thousandsLabelsNeverRepeat()
    {
        QFETCH(double, axisMax);
        QFETCH(QStringList, labels);
        const double step = chartscale::thousandsStep(axisMax);
        QStringList shown;
        // Walks the grid lines as a chart would. The small allowance keeps a line that falls
        // exactly on the top from being lost to rounding, and the loop ends only because the step
        // is above zero.
        for (double value = 0; value <= axisMax + 1e-9; value += step)
            shown.append(chartscale::thousandsBahtLabel(value));
        QCOMPARE(shown, labels);
    }

    void seriesOffChangesTheAxis()
    {
        // The largest cost is 2,500 and the largest profit 400; the loss of 900 does not raise the
        // top of the axis.
        m_server->respondJson("GET", "/api/sales/reports/cost-profit", 200,
            costProfitAnswer({ costItem(u"a"_s, 2500, 400), costItem(u"b"_s, 100, -900) }));
        CostProfitReportState state;
        QVERIFY(tasktest::run(state.load()).value);
        QVERIFY(state.report());
        // With both series on, 2,500 rounds up to 3,000 and gives 3,300. Without the cost, 400
        // rounds up to 1,000 and gives 1,100. With neither, nothing is left to measure and the
        // axis is 100, so the sales of 2,900 never count.
        QCOMPARE(state.axisMax(), 3300.0);
        state.setShowCost(false);
        QCOMPARE(state.axisMax(), 1100.0);
        state.setShowProfit(false);
        QCOMPARE(state.axisMax(), 100.0);
        QCOMPARE(state.chartWidth(), 800);
    }

    void slowEarlierAnswerIsDropped()
    {
        // The first request (by day) answers late; the second (by month) at once.
        m_server->respondWith("GET", "/api/sales/reports/cost-profit", [](const testsupport::RecordedRequest &request) {
            const bool byMonth = request.queryValue(u"group_by"_s) == u"month"_s;
            ScriptedResponse answer = ScriptedResponse::json(
                200, costProfitAnswer({ costItem(byMonth ? u"2025-03"_s : u"2025-03-01"_s, 1, 1) }));
            // Only the answer by day is held back, by 600 ms, so the later request by month
            // overtakes it.
            if (!byMonth)
                answer.withDelay(600);
            return answer;
        });
        CostProfitReportState state;
        auto first = tasktest::start(state.load());
        // The first request must have reached the server before the grouping changes; otherwise
        // the two might not overlap in the intended order.
        QVERIFY(m_server->waitForRequests(1));
        state.setGroupBy(u"month"_s);
        QTRY_VERIFY(state.report().has_value());
        QCOMPARE(state.report()->data.first().label, u"2025-03"_s);
        // Waits until the late answer has come in as well. Without this the last label check could
        // pass simply because the old answer was still on its way.
        QVERIFY(tasktest::finish(first));
        QCOMPARE(state.report()->data.first().label, u"2025-03"_s);
        QVERIFY(!state.isLoading());
    }

    void failedReloadRestoresTheFilters()
    {
        m_server->respondSequence("GET", "/api/sales/reports/purchase-expense",
            { ScriptedResponse::json(200, ok({ { u"data"_s, QJsonArray() } })),
                ScriptedResponse::json(500, QJsonObject { { u"message"_s, u"ล่ม"_s } }) });
        PurchaseExpenseReportState state;
        QVERIFY(tasktest::run(state.load()).value);
        // A copy, taken while the first report is shown, to compare with after the failed reload
        // has put the filters back.
        const ReportFilters::Filters shown = state.filters();
        QSignalSpy red(&state, &ReportFilters::reloadFailed);
        // Changing the period starts the reload by itself, and this one meets the scripted 500.
        // Afterwards the old report stays, together with the filters it was loaded with, so the
        // two still match.
        state.setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 7));
        QTRY_COMPARE(red.count(), 1);
        QVERIFY(state.filters() == shown);
        QVERIFY(state.report().has_value());
        QVERIFY(!state.errorText().isEmpty());
        QVERIFY(!state.isLoading());
    }

    void firstLoadFailureKeepsNoReport()
    {
        // The request succeeds with status 200, but 3.5 is no whole count, so the record is
        // refused. The failure arises in reading the answer, not in the transfer.
        m_server->respondJson(
            "GET", "/api/sales/reports/purchase-expense", 200, ok(parsed(R"({"summary":{"total_quantity":3.5}})")));
        PurchaseExpenseReportState state;
        QSignalSpy red(&state, &ReportFilters::reloadFailed);
        // The load task completes even though the load failed; the failure shows in errorText().
        // With no earlier report there are no filters to return to, so reloadFailed is not sent.
        QVERIFY(tasktest::run(state.load()).value);
        QVERIFY(!state.report());
        QVERIFY(state.errorText().contains(u"total_quantity"_s));
        QCOMPARE(red.count(), 0);
    }

    void dashboardLoadsSixAtOnce()
    {
        // No answer before all six requests arrived: each waits.
        m_server->setFallback(ScriptedResponse::json(200, ok({ { u"data"_s, QJsonArray() } })).withDelay(300));
        DashboardState state;
        auto all = tasktest::start(state.loadAll());
        QVERIFY(m_server->waitForRequests(6));
        QVERIFY(!all->done);
        // This loop is what proves the requests overlap. Sent one after another, the sixth would
        // leave only after five answers, and those five tabs would no longer be loading.
        for (int tab = 0; tab < DashboardState::kTabCount; ++tab)
            QVERIFY(state.isLoading(DashboardState::Tab(tab)));
        QCOMPARE(
            m_server->requests(u"/api/dashboard/low-stock"_s).first().rawQuery, QByteArray("threshold=10&limit=20"));
        QCOMPARE(m_server->requests(u"/api/dashboard/sales-by-weekday"_s).first().queryValue(u"period"_s), u"7days"_s);
        QVERIFY(tasktest::finish(all));
        m_server->clearRequests();
        // A load marks its tab at once, before its request leaves: no mark, no request.
        for (int tab : { 2, 0, 5, 1 }) {
            state.tabSelected(tab);
            QVERIFY(!state.isLoading(DashboardState::Tab(tab)));
        }
        QCOMPARE(m_server->requestCount(), 0);
    }

    void failedTabRetriesOnSelection()
    {
        m_server->setFallback(ScriptedResponse::json(500, QJsonObject { { u"message"_s, u"x"_s } }));
        DashboardState state;
        QSignalSpy failed(&state, &DashboardState::loadFailed);
        // loadAll() completes although all six calls fail. Failures are told through loadFailed,
        // one signal for each tab, carrying the tab and its text.
        QVERIFY(tasktest::run(state.loadAll()).value);
        QCOMPARE(failed.count(), 6);
        // The six requests run at once and fail in any order: take the summary's own failure.
        const auto summaryFailure = std::find_if(failed.cbegin(), failed.cend(),
            [](const QList<QVariant> &signal) { return signal.at(0).toInt() == DashboardState::summary; });
        QVERIFY(summaryFailure != failed.cend());
        QVERIFY(summaryFailure->at(1).toString().startsWith(u"ไม่สามารถโหลดข้อมูลสรุปได้: Failed to get summary: "_s));
        m_server->clearRequests();
        // A tab without an answer is loaded again when selected, while a loaded tab is left alone.
        // Counting after the loading has ended shows that the other five failed tabs were not
        // retried along with it.
        state.tabSelected(DashboardState::lowStock);
        QVERIFY(m_server->waitForRequests(1));
        QTRY_VERIFY(!state.isLoading(DashboardState::lowStock));
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->lastRequest().path, u"/api/dashboard/low-stock"_s);
    }

    void tabKeepsItsSelectedPeriod()
    {
        m_server->respondWith("GET", "/api/dashboard/summary", [](const testsupport::RecordedRequest &request) {
            const QString period = request.queryValue(u"period"_s);
            // The answer for today carries 1 and comes 500 ms late, any other period carries 2 at
            // once. The figure thus tells which answer the tab kept.
            ScriptedResponse answer = ScriptedResponse::json(
                200, ok({ { u"summary"_s, QJsonObject { { u"total_sales"_s, period == u"today"_s ? 1 : 2 } } } }));
            if (period == u"today"_s)
                answer.withDelay(500);
            return answer;
        });
        DashboardState state;
        auto first = tasktest::start(state.load(DashboardState::summary));
        QVERIFY(m_server->waitForRequests(1));
        state.choosePeriod(DashboardState::summary, u"yesterday"_s);
        QTRY_VERIFY(state.answer(DashboardState::summary).has_value());
        // The late answer for the earlier period has to be in before the figure is read, or the
        // test would not show that it was dropped.
        QVERIFY(tasktest::finish(first));
        QCOMPARE(state.summaryFigures().bills, u"2"_s);
    }

    void badAnswersNeverCrash()
    {
        DashboardState state;
        m_server->setFallback(ScriptedResponse::json(200, ok({})));
        QVERIFY(tasktest::run(state.loadAll()).value);
        // Missing objects and lists: "ไม่มีข้อมูล"; the low-stock list counts as empty.
        QCOMPARE(state.body(DashboardState::summary), DashboardState::Body::noData);
        QCOMPARE(state.body(DashboardState::byHour), DashboardState::Body::noData);
        QCOMPARE(state.body(DashboardState::lowStock), DashboardState::Body::empty);

        // One body serves all six calls, each taking the keys it knows. It is valid JSON in a
        // valid envelope, with wrong kinds inside, so the tabs must cope field by field.
        m_server->setFallback(ScriptedResponse::raw(200,
            R"({"success":true,"data":{"summary":{"total_sales":"many"},"daily_breakdown":[{"date":"x"}],
                "products":[{"price":"12"}],
                "data":[{"hour":9,"total_amount":"5","product_name":3},{"hour":9.5},{"total_amount":1},
                        {"hour":10,"total_amount":200,"username":"ann"}]}})",
            "application/json"));
        // loadAll() asks again for every tab, loaded or not, unlike selecting a tab.
        QVERIFY(tasktest::run(state.loadAll()).value);
        QCOMPARE(state.summaryFigures().bills, u"0"_s);
        QCOMPARE(state.summaryFigures().total, u"฿0.00"_s);
        // The product has no name and its price is text, so the row stays, with a dash and ฿0.00.
        // Its missing stock is not taken as sold out.
        QCOMPARE(state.lowStockFigures().rows.first().name, u"-"_s);
        QCOMPARE(state.lowStockFigures().rows.first().price, u"฿0.00"_s);
        QVERIFY(!state.lowStockFigures().rows.first().outOfStock);
        const QList<DashboardState::Bar> hours = state.hourBars();
        // Of the four entries, hour 9 stays with value 0 because its amount is text, and hour 10
        // stays with its 200.
        QCOMPARE(hours.size(), 2); // 9.5 and the entry without an hour are skipped
        QCOMPARE(hours.at(0).axisLabel, QString()); // odd hour: no label
        QCOMPARE(hours.at(0).tipTitle, u"9:00"_s);
        QCOMPARE(hours.at(0).value, 0.0);
        QCOMPARE(hours.at(1).axisLabel, u"10"_s);
        // The first entry has no username, which leaves the bar without a label; its product name
        // is the number 3, which becomes a dash in the slices.
        QCOMPARE(state.staffBars().at(0).axisLabel, QString());
        QCOMPARE(state.bestSellerSlices().at(0).name, u"-"_s);
    }

    void bestSellerColoursRepeat()
    {
        QJsonArray twelve;
        for (int i = 0; i < 12; ++i)
            twelve.append(QJsonObject { { u"product_name"_s, QString::number(i) }, { u"total_sales"_s, 10 } });
        m_server->setFallback(ScriptedResponse::json(200, ok({ { u"data"_s, twelve } })));
        DashboardState state;
        QVERIFY(tasktest::run(state.load(DashboardState::bestSellers)).value);
        const QList<DashboardState::Slice> slices = state.bestSellerSlices();
        QCOMPARE(slices.size(), 12);
        // The places 11 and 0 leave the same remainder when divided by eleven, so the twelfth
        // slice starts the row of colours again.
        QCOMPARE(slices.at(11).position % 11, slices.at(0).position % 11);
    }

private:
    // Declared before the server, so that on destruction the server goes first, in the same order
    // as in cleanup().
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

// Runs with an event loop but no window system, so the services and states under test must work
// without widgets.
QTEST_GUILESS_MAIN(TstReportData)
#include "tst_report_data.moc"
