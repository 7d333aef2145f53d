// Report workbooks written as the table views' downloads write them (the sheet laid out, its XML
// made and zipped): a cost and profit report of 10,000 product groups, and a sales report of
// 100,000 product rows (beside it, workbook_baseline_bench writes the same cells with
// libxlsxwriter straight), and the window's longest wait while the sales report's download
// writes its workbook.
#include "answer_server.h"
#include "config/local_mode_config.h"
#include "providers/reports/sales_report_state.h"
#include "services/api/base_api_service.h"
#include "services/reports/report_workbooks.h"
#include "services/settings/database_management_service.h"
#include "store_bench_main.h"
#include "ui_stall.h"
#include "utils/workbook_writer.h"

#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// Cost is a fixed 72% of revenue, so every row has a margin of 28%: row 0 has revenue 1000, cost
// 720 and profit 280. The summary is added up from the same rows, and its margin needs at least
// one group to divide by.
CostProfitReport productReport(int groups)
{
    CostProfitReport report;
    report.groupBy = QStringLiteral("product");
    report.data.reserve(groups);
    for (int i = 0; i < groups; ++i) {
        const double revenue = 1000.0 + i * 3.25;
        const double cost = revenue * 0.72;
        report.data.append({ QStringLiteral("สินค้าตัวอย่างหมายเลข %1 (ขนาดใหญ่)").arg(i), revenue, cost, revenue - cost,
            (revenue - cost) / revenue * 100.0, 1 + i % 40 });
        report.summary.totalRevenue += revenue;
        report.summary.totalCost += cost;
    }
    report.summary.totalProfit = report.summary.totalRevenue - report.summary.totalCost;
    report.summary.profitMargin = report.summary.totalProfit / report.summary.totalRevenue * 100.0;
    return report;
}

// The report is built before the loop; each run lays out the sheet and writes the workbook anew.
// The bytes counter shows the size of the last workbook written.
void BM_CostProfitWorkbook(benchmark::State &state)
{
    const CostProfitReport report = productReport(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray book = workbook::writeXlsx(reportworkbooks::costProfitSheet(
            report, QStringLiteral("ร้านตัวอย่าง"), QDate(2025, 1, 1), QDate(2025, 3, 31)));
        bytes = book.size();
        benchmark::DoNotOptimize(book.constData());
    }
    state.counters["bytes"] = double(bytes);
}

// The quantity runs from 1.5 to 97.5 and starts over every 97 rows, so it is never zero and the
// average price can be divided out. Row 0 sells 1.5 for 250.00, an average of about 166.67.
SalesReport salesByProduct(int groups)
{
    SalesReport report;
    report.groupBy = QStringLiteral("product");
    report.data.reserve(groups);
    for (int i = 0; i < groups; ++i) {
        SalesReportDataItem item;
        item.groupKey = QString::number(i + 1);
        item.label = QStringLiteral("สินค้าตัวอย่างหมายเลข %1 (ขนาดใหญ่)").arg(i);
        item.barcode = QStringLiteral("885%1").arg(i, 10, 10, QLatin1Char('0'));
        item.totalQuantity = 1.5 + i % 97;
        item.totalSales = 250.0 + i * 1.75;
        // The quantity is an optional, and it has to be set before it is dereferenced here.
        item.averagePrice = item.totalSales / *item.totalQuantity;
        item.transactionCount = 1 + i % 40;
        report.summary.totalSales += item.totalSales;
        report.summary.totalTransactions += item.transactionCount;
        report.data.append(item);
    }
    return report;
}

void BM_SalesReportWorkbook(benchmark::State &state)
{
    const SalesReport report = salesByProduct(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray book = workbook::writeXlsx(reportworkbooks::salesSheet(
            report, QStringLiteral("product"), QStringLiteral("ร้านตัวอย่าง"), QDate(2025, 1, 1), QDate(2025, 3, 31)));
        bytes = book.size();
        benchmark::DoNotOptimize(book.constData());
    }
    state.counters["bytes"] = double(bytes);
}

// The server's answer and the job's final check both use this count, so they cannot drift apart.
constexpr int kReportRows = 100000;
// Not owned: it points at the server on main's stack and is set before the benchmarks run.
benchserver::AnswerServer *g_reportServer = nullptr;

// "/api/sales/reports/summary" grouped by product: the rows salesByProduct makes.
std::string salesSummaryAnswer(int rows)
{
    std::string body = R"({"success":true,"data":{"summary":{"total_sales":1,"total_transactions":1},"data":[)";
    // snprintf returns the length the full text would need, even when it was cut, and the append
    // below trusts that number. A row must therefore stay under 1,024 bytes; check this when
    // adding fields.
    char buffer[1024];
    for (int i = 0; i < rows; ++i) {
        const double quantity = 1.5 + i % 97;
        const double sales = 250.0 + i * 1.75;
        // The first literal needs its x delimiter because the label ends in a bracket followed by
        // a quote, which would close a plain raw string early.
        const int n = std::snprintf(buffer, sizeof buffer,
            R"x(%s{"group_key":"%d","label":"สินค้าตัวอย่างหมายเลข %d (ขนาดใหญ่)","barcode":"885%010d",)x"
            R"("total_quantity":%.1f,"total_sales":%.2f,"average_price":%.4f,"transaction_count":%d})",
            i == 0 ? "" : ",", i + 1, i, i, quantity, sales, sales / quantity, 1 + i % 40);
        body.append(buffer, std::size_t(n));
    }
    body.append("]}}");
    return body;
}

// Members are destroyed in reverse order, so the state is gone before the temporary folder it
// downloads into is removed.
struct SalesWorkbookRun
{
    QTemporaryDir downloads;
    SalesReportState state;
    FileOutcome outcome;
};

// The coroutine keeps only the raw pointer, so the run must stay alive until the task has
// finished; the job's shared slot holds it.
QCoro::Task<void> exportSalesWorkbook(SalesWorkbookRun *run)
{
    run->outcome = co_await run->state.exportWorkbook(QStringLiteral("ร้านตัวอย่าง"));
}

// The sales report's download as its page starts it, the report loaded before (not measured).
uistall::Job salesWorkbookStall()
{
    using namespace std::chrono_literals;
    // The job's three steps share this one slot: the first puts a fresh run in it, the second
    // exports from it and the third checks it. A new setup replaces the run before it.
    auto run = std::make_shared<std::unique_ptr<SalesWorkbookRun>>();
    return { [run] {
                // The address and token are in place before the state exists, so its load goes to
                // the bench server.
                LocalModeConfig::setLocalMode(g_reportServer->apiUrl(), QStringLiteral("bench"));
                BaseApiService::storeToken(QStringLiteral("bench-token"));
                *run = std::make_unique<SalesWorkbookRun>();
                // The path is captured by value, so the provider does not refer back to a run that
                // has since been replaced.
                DatabaseManagementService::setDownloadsFolderProvider(
                    [path = (*run)->downloads.path()] { return path; });
                // The grouping's own load, waited for here: the measured part is the download.
                (*run)->state.setGroupBy(QStringLiteral("product"));
                // Both conditions are needed: a report may be present while a load is still under
                // way.
                uistall::waitUntil([&state = (*run)->state] { return state.report() && !state.isLoading(); }, 120s);
            },
        [run] { return exportSalesWorkbook(run->get()); },
        [run] {
            // The job counts as good only if the full report was loaded and the export reported
            // success.
            const auto &report = (*run)->state.report();
            return report && report->data.size() == kReportRows && (*run)->outcome.ok;
        } };
}

} // namespace

BENCHMARK(BM_CostProfitWorkbook)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesReportWorkbook)->Arg(100000)->Unit(benchmark::kMillisecond);

// The server is declared here so that it outlives all the benchmarks, and the job is added before
// they are run.
int main(int argc, char **argv)
{
    benchserver::AnswerServer server([] { return salesSummaryAnswer(kReportRows); });
    g_reportServer = &server;
    uistall::add("SalesWorkbook", &salesWorkbookStall);
    return runStoreBenchmarks(argc, argv);
}
