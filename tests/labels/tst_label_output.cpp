// Label output: the pictures' sizes by label size and columns, the barcode symbology chosen by
// the text and read back from the drawn label, the text drawn where no symbol can be made; the
// paper sizes handed to the printer step; print runs (copies with their pause, the pictures
// deleted after their print, kept after a failure), the checks and the failures' wording in both
// modes; the TSPL texts; the printer list; and the system printers' runner filling the page.
#include "../common/await_task.h"
#include "recording_label_runner.h"
#include "store_fixture.h"

#include "printing/label_images.h"
#include "printing/label_tspl.h"
#include "printing/print_fonts.h"
#include "services/labels/label_barcode_service.h"
#include "services/printing/system_printers.h"

#include <QPdfDocument>
#include <QPdfWriter>
#include <QTest>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

using namespace Qt::StringLiterals;
using awaittest::finish;
using testsupport::waitFor;

namespace {

// The sizes are texts, as the settings hold them, so a test can pass fractions or unreadable
// values. The printer name is filled in because the service refuses settings that lack what it
// needs.
LabelPrinterSettings settingsOf(const QString &width, const QString &height, int columns)
{
    LabelPrinterSettings settings;
    settings.printerName = u"Label Printer"_s;
    settings.labelWidth = width;
    settings.labelHeight = height;
    settings.columns = columns;
    return settings;
}

// Starts from the 40 x 30 mm settings and switches the mode. The size and the columns survive
// copyWith, as the SIZE lines in tsplTexts show.
LabelPrinterSettings tsplSettings(int columns = 1)
{
    return settingsOf(u"40"_s, u"30"_s, columns)
        .copyWith(std::nullopt, std::nullopt, std::nullopt, PrintMode::tspl, std::optional(u"10.0.0.5"_s));
}

Product product(const QString &name, std::optional<QString> barcode, double price)
{
    Product p;
    p.id = 7;
    p.name = name;
    p.barcode = std::move(barcode);
    p.price = price;
    return p;
}

// The productId matches the id that product() sets, so the two can be passed together as a unit
// and its product.
ProductPackaging unit(const QString &name, std::optional<QString> barcode)
{
    ProductPackaging u;
    u.id = 3;
    u.productId = 7;
    u.name = name;
    u.quantityPerPackage = 12;
    u.pricePerPackage = 270;
    u.barcode = std::move(barcode);
    return u;
}

// The linear barcode in a picture, read as a scanner would: its text and format's name.
std::pair<QString, QString> readBarcode(const QImage &picture)
{
    // ZXing is told below to expect one brightness byte per pixel, which is what this format
    // holds.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels, so the grey image must stay alive until the read is done. The
    // line length is passed because QImage pads each row to a multiple of four bytes: a 325 pixel
    // wide picture has rows of 328 bytes.
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    // Limited to the three symbologies the labels use. When none is found the text comes back
    // empty, which unencodableBarcodeIsWrittenAsText relies on.
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::Code128);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return { QString::fromStdString(result.text()), QString::fromStdString(ZXing::ToString(result.format())) };
}

// Prints into a PDF file, as a spooler handed a PDF would, recording its page.
class PagePrinters final : public SystemPrinters
{
public:
    explicit PagePrinters(QString file)
        : pdfFile(std::move(file))
    {
    }
    QStringList printerNames() const override { return { u"Label Printer"_s }; }
    // Accepts whatever printer name it is given and hands the painter a PDF writer. The result is
    // the painter's own, so a painting that fails is passed on as a failed print.
    bool print(const QString &, const QString &, const PagePainter &pages) override
    {
        QPdfWriter writer(pdfFile);
        writer.setResolution(203);
        const bool painted = pages(writer);
        // Read after painting, because the writer is created without a page size and the painter
        // is what sets it. Read earlier, this would be the writer's default page.
        pageInches = writer.pageLayout().fullRect(QPageLayout::Inch).size();
        return painted;
    }
    QString pdfFile;
    QSizeF pageInches;
};

} // namespace

// The picture and TSPL tests call their builders directly; the print runs go through the service
// with a recording runner. The last test uses the program's own runner and prints into a PDF.
class TestLabelOutput final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR")); }
    // Restores the short timings before every test and data row, since copiesRunOneAfterAnother
    // raises both and they are static.
    void init()
    {
        LabelBarcodeService::setCopyPauseMs(1);
        LabelBarcodeService::setImageLifetimeMs(1);
    }

    // ---- Pictures
    void pictureSizes_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSize>("size");
        // Pictures have 8 pixels per millimetre: 40 * 8 = 320 and 30 * 8 = 240.
        QTest::newRow("default") << u"40"_s << u"30"_s << 1 << QSize(320, 240);
        // Columns stand side by side with 4 mm between them: 40 + 4 + 40 = 84 mm, and 84 * 8 = 672
        // pixels. Three columns have two gaps, 128 mm in all, which gives 1024.
        QTest::newRow("two columns") << u"40"_s << u"30"_s << 2 << QSize(672, 240);
        QTest::newRow("three columns") << u"40"_s << u"30"_s << 3 << QSize(1024, 240);
        // 40.7 * 8 = 325.6, cut to 325. The cut comes after the multiplication; cutting the
        // millimetres first would give 320.
        QTest::newRow("fraction cut") << u"40.7"_s << u"30"_s << 1 << QSize(325, 240);
        // A size that cannot be read falls back to 40 x 30 mm rather than failing.
        QTest::newRow("unreadable size") << u"abc"_s << u"x"_s << 1 << QSize(320, 240);
    }
    void pictureSizes()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, columns);
        const LabelPrinterSettings settings = settingsOf(width, height, columns);
        // The product, packaging and test pictures must agree in size, because the same paper size
        // is worked out from the settings for whichever is printed.
        QTEST(LabelImages::productImage(u"8850123456787"_s, u"Milk"_s, settings, 25).size(), "size");
        QTEST(LabelImages::packagingImage(u"8850123456787"_s, u"Box"_s, u"Milk"_s, settings, 25).size(), "size");
        QTEST(LabelImages::testImage(settings).size(), "size");
    }

    // Zero columns leave nothing to draw, and the builder throws an AppError instead of returning
    // an empty picture.
    void noColumnsIsAFailure()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, LabelImages::testImage(settingsOf(u"40"_s, u"30"_s, 0)));
    }

    // The expected module count doubles as a switch: a positive number must match exactly, and -1
    // means the text can be encoded but its exact length is not checked.
    void symbologyByText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("symbology");
        QTest::addColumn<int>("modules"); // 0: cannot be encoded
        const int ean13 = int(LabelImages::Symbology::ean13), ean8 = int(LabelImages::Symbology::ean8),
                  code128 = int(LabelImages::Symbology::code128);
        // An EAN-13 has 95 modules: 3 for the start guard, 42 for six digits, 5 in the middle, 42
        // for the other six and 3 at the end.
        QTest::newRow("EAN-13") << u"8850123456787"_s << ean13 << 95;
        // The check digit for 885012345678 is 7, so a final 9 is wrong. Thirteen digits still
        // select EAN-13, and the encoding then fails; there is no fallback to Code 128.
        QTest::newRow("EAN-13 wrong check digit") << u"8850123456789"_s << ean13 << 0;
        // 67 modules: 3 + 28 + 5 + 28 + 3, with four digits on each side. The digits 1234567 call
        // for the check digit 0, so the 8 in the next row fails.
        QTest::newRow("EAN-8") << u"12345670"_s << ean8 << 67;
        QTest::newRow("EAN-8 wrong check digit") << u"12345678"_s << ean8 << 0;
        // Twelve digits are neither EAN length, so they are encoded as Code 128.
        QTest::newRow("12 digits") << u"885012345678"_s << code128 << -1;
        QTest::newRow("serial") << u"SN-0001"_s << code128 << -1;
        QTest::newRow("no barcode") << u"NO-BARCODE"_s << code128 << -1;
        // Code 128 is the choice for whatever is not an EAN, but it has no Thai letters, so the
        // symbology is chosen and the encoding still fails.
        QTest::newRow("Thai") << u"นม"_s << code128 << 0;
    }
    void symbologyByText()
    {
        QFETCH(QString, text);
        QFETCH(int, modules);
        QTEST(int(LabelImages::symbologyFor(text)), "symbology");
        QString failure;
        const QList<bool> drawn = LabelImages::barcodeModules(text, &failure);
        // An encoding failure is reported in two ways at once, an empty module list and a reason,
        // and both are required.
        if (modules == 0) {
            QVERIFY(drawn.isEmpty());
            QVERIFY(!failure.isEmpty());
        } else if (modules > 0) {
            QCOMPARE(drawn.size(), modules);
        } else {
            QVERIFY(drawn.size() > 20);
        }
        if (!drawn.isEmpty()) // no quiet zone: the symbol starts and ends with a bar
            QVERIFY(drawn.first() && drawn.last());
    }

    void drawnBarcodesScanBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::newRow("EAN-13") << u"8850123456787"_s << u"EAN-13"_s;
        QTest::newRow("EAN-8") << u"12345670"_s << u"EAN-8"_s;
        QTest::newRow("Code 128") << u"NO-BARCODE"_s << u"Code128"_s;
        QTest::newRow("Code 128 digits") << u"885012345678"_s << u"Code128"_s;
    }
    // Draws each text on a product and a packaging label and reads it back with an independent
    // library, so a fault shared by the encoder and the drawing would show. The 60 x 40 mm label
    // gives the bars more pixels than the default size.
    void drawnBarcodesScanBack()
    {
        QFETCH(QString, text);
        const LabelPrinterSettings settings = settingsOf(u"60"_s, u"40"_s, 1);
        const auto [read, format] = readBarcode(LabelImages::productImage(text, u"Milk"_s, settings, 25));
        QCOMPARE(read, text);
        QTEST(format, "format");
        QCOMPARE(readBarcode(LabelImages::packagingImage(text, u"Box"_s, u"Milk"_s, settings, 25)).first, text);
    }

    // A wrong check digit must not stop the label: the picture is still made, one error line is
    // logged and the number is written where the bars would be.
    void unencodableBarcodeIsWrittenAsText()
    {
        storetest::StoreFixture fixture; // captures the console
        const QImage label
            = LabelImages::productImage(u"8850123456789"_s, u"Milk"_s, settingsOf(u"40"_s, u"30"_s, 1), 25);
        QCOMPARE(readBarcode(label).first, QString());
        QCOMPARE(storetest::linesStartingWith(u"❌ [LabelBarcodeService] Barcode generation error: "_s).size(), 1);
        // The text stands in the barcode's box: dark pixels in its middle band.
        int dark = 0;
        // Counts pixels darker than mid grey in rows 100 to 139 of the 240 pixel high label, over
        // its full width. Requiring more than 20 keeps a few stray dots from passing for text.
        for (int y = 100; y < 140; ++y)
            for (int x = 0; x < label.width(); ++x)
                dark += qGray(label.pixel(x, y)) < 128;
        QVERIFY(dark > 20);
    }

    void truncatesLongNames()
    {
        // The limit includes the dots: 31 letters become 27 plus three dots, 30 in all, while
        // exactly 30 stay whole. The TSPL cut below follows the same rule with a limit of 25, so
        // 26 letters become 22 plus the dots.
        QCOMPARE(LabelImages::_truncateText(u"a"_s.repeated(31), 30), u"a"_s.repeated(27) + u"..."_s);
        QCOMPARE(LabelImages::_truncateText(u"a"_s.repeated(30), 30), u"a"_s.repeated(30));
        QCOMPARE(LabelTspl::cut(u"b"_s.repeated(26)), u"b"_s.repeated(22) + u"..."_s);
        QCOMPARE(LabelTspl::cut(u"b"_s.repeated(25)), u"b"_s.repeated(25));
    }

    void paperSizes_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSize>("hundredths");
        // The width covers both columns and the gap: 84 / 25.4 * 100 = 330.7, rounded up to 331,
        // where cutting would give 330. The height is 118.11, so 118.
        QTest::newRow("40x30, two columns") << u"40"_s << u"30"_s << 2 << QSize(331, 118);
        // The fraction counts here: 40.5 / 25.4 * 100 = 159.45 gives 159, while 40 mm alone would
        // give 157.
        QTest::newRow("40.5x25") << u"40.5"_s << u"25"_s << 1 << QSize(159, 98);
        QTest::newRow("40x30") << u"40"_s << u"30"_s << 1 << QSize(157, 118);
    }
    void paperSizes()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, columns);
        QTEST(LabelBarcodeService::paperHundredths(settingsOf(width, height, columns)), "hundredths");
    }

    // ---- Print runs
    void copiesRunOneAfterAnother()
    {
        labeltest::RunnerScope printers;
        // Long enough to be measured between the copies, with a picture lifetime beyond it. The
        // next init() sets both back to 1 ms.
        LabelBarcodeService::setCopyPauseMs(100);
        LabelBarcodeService::setImageLifetimeMs(400);
        const auto run = finish(LabelBarcodeService::printProductBarcode(
            product(u"Milk"_s, u"8850123456787"_s, 25), 3, settingsOf(u"40"_s, u"30"_s, 2)));
        QVERIFY(!run.failure);
        const auto &jobs = printers.runner->jobs;
        QCOMPARE(jobs.size(), 3);
        QStringList paths;
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            // The runner looked for the file when the job arrived, so this holds even though the
            // file may have been deleted since.
            QVERIFY(jobs[i].fileExisted);
            QCOMPARE(jobs[i].job.printerName, u"Label Printer"_s);
            QCOMPARE(QSize(jobs[i].job.paperWidth, jobs[i].job.paperHeight), QSize(331, 118));
            QCOMPARE(jobs[i].image.size(), QSize(672, 240));
            QVERIFY(QFileInfo(jobs[i].job.imagePath).fileName().startsWith(u"barcode_"_s));
            QVERIFY(jobs[i].job.imagePath.endsWith(u".png"_s));
            // The runner takes endedMs on entry to a job, so the difference is from start to
            // start. Asking for 95 rather than 100 leaves room for timer imprecision.
            if (i > 0)
                QVERIFY2(jobs[i].endedMs - jobs[i - 1].endedMs >= 95, "copies are 100 ms apart");
            paths << jobs[i].job.imagePath;
        }
        // Each copy needs a picture file of its own; with a shared name, deleting the file of one
        // copy could take it from another.
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 3);
        // Deletion comes some time after each print, so the test waits until the last of the files
        // has gone.
        QVERIFY(waitFor([&] {
            return std::none_of(paths.begin(), paths.end(), [](const QString &p) { return QFile::exists(p); });
        }));
    }

    void packagingLabelsCarryTheUnitsBarcode()
    {
        labeltest::RunnerScope printers;
        const auto run = finish(LabelBarcodeService::printPackagingBarcode(unit(u"Box of 12"_s, u"12345670"_s),
            product(u"Milk"_s, u"8850123456787"_s, 25), 2, settingsOf(u"40"_s, u"30"_s, 1)));
        QVERIFY(!run.failure);
        QCOMPARE(printers.runner->jobs.size(), 2);
        QVERIFY(QFileInfo(printers.runner->jobs[0].job.imagePath).fileName().startsWith(u"packaging_barcode_"_s));
        // Doubling the 320 x 240 picture gives the narrow bars more pixels to be read from. The
        // text must be the unit's barcode, not the product's 8850123456787.
        QCOMPARE(readBarcode(printers.runner->jobs[0].image.scaled(640, 480)).first, u"12345670"_s);
    }

    void productWithoutBarcodePrintsNoBarcode()
    {
        labeltest::RunnerScope printers;
        QVERIFY(!finish(LabelBarcodeService::printProductBarcode(
                            product(u"Bread"_s, std::nullopt, 12), 1, settingsOf(u"60"_s, u"40"_s, 1)))
                     .failure);
        // A product without a barcode is not refused: its label carries the text NO-BARCODE as a
        // real symbol that scans.
        QCOMPARE(readBarcode(printers.runner->jobs.at(0).image).first, u"NO-BARCODE"_s);
    }

    // Rows that break several rules at once fix the order of the checks. Invalid settings with
    // count 0 report the settings, and count 0 with both barcodes missing reports the count, so
    // the order is settings, count, barcodes.
    void refusedRequests_data()
    {
        QTest::addColumn<int>("operation"); // 0 product, 1 packaging, 2 test
        QTest::addColumn<bool>("validSettings");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("productBarcode");
        QTest::addColumn<bool>("unitBarcode");
        QTest::addColumn<QString>("message");
        QTest::newRow("product, invalid settings")
            << 0 << false << 0 << true << true << u"Exception: การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"_s;
        QTest::newRow("product, count 0") << 0 << true << 0 << true << true << u"Exception: จำนวนที่พิมพ์ต้องมากกว่า 0"_s;
        QTest::newRow("product, negative count")
            << 0 << true << -2 << true << true << u"Exception: จำนวนที่พิมพ์ต้องมากกว่า 0"_s;
        QTest::newRow("packaging, invalid settings")
            << 1 << false << 1 << false << false << u"Exception: การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"_s;
        QTest::newRow("packaging, count 0") << 1 << true << 0 << false << false << u"Exception: จำนวนที่พิมพ์ต้องมากกว่า 0"_s;
        QTest::newRow("packaging, product without barcode")
            << 1 << true << 1 << false << true << u"Exception: สินค้าต้องมีบาร์โค้ดก่อนจึงจะพิมพ์ packaging barcode ได้"_s;
        QTest::newRow("packaging, unit without barcode")
            << 1 << true << 1 << true << false << u"Exception: Packaging \"Box of 12\" ต้องมีบาร์โค้ดก่อนจึงจะพิมพ์ได้"_s;
        QTest::newRow("test, invalid settings")
            << 2 << false << 1 << true << true << u"Exception: การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"_s;
    }
    void refusedRequests()
    {
        QFETCH(int, operation);
        QFETCH(bool, validSettings);
        QFETCH(int, count);
        QFETCH(bool, productBarcode);
        QFETCH(bool, unitBarcode);
        labeltest::RunnerScope printers;
        // Default settings serve as the invalid ones.
        const LabelPrinterSettings settings = validSettings ? settingsOf(u"40"_s, u"30"_s, 1) : LabelPrinterSettings();
        const Product milk = product(u"Milk"_s, productBarcode ? std::optional(u"8850123456787"_s) : std::nullopt, 25);
        const ProductPackaging box = unit(u"Box of 12"_s, unitBarcode ? std::optional(u"12345670"_s) : std::nullopt);
        std::optional<QString> failure;
        if (operation == 0)
            failure = finish(LabelBarcodeService::printProductBarcode(milk, count, settings)).failure;
        else if (operation == 1)
            failure = finish(LabelBarcodeService::printPackagingBarcode(box, milk, count, settings)).failure;
        else
            failure = finish(LabelBarcodeService::printTest(settings)).failure;
        // A run that did not fail gives an empty text here, which matches none of the messages, so
        // an accepted request fails the row.
        QTEST(failure.value_or(QString()), "message");
        QVERIFY(printers.runner->jobs.isEmpty());
    }

    void failedScriptKeepsItsPictureAndStopsTheRun_data()
    {
        QTest::addColumn<bool>("packaging");
        QTest::addColumn<QString>("words");
        QTest::newRow("product") << false << u"การพิมพ์ล้มเหลว: "_s;
        QTest::newRow("packaging") << true << u"การพิมพ์ packaging label ล้มเหลว: "_s;
    }
    // Asks for four copies with a printer that answers an error. The first failure must end the
    // run, and its picture must stay on disk.
    void failedScriptKeepsItsPictureAndStopsTheRun()
    {
        QFETCH(bool, packaging);
        QFETCH(QString, words);
        labeltest::RunnerScope printers;
        printers.runner->exitCode = 1;
        printers.runner->errorText = u"unknown printer"_s;
        const Product milk = product(u"Milk"_s, u"8850123456787"_s, 25);
        const LabelPrinterSettings settings = settingsOf(u"40"_s, u"30"_s, 1);
        const auto run = packaging
            ? finish(LabelBarcodeService::printPackagingBarcode(unit(u"Box"_s, u"12345670"_s), milk, 4, settings))
            : finish(LabelBarcodeService::printProductBarcode(milk, 4, settings));
        // The middle words depend on the operation, while the rest of the chain, from the Windows
        // printer step to the runner's error text, is the same for both.
        QCOMPARE(run.failure,
            std::optional(u"Exception: "_s + words
                + u"Exception: Failed to print with Windows printer: Exception: Print command failed: unknown printer"_s));
        QCOMPARE(printers.runner->jobs.size(), 1);
        const QString kept = printers.runner->jobs[0].job.imagePath;
        // The picture lifetime is 1 ms in this test, so a deletion that had been scheduled would
        // be done well within the 100 ms.
        QVERIFY(testsupport::holdsFor([&] { return QFile::exists(kept); }, 100));
        // The service keeps the file after a failure, so the test has to remove it itself.
        QFile::remove(kept);
    }

    // In TSPL mode a run passes the checks and then fails at sending, whatever the count. The
    // packaging run has a prefix of its own, and the Windows printer step gets no job in either
    // case.
    void tsplRunsStopAtTheSendStep()
    {
        labeltest::RunnerScope printers;
        const Product milk = product(u"Milk"_s, u"8850123456787"_s, 25);
        const QString cause = u"Exception: TSPL mode is designed for mobile platforms (Android/iOS)"_s;
        QCOMPARE(finish(LabelBarcodeService::printProductBarcode(milk, 5, tsplSettings())).failure,
            std::optional(u"Exception: TSPL printing failed: "_s + cause));
        QCOMPARE(
            finish(LabelBarcodeService::printPackagingBarcode(unit(u"Box"_s, u"12345670"_s), milk, 2, tsplSettings()))
                .failure,
            std::optional(u"Exception: TSPL printing packaging label failed: "_s + cause));
        QVERIFY(printers.runner->jobs.isEmpty());
    }

    void tsplTexts()
    {
        // The barcode command names type 128 even for a 13 digit EAN, unlike the drawn pictures,
        // which choose by the text. Prices are written with two decimals.
        QCOMPARE(LabelTspl::productText(u"Milk"_s, u"8850123456787"_s, 25, tsplSettings()),
            u"SIZE 40 mm, 30 mm\nGAP 4 mm, 0 mm\nDIRECTION 0\nCLS\n\n"
            u"TEXT -10,8,\"3\",0,1,1,\"Milk\"\n"
            u"BARCODE -10,30,\"128\",67,1,0,2,2,\"8850123456787\"\n"
            u"TEXT -10,137,\"3\",0,1,1,\"25.00 THB\"\n"
            u"\nPRINT 1\n"_s);
        // SIZE covers both columns, 40 + 4 + 40 = 84 mm, though the pictures' columns become
        // repeated blocks here. The second block is shifted by (40 + 4) * 8 = 352 dots, so x goes
        // from -10 to 342 while every y stays the same.
        QCOMPARE(LabelTspl::packagingText(u"Milk"_s, u"12345670"_s, u"Box of 12"_s, 270.5, tsplSettings(2)),
            u"SIZE 84 mm, 30 mm\nGAP 4 mm, 0 mm\nDIRECTION 0\nCLS\n\n"
            u"TEXT -10,8,\"2\",0,1,1,\"Milk\"\n"
            u"BARCODE -10,30,\"128\",45,1,0,2,2,\"12345670\"\n"
            u"TEXT -10,80,\"2\",0,1,1,\"Box of 12\"\n"
            u"TEXT -10,105,\"3\",0,1,1,\"270.50 THB\"\n"
            u"\n"
            u"TEXT 342,8,\"2\",0,1,1,\"Milk\"\n"
            u"BARCODE 342,30,\"128\",45,1,0,2,2,\"12345670\"\n"
            u"TEXT 342,80,\"2\",0,1,1,\"Box of 12\"\n"
            u"TEXT 342,105,\"3\",0,1,1,\"270.50 THB\"\n"
            u"\nPRINT 1\n"_s);
        // The width of 40.9 mm is written as 40: this text carries whole millimetres, cut and not
        // rounded.
        QCOMPARE(LabelTspl::testText(settingsOf(u"40.9"_s, u"30"_s, 1)),
            u"SIZE 40 mm, 30 mm\nGAP 4 mm, 0 mm\nDIRECTION 0\nCLS\n\n"
            u"TEXT 64,10,\"3\",0,1,1,\"Hello Test\"\n"
            u"TEXT 64,16,\"3\",0,1,1,\"สวัสดี ทดสอบ\"\n"
            u"\nPRINT 1\n"_s);
    }

    void printerList()
    {
        labeltest::RunnerScope printers;
        // The names come with the carriage returns of a Windows listing; they are trimmed, and an
        // entry that is blank after that is left out.
        printers.runner->names = QStringList { u"Printer A\r"_s, u"  "_s, u"Label 1\r"_s };
        QCOMPARE(finish(LabelBarcodeService::getWindowsPrinters()).value,
            std::optional(QStringList { u"Printer A"_s, u"Label 1"_s }));
        // A listing without a result and one that throws both end as an empty list, not as a
        // failure, so a caller need not handle an error.
        printers.runner->names = std::nullopt;
        QCOMPARE(finish(LabelBarcodeService::getWindowsPrinters()).value, std::optional(QStringList()));
        printers.runner->listingThrows = true;
        QCOMPARE(finish(LabelBarcodeService::getWindowsPrinters()).value, std::optional(QStringList()));
    }

    // ---- The program's own printer step
    void systemRunnerPrintsThePaperSize()
    {
        QTemporaryDir folder;
        auto pages = std::make_shared<PagePrinters>(folder.filePath(u"label.pdf"_s));
        // The installed printers are global, so they are taken away again at the end of the test.
        SystemPrinters::install(pages);
        const QString path = folder.filePath(u"label.png"_s);
        const QImage label
            = LabelImages::productImage(u"8850123456787"_s, u"Milk"_s, settingsOf(u"40"_s, u"30"_s, 2), 25);
        QVERIFY(label.save(path));
        SystemLabelJobRunner runner;
        // Calls the runner directly, without the service. The paper is that of two 40 x 30 mm
        // columns: 331 x 118 hundredths, so the PDF page must measure 3.31 x 1.18 inches.
        const auto printed = finish(runner.printImage(LabelPrintJob { path, u"Label Printer"_s, 331, 118 }));
        QCOMPARE(printed.value->exitCode, 0);
        QVERIFY(qAbs(pages->pageInches.width() - 3.31) < 0.01);
        QVERIFY(qAbs(pages->pageInches.height() - 1.18) < 0.01);
        // The picture fills the page: rendered at 203 dpi it is the label again, and scans.
        QPdfDocument document;
        QCOMPARE(document.load(pages->pdfFile), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), 1);
        // 3.31 inches at 203 dpi are 672 pixels and 1.18 inches are 240, the size of the label
        // picture, so the bars come back at about their original width.
        const QImage page = document.render(0, QSize(672, 240));
        QCOMPARE(readBarcode(page).first, u"8850123456787"_s);
        // The outer optional says that the task gave a value, the inner one is the runner's own
        // answer, which can also be no list.
        QCOMPARE(finish(runner.listPrinters()).value, std::optional(std::optional(QStringList { u"Label Printer"_s })));

        // An unknown printer is an ordinary outcome with exit code 1 and an error text that holds
        // its name, not an exception.
        const auto unknown = finish(runner.printImage(LabelPrintJob { path, u"ไม่พบเครื่องพิมพ์"_s, 331, 118 }));
        QCOMPARE(unknown.value->exitCode, 1);
        QVERIFY(unknown.value->errorText.contains(u"ไม่พบเครื่องพิมพ์"_s));
        SystemPrinters::install(nullptr);
        // With the installed printers gone, the same job that succeeded above answers exit code 1.
        QCOMPARE(finish(runner.printImage(LabelPrintJob { path, u"Label Printer"_s, 331, 118 })).value->exitCode, 1);
    }
};

QTEST_MAIN(TestLabelOutput)
#include "tst_label_output.moc"
