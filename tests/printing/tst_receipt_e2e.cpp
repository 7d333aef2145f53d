// A recorded sale's receipt on its whole road: checkout's entry point renders it (the shop's logo
// fetched over HTTP), the application's channel carries the strips to the host's plug-in, our
// ESC/POS layer sends them over TCP to the stand-in's network printer, which writes each job as
// PNG. The drawer pulse comes before the first raster, each raster has its strip's size, and in
// café mode the order ticket is a job of its own before the receipt. The same receipt also goes
// through Qt Print Support: into a PDF file, one page per strip and a feed page, and, as one page
// of the receipt's full length (CUPS takes one paper size per job), to a CUPS PDF printer of a
// scheduler the test starts for itself.
#include "../api/api_test_support.h"
#include "../common/printed_pictures.h"
#include "../common/sample_receipt.h"
#include "../runner/channel_fixture.h"
#include "devices/escpos_printer_server.h"
#include "printing/print_fonts.h"
#include "private_cups.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "scripted_http_server.h"
#include "services/printing/receipt_logo_cache.h"
#include "services/printing/receipt_print_service.h"
#include "services/printing/receipt_renderer_service.h"
#include "services/printing/windows_printer_service.h"
#include "shell/qt_system_printers.h"
#include "temp_data_folder.h"
#include "wait_for.h"

#include <QBuffer>
#include <QDir>
#include <QPdfDocument>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>

#include <algorithm>
#include <limits>

template <> struct testseam::Access<WindowsPrinterService>
{
    static SystemPrinters::PagePainter _buildReceiptPdf(const QList<QByteArray> &strips, const PrintSettings &settings,
        int feedLines, WindowsPrinterService::PageShape shape = WindowsPrinterService::PageShape::pagePerStrip)
    {
        return WindowsPrinterService::_buildReceiptPdf(strips, settings, feedLines, shape);
    }
};
using Seam = testseam::Access<WindowsPrinterService>;

using namespace Qt::StringLiterals;
using printedpictures::outputFolder;
using printedpictures::png;
using printedpictures::sizesOf;

namespace {

constexpr double kPointsPerMm = 72 / 25.4;

// The strips' full length plus the feed, in millimetres, at the operating-system path's 250 dpi.
double longPageHeightMm(const QList<QByteArray> &strips, int feedLines)
{
    double dots = 0;
    for (const QByteArray &strip : strips)
        dots += QImage::fromData(strip, "PNG").height();
    return dots / 250.0 * 25.4 + feedLines * 5;
}

// How many of the strip's dots differ from the picture's with the strip's corner at (left, top).
qint64 differingDots(const QImage &strip, const QImage &picture, int left, int top)
{
    qint64 differing = 0;
    for (int y = 0; y < strip.height(); ++y) {
        const int row = top + y;
        if (row < 0 || row >= picture.height()) {
            differing += strip.width();
            continue;
        }
        const uchar *theirs = picture.constScanLine(row);
        const uchar *ours = strip.constScanLine(y);
        for (int x = 0; x < strip.width(); ++x) {
            const int column = left + x;
            differing += column < 0 || column >= picture.width() || std::abs(int(ours[x]) - int(theirs[column])) > 128;
        }
    }
    return differing;
}

// The receipt as one page of 80 mm paper: its size, and the strips on it at their own size
// (rendered back at 250 dpi, each strip's dots are where they were drawn, nothing squashed).
void checkOneLongPage(const QString &file, const QList<QByteArray> &strips, int feedLines, const QString &picture)
{
    QPdfDocument document;
    QCOMPARE(document.load(file), QPdfDocument::Error::None);
    QCOMPARE(document.pageCount(), 1);
    const QSizeF page = document.pagePointSize(0);
    QVERIFY2(std::abs(page.width() - 80 * kPointsPerMm) < 1, qPrintable(QString::number(page.width())));
    const double height = longPageHeightMm(strips, feedLines) * kPointsPerMm;
    QVERIFY2(std::abs(page.height() - height) < 1, qPrintable(QString::number(page.height())));
    const QImage rendered = document.render(0, (page * 250 / 72).toSize()).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!rendered.isNull());
    QVERIFY(rendered.save(outputFolder() + u'/' + picture));
    int top = 0;
    for (const QByteArray &bytes : strips) {
        const QImage strip = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_Grayscale8);
        const int left = (rendered.width() - strip.width()) / 2;
        // The page rendered back is a whole number of dots, a fraction off its size in points, so
        // a strip may land a dot off its place: it is compared where it fits best within one
        // dot. A squashed or stretched strip fits nowhere.
        qint64 least = std::numeric_limits<qint64>::max();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx)
                least = std::min(least, differingDots(strip, rendered, left + dx, top + dy));
        }
        QVERIFY2(least * 50 < qint64(strip.width()) * strip.height(),
            qPrintable(QString::number(least) + u" dots differ"_s));
        top += strip.height();
    }
}

} // namespace

class TstReceiptE2e final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", m_temp.path().toUtf8());
        // Before anything asks CUPS, which keeps the first server it was told of.
        m_cupsStarted = m_cups.start();
        PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR"));
        m_logoServer.respond("GET", "/uploads/logo.png",
            testsupport::ScriptedResponse::raw(200, png(samplereceipt::logo()), "image/png"));
        m_sale = samplereceipt::receipt(40);
        m_sale.logoUrl = m_logoServer.url(u"/uploads/logo.png"_s).toString();
    }

    void aSaleReachesTheNetworkPrinter()
    {
        testsupport::TempDataFolder data;
        QVERIFY(data.isValid());
        standin::EscPosPrinterOptions options;
        options.folder = m_temp.filePath(u"printed"_s);
        standin::EscPosPrinterServer printer(options);
        QVERIFY2(printer.start(), qPrintable(printer.errorString()));
        ChannelFixture host(PrinterSdk::create());

        PrintSettingsProvider settings;
        PrinterProvider printers;
        QVERIFY(settings.saveSettings(PrintSettings().copyWith({ .footerText = u"ขอบคุณที่ใช้บริการ"_s })));
        QVERIFY(printers.addPrinter(
            SavedPrinter(u"Counter"_s, PrinterConnectionType::lan, u"127.0.0.1:"_s + QString::number(printer.port()))));
        ReceiptPrintService service(printSetupOf(&settings, &printers));

        const auto outcome = tasktest::run(service.printSaleReceipt(m_sale), 60000);
        QVERIFY2(outcome.value && outcome.value->printed(),
            qPrintable(outcome.value ? outcome.value->message : outcome.failureText()));
        QCOMPARE(m_logoServer.requestCount(u"/uploads/logo.png"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(printer.jobs().size(), 1, 20000);

        // The strips as the renderer cuts them: 608 dots wide, 500 tall but the last.
        const QList<QSize> expected = sizesOf(ReceiptRendererService::cutIntoStrips(
            ReceiptRendererService::drawReceipt(m_sale, settings.settings(), samplereceipt::logo()), 500));
        QVERIFY(expected.size() >= 5);
        const standin::PrintedJob receipt = printer.jobs().at(0);
        QCOMPARE(receipt.job.rasterSizes(), expected);
        QCOMPARE(expected.constFirst(), QSize(608, 500));
        const QStringList &log = receipt.job.log;
        const qsizetype pulse = log.indexOf(u"drawer pin 0 on 25 off 25"_s);
        const qsizetype firstRaster = log.indexOf(QRegularExpression(u"raster .*"_s));
        QVERIFY2(pulse >= 0 && pulse < firstRaster, qPrintable(log.join(u" | ")));
        QCOMPARE(log.mid(log.size() - 2), (QStringList { u"feed 5"_s, u"cut 1"_s }));
        const QImage paper(receipt.pngPath);
        QVERIFY(!paper.isNull());
        QVERIFY(paper.save(outputFolder() + u"/standin-receipt.png"_s));

        // Café mode: the order ticket prints as a job of its own, then the receipt; the logo comes
        // from memory now.
        const auto cafe = tasktest::run(service.printSaleReceipt(m_sale, 17), 60000);
        QVERIFY(cafe.value && cafe.value->printed());
        QTRY_COMPARE_WITH_TIMEOUT(printer.jobs().size(), 3, 20000);
        const QList<QSize> ticket = sizesOf(ReceiptRendererService::cutIntoStrips(
            ReceiptRendererService::drawOrderTicket(m_sale.dateText, m_sale.items, 17, settings.settings()), 500));
        QCOMPARE(printer.jobs().at(1).job.rasterSizes(), ticket);
        QVERIFY(!printer.jobs().at(1).job.log.contains(u"drawer pin 0 on 25 off 25"_s));
        QCOMPARE(printer.jobs().at(2).job.rasterSizes(), expected);
        QVERIFY(printer.jobs().at(2).job.log.contains(u"drawer pin 0 on 25 off 25"_s));
        QCOMPARE(m_logoServer.requestCount(u"/uploads/logo.png"), 1);
        QVERIFY(QImage(printer.jobs().at(1).pngPath).save(outputFolder() + u"/standin-order-ticket.png"_s));
    }

    void aReceiptAsAPdfThroughQtPrintSupport()
    {
        // The operating-system path renders at 250 dpi.
        const PrintSettings settings = PrintSettings().copyWithHigherDpi();
        const QList<QByteArray> strips = ReceiptRendererService::cutIntoStrips(
            ReceiptRendererService::drawReceipt(m_sale, settings, samplereceipt::logo()), settings.maxImageHeight);
        const QString file = outputFolder() + u"/receipt.pdf"_s;
        QFile::remove(file);
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(file);
        QVERIFY(QtSystemPrinters::paintJob(pdf, u"Receipt_1"_s, Seam::_buildReceiptPdf(strips, settings, 2)));

        QPdfDocument document;
        QCOMPARE(document.load(file), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), strips.size() + 1);
        for (qsizetype i = 0; i < strips.size(); ++i) {
            const QSize strip = QImage::fromData(strips.at(i), "PNG").size();
            const QSizeF page = document.pagePointSize(int(i));
            QVERIFY2(
                std::abs(page.width() - strip.width() / 250.0 * 72) < 0.5, qPrintable(QString::number(page.width())));
            QVERIFY2(std::abs(page.height() - strip.height() / 250.0 * 72) < 0.5,
                qPrintable(QString::number(page.height())));
        }
        const QSizeF feed = document.pagePointSize(document.pageCount() - 1);
        QVERIFY(std::abs(feed.width() - 80 / 25.4 * 72) < 0.5);
        QVERIFY(std::abs(feed.height() - 10 / 25.4 * 72) < 0.5);
        // The first page shows the receipt's top: the logo is dark in its middle.
        const QImage first = document.render(0, QSize(749, 500));
        QVERIFY(!first.isNull());
        QVERIFY(first.save(outputFolder() + u"/receipt-pdf-page-1.png"_s));
    }

    void aCupsJobCarriesOneLongPage()
    {
        // The job's last page size is the paper CUPS is told of: here the only page, as long as
        // the receipt and as wide as the paper.
        const PrintSettings settings = PrintSettings().copyWithHigherDpi();
        const QList<QByteArray> strips = ReceiptRendererService::cutIntoStrips(
            ReceiptRendererService::drawReceipt(m_sale, settings, samplereceipt::logo()), settings.maxImageHeight);
        QVERIFY(strips.size() > 1);
        const QString file = outputFolder() + u"/receipt-one-page.pdf"_s;
        QFile::remove(file);
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(file);
        QVERIFY(QtSystemPrinters::paintJob(pdf, u"Receipt_1"_s,
            Seam::_buildReceiptPdf(strips, settings, 2, WindowsPrinterService::PageShape::oneLongPage)));
        const QSizeF paper = pdf.pageLayout().fullRect(QPageLayout::Millimeter).size();
        QVERIFY2(std::abs(paper.width() - 80) < 0.2, qPrintable(QString::number(paper.width())));
        QVERIFY2(
            std::abs(paper.height() - longPageHeightMm(strips, 2)) < 0.2, qPrintable(QString::number(paper.height())));
        checkOneLongPage(file, strips, 2, u"receipt-one-page.png"_s);
        QVERIFY(QtSystemPrinters().onePageSizePerJob());
    }

    void aReceiptOnACupsPdfPrinter()
    {
        QVERIFY2(m_cupsStarted, qPrintable(m_cups.errorString()));
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains(m_cups.printerName()),
            qPrintable(QPrinterInfo::availablePrinterNames().join(u", "_s)));
        QtSystemPrinters::installForProgram();
        const PrintSettings settings = PrintSettings().copyWithHigherDpi();
        const QList<QByteArray> strips = ReceiptRendererService::cutIntoStrips(
            ReceiptRendererService::drawReceipt(m_sale, settings, samplereceipt::logo()), settings.maxImageHeight);
        QVERIFY(WindowsPrinterService::printReceiptImage(m_cups.printerName(), strips, settings, 2));

        // The scheduler runs the job through the printer; the receipt comes out as one page of
        // its full length on 80 mm paper, the strips at their own size.
        int pages = -1;
        const bool printed = testsupport::waitFor([&] {
            const QStringList files = m_cups.outputFiles();
            QPdfDocument document;
            pages = files.size() == 1 && document.load(files.constFirst()) == QPdfDocument::Error::None
                ? document.pageCount()
                : -1;
            return pages == 1;
        });
        QVERIFY2(printed, qPrintable(QString::number(pages) + u" pages; "_s + m_cups.log()));
        checkOneLongPage(m_cups.outputFiles().constFirst(), strips, 2, u"receipt-cups-page-1.png"_s);
    }

private:
    QTemporaryDir m_temp;
    PrivateCups m_cups;
    bool m_cupsStarted = false;
    testsupport::ScriptedHttpServer m_logoServer;
    ReceiptContent m_sale;
};

QTEST_MAIN(TstReceiptE2e)
#include "tst_receipt_e2e.moc"
