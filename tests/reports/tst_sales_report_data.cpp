// The sales report without a window, against a scripted server: the query it sends (no dates
// until a period is picked), the records' strictness, the chart's axis and width, only the latest
// answer kept, and its workbook read back cell by cell under the period its figures were loaded for.
#include "../api/api_test_support.h"
#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "providers/sales_report_state.h"
#include "scripted_http_server.h"
#include "services/database_management_service.h"
#include "temp_data_folder.h"
#include "utils/report_workbooks.h"
#include "workbook_readback.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;
using workbooktest::cell;
using workbooktest::cellInfo;
using namespace Qt::StringLiterals;

namespace {

QJsonObject ok(const QJsonObject &data)
{
    return { { u"success"_s, true }, { u"data"_s, data } };
}

QJsonObject group(const QString &label, double sales, qint64 bills = 1)
{
    return { { u"label"_s, label }, { u"total_sales"_s, sales }, { u"transaction_count"_s, bills } };
}

QJsonObject report(const QJsonArray &groups, double total = 0, qint64 bills = 0)
{
    return ok({ { u"summary"_s, QJsonObject { { u"total_sales"_s, total }, { u"total_transactions"_s, bills } } },
        { u"data"_s, groups } });
}

} // namespace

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
        DatabaseManagementService::setDownloadsFolderProvider([path = m_downloads->path()] { return path; });
        m_server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(m_server->isListening());
        ApiConfig::resetForTests();
        LocalModeConfig::setLocalMode(m_server->baseUrl().toString() + u"/api"_s, u"test"_s);
    }

    void cleanup()
    {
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
        QCOMPARE(QString::fromUtf8(m_server->lastRequest().rawQuery), u"group_by=date"_s);
        state.setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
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
        QTest::addColumn<QString>("failure"); // empty: reads
        QTest::newRow("empty") << QByteArray("{}") << QString();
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
        m_server->respond("GET", "/api/sales/reports/summary",
            ScriptedResponse::raw(200, "{\"success\":true,\"data\":" + data + "}", "application/json"));
        SalesReportState state;
        QVERIFY(tasktest::run(state.load()).value);
        if (failure.isEmpty()) {
            QVERIFY2(state.report(), qPrintable(state.errorText()));
            QVERIFY(state.errorText().isEmpty());
            if (!state.report()->data.isEmpty())
                QCOMPARE(state.report()->data.first().label, u"7"_s);
            return;
        }
        QVERIFY(!state.report());
        QVERIFY2(state.errorText().contains(failure), qPrintable(state.errorText()));
    }

    void axisAndWidth_data()
    {
        QTest::addColumn<QList<double>>("sales");
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("width");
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
        QVERIFY(state.axisMax() / 5.0 > 0);
        QCOMPARE(state.chartWidth(), width);
    }

    void onlyTheLatestAnswerIsKept()
    {
        // The first request (by day) answers late; the second (by month) at once.
        m_server->respondWith("GET", "/api/sales/reports/summary", [](const testsupport::RecordedRequest &request) {
            const bool byMonth = request.queryValue(u"group_by"_s) == u"month"_s;
            ScriptedResponse answer
                = ScriptedResponse::json(200, report({ group(byMonth ? u"03/2025"_s : u"01"_s, 1) }));
            if (!byMonth)
                answer.withDelay(600);
            return answer;
        });
        SalesReportState state;
        auto first = tasktest::start(state.load());
        QVERIFY(m_server->waitForRequests(1));
        state.setGroupBy(u"month"_s);
        QTRY_VERIFY(state.report().has_value());
        QVERIFY(tasktest::finish(first));
        QCOMPARE(state.report()->data.first().label, u"03/2025"_s);
        QCOMPARE(state.reportGroupBy(), u"month"_s);
        QVERIFY(!state.isLoading());
    }

    void productWorkbookReadsBack()
    {
        QJsonArray groups;
        for (int i = 1; i <= 5; ++i)
            groups.append(QJsonObject { { u"label"_s, u"สินค้า %1"_s.arg(i) }, { u"total_sales"_s, 1000.5 * i },
                { u"transaction_count"_s, i }, { u"barcode"_s, u"88500%1"_s.arg(i) }, { u"total_quantity"_s, 1.5 * i },
                { u"average_price"_s, 667 } });
        groups[4]
            = QJsonObject { { u"label"_s, u"ไม่มีบาร์โค้ด"_s }, { u"total_sales"_s, 10 }, { u"transaction_count"_s, 1 } };
        m_server->respondJson("GET", "/api/sales/reports/summary", 200, report(groups, 10016, 11));
        SalesReportState state;
        state.setGroupBy(u"product"_s);
        QTRY_VERIFY(state.report().has_value() && !state.isLoading());
        const ReportFilters::ExportOutcome saved = state.exportWorkbook(u"ร้านทดสอบ"_s);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(saved.path, m_downloads->path() + u"/sales_report_all_all.xlsx"_s);
        const QJsonObject book = workbooktest::readBack(saved.path);
        QVERIFY(!book.isEmpty());
        QCOMPARE(book.value(u"merges"_s).toArray(), (QJsonArray { u"A1:C1"_s, u"A2:C2"_s, u"A3:C3"_s }));
        QCOMPARE(cell(book, u"A1"_s), u"รายงานยอดขาย"_s);
        QCOMPARE(cell(book, u"A3"_s), u"วันที่: ทั้งหมด - ทั้งหมด"_s);
        const QStringList headings { u"สินค้า"_s, u"บาร์โค้ด"_s, u"จำนวนขาย"_s, u"ราคาเฉลี่ย"_s, u"ยอดขาย"_s, u"จำนวนบิล"_s };
        for (int column = 0; column < headings.size(); ++column)
            QCOMPARE(cell(book, QChar(u'A' + column) + u"5"_s), headings.at(column));
        QCOMPARE(cell(book, u"C6"_s), u"1.5"_s);
        QCOMPARE(cell(book, u"D6"_s), u"667.00"_s);
        QCOMPARE(cell(book, u"E7"_s), u"2,001.00"_s);
        QCOMPARE(cellInfo(book, u"E7"_s).value(u"type"_s).toString(), u"s"_s);
        QCOMPARE(cellInfo(book, u"F7"_s).value(u"type"_s).toString(), u"n"_s);
        // The row without barcode, quantity or average price.
        QCOMPARE(cell(book, u"B10"_s), u"-"_s);
        QCOMPARE(cell(book, u"C10"_s), u"-"_s);
        QCOMPARE(cell(book, u"D10"_s), u"-"_s);
        QVERIFY(cell(book, u"A11"_s).isEmpty());
        QCOMPARE(cell(book, u"A12"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"C12"_s), u"15"_s); // 1.5 + 3 + 4.5 + 6
        QCOMPARE(cell(book, u"E12"_s), u"10,016.00"_s); // the server's summary, not the rows
        QCOMPARE(cell(book, u"F12"_s), u"11"_s);
        QVERIFY(cellInfo(book, u"E12"_s).value(u"bold"_s).toBool());
    }

    void workbookNamesThePeriodItWasLoadedFor()
    {
        m_server->respondSequence("GET", "/api/sales/reports/summary",
            { ScriptedResponse::json(200, report({ group(u"a"_s, 5) }, 5, 1)),
                ScriptedResponse::json(500, QJsonObject { { u"message"_s, u"ล่ม"_s } }) });
        SalesReportState state;
        state.setPeriod(QDate(2024, 2, 1), QDate(2024, 2, 29));
        QTRY_VERIFY(state.report().has_value() && !state.isLoading());
        // A later pick whose load fails shows the failure; the export stays the loaded figures'.
        state.setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTRY_VERIFY(!state.isLoading() && !state.errorText().isEmpty());
        const ReportFilters::ExportOutcome saved = state.exportWorkbook(QString());
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QVERIFY(saved.path.endsWith(u"/sales_report_2024-02-01_2024-02-29.xlsx"_s));
        const QJsonObject book = workbooktest::readBack(saved.path);
        QCOMPARE(cell(book, u"A3"_s), u"วันที่: 01/02/2024 - 29/02/2024"_s);
        QCOMPARE(cell(book, u"A5"_s), u"วัน/เดือน"_s);
        QCOMPARE(cell(book, u"A8"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"B8"_s), u"5.00"_s);
        QCOMPARE(cell(book, u"C8"_s), u"1"_s);
    }

private:
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<QTemporaryDir> m_downloads;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

QTEST_MAIN(TstSalesReportData)
#include "tst_sales_report_data.moc"
