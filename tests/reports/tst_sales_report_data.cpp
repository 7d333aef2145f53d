// The sales and payment-method reports without a window, against a scripted server: the queries
// they send, the records' strictness, the charts' axes, period labels, method colours and compact
// amounts, only the latest answer kept, the hidden methods, and the workbooks read back cell by
// cell under the period their figures were loaded for.
#include "../api/api_test_support.h"
#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/clock.h"
#include "providers/reports/payment_method_report_provider.h"
#include "providers/reports/pos_terminal_report_state.h"
#include "providers/reports/sales_report_state.h"
#include "providers/reports/special_reports_state.h"
#include "providers/reports/tax_report_state.h"
#include "providers/reports/worker_sales_report_provider.h"
#include "scripted_http_server.h"
#include "services/reports/report_workbooks.h"
#include "services/settings/database_management_service.h"
#include "temp_data_folder.h"
#include "utils/number_format.h"
#include "workbook_readback.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;
using workbooktest::cell;
using workbooktest::cellInfo;
using namespace Qt::StringLiterals;

namespace {

// An export run to its end: the workbook is written on a worker.
FileOutcome exported(QCoro::Task<FileOutcome> task)
{
    // When the task yields no value, a failed outcome is substituted, so the caller's check shows
    // that message instead of dereferencing an empty optional.
    const auto run = tasktest::run(std::move(task));
    return run.value ? *run.value : FileOutcome { false, QStringLiteral("the export did not end"), {} };
}

// Wraps a payload in the envelope the scripted answers share: a success flag with the payload
// under "data".
QJsonObject ok(const QJsonObject &data)
{
    return { { u"success"_s, true }, { u"data"_s, data } };
}

// The smallest useful row. It has no barcode, quantity or average price, so tests that need those
// build their own objects.
QJsonObject group(const QString &label, double sales, qint64 bills = 1)
{
    return { { u"label"_s, label }, { u"total_sales"_s, sales }, { u"transaction_count"_s, bills } };
}

// The summary is passed separately and not added up from the groups, so a test can make the two
// disagree and see which one the code uses. Left out, both figures are zero.
QJsonObject report(const QJsonArray &groups, double total = 0, qint64 bills = 0)
{
    return ok({ { u"summary"_s, QJsonObject { { u"total_sales"_s, total }, { u"total_transactions"_s, bills } } },
        { u"data"_s, groups } });
}

} // namespace

// Each test scripts the server's answers, drives one report state or provider through a load, and
// then checks the query sent, the values read, or the workbook exported and read back. init()
// gives every test a new server and new folders, so answers and files do not carry over from one
// test to the next.
class TstSalesReportData final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        m_downloads = std::make_unique<QTemporaryDir>();
        QVERIFY(m_downloads->isValid());
        // The path is copied into the lambda, so the provider does not depend on m_downloads
        // staying alive.
        DatabaseManagementService::setDownloadsFolderProvider([path = m_downloads->path()] { return path; });
        m_server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(m_server->isListening());
        ApiConfig::resetForTests();
        // This needs the running server for its base URL. The "/api" suffix makes the requested
        // paths match the routes the tests script.
        LocalModeConfig::setLocalMode(m_server->baseUrl().toString() + u"/api"_s, u"test"_s);
    }

    void cleanup()
    {
        // The providers and settings that pointed at this test's folder and server are reset, so
        // the next init() starts clean. m_downloads is left for init() to replace.
        DatabaseManagementService::setDownloadsFolderProvider({});
        m_server.reset();
        LocalModeConfig::resetForTests();
        m_data.reset();
    }

    void datesAreSentOnlyOncePicked()
    {
        m_server->respondJson("GET", "/api/sales/reports/summary", 200, report({}));
        SalesReportState state;
        QCOMPARE(state.periodText(), u"เลือกช่วงวันที่"_s);
        QVERIFY(tasktest::run(state.load()).value);
        // With no period picked the query carries the grouping alone, with no empty date
        // parameters.
        QCOMPARE(QString::fromUtf8(m_server->lastRequest().rawQuery), u"group_by=date"_s);
        state.setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
        // Both conditions are needed. The request count reaches two as soon as the server has been
        // asked, which is before the answer has been read into the report.
        QTRY_VERIFY(m_server->requestCount() == 2 && !state.isLoading());
        QCOMPARE(QString::fromUtf8(m_server->lastRequest().rawQuery),
            u"start_date=2025-03-01&end_date=2025-03-31&group_by=date"_s);
        QCOMPARE(state.periodText(), u"01/03/2025 - 31/03/2025"_s);
        // A report without summary or groups reads as zeros.
        QVERIFY(state.report());
        QCOMPARE(state.report()->summary.totalSales, 0.0);
        QCOMPARE(state.report()->summary.totalTransactions, 0);
        QVERIFY(state.report()->data.isEmpty());
    }

    void recordsAreStrict_data()
    {
        QTest::addColumn<QByteArray>("data");
        // The second column names the field that the error text must mention, so a row passes only
        // if the load fails for the intended reason.
        QTest::addColumn<QString>("failure"); // empty: reads
        QTest::newRow("empty") << QByteArray("{}") << QString();
        // A numeric label is accepted and turned into the text "7", while the numeric barcode
        // further down is refused: the leniency belongs to single fields, not to all text.
        QTest::newRow("label as number") << QByteArray(R"({"data":[{"label":7,"group_key":7}]})") << QString();
        QTest::newRow("fractional count")
            << QByteArray(R"({"summary":{"total_transactions":12.5}})") << u"total_transactions"_s;
        QTest::newRow("barcode as number") << QByteArray(R"({"data":[{"barcode":885}]})") << u"barcode"_s;
        QTest::newRow("sales as text") << QByteArray(R"({"data":[{"total_sales":"12"}]})") << u"total_sales"_s;
        QTest::newRow("data as list") << QByteArray(R"([])") << u"data"_s;
    }

    void recordsAreStrict()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, failure);
        // The body is joined from raw text so that the wrong types reach the parser exactly as
        // written. "{}" for example becomes {"success":true,"data":{}}.
        m_server->respond("GET", "/api/sales/reports/summary",
            ScriptedResponse::raw(200, "{\"success\":true,\"data\":" + data + "}", "application/json"));
        SalesReportState state;
        // The task runs to its end even for a record that is refused. The failure shows up in
        // errorText(), not in the task's result.
        QVERIFY(tasktest::run(state.load()).value);
        if (failure.isEmpty()) {
            QVERIFY2(state.report(), qPrintable(state.errorText()));
            QVERIFY(state.errorText().isEmpty());
            if (!state.report()->data.isEmpty())
                QCOMPARE(state.report()->data.first().label, u"7"_s);
            return;
        }
        // Nothing had been loaded earlier, so a refused record leaves no report at all and not a
        // partly filled one.
        QVERIFY(!state.report());
        QVERIFY2(state.errorText().contains(failure), qPrintable(state.errorText()));
    }

    void axisAndWidth_data()
    {
        QTest::addColumn<QList<double>>("sales");
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("width");
        // The expected tops fit the largest sale rounded up to a full thousand plus a tenth:
        // 12,345 goes to 13,000 and then 14,300, and 10 goes to 1,000 and then 1,100. With no
        // positive sale the top is 100. Twenty groups give a width of 1,200, or 60 each, while the
        // short lists stay at 800.
        QTest::newRow("999.99 rounds to 1,100") << QList<double> { 250, 1000, 999.99 } << 1100.0 << 800;
        QTest::newRow("12,345") << QList<double> { 12345 } << 14300.0 << 800;
        QTest::newRow("all zero") << QList<double> { 0, 0 } << 100.0 << 800;
        QTest::newRow("only refunds") << QList<double> { -50 } << 100.0 << 800;
        QList<double> twenty(20, 10.0);
        QTest::newRow("twenty groups") << twenty << 1100.0 << 1200;
    }

    void axisAndWidth()
    {
        QFETCH(QList<double>, sales);
        QFETCH(double, top);
        QFETCH(int, width);
        QJsonArray groups;
        for (double value : sales)
            groups.append(group(u"g"_s, value));
        m_server->respondJson("GET", "/api/sales/reports/summary", 200, report(groups));
        SalesReportState state;
        QVERIFY(tasktest::run(state.load()).value);
        QCOMPARE(state.axisMax(), top);
        // A fifth of the top must stay above zero, also when the sales are all zero or negative,
        // so that an axis divided into five parts has a usable step.
        QVERIFY(state.axisMax() / 5.0 > 0);
        QCOMPARE(state.chartWidth(), width);
    }

    void onlyTheLatestAnswerIsKept()
    {
        // The first request (by day) answers late; the second (by month) at once.
        m_server->respondWith("GET", "/api/sales/reports/summary", [](const testsupport::RecordedRequest &request) {
            // The answer is chosen by the query and not by arrival order, so each request gets its
            // own label and the delay falls on the daily one only.
            const bool byMonth = request.queryValue(u"group_by"_s) == u"month"_s;
            ScriptedResponse answer
                = ScriptedResponse::json(200, report({ group(byMonth ? u"03/2025"_s : u"01"_s, 1) }));
            if (!byMonth)
                answer.withDelay(600);
            return answer;
        });
        SalesReportState state;
        auto first = tasktest::start(state.load());
        // The daily request must have reached the server before the grouping changes. Otherwise
        // the monthly one might not be the later of the two.
        QVERIFY(m_server->waitForRequests(1));
        state.setGroupBy(u"month"_s);
        QTRY_VERIFY(state.report().has_value());
        // This waits for the superseded load to end. Only after its late answer has come in do the
        // checks below prove that it was dropped and did not overwrite the monthly report.
        QVERIFY(tasktest::finish(first));
        QCOMPARE(state.report()->data.first().label, u"03/2025"_s);
        QCOMPARE(state.reportGroupBy(), u"month"_s);
        QVERIFY(!state.isLoading());
    }

    void productWorkbookReadsBack()
    {
        // Row i carries i times the base figures, so a value read from the wrong row shows at
        // once: the second group has 1000.5 × 2 = 2,001.00 in row 7.
        QJsonArray groups;
        for (int i = 1; i <= 5; ++i)
            groups.append(QJsonObject { { u"label"_s, u"สินค้า %1"_s.arg(i) }, { u"total_sales"_s, 1000.5 * i },
                { u"transaction_count"_s, i }, { u"barcode"_s, u"88500%1"_s.arg(i) }, { u"total_quantity"_s, 1.5 * i },
                { u"average_price"_s, 667 } });
        // The fifth group is replaced by one without the optional fields. It lands in row 10,
        // where dashes are expected in their place.
        groups[4]
            = QJsonObject { { u"label"_s, u"ไม่มีบาร์โค้ด"_s }, { u"total_sales"_s, 10 }, { u"transaction_count"_s, 1 } };
        // The rows add up to 1000.5 × 10 + 10 = 10,015, so a total of 10,016 tells the server's
        // summary apart from a sum over the rows. The bills agree either way: 1 + 2 + 3 + 4 + 1 =
        // 11.
        m_server->respondJson("GET", "/api/sales/reports/summary", 200, report(groups, 10016, 11));
        SalesReportState state;
        state.setGroupBy(u"product"_s);
        QTRY_VERIFY(state.report().has_value() && !state.isLoading());
        const FileOutcome saved = *tasktest::run(state.exportWorkbook(u"ร้านทดสอบ"_s)).value;
        QVERIFY2(saved.ok, qPrintable(saved.message));
        // No dates were picked, so "all" takes the place of both in the file name, just as the
        // sheet's date line uses a word for each missing end.
        QCOMPARE(saved.path, m_downloads->path() + u"/sales_report_all_all.xlsx"_s);
        const QJsonObject book = workbooktest::readBack(saved.path);
        QVERIFY(!book.isEmpty());
        QCOMPARE(book.value(u"merges"_s).toArray(), (QJsonArray { u"A1:C1"_s, u"A2:C2"_s, u"A3:C3"_s }));
        QCOMPARE(cell(book, u"A1"_s), u"รายงานยอดขาย"_s);
        QCOMPARE(cell(book, u"A3"_s), u"วันที่: ทั้งหมด - ทั้งหมด"_s);
        const QStringList headings { u"สินค้า"_s, u"บาร์โค้ด"_s, u"จำนวนขาย"_s, u"ราคาเฉลี่ย"_s, u"ยอดขาย"_s, u"จำนวนบิล"_s };
        // Adding the index to 'A' gives the column letters A to F, which works as long as there
        // are no more than 26 headings.
        for (int column = 0; column < headings.size(); ++column)
            QCOMPARE(cell(book, QChar(u'A' + column) + u"5"_s), headings.at(column));
        QCOMPARE(cell(book, u"C6"_s), u"1.5"_s);
        QCOMPARE(cell(book, u"D6"_s), u"667.00"_s);
        QCOMPARE(cell(book, u"E7"_s), u"2,001.00"_s);
        // The formatted amount is stored as text, while the bill count next to it stays a real
        // number.
        QCOMPARE(cellInfo(book, u"E7"_s).value(u"type"_s).toString(), u"s"_s);
        QCOMPARE(cellInfo(book, u"F7"_s).value(u"type"_s).toString(), u"n"_s);
        // The row without barcode, quantity or average price.
        QCOMPARE(cell(book, u"B10"_s), u"-"_s);
        QCOMPARE(cell(book, u"C10"_s), u"-"_s);
        QCOMPARE(cell(book, u"D10"_s), u"-"_s);
        // Five groups fill rows 6 to 10, so row 11 is the gap and the totals stand in row 12.
        QVERIFY(cell(book, u"A11"_s).isEmpty());
        QCOMPARE(cell(book, u"A12"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"C12"_s), u"15"_s); // 1.5 + 3 + 4.5 + 6
        QCOMPARE(cell(book, u"E12"_s), u"10,016.00"_s); // the server's summary, not the rows
        QCOMPARE(cell(book, u"F12"_s), u"11"_s);
        QVERIFY(cellInfo(book, u"E12"_s).value(u"bold"_s).toBool());
    }

    void workbookNamesThePeriodItWasLoadedFor()
    {
        // The answers are handed out in order: the February load succeeds and the March load gets
        // a server error.
        m_server->respondSequence("GET", "/api/sales/reports/summary",
            { ScriptedResponse::json(200, report({ group(u"a"_s, 5) }, 5, 1)),
                ScriptedResponse::json(500, QJsonObject { { u"message"_s, u"ล่ม"_s } }) });
        SalesReportState state;
        state.setPeriod(QDate(2024, 2, 1), QDate(2024, 2, 29));
        QTRY_VERIFY(state.report().has_value() && !state.isLoading());
        // A later pick whose load fails shows the failure; the export stays the loaded figures'.
        state.setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTRY_VERIFY(!state.isLoading() && !state.errorText().isEmpty());
        // While the workbook is written on a worker, a second export is refused.
        auto writing = tasktest::start(state.exportWorkbook(QString()));
        QVERIFY(state.isExporting());
        const FileOutcome refused = *tasktest::run(state.exportWorkbook(QString())).value;
        QVERIFY(!refused.ok);
        // The first export has to end before its value is read below, since until then there is
        // nothing to dereference.
        QVERIFY(tasktest::finish(writing));
        QVERIFY(!state.isExporting());
        const FileOutcome saved = *writing->value;
        QVERIFY2(saved.ok, qPrintable(saved.message));
        // The name carries February although March is the period picked last, because the figures
        // in the workbook are still February's.
        QVERIFY(saved.path.endsWith(u"/sales_report_2024-02-01_2024-02-29.xlsx"_s));
        const QJsonObject book = workbooktest::readBack(saved.path);
        QCOMPARE(cell(book, u"A3"_s), u"วันที่: 01/02/2024 - 29/02/2024"_s);
        QCOMPARE(cell(book, u"A5"_s), u"วัน/เดือน"_s);
        // A single group occupies row 6, row 7 is empty, and the totals follow in row 8.
        QCOMPARE(cell(book, u"A8"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"B8"_s), u"5.00"_s);
        QCOMPARE(cell(book, u"C8"_s), u"1"_s);
    }

    void paymentRecordsAndQuery()
    {
        // Three loads in a row: an empty payload, a summary with only an amount, and a fractional
        // transaction count that must be refused.
        m_server->respondSequence("GET", "/api/sales/reports/payment-methods",
            { ScriptedResponse::json(200, ok({})),
                ScriptedResponse::json(200, ok({ { u"summary"_s, QJsonObject { { u"total_amount"_s, 1500 } } } })),
                ScriptedResponse::json(
                    200, ok({ { u"summary"_s, QJsonObject { { u"total_transactions"_s, 3.5 } } } })) });
        PaymentMethodReportProvider provider;
        // The times of day are there to be dropped: the query below contains the bare dates.
        provider.setDateRange(QDateTime(QDate(2025, 1, 9), QTime(15, 30)), QDateTime(QDate(2025, 1, 31), QTime(9, 0)));
        QVERIFY(tasktest::run(provider.loadReport()).value);
        QCOMPARE(QString::fromUtf8(m_server->lastRequest().rawQuery),
            u"group_by=date&start_date=2025-01-09&end_date=2025-01-31"_s);
        QVERIFY(provider.report());
        // Missing parts read as empty or zero and are not errors, so even an empty payload yields
        // a report.
        QVERIFY(provider.report()->period.startDate.isEmpty());
        QCOMPARE(provider.report()->summary.totalAmount, 0.0);
        QVERIFY(provider.report()->data.isEmpty());
        QVERIFY(tasktest::run(provider.loadReport()).value);
        QCOMPARE(provider.report()->summary.totalAmount, 1500.0);
        QVERIFY(tasktest::run(provider.loadReport()).value);
        // The error has to name the offending field. It is set alongside the old report, so a
        // caller must look at error() and not take the presence of a report as success.
        QVERIFY(provider.error() && provider.error()->contains(u"total_transactions"_s));
        QCOMPARE(provider.report()->summary.totalAmount, 1500.0); // the previous report stays
    }

    void paymentFiltersAndHiddenMethods()
    {
        m_server->respondSequence("GET", "/api/sales/reports/payment-methods",
            { ScriptedResponse::json(200, ok({})),
                ScriptedResponse::json(500, QJsonObject { { u"message"_s, u"ล่ม"_s } }) });
        PaymentMethodReportProvider provider;
        QSignalSpy changes(&provider, &PaymentMethodReportProvider::changed);
        provider.setGroupBy(u"date"_s);
        // Setting the grouping it already has must not emit a change, or listeners would refresh
        // for nothing.
        QCOMPARE(changes.count(), 0);
        // Two toggles cancel out. Method 3 is then toggled once and is the one followed through
        // the loads below.
        provider.togglePaymentMethodVisibility(2);
        provider.togglePaymentMethodVisibility(2);
        QVERIFY(!provider.isPaymentMethodHidden(2));
        provider.togglePaymentMethodVisibility(3);
        QVERIFY(provider.isPaymentMethodHidden(3));
        // A load that fails keeps it hidden; one that succeeds shows every method again.
        provider.setGroupBy(u"month"_s);
        QVERIFY(tasktest::run(provider.loadReport()).value);
        QVERIFY(!provider.isPaymentMethodHidden(3));
        provider.togglePaymentMethodVisibility(3);
        QVERIFY(tasktest::run(provider.loadReport()).value);
        QVERIFY(provider.error());
        QVERIFY(provider.isPaymentMethodHidden(3));
        provider.toggleViewMode();
        // By now the view, the grouping and a hidden method have all been changed, so the reset
        // has something to undo in each. The range goes back to seven days: 7 × 86,400 = 604,800
        // seconds.
        provider.resetToDefault();
        QVERIFY(!provider.isChartView());
        QCOMPARE(provider.groupBy(), u"date"_s);
        QVERIFY(!provider.isPaymentMethodHidden(3));
        QCOMPARE(provider.startDate().secsTo(provider.endDate()), 604'800);
    }

    void paymentLabelsColoursAndAmounts()
    {
        using P = PaymentMethodReportProvider;
        // Dates are shortened to day/month and, for monthly grouping, to month/two-digit year. The
        // monthly form takes both a full date and a bare year and month.
        QCOMPARE(P::periodLabel(u"2024-03-05"_s, u"date"_s), u"05/03"_s);
        QCOMPARE(P::periodLabel(u"2024-03-05"_s, u"month"_s), u"03/24"_s);
        QCOMPARE(P::periodLabel(u"2024-03"_s, u"month"_s), u"03/24"_s);
        // Text that does not read as a date comes back unchanged: a terminal name, a year without
        // a month, or a year that is too short. Such a label is shown as received and not cut into
        // a wrong date.
        QCOMPARE(P::periodLabel(u"POS-01"_s, u"date"_s), u"POS-01"_s);
        QCOMPARE(P::periodLabel(u"2024"_s, u"month"_s), u"2024"_s);
        QCOMPARE(P::periodLabel(u"1-03"_s, u"month"_s), u"1-03"_s);
        QCOMPARE(P::periodLabel(u"POS-01"_s, u"terminal"_s), u"POS-01"_s);
        // Slots run from 0 to 7, so 9 wraps round to 1. A negative id needs care because the C++
        // remainder of -1 by 8 is -1, which could not serve as an index; the expected slot is 7.
        QCOMPARE(P::colorSlot(-1), 7);
        QCOMPARE(P::colorSlot(9), 1);
        QCOMPARE(P::colorSlot(1), 1);
        QCOMPARE(P::colorSlot(0), 0);
        // Thousands and millions keep one decimal, so 12,345.6 becomes 12.3K. Below a thousand the
        // decimals go and 950.4 reads as 950.
        QCOMPARE(P::compactAmount(12345.6), u"฿12.3K"_s);
        QCOMPARE(P::compactAmount(2500000), u"฿2.5M"_s);
        QCOMPARE(P::compactAmount(950.4), u"฿950"_s);
        QCOMPARE(P::compactAmount(0), u"฿0"_s);
    }

    void paymentWorkbookReadsBack()
    {
        // The two methods add up to the period's total, 1,234.50 + 8,641.50 = 9,876.00, and the
        // shares match: 1,234.50 is 12.5% of it.
        const QJsonObject cash { { u"method_id"_s, 1 }, { u"method_name"_s, u"เงินสด"_s }, { u"transaction_count"_s, 2 },
            { u"total_amount"_s, 1234.5 }, { u"average_amount"_s, 617.25 }, { u"percentage"_s, 12.5 } };
        const QJsonObject transfer { { u"method_id"_s, 2 }, { u"method_name"_s, u"โอนเงิน"_s },
            { u"transaction_count"_s, 1 }, { u"total_amount"_s, 8641.5 }, { u"average_amount"_s, 8641.5 },
            { u"percentage"_s, 87.5 } };
        // The second period has no "payment_methods" key at all, so it must still get its title,
        // headings and subtotal, with no rows in between.
        const QJsonArray periods { QJsonObject { { u"period"_s, u"2024-02-01"_s }, { u"period_total_amount"_s, 9876 },
                                       { u"period_total_transactions"_s, 3 },
                                       { u"payment_methods"_s, QJsonArray { cash, transfer } } },
            QJsonObject { { u"period"_s, u"2024-02-02"_s }, { u"period_total_amount"_s, 0 },
                { u"period_total_transactions"_s, 0 } } };
        m_server->respondSequence("GET", "/api/sales/reports/payment-methods",
            { ScriptedResponse::json(200,
                  ok({ { u"summary"_s, QJsonObject { { u"total_amount"_s, 9876 }, { u"total_transactions"_s, 3 } } },
                      { u"data"_s, periods } })),
                ScriptedResponse::json(200, ok({})) });
        PaymentMethodReportProvider provider;
        // The range is set before the load because the workbook's name and date line are those of
        // the load.
        provider.setDateRange(QDateTime(QDate(2024, 2, 1), QTime(10, 0)), QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
        QVERIFY(tasktest::run(provider.loadReport()).value);
        // Dates picked since the load do not rename the figures.
        provider.setDateRange(QDateTime(QDate(2024, 3, 1), QTime(10, 0)), QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
        const FileOutcome saved = exported(provider.exportWorkbook(u"ร้าน"_s));
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QVERIFY(saved.path.endsWith(u"/payment_method_report_2024-02-01_2024-02-29.xlsx"_s));
        const QJsonObject book = workbooktest::readBack(saved.path);
        QVERIFY(!book.isEmpty());
        QCOMPARE(cell(book, u"A1"_s), u"รายงานการชำระเงิน"_s);
        QCOMPARE(cell(book, u"A3"_s), u"วันที่: 01/02/2024 - 29/02/2024"_s);
        QVERIFY(book.value(u"merges"_s).toArray().contains(u"A5:E5"_s));
        // The first period takes row 5 for its title, 6 for the headings, 7 and 8 for its methods
        // and 9 for its subtotal. After an empty row the second starts in row 11, and having no
        // methods it reaches its subtotal in row 13. The grand total follows another gap, in row
        // 15.
        QCOMPARE(cell(book, u"A5"_s), u"ช่วงเวลา: 2024-02-01"_s);
        QCOMPARE(cellInfo(book, u"A5"_s).value(u"size"_s).toDouble(), 14.0);
        QCOMPARE(cell(book, u"D6"_s), u"สัดส่วน (%)"_s);
        QCOMPARE(cell(book, u"A7"_s), u"เงินสด"_s);
        QCOMPARE(cell(book, u"B7"_s), u"2"_s);
        QCOMPARE(cellInfo(book, u"B7"_s).value(u"type"_s).toString(), u"n"_s);
        QCOMPARE(cell(book, u"C7"_s), u"1,234.50"_s);
        QCOMPARE(cell(book, u"D7"_s), u"12.50%"_s);
        QCOMPARE(cell(book, u"E8"_s), u"8,641.50"_s);
        QCOMPARE(cell(book, u"A9"_s), u"รวม 2024-02-01"_s);
        QCOMPARE(cell(book, u"C9"_s), u"9,876.00"_s);
        QVERIFY(cell(book, u"A10"_s).isEmpty());
        QCOMPARE(cell(book, u"A11"_s), u"ช่วงเวลา: 2024-02-02"_s);
        QCOMPARE(cell(book, u"A13"_s), u"รวม 2024-02-02"_s);
        QCOMPARE(cell(book, u"A15"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"B15"_s), u"3"_s);
        QCOMPARE(cell(book, u"C15"_s), u"9,876.00"_s);

        // No periods: the grand total is the fifth row.
        QVERIFY(tasktest::run(provider.loadReport()).value);
        const QJsonObject empty = workbooktest::readBack(exported(provider.exportWorkbook(QString())).path);
        QCOMPARE(cell(empty, u"A5"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(empty, u"B5"_s), u"0"_s);
    }

    void workerPresetsAndShares()
    {
        // The clock is fixed before the provider exists because the default range counts back from
        // today: 30 days before 10 January 2025 is 11 December 2024.
        core::TestClock clock(QDateTime(QDate(2025, 1, 10), QTime(14, 30)));
        m_server->respondJson("GET", "/api/reports/worker-sales", 200,
            ok({ { u"data"_s,
                QJsonArray {
                    QJsonObject { { u"worker_name"_s, u"ก"_s }, { u"total_amount"_s, 300 }, { u"sales_count"_s, 3 } },
                    QJsonObject { { u"worker_name"_s, u"ข"_s }, { u"total_amount"_s, 100 }, { u"sales_count"_s, 1 } },
                    QJsonObject { { u"worker_name"_s, u"ค"_s } } } } }));
        WorkerSalesReportProvider provider;
        QVERIFY(tasktest::run(provider.loadReport()).value);
        QCOMPARE(QString::fromUtf8(m_server->lastRequest().rawQuery), u"start_date=2024-12-11&end_date=2025-01-10"_s);
        const QList<QJsonObject> workers = provider.workers();
        // Shares are taken of the workers' combined amount: 300 of 400 is 75% and 100 of 400 is
        // 25%. The third worker has no amount and reads as zero.
        QCOMPARE(provider.shareOf(workers.at(0)), u"75.00%"_s);
        QCOMPARE(provider.shareOf(workers.at(1)), u"25.00%"_s);
        QCOMPARE(provider.shareOf(workers.at(2)), u"0.00%"_s);
        // The answer holds no summary, so these figures are worked out from the workers. The one
        // without sales still counts in the average: 400 / 3 = 133.33.
        QCOMPARE(provider.summary()->totalSales, 400.0);
        QCOMPARE(numfmt::formatGrouped(provider.summary()->averagePerWorker), u"133.33"_s);
        QCOMPARE(provider.totalShare(), u"100.00%"_s);
        // Last month over New Year.
        provider.setLastMonth();
        QCOMPARE(provider.startDate().date(), QDate(2024, 12, 1));
        QCOMPARE(provider.endDate().date(), QDate(2024, 12, 31));
        provider.setCurrentMonth();
        // The current month runs to its last day and does not stop at today, the 10th.
        QCOMPARE(provider.endDate().date(), QDate(2025, 1, 31));
        // Moving the clock to March 2024 makes the previous month a February in a leap year, so
        // its end must be the 29th.
        clock.set(QDateTime(QDate(2024, 3, 15), QTime(14, 30)));
        provider.setLastMonth();
        QCOMPARE(provider.endDate().date(), QDate(2024, 2, 29));
        provider.setLast7Days();
        // The start is seven days back from the 15th, which is the 8th.
        QCOMPARE(provider.startDate().date(), QDate(2024, 3, 8));
    }

    void workerSharesOfNothingAreZero()
    {
        // One worker with an amount of zero makes the combined amount zero. The share must then
        // come out as 0.00% and not as the result of a division by zero.
        m_server->respondJson("GET", "/api/reports/worker-sales", 200,
            ok({ { u"data"_s,
                QJsonArray { QJsonObject { { u"worker_name"_s, u"ก"_s }, { u"total_amount"_s, 0 } } } } }));
        WorkerSalesReportProvider provider;
        QVERIFY(tasktest::run(provider.loadReport()).value);
        QCOMPARE(provider.shareOf(provider.workers().first()), u"0.00%"_s);
        QCOMPARE(provider.totalShare(), u"0.00%"_s);
        const FileOutcome saved = exported(provider.exportWorkbook(QString()));
        QVERIFY2(saved.ok, qPrintable(saved.message));
        const QJsonObject book = workbooktest::readBack(saved.path);
        // With one worker the totals are in row 9, one row lower than on the sales sheet with one
        // group, so the two layouts cannot share row numbers.
        QCOMPARE(cell(book, u"A9"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"F9"_s), u"0.00%"_s);
        // No rows: nothing to export.
        m_server->respondJson("GET", "/api/reports/worker-sales", 200, ok({}));
        QVERIFY(tasktest::run(provider.loadReport()).value);
        QCOMPARE(exported(provider.exportWorkbook(QString())).message, u"ไม่มีข้อมูลสำหรับ Export"_s);
        // No Downloads folder: the save fails and writes nothing.
        DatabaseManagementService::setDownloadsFolderProvider([] { return QString(); });
        m_server->respondJson("GET", "/api/reports/worker-sales", 200,
            ok({ { u"data"_s, QJsonArray { QJsonObject { { u"total_amount"_s, 5 } } } } }));
        QVERIFY(tasktest::run(provider.loadReport()).value);
        const FileOutcome refused = exported(provider.exportWorkbook(QString()));
        QVERIFY(!refused.ok);
        // The whole message is compared, so the prefix, the "Exception:" part and the reason must
        // all stay as they are.
        QCOMPARE(refused.message, u"ไม่สามารถบันทึกไฟล์ได้: Exception: ไม่สามารถเข้าถึงโฟลเดอร์ Downloads ได้"_s);
    }

    void terminalReportStrictness()
    {
        // The answers grow stricter: an empty payload reads, a null terminal name reads as empty
        // text, and a list where an object belongs is an error.
        m_server->respondSequence("GET", "/api/sales/reports/pos-terminals",
            { ScriptedResponse::json(200, ok({})),
                ScriptedResponse::json(
                    200, ok({ { u"data"_s, QJsonArray { QJsonObject { { u"terminal_name"_s, QJsonValue() } } } } })),
                ScriptedResponse::json(200, QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonArray() } }) });
        PosTerminalReportState state;
        QVERIFY(tasktest::run(state.load()).value);
        // Only the end of the query is compared, because the dates before it depend on the day the
        // test runs.
        QVERIFY(QString::fromUtf8(m_server->lastRequest().rawQuery).endsWith(u"&group_by=day"_s));
        QVERIFY(state.report());
        // The answer does not name a grouping, so the report falls back to "day". With no
        // terminals the chart keeps its smallest size, a top of 100 and a width of 800.
        QCOMPARE(state.report()->groupBy, u"day"_s);
        QCOMPARE(state.axisMax(), 100.0);
        QCOMPARE(state.chartWidth(), 800);
        QVERIFY(tasktest::run(state.load()).value);
        QCOMPARE(state.report()->data.first().terminalName, QString());
        QVERIFY(state.report()->data.first().periods.isEmpty());
        QVERIFY(tasktest::run(state.load()).value);
        QVERIFY(!state.errorText().isEmpty());
    }

    void taxSumsAndFailures()
    {
        // Fixing the clock in mid-February makes the default range the whole month, up to the 29th
        // in a leap year.
        core::TestClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
        // The second record has its subtotal as text and lacks a number, a date and a customer.
        // This report accepts numeric text, which the sales summary refuses.
        const QJsonArray records { QJsonObject { { u"bill_number"_s, u"INV-1"_s }, { u"subtotal"_s, 100 },
                                       { u"tax"_s, 7 }, { u"created_at"_s, u"2024-02-01T03:00:00.000Z"_s },
                                       { u"customer"_s, QJsonObject { { u"name"_s, u"คุณเอ"_s } } } },
            QJsonObject { { u"subtotal"_s, u"250.5"_s }, { u"tax"_s, 17.54 } } };
        // The first two answers serve the two loads and the HTML page serves the export, which
        // asks the same route.
        m_server->respondSequence("GET", "/api/sales/reports/tax-report",
            { ScriptedResponse::json(200, ok({ { u"summary"_s, QJsonObject() }, { u"data"_s, records } })),
                ScriptedResponse::json(200, ok({ { u"summary"_s, QJsonObject() } })),
                ScriptedResponse::raw(200, "<html>ปิดปรับปรุง</html>", "text/html") });
        TaxReportState state(TaxReportState::Kind::sales);
        QSignalSpy failed(&state, &TaxReportState::loadFailed);
        QVERIFY(tasktest::run(state.load()).value);
        QCOMPARE(QString::fromUtf8(m_server->lastRequest().rawQuery),
            u"start_date=2024-02-01&end_date=2024-02-29&format=json"_s);
        QCOMPARE(state.rows().size(), 2);
        QCOMPARE(state.rows().at(0).party, u"คุณเอ"_s);
        QVERIFY(state.rows().at(1).number.isEmpty());
        // The server's summary is empty, so the figures come from the rows: 100 + 250.5 = 350.50,
        // 7 + 17.54 = 24.54, and together 375.04.
        QCOMPARE(state.summary()->count, 2);
        QCOMPARE(numfmt::formatGrouped(state.summary()->subtotal), u"350.50"_s);
        QCOMPARE(numfmt::formatGrouped(state.summary()->tax), u"24.54"_s);
        QCOMPARE(numfmt::formatGrouped(state.summary()->grandTotal), u"375.04"_s);
        QCOMPARE(state.fileName(), u"tax_report_20240201_20240229.xlsx"_s);
        TaxReportTableModel model(TaxReportState::Kind::sales);
        model.setRows(state.rows());
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.index(0, 1).data().toString(), u"01/02/2024"_s);
        QVERIFY(model.index(1, 4).data().toString().isEmpty());
        // An answer without "data" fails and keeps the rows shown.
        QVERIFY(tasktest::run(state.load()).value);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(state.rows().size(), 2);
        // A body that is no workbook fails in red and writes nothing.
        const auto outcome = tasktest::run(state.exportWorkbook());
        QVERIFY(outcome.value && !outcome.value->ok);
        QVERIFY2(outcome.value->message.startsWith(u"เกิดข้อผิดพลาด: "_s), qPrintable(outcome.value->message));
        QVERIFY(QDir(m_downloads->path()).isEmpty());
        QVERIFY(!state.isExporting());
    }

    void purchaseTaxKeepsTheServersSummary()
    {
        // The last answer begins with the ZIP signature, with which xlsx files start as well, and
        // that is enough for the export to take it as a workbook. The two before it lack the
        // summary and the rows in turn.
        m_server->respondSequence("GET", "/api/purchase-orders/reports/purchase-tax-report",
            { ScriptedResponse::json(200,
                  ok({ { u"data"_s,
                      QJsonArray { QJsonObject {
                          { u"order_date"_s, u"2024-02-03"_s }, { u"subtotal"_s, 10 }, { u"tax"_s, 0.7 } } } } })),
                ScriptedResponse::json(200,
                    ok({ { u"summary"_s,
                        QJsonObject { { u"total_transactions"_s, 12 }, { u"total_subtotal"_s, 10 },
                            { u"grand_total"_s, 10.7 } } } })),
                ScriptedResponse::raw(200, "PK\x03\x04workbook", "application/octet-stream") });
        TaxReportState state(TaxReportState::Kind::purchases);
        QVERIFY(tasktest::run(state.load()).value);
        QCOMPARE(state.rows().size(), 1);
        QVERIFY(state.rows().first().number.isEmpty());
        // A row was read but no summary came, and none is worked out from the rows, unlike in the
        // sales report above.
        QVERIFY(!state.summary());
        QVERIFY(tasktest::run(state.load()).value);
        // Here a missing "data" means no rows, where the sales report treats it as a failure. The
        // count of 12 beside an empty list can only be the server's.
        QVERIFY(state.rows().isEmpty());
        QCOMPARE(state.summary()->count, 12);
        // No Downloads folder: the documents folder takes the file.
        DatabaseManagementService::setDownloadsFolderProvider([] { return QString(); });
        const auto outcome = tasktest::run(state.exportWorkbook());
        QVERIFY(outcome.value && outcome.value->ok);
        // Only the start is compared, because the dates that follow depend on the current day.
        QVERIFY(outcome.value->message.startsWith(u"ดาวน์โหลดสำเร็จ: purchase_tax_report_"_s));
        QVERIFY(QFile::exists(outcome.value->path));
    }

    void specialDownloadRefusesAnErrorPage()
    {
        QTemporaryDir home;
        // The special reports find their folder through this variable, so it is pointed at a
        // temporary home in which Downloads is created beforehand.
        qputenv("USERPROFILE", home.path().toUtf8());
        QDir().mkpath(home.path() + u"/Downloads"_s);
        m_server->respond(
            "GET", "/api/sales/download/discounts", ScriptedResponse::raw(200, "<html>error</html>", "text/html"));
        SpecialReportsState state;
        bool opened = false;
        // The opener captures nothing, so it reaches the local flag through a static pointer. The
        // pointer is set again on each run and is valid only until this test returns, so the
        // opener must not be called later than that.
        static bool *seen = nullptr;
        seen = &opened;
        state.setOpener([](const QString &) { *seen = true; });
        state.setToday();
        // Today is both the first and the last day, so the same ISO date appears twice in the
        // name.
        QCOMPARE(state.fileName(SpecialReportsState::Report::discounts),
            u"discount_report_"_s + QDate::currentDate().toString(Qt::ISODate) + u"_"_s
                + QDate::currentDate().toString(Qt::ISODate) + u".xlsx"_s);
        const auto outcome = tasktest::run(state.download(SpecialReportsState::Report::discounts));
        QVERIFY(outcome.value && !outcome.value->ok);
        QVERIFY(outcome.value->message.startsWith(u"❌ เกิดข้อผิดพลาด: "_s));
        // A refused download must not open anything, must leave the folder empty and must clear
        // the busy flag for that report so it can be tried again.
        QVERIFY(!opened);
        QVERIFY(QDir(home.path() + u"/Downloads"_s).isEmpty());
        QVERIFY(!state.isDownloading(SpecialReportsState::Report::discounts));
        // Without a profile the documents folder takes the files.
        qunsetenv("USERPROFILE");
        QCOMPARE(
            SpecialReportsState::saveFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }

private:
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<QTemporaryDir> m_downloads;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

// The main creates the application object whose event loop the network requests, the tasks and the
// waiting macros depend on.
QTEST_MAIN(TstSalesReportData)
#include "tst_sales_report_data.moc"
