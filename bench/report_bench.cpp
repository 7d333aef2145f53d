// A cost and profit report of 10,000 product groups written as a workbook (the sheet laid out,
// its XML made and zipped), as the table view's download does it.
#include "bench_main.h"
#include "utils/report_workbooks.h"
#include "utils/workbook_writer.h"

namespace {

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

} // namespace

BENCHMARK(BM_CostProfitWorkbook)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
