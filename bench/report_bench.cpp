// Report workbooks written as the table views' downloads write them (the sheet laid out, its XML
// made and zipped): a cost and profit report of 10,000 product groups, and a sales report of
// 100,000 product rows.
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

} // namespace

BENCHMARK(BM_CostProfitWorkbook)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesReportWorkbook)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
