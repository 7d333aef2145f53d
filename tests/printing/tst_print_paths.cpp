// The output paths as checkout and the other print callers drive them, through the real printer
// channel and the host's plug-in over a scripted printer SDK: connect, the drawer pulse only
// where asked and before the first strip, the strips in order and no further after the first
// that failed, café mode's order ticket before the receipt, the narrow paper, the printer's
// one queue (a QR slip never lands between a receipt's strips), the printers that are missing or
// switched off, the payment terminal's printer that is not there, and an operating-system
// printer found by its exact name.
#include "../api/api_test_support.h"
#include "../common/printed_pictures.h"
#include "../common/recording_printers.h"
#include "../common/sample_receipt.h"
#include "../runner/channel_fixture.h"
#include "../runner/scripted_printer_sdk.h"
#include "core/method_channel.h"
#include "printing/print_fonts.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/sales/sale_reprint.h"
#include "providers/shifts/shift_summary_print.h"
#include "services/printing/printer_service.h"
#include "services/printing/receipt_print_service.h"
#include "services/printing/receipt_renderer_service.h"
#include "services/printing/system_printers.h"
#include "services/printing/windows_printer_service.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "temp_data_folder.h"
#include "wait_for.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTest>

using namespace Qt::StringLiterals;
using printedpictures::sizesOf;

namespace {

const QString kAddress = u"127.0.0.1:9100"_s;
const QString kDrawerPulse = u"WriteData 1 1b 70 00 19 19"_s;

ReceiptContent sale(int lines = 6)
{
    ReceiptContent content = samplereceipt::receipt(lines);
    content.logoUrl.reset(); // no network here
    return content;
}

QList<QByteArray> strips(const QImage &picture, int height)
{
    return ReceiptRendererService::cutIntoStrips(picture, height);
}

// The same drawing, strip by strip: the same sizes, and pixels alike but for the smoothing of a
// few glyph edges (Qt draws a large glyph the first time slightly differently from its cache).
bool sameDrawing(const QList<QByteArray> &printed, const QList<QByteArray> &expected)
{
    if (sizesOf(printed) != sizesOf(expected))
        return false;
    for (qsizetype i = 0; i < printed.size(); ++i) {
        const QImage a = QImage::fromData(printed.at(i), "PNG").convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage::fromData(expected.at(i), "PNG").convertToFormat(QImage::Format_RGB32);
        qsizetype differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        if (differing * 100 > qsizetype(a.width()) * a.height())
            return false;
    }
    return true;
}

} // namespace

class TstPrintPaths final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR")); }

    void init()
    {
        m_folder = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_folder->isValid());
        m_sdk = std::make_shared<ScriptedPrinterSdk>();
        m_channel = std::make_unique<ChannelFixture>(m_sdk);
        m_settings = std::make_unique<PrintSettingsProvider>();
        m_printers = std::make_unique<PrinterProvider>();
        QVERIFY(m_settings->saveSettings(PrintSettings().copyWith({ .maxImageHeight = 300 })));
        QVERIFY(m_printers->addPrinter(SavedPrinter(u"Counter"_s, PrinterConnectionType::lan, kAddress)));
        m_sdk->clearCalls();
    }

    void cleanup()
    {
        m_channel.reset();
        m_sdk.reset();
        m_printers.reset();
        m_settings.reset();
        m_folder.reset();
        SystemPrinters::install(nullptr);
    }

    void checkoutPrintsOverTheChannel()
    {
        const ReceiptContent receipt = sale();
        ReceiptPrintService service(printSetupOf(m_settings.get(), m_printers.get()));
        const auto outcome = tasktest::run(service.printSaleReceipt(receipt), 30000);
        QVERIFY2(outcome.value && outcome.value->printed(), qPrintable(outcome.failureText()));

        const QList<QByteArray> expected
            = strips(ReceiptRendererService::drawReceipt(receipt, PrintSettings(), {}), 300);
        QVERIFY(expected.size() >= 3);
        QStringList calls { u"OpenPort 1 NET,"_s + kAddress, u"PrinterInitialize 1"_s, kDrawerPulse,
            u"PrinterInitialize 1"_s };
        for (qsizetype i = 0; i < expected.size(); ++i)
            calls << u"PrintImage 1 0"_s;
        calls << u"FeedLine 1 5"_s << u"CutPaper 1 1"_s;
        QCOMPARE(m_sdk->callTexts(), calls);
        // What reached the printer is the receipt as rendered, strip by strip.
        QVERIFY(sameDrawing(m_sdk->printedImages(), expected));
        QCOMPARE(sizesOf(m_sdk->printedImages()).constFirst(), QSize(608, 300));
    }

    void aReprintOpensNoDrawerAndNarrowPaperNarrowsTheStrips()
    {
        QVERIFY(m_printers->addPrinter(SavedPrinter(u"Narrow"_s, PrinterConnectionType::lan, kAddress, {}, u"58mm"_s)));
        ReceiptPrintService service(printSetupOf(m_settings.get(), m_printers.get()));
        const auto outcome = tasktest::run(service.printReceipt(sale(2), {}), 30000);
        QVERIFY(outcome.value && outcome.value->printed());
        QVERIFY(!m_sdk->callTexts().contains(kDrawerPulse));
        for (const QSize &size : sizesOf(m_sdk->printedImages()))
            QCOMPARE(size.width(), 384); // the 58 mm head's dots
    }

    void cafeModePrintsTheOrderTicketFirst()
    {
        const ReceiptContent receipt = sale(3);
        ReceiptPrintService service(printSetupOf(m_settings.get(), m_printers.get()));
        const auto outcome = tasktest::run(service.printSaleReceipt(receipt, 42), 30000);
        QVERIFY(outcome.value && outcome.value->printed());

        const QList<QByteArray> ticket = strips(
            ReceiptRendererService::drawOrderTicket(receipt.dateText, receipt.items, 42, PrintSettings()), 300);
        const QList<QByteArray> bill = strips(ReceiptRendererService::drawReceipt(receipt, PrintSettings(), {}), 300);
        QVERIFY(sameDrawing(m_sdk->printedImages(), ticket + bill));
        // Each document connects, is fed and cut; the drawer opens between them, before the receipt.
        const QStringList calls = m_sdk->callTexts();
        QCOMPARE(calls.count(u"CutPaper 1 1"_s), 2);
        QCOMPARE(calls.count(u"OpenPort 1 NET,"_s + kAddress), 2);
        QCOMPARE(calls.count(kDrawerPulse), 1);
        const qsizetype firstCut = calls.indexOf(u"CutPaper 1 1"_s);
        const qsizetype pulse = calls.indexOf(kDrawerPulse);
        QVERIFY2(
            pulse > firstCut && pulse < calls.indexOf(u"PrintImage 1 0"_s, firstCut), qPrintable(calls.join(u", ")));
    }

    void theFirstFailedStripStopsTheReceipt()
    {
        m_sdk->printImageFailsFrom = 2;
        ReceiptPrintService service(printSetupOf(m_settings.get(), m_printers.get()));
        const auto outcome = tasktest::run(service.printReceipt(sale(), {}), 30000);
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->status, PrintOutcome::Status::failed);
        QCOMPARE(m_sdk->callTexts().count(u"PrintImage 1 0"_s), 2);
        QVERIFY(!m_sdk->callTexts().contains(u"CutPaper 1 1"_s));
    }

    void nothingPrintsWithoutAReachablePrinter()
    {
        ReceiptPrintService service(printSetupOf(m_settings.get(), m_printers.get()));
        // The port does not open: no strip is sent.
        m_sdk->openPortCode = -1;
        auto outcome = tasktest::run(service.printSaleReceipt(sale(1)), 30000);
        QCOMPARE(outcome.value->status, PrintOutcome::Status::failed);
        QVERIFY(m_sdk->printedImages().isEmpty());
        QVERIFY(!m_sdk->callTexts().contains(kDrawerPulse));

        // A switched-off printer and no printer at all are skipped before anything is sent.
        m_sdk->clearCalls();
        QVERIFY(
            m_printers->addPrinter(SavedPrinter(u"Off"_s, PrinterConnectionType::lan, kAddress, {}, u"80mm"_s, false)));
        outcome = tasktest::run(service.printSaleReceipt(sale(1)), 30000);
        QCOMPARE(outcome.value->status, PrintOutcome::Status::printerDisabled);
        PreferenceStore::remove(StorageService::Keys::activePrinter);
        PrinterProvider none;
        outcome = tasktest::run(
            ReceiptPrintService(printSetupOf(m_settings.get(), &none)).printSaleReceipt(sale(1)), 30000);
        QCOMPARE(outcome.value->status, PrintOutcome::Status::noPrinter);
        QCOMPARE(m_sdk->callTexts(), QStringList());

        // The payment terminal's printer is not on this desktop: the support check ends it.
        QVERIFY(m_printers->addPrinter(SavedPrinter(u"Counter"_s, PrinterConnectionType::lan, kAddress)));
        QVERIFY(m_settings->saveSettings(
            PrintSettings().copyWith({ .thermalPrinterMode = ThermalPrinterMode::paydevice })));
        outcome = tasktest::run(service.printSaleReceipt(sale(1), 7), 30000);
        QCOMPARE(outcome.value->status, PrintOutcome::Status::failed);
        QCOMPARE(outcome.value->message, ReceiptPrintService::kPayDeviceUnsupported);
        QCOMPARE(m_sdk->callTexts(), QStringList());
    }

    void aQrSlipWaitsForTheReceiptBeingPrinted()
    {
        m_sdk->holdPrintImage = true;
        ReceiptPrintService service(printSetupOf(m_settings.get(), m_printers.get()));
        auto receipt = tasktest::start(service.printSaleReceipt(sale()));
        // The receipt's first strip has reached the printer (events run meanwhile) and is held there.
        QVERIFY(testsupport::waitFor([this] { return !m_sdk->printedImages().isEmpty(); }, 30000));
        QVERIFY(m_sdk->waitUntilPrintImageHeld(30000));
        // Asked for while the receipt's first strip prints: the slip goes after its last.
        // Filled: Qt takes every RGB32 pixel as opaque, and an unfilled one made its drawing crash now and then.
        QImage qrCode(29, 29, QImage::Format_RGB32);
        qrCode.fill(Qt::white);
        auto slip = tasktest::start(
            ReceiptPrintService::printQrSlip(u"PromptPay QR Code"_s, u"ร้าน"_s, 50, std::move(qrCode)));
        QVERIFY(testsupport::holdsFor([&] { return !slip->done; }, 200));
        m_sdk->releasePrintImage();
        QVERIFY(tasktest::finish(receipt, 30000));
        QVERIFY(tasktest::finish(slip, 30000));
        QVERIFY(receipt->value->printed());
        QCOMPARE(slip->value, std::optional<bool>(true));
        const QStringList calls = m_sdk->callTexts();
        const qsizetype receiptCut = calls.indexOf(u"CutPaper 1 1"_s);
        QCOMPARE(calls.mid(receiptCut + 1),
            (QStringList { u"PrinterInitialize 1"_s, u"PrintImage 1 0"_s, u"FeedLine 1 6"_s, u"CutPaper 1 1"_s }));
        // The slip does not connect: it prints on the port as the receipt left it.
        QCOMPARE(calls.count(u"OpenPort 1 NET,"_s + kAddress), 1);
        QCOMPARE(sizesOf(m_sdk->printedImages()).constLast().width(), 384);
    }

    // A printer that never answers a strip: the receipt fails once the strip's time limit has
    // passed, the printer's queue moves on (the next job ends within its own limit, however the
    // host fares), and once the printer answers again jobs print as before.
    void aPrinterThatNeverAnswersFailsTheJobAndTheQueueMovesOn()
    {
        m_sdk->holdPrintImage = true;
        core::MethodChannel::setLimitForTests(std::chrono::milliseconds(400));
        ReceiptPrintService service(printSetupOf(m_settings.get(), m_printers.get()));
        auto receipt = tasktest::start(service.printSaleReceipt(sale()));
        QVERIFY(testsupport::waitFor([this] { return !m_sdk->printedImages().isEmpty(); }, 30000));
        QVERIFY(tasktest::finish(receipt, 10000));
        // The strip went out: the printer may have printed it, so it is not reported as failed,
        // and the reprint and the shift summary say to look at the paper first.
        QCOMPARE(receipt->value->status, PrintOutcome::Status::unconfirmed);
        const QString look = u"ส่งไปเครื่องพิมพ์แล้วแต่ไม่ได้รับการยืนยัน กรุณาตรวจสอบกระดาษก่อนพิมพ์ซ้ำ"_s;
        QCOMPARE(SaleReprint::noticeFor(*receipt->value, PrintSettings()).text, look);
        QCOMPARE(ShiftSummaryPrint::noticeFor(*receipt->value).text, look);
        PrinterService printer;
        const auto stuck = tasktest::run(printer.openCashDrawer(), 10000);
        QCOMPARE(stuck.value, std::optional<bool>(false));
        core::MethodChannel::setLimitForTests(std::nullopt);
        // The printer answers again: the held strip ends (its late answer dropped), the waiting
        // pulse goes out, and a new job is answered.
        m_sdk->releasePrintImage();
        QVERIFY(testsupport::waitFor([this] { return m_sdk->callTexts().count(kDrawerPulse) == 2; }, 10000));
        const auto drawer = tasktest::run(printer.openCashDrawer(), 10000);
        QCOMPARE(drawer.value, std::optional<bool>(true));
        QCOMPARE(m_sdk->printedImages().size(), 1);
    }

    void anOperatingSystemPrinterByItsExactName()
    {
        auto printers = std::make_shared<RecordingPrinters>(QStringList { u"Office"_s, u"Receipts"_s });
        SystemPrinters::install(printers);
        QVERIFY(m_printers->addPrinter(SavedPrinter(
            u"Receipts"_s, PrinterConnectionType::lan, u"Receipts"_s, {}, u"80mm"_s, true, PrinterMode::windowsApi)));
        ReceiptPrintService service(printSetupOf(m_settings.get(), m_printers.get()));
        const auto outcome = tasktest::run(service.printSaleReceipt(sale(4)), 30000);
        QVERIFY(outcome.value && outcome.value->printed());
        QCOMPARE(printers->jobs.size(), 1);
        QVERIFY(printers->jobs.constFirst().startsWith(u"Receipts Receipt_"_s));
        QVERIFY(m_sdk->callTexts().isEmpty()); // nothing over the channel, no drawer

        // Rendered at 250 dpi: 749 dots wide, a page each of 749 / 250 inch; then the feed page.
        QPdfDocument document;
        QBuffer buffer(&printers->pdf);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
        QVERIFY(document.pageCount() >= 3);
        const QSizeF strip = document.pagePointSize(0);
        QVERIFY2(std::abs(strip.width() - 749 / 250.0 * 72) < 0.5, qPrintable(QString::number(strip.width())));
        QVERIFY2(std::abs(strip.height() - 300 / 250.0 * 72) < 0.5, qPrintable(QString::number(strip.height())));
        const QSizeF feed = document.pagePointSize(document.pageCount() - 1);
        QVERIFY(std::abs(feed.width() - 80 / 25.4 * 72) < 0.5);
        QVERIFY(std::abs(feed.height() - 10 / 25.4 * 72) < 0.5);

        // A name that differs only in letter case is not that printer.
        QVERIFY(m_printers->addPrinter(SavedPrinter(
            u"receipts"_s, PrinterConnectionType::lan, u"receipts"_s, {}, u"80mm"_s, true, PrinterMode::windowsApi)));
        const auto missing = tasktest::run(service.printSaleReceipt(sale(1)), 30000);
        QCOMPARE(missing.value->status, PrintOutcome::Status::failed);
        QCOMPARE(printers->jobs.size(), 1);
    }

    void pagesOfTheOperatingSystemDocument()
    {
        QImage strip(749, 500, QImage::Format_RGB32);
        strip.fill(Qt::white);
        PrintSettings settings = PrintSettings().copyWithHigherDpi();
        QList<QSizeF> pages = WindowsPrinterService::pageSizesMm({ strip }, settings, 2);
        QCOMPARE(pages.size(), 2);
        QVERIFY(std::abs(pages.at(0).width() - 76.1) < 0.05);
        QVERIFY(std::abs(pages.at(0).height() - 50.8) < 0.05);
        QCOMPARE(pages.at(1), QSizeF(80, 10));
        QCOMPARE(WindowsPrinterService::pageSizesMm({ strip }, settings, 0).size(), 1);
        // For printers that take one page size per job: one page of the paper's width and the
        // receipt's length, each strip at its own size, centred across the paper.
        QImage shorter(749, 300, QImage::Format_RGB32);
        const auto longPage = WindowsPrinterService::PageShape::oneLongPage;
        const QList<WindowsPrinterService::ReceiptPage> one
            = WindowsPrinterService::receiptPages({ strip, shorter }, settings, 2, longPage);
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.at(0).sizeMm.width(), 80.0);
        QVERIFY(std::abs(one.at(0).sizeMm.height() - (50.8 + 30.48 + 10)) < 0.01);
        QCOMPARE(one.at(0).strips, (QList<qsizetype> { 0, 1 }));
        QVERIFY(std::abs(one.at(0).placesMm.at(1).left() - (80 - 749 / 250.0 * 25.4) / 2) < 0.001);
        QVERIFY(std::abs(one.at(0).placesMm.at(1).top() - 50.8) < 0.01);
        QVERIFY(std::abs(one.at(0).placesMm.at(1).height() - 30.48) < 0.01);
        QVERIFY(WindowsPrinterService::receiptPages({}, settings, 0, longPage).isEmpty());
        // A strip that is not a picture fails the print, without a job.
        auto printers = std::make_shared<RecordingPrinters>(QStringList { u"P"_s });
        SystemPrinters::install(printers);
        QVERIFY(!WindowsPrinterService::printReceiptImage(u"P"_s, { QByteArray("not a png") }, settings, 2));
        QVERIFY(printers->jobs.isEmpty());
    }

    void scansAndTestPageThroughTheChannel()
    {
        PrinterService service;
        m_sdk->usbPrinters = QStringList { u"/dev/usb/lp0"_s };
        const auto usb = tasktest::run(service.scanPrinters(PrinterConnectionType::usb), 30000);
        QVERIFY(usb.value);
        QCOMPARE(usb.value->size(), 1);
        QCOMPARE(usb.value->constFirst().type(), PrinterConnectionType::usb);
        // The host answers a Bluetooth scan with an error: an empty list.
        const auto bluetooth = tasktest::run(service.scanPrinters(PrinterConnectionType::bluetooth), 30000);
        QCOMPARE(bluetooth.value, std::optional<QList<PrinterDevice>>(QList<PrinterDevice>()));
        // No printer connected: the test page is not printed.
        QCOMPARE(tasktest::run(service.testPrint(), 30000).value, std::optional<bool>(false));
    }

private:
    std::unique_ptr<testsupport::TempDataFolder> m_folder;
    std::shared_ptr<ScriptedPrinterSdk> m_sdk;
    std::unique_ptr<ChannelFixture> m_channel;
    std::unique_ptr<PrintSettingsProvider> m_settings;
    std::unique_ptr<PrinterProvider> m_printers;
};

QTEST_MAIN(TstPrintPaths)
#include "tst_print_paths.moc"
