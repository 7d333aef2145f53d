// Receipt printing while the customer waits: a 40-line receipt with the shop's logo rendered to
// 80 mm strips at 203 dpi (laid out, painted, cut and PNG-encoded), and café mode's order ticket.
#include "../tests/common/sample_receipt.h"
#include "core/console_log.h"
#include "printing/print_fonts.h"
#include "services/receipt_renderer_service.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

void quiet(const QString &) { }

void BM_ReceiptRender(benchmark::State &state)
{
    const ReceiptContent receipt = samplereceipt::receipt(int(state.range(0)));
    const QImage logo = samplereceipt::logo();
    const PrintSettings settings; // 80 mm, 203 dpi, strips of 500 dots
    qsizetype strips = 0;
    for (auto _ : state) {
        const QList<QByteArray> images = ReceiptRendererService::cutIntoStrips(
            ReceiptRendererService::drawReceipt(receipt, settings, logo), settings.maxImageHeight);
        strips = images.size();
        benchmark::DoNotOptimize(images.constData());
    }
    state.counters["strips"] = double(strips);
}

void BM_OrderTicketRender(benchmark::State &state)
{
    const ReceiptContent receipt = samplereceipt::receipt(6);
    const PrintSettings settings;
    for (auto _ : state) {
        const QList<QByteArray> images = ReceiptRendererService::cutIntoStrips(
            ReceiptRendererService::drawOrderTicket(receipt.dateText, receipt.items, 27, settings),
            settings.maxImageHeight);
        benchmark::DoNotOptimize(images.constData());
    }
}

} // namespace

BENCHMARK(BM_ReceiptRender)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderTicketRender)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Drawn offscreen, as the program draws its printed documents.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::ConsoleLog::setSink(&quiet);
    PrintFonts::load(QCoreApplication::applicationDirPath() + QStringLiteral("/../data"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
