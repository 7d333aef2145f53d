// A month of a busy shop's sales-tax report: the server's answer of 100,000 bills turned into the
// screen's records (each record's console line written), summed, and laid into the table model,
// as a load of the tax report does it. The console lines go to a sink that counts them.
#include "bench_main.h"
#include "core/console_log.h"
#include "providers/tax_report_state.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

qint64 g_lines = 0;

void countLine(const QString &)
{
    ++g_lines;
}

QJsonObject taxAnswer(int bills)
{
    QJsonArray data;
    for (int i = 0; i < bills; ++i) {
        const double total = 100.0 + (i % 500) * 1.25;
        const double tax = double(qRound64(total * 7.0 / 107.0 * 100.0)) / 100.0;
        data.append(QJsonObject { { QStringLiteral("id"), i + 1 },
            { QStringLiteral("bill_number"), QStringLiteral("INV20240201-%1").arg(i + 1, 6, 10, QLatin1Char('0')) },
            { QStringLiteral("total"), total }, { QStringLiteral("subtotal"), total - tax },
            { QStringLiteral("tax"), tax },
            { QStringLiteral("created_at"),
                QStringLiteral("2024-02-%1T03:%2:00.000Z")
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0')) },
            { QStringLiteral("customer"),
                QJsonObject { { QStringLiteral("name"), QStringLiteral("ลูกค้า %1").arg(i % 97) } } },
            { QStringLiteral("status"), QStringLiteral("completed") } });
    }
    return { { QStringLiteral("summary"), QJsonObject { { QStringLiteral("total_transactions"), bills } } },
        { QStringLiteral("data"), data } };
}

void BM_TaxReportLoad(benchmark::State &state)
{
    const QJsonObject answer = taxAnswer(int(state.range(0)));
    core::ConsoleLog::setSink(&countLine);
    double tax = 0;
    for (auto _ : state) {
        g_lines = 0;
        const QList<TaxReportState::Row> rows = TaxReportState::salesRows(answer);
        const TaxReportState::Summary summary = TaxReportState::sumOf(rows);
        TaxReportTableModel model(TaxReportState::Kind::sales);
        model.setRows(rows);
        tax = summary.tax;
        benchmark::DoNotOptimize(model.rowCount());
    }
    core::ConsoleLog::setSink(nullptr);
    state.counters["console_lines"] = double(g_lines);
    state.counters["tax"] = tax;
}

} // namespace

BENCHMARK(BM_TaxReportLoad)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
