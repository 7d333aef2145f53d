// A month of a busy shop's sales-tax report: the server's answer of 100,000 bills turned into the
// screen's records (each record's console line written), summed, and laid into the table model,
// as a load of the tax report does it. The console lines go to a sink that counts them. Beside
// it, the window's longest wait while the tax report page's state loads the same answer from a
// local server (a child process) and the table model takes its rows.
#include "answer_server.h"
#include "config/local_mode_config.h"
#include "core/console_log.h"
#include "providers/reports/tax_report_state.h"
#include "services/api/base_api_service.h"
#include "store_bench_main.h"
#include "ui_stall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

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
    core::ConsoleLog::setSink([](const QString &) {});
    state.counters["console_lines"] = double(g_lines);
    state.counters["tax"] = tax;
}

constexpr int kBills = 100000;
benchserver::AnswerServer *g_taxServer = nullptr;

struct TaxReportRun
{
    TaxReportState state { TaxReportState::Kind::sales };
    TaxReportTableModel model { TaxReportState::Kind::sales };
};

// The page's load and what its table does with the answer.
QCoro::Task<void> loadTaxReport(TaxReportRun *run)
{
    co_await run->state.load();
    run->model.setRows(run->state.rows());
}

uistall::Job taxReportStall()
{
    auto run = std::make_shared<std::unique_ptr<TaxReportRun>>();
    return { [run] {
                LocalModeConfig::setLocalMode(g_taxServer->apiUrl(), QStringLiteral("bench"));
                BaseApiService::storeToken(QStringLiteral("bench-token"));
                *run = std::make_unique<TaxReportRun>();
                // The period's own load, not measured: the measured one is the page's reload.
                (*run)->state.setPeriod(QDate(2024, 2, 1), QDate(2024, 2, 29));
                uistall::waitUntil([&state = (*run)->state] { return !state.rows().isEmpty() && !state.isLoading(); },
                    std::chrono::minutes(2));
            },
        [run] { return loadTaxReport(run->get()); }, [run] { return (*run)->model.rowCount() == kBills; } };
}

} // namespace

BENCHMARK(BM_TaxReportLoad)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchserver::AnswerServer server([] {
        return QJsonDocument(
            QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), taxAnswer(kBills) } })
            .toJson(QJsonDocument::Compact)
            .toStdString();
    });
    g_taxServer = &server;
    uistall::add("TaxReport", &taxReportStall);
    return runStoreBenchmarks(argc, argv);
}
