// Receipt printing while the customer waits: a 40-line receipt with the shop's logo rendered to
// 80 mm strips at 203 dpi (laid out, painted, cut and PNG-encoded), and café mode's order ticket.
// Also the A4 delivery note of a large goods document (some 40 pages), laid out twice and written,
// and the window's longest wait while it is made.
#include "../tests/common/sample_receipt.h"
#include "core/console_log.h"
#include "printing/a4_style.h"
#include "printing/print_fonts.h"
#include "services/counting/delivery_note_pdf_service.h"
#include "services/printing/receipt_renderer_service.h"
#include "ui_stall.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Ignores the text it is given; main sets it as the console log's sink, which keeps log lines out
// of the benchmark's results.
void quiet(const QString &) { }

void BM_ReceiptRender(benchmark::State &state)
{
    // Receipt, logo and settings are made before the loop, so the time covers drawing and cutting
    // alone.
    const ReceiptContent receipt = samplereceipt::receipt(int(state.range(0)));
    const QImage logo = samplereceipt::logo();
    const PrintSettings settings; // 80 mm, 203 dpi, strips of 500 dots
    qsizetype strips = 0;
    for (auto _ : state) {
        const QList<QByteArray> images = ReceiptRendererService::cutIntoStrips(
            ReceiptRendererService::drawReceipt(receipt, settings, logo), settings.maxImageHeight);
        strips = images.size();
        // Marks the strips as used, so the optimiser cannot drop the work that made them.
        benchmark::DoNotOptimize(images.constData());
    }
    state.counters["strips"] = double(strips);
}

void BM_OrderTicketRender(benchmark::State &state)
{
    // The size is fixed here, which is why this benchmark is registered without an Arg; reading
    // state.range(0) would need one.
    const ReceiptContent receipt = samplereceipt::receipt(6);
    const PrintSettings settings;
    for (auto _ : state) {
        const QList<QByteArray> images = ReceiptRendererService::cutIntoStrips(
            ReceiptRendererService::drawOrderTicket(receipt.dateText, receipt.items, 27, settings),
            settings.maxImageHeight);
        benchmark::DoNotOptimize(images.constData());
    }
}

Document deliveryDocument(int lines)
{
    Document document;
    document.id = 1;
    document.documentNumber = QStringLiteral("DN-2026-0001");
    document.documentType = Document::DeliveryNote;
    document.status = Document::Pending;
    document.createdDatetime = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    document.createdByUsername = QStringLiteral("สมหญิง");
    QList<DocumentItem> items;
    for (int i = 0; i < lines; ++i) {
        DocumentItem item;
        item.productName = QStringLiteral("สินค้าตัวอย่างรายการที่ %1").arg(i + 1);
        item.preferQty = 10;
        // Items 0, 3, 6 and so on keep countQty's default; the others get 6 to 10. With i = 1 it
        // is 9, with i = 4 it is 6, and with i = 5 it is 10, equal to preferQty.
        if (i % 3 != 0)
            item.countQty = 10 - i % 5;
        items << item;
    }
    document.items = items;
    return document;
}

QString dataFolder()
{
    // applicationDirPath needs the application object, so this must not be called before main has
    // made it.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../data");
}

QCoro::Task<QByteArray> deliveryNote(const DeliveryNotePdfService &service, Document document)
{
    // Returns the service's own task without awaiting it, so the service must outlive that task.
    return service.generateDeliveryNotePdf(std::nullopt, std::move(document), std::nullopt,
        QStringLiteral("12 ถนนสุขุมวิท"), QStringLiteral("ร้านออร์เดโล่"), QStringLiteral("02-123-4567"), std::nullopt);
}

void BM_DeliveryNotePdf(benchmark::State &state)
{
    const Document document = deliveryDocument(int(state.range(0)));
    const QString dataDir = dataFolder();
    // Checked before the loop, so a missing face gives an error instead of a time. The return is
    // needed because SkipWithError does not leave the function.
    if (A4Style::loadFace(dataDir, QStringLiteral("NotoSansThai")).isEmpty()) {
        state.SkipWithError("the NotoSansThai face is not in the data folder");
        return;
    }
    const DeliveryNotePdfService service(dataDir);
    QByteArray pdf;
    for (auto _ : state) {
        // waitFor runs an event loop until the task ends, so each pass times a whole note. The
        // document is passed by value, which leaves the original for the next pass.
        pdf = QCoro::waitFor(deliveryNote(service, document));
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["kb"] = double(pdf.size()) / 1024;
    state.counters["pages"] = double(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ")
        - pdf.count("/Type /Pages"));
}

struct DeliveryNoteRun
{
    DeliveryNotePdfService service { dataFolder() };
    QByteArray pdf;
};

QCoro::Task<void> makeDeliveryNote(DeliveryNoteRun *run)
{
    // pdf stays empty until the note is finished, so the job's last check fails if no note was
    // made. Building the 1000-line document is part of the job's work.
    run->pdf = co_await deliveryNote(run->service, deliveryDocument(1000));
}

uistall::Job deliveryNoteStall()
{
    auto run = std::make_shared<DeliveryNoteRun>();
    // The lambdas share ownership of the run, so the raw pointer given to the coroutine stays
    // valid as long as the job is kept.
    return { {}, [run] { return makeDeliveryNote(run.get()); }, [run] { return run->pdf.startsWith("%PDF"); } };
}

} // namespace

BENCHMARK(BM_DeliveryNotePdf)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptRender)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderTicketRender)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Drawn offscreen, as the program draws its printed documents.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this is constructed, so the variable must be set above; a
    // value already in the environment is kept.
    QGuiApplication app(argc, argv);
    core::ConsoleLog::setSink(&quiet);
    PrintFonts::load(QCoreApplication::applicationDirPath() + QStringLiteral("/../data"));
    uistall::add("DeliveryNotePdf", &deliveryNoteStall);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
