// Weight barcodes and the serial-number and weighed-item labels: the 13 digits made from the
// product's barcode, the prefix and the weight, read back by the counter's own reader; the check
// digit and validity; the two pictures' sizes and their barcodes scanned back; the print runs'
// checks, wording and clean-up; the TSPL texts of both kinds.
#include "../common/await_task.h"
#include "../common/barcode_reader.h"
#include "recording_label_runner.h"

#include "core/clock.h"
#include "printing/label_images.h"
#include "printing/label_tspl.h"
#include "printing/print_fonts.h"
#include "providers/selling/scanned_code_resolver.h"
#include "services/labels/label_barcode_service.h"
#include "temp_data_folder.h"
#include "utils/ean13_helper.h"

#include <QTest>

using namespace Qt::StringLiterals;
using awaittest::finish;
using barcodetest::scanAll;

namespace {

// The defaults give one 40 by 30 mm label in Windows mode. Clearing the printer name is enough to
// make this record invalid, which refusedRequests uses.
LabelPrinterSettings weightSettings(const QString &width = u"40"_s, const QString &height = u"30"_s, int columns = 1)
{
    LabelPrinterSettings settings;
    settings.printerName = u"Label Printer"_s;
    settings.labelWidth = width;
    settings.labelHeight = height;
    settings.columns = columns;
    return settings;
}

// The default barcode does not carry its right check digit, which would be 7. The weight barcode
// takes only its last five digits, 56789. Passing std::nullopt gives a product without a barcode.
Product weighed(std::optional<QString> barcode = u"8850123456789"_s, double price = 40)
{
    Product p;
    p.id = 11;
    p.name = u"หมูสับ"_s;
    p.barcode = std::move(barcode);
    p.price = price;
    p.isWeight = true;
    return p;
}

} // namespace

// Barcodes are checked both as digits and as pixels: the pictures are scanned again, so a drawing
// that spoils the bars fails even when the digits handed to it were right.
class TestWeightLabels final : public QObject
{
    Q_OBJECT

    // The printed pictures a run leaves (the last one's deletion is still due at its end) go with it.
    testsupport::TempDataFolder m_folder;

private Q_SLOTS:
    void initTestCase() { PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR")); }
    void init()
    {
        // Both times are static settings of the service, so they are set again before each case.
        // The short lifetime lets a case wait for a picture's deletion.
        LabelBarcodeService::setCopyPauseMs(1);
        LabelBarcodeService::setImageLifetimeMs(1);
    }

    // ---- The weight barcode, and the counter reading it back
    void weightBarcodes_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<double>("kg");
        // Rows with 12 digits leave the check digit open; the row with 13 fixes it as well.
        QTest::addColumn<QString>("code");
        // Prefix 21, the last five digits 56789, then 1.25 kg as 01250 g. The weighted sum of
        // these twelve digits is 80, so the check digit is 0.
        QTest::newRow("example") << u"8850123456789"_s << u"21"_s << 1.25 << u"2156789012500"_s;
        // Only digits count, and short ones are filled with zeros on the left: "ABC-12" gives 12
        // and then 00012.
        QTest::newRow("letters dropped") << u"ABC-12"_s << u"21"_s << 1.0 << u"210001201000"_s;
        QTest::newRow("empty barcode") << QString() << u"21"_s << 1.0 << u"210000001000"_s;
        // The prefix always takes two places: "2" becomes "02", "215" is cut to "21" and an empty
        // one becomes "00".
        QTest::newRow("short prefix padded") << u"56789"_s << u"2"_s << 1.0 << u"025678901000"_s;
        QTest::newRow("long prefix cut") << u"56789"_s << u"215"_s << 1.0 << u"215678901000"_s;
        QTest::newRow("empty prefix") << u"56789"_s << QString() << 1.0 << u"005678901000"_s;
        QTest::newRow("half a gram up") << u"56789"_s << u"21"_s << 0.0005 << u"215678900001"_s;
        // Halves go up, not to the even neighbour: 2.5 g becomes 3 and 0.5 g becomes 1.
        QTest::newRow("2.5 g up") << u"56789"_s << u"21"_s << 0.0025 << u"215678900003"_s;
        QTest::newRow("under half a gram") << u"56789"_s << u"21"_s << 0.0004 << u"215678900000"_s;
        // 120000 g does not fit in five digits, so the weight stops at 99999. The limit with a
        // message to the user lies in printWeightBarcode, not here.
        QTest::newRow("120 kg clamped") << u"56789"_s << u"21"_s << 120.0 << u"215678999999"_s;
    }
    void weightBarcodes()
    {
        QFETCH(QString, barcode);
        QFETCH(QString, prefix);
        QFETCH(double, kg);
        QFETCH(QString, code);
        const QString twelve = code.left(12);
        const QString made = EAN13Helper::generateWeightBarcode(barcode, prefix, kg);
        QCOMPARE(made.left(12), twelve);
        QCOMPARE(made.size(), 13);
        // The check digit must be right in every row, also where the expected code does not name
        // it.
        QVERIFY(EAN13Helper::isValidEAN13(made));
        if (code.size() == 13)
            QCOMPARE(made, code);
    }

    // What the label carries is what the counter charges: its own reader gives back the product
    // code and the weight in whole grams.
    void theCounterReadsTheWeightBack_data()
    {
        QTest::addColumn<double>("kg");
        // The weight read back is the rounded one: 12.3456 kg is written as 12346 g and read as
        // 12.346.
        QTest::addColumn<double>("read");
        QTest::newRow("1.25 kg") << 1.25 << 1.25;
        QTest::newRow("0.0005 kg") << 0.0005 << 0.001;
        QTest::newRow("12.3456 kg") << 12.3456 << 12.346;
        QTest::newRow("99.999 kg") << 99.999 << 99.999;
    }
    void theCounterReadsTheWeightBack()
    {
        QFETCH(double, kg);
        QFETCH(double, read);
        const QString code = EAN13Helper::generateWeightBarcode(u"8850123456789"_s, u"21"_s, kg);
        // The reader needs the prefix the code was made with; here that is 21 on both sides.
        const auto label = ScannedCodeResolver::parseScaleBarcode(code, u"21"_s);
        QVERIFY(label);
        QCOMPARE(label->productBarcode, u"56789"_s);
        // Compared in whole grams, so that tiny floating-point differences do not matter.
        QCOMPARE(qRound64(label->weight * 1000), qRound64(read * 1000));
        // labelWeightKg has to round just as the barcode does, or the weight shown and the weight
        // charged could differ by a gram.
        QCOMPARE(LabelBarcodeService::labelWeightKg(kg), read);
    }

    // A kilogram or gram field counts only when it is all ASCII digits; a sign, a blank or
    // another script's digits make that field 0.
    void weightFieldsAreDigitsOnly_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("kg");
        // The places are two for the prefix, five for the product, two for kilograms, three for
        // grams and one for the check digit: 20 12345 01 250 5 is 1.25 kg.
        QTest::newRow("digits") << u"2012345012505"_s << 1.25;
        // The fields are "+1" and " 50"; neither is all digits, so both count as 0. An ordinary
        // number conversion could accept the sign or the blank.
        QTest::newRow("sign and blank") << u"2012345+1 500"_s << 0.0;
        QTest::newRow("blank before the grams") << u"201234501 505"_s << 1.0;
        QTest::newRow("sign before the grams") << u"201234501+125"_s << 1.0;
        // "-1" counts as 0 kilograms, not as minus one, and the grams 050 still count: 0.05 kg.
        QTest::newRow("minus kilograms") << u"2012345-10500"_s << 0.05;
        QTest::newRow("Thai digits") << u"201234501๒๕๐5"_s << 1.0;
    }
    void weightFieldsAreDigitsOnly()
    {
        QFETCH(QString, code);
        QFETCH(double, kg);
        const auto label = ScannedCodeResolver::parseScaleBarcode(code, u"20"_s);
        // A bad weight field does not refuse the label; the product code is still read and only
        // that part of the weight is lost.
        QVERIFY(label);
        QCOMPARE(label->productBarcode, u"12345"_s);
        QCOMPARE(qRound64(label->weight * 1000), qRound64(kg * 1000));
    }

    void checkDigitsAndValidity()
    {
        QCOMPARE(EAN13Helper::calculateChecksum(u"215678901250"_s), 0);
        // Places are weighted 1 and 3 in turn from the left: 29 + 3 × 28 = 113, and 7 more makes a
        // multiple of ten.
        QCOMPARE(EAN13Helper::calculateChecksum(u"885012345678"_s), 7);
        QVERIFY(EAN13Helper::isValidEAN13(u"8850123456787"_s));
        QVERIFY(!EAN13Helper::isValidEAN13(u"8850123456789"_s));
        // Twelve digits are not a barcode yet, even if they are good input for calculateChecksum.
        QVERIFY(!EAN13Helper::isValidEAN13(u"215678901250"_s));
        QVERIFY(!EAN13Helper::isValidEAN13(u"88501234567A7"_s));
        // Written as try and catch because the message is checked too; QVERIFY_THROWS_EXCEPTION,
        // used below, looks only at the type.
        try {
            EAN13Helper::calculateChecksum(u"123"_s);
            QFAIL("a short code has no check digit");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), u"Exception: Barcode must be 12 digits for checksum calculation"_s);
        }
        // A prefix setting with a letter makes no barcode.
        QVERIFY_THROWS_EXCEPTION(AppError, EAN13Helper::generateWeightBarcode(u"56789"_s, u"2A"_s, 1));
    }

    void texts()
    {
        QCOMPARE(EAN13Helper::formatWeight(0), u"0.000 กก."_s);
        QCOMPARE(EAN13Helper::formatWeight(1.5), u"1.500 กก."_s);
        QCOMPARE(EAN13Helper::formatWeight(12.3456), u"12.346 กก."_s);
        QCOMPARE(EAN13Helper::debugBarcode(u"123"_s), u"Invalid barcode length: 3"_s);
        // The weight is shown both as the raw five digits and in kilograms, so the padding stays
        // visible next to the value.
        QCOMPARE(EAN13Helper::debugBarcode(u"2156789012500"_s),
            u"EAN13 Debug:\n  Full: 2156789012500\n  Prefix: 21\n  Product: 56789\n  Weight: 01250 (1.25 kg)\n"
            "  Checksum: 0\n  Valid: true\n"_s);
        // The year is the Buddhist one, 2025 + 543 = 2568. The day has no leading zero, while
        // hours and minutes keep theirs.
        QCOMPARE(LabelImages::_formatThaiDate(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), u"5 มี.ค. 2568 09:07"_s);
        QCOMPARE(LabelImages::_formatThaiDate(QDateTime(QDate(2026, 12, 31), QTime(23, 59))), u"31 ธ.ค. 2569 23:59"_s);
    }

    // ---- Pictures
    void pictureSizes_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSize>("serial");
        QTest::addColumn<QSize>("weight");
        QTest::newRow("default") << u"40"_s << u"30"_s << 1 << QSize(472, 354) << QSize(240, 180);
        // Columns are 4 mm apart: 3 × 40 + 2 × 4 = 128 mm. The weight picture has 6 pixels per mm,
        // so 768; the serial picture has 300 per inch, so 1511 after the fraction is cut.
        QTest::newRow("three columns") << u"40"_s << u"30"_s << 3 << QSize(1511, 354) << QSize(768, 180);
        QTest::newRow("three wide") << u"100"_s << u"50"_s << 3 << QSize(3637, 590) << QSize(1848, 300);
        // The two pictures treat a fraction of a millimetre differently. The serial one drops it
        // first, so 40.7 gives the 472 pixels of 40 mm; the weight one multiplies first, 40.7 × 6
        // = 244.2, and cuts to 244.
        QTest::newRow("fraction") << u"40.7"_s << u"30"_s << 1 << QSize(472, 354) << QSize(244, 180);
    }
    void pictureSizes()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, columns);
        const LabelPrinterSettings settings = weightSettings(width, height, columns);
        QTEST(LabelImages::serialImage(u"8850123456787"_s, u"Phone"_s, u"SN0001"_s, settings).size(), "serial");
        QTEST(LabelImages::weightImage(u"Pork"_s, settings, u"2156789012500"_s, 50, 1.25).size(), "weight");
    }

    void serialLabelCarriesBothBarcodes()
    {
        // The long Thai name is there to press on the layout: it may not run into either barcode,
        // or the scan would lose one.
        const QImage picture = LabelImages::serialImage(
            u"8850123456787"_s, u"โทรศัพท์มือถือ รุ่นใหม่ล่าสุด"_s, u"SN0008"_s, weightSettings(u"60"_s, u"40"_s, 1));
        QCOMPARE(scanAll(picture), (QStringList { u"8850123456787"_s, u"SN0008"_s }));
    }

    // ---- Print runs
    void weightLabelPrintsTheBarcodeOfTheWholeGrams()
    {
        labeltest::RunnerScope printers;
        const LabelPrinterSettings settings = weightSettings(u"50"_s, u"40"_s, 2);
        // 1.2504 kg is 1250.4 g and rounds to 1250, so the label must carry the same barcode as
        // 1.25 kg.
        const auto run = finish(LabelBarcodeService::printWeightBarcode(weighed(), u"21"_s, settings, 1.2504));
        QVERIFY(!run.failure);
        QCOMPARE(printers.runner->jobs.size(), 1);
        const labeltest::RecordedJob &job = printers.runner->jobs[0];
        // Noted by the runner at the time of the job; the file itself is expected to disappear,
        // which the last check waits for.
        QVERIFY(job.fileExisted);
        QVERIFY(QFileInfo(job.job.imagePath).fileName().startsWith(u"weight_barcode_"_s));
        // The same paper as every kind: 2 × 50 + 4 mm by 40 mm.
        QCOMPARE(QSize(job.job.paperWidth, job.job.paperHeight), QSize(409, 157));
        // Each column carries the same barcode (read one column at a time).
        const int half = job.image.width() / 2;
        QCOMPARE(scanAll(job.image.copy(0, 0, half, job.image.height())), QStringList { u"2156789012500"_s });
        QCOMPARE(scanAll(job.image.copy(half, 0, half, job.image.height())), QStringList { u"2156789012500"_s });
        QVERIFY(testsupport::waitFor([&] { return !QFile::exists(job.job.imagePath); }));
    }

    void serialLabelPrintsOneJob()
    {
        labeltest::RunnerScope printers;
        const auto run
            = finish(LabelBarcodeService::printSerialBarcode(weighed(std::nullopt), u"SN-0001"_s, weightSettings()));
        QVERIFY(!run.failure);
        QCOMPARE(printers.runner->jobs.size(), 1);
        QVERIFY(QFileInfo(printers.runner->jobs[0].job.imagePath).fileName().startsWith(u"serial_barcode_"_s));
        // A product without a barcode does not stop the print: the text NO-BARCODE is drawn as the
        // upper barcode in its place.
        QCOMPARE(scanAll(printers.runner->jobs[0].image), (QStringList { u"NO-BARCODE"_s, u"SN-0001"_s }));
    }

    void refusedRequests_data()
    {
        QTest::addColumn<bool>("serial");
        // Holds the serial number in the serial rows and the prefix in the weight rows; the
        // kilograms matter only to the latter.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("kg");
        QTest::addColumn<bool>("validSettings");
        QTest::addColumn<QString>("message");
        QTest::newRow("serial, no settings") << true << u"SN1"_s << 0.0 << false << u"การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"_s;
        QTest::newRow("empty serial") << true << QString() << 0.0 << true << u"Serial Number ต้องไม่ว่างเปล่า"_s;
        QTest::newRow("weight, no settings") << false << u"21"_s << 1.0 << false << u"การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"_s;
        QTest::newRow("0 kg") << false << u"21"_s << 0.0 << true << u"น้ำหนักต้องมากกว่า 0"_s;
        QTest::newRow("below 0") << false << u"21"_s << -1.0 << true << u"น้ำหนักต้องมากกว่า 0"_s;
        // Over the limit the print is refused with a message, although generateWeightBarcode alone
        // would have clamped the weight to 99.999 kg without a word.
        QTest::newRow("100 kg") << false << u"21"_s << 100.0 << true << u"น้ำหนักต้องไม่เกิน 99.999 กก."_s;
        // A bad prefix passes the checks made up front and fails only when the barcode is made, so
        // its message carries the print run's wrapper, which the other rows do not have.
        QTest::newRow("letter in the prefix")
            << false << u"2A"_s << 1.0 << true
            << u"การพิมพ์บาร์โค้ดน้ำหนักล้มเหลว: Exception: FormatException: Invalid digit \"A\" in 2A5678901000"_s;
    }
    void refusedRequests()
    {
        QFETCH(bool, serial);
        QFETCH(QString, text);
        QFETCH(double, kg);
        QFETCH(bool, validSettings);
        QFETCH(QString, message);
        labeltest::RunnerScope printers;
        LabelPrinterSettings settings = weightSettings();
        if (!validSettings)
            settings.printerName.clear();
        const auto run = serial ? finish(LabelBarcodeService::printSerialBarcode(weighed(), text, settings))
                                : finish(LabelBarcodeService::printWeightBarcode(weighed(), text, settings, kg));
        QCOMPARE(run.failure, std::optional(u"Exception: "_s + message));
        // A refusal has to come before anything is sent to the printer.
        QVERIFY(printers.runner->jobs.isEmpty());
    }

    void failuresCarryTheKindsWords()
    {
        labeltest::RunnerScope printers;
        printers.runner->exitCode = 1;
        printers.runner->errorText = u"unknown printer"_s;
        const QString cause
            = u"Exception: Failed to print with Windows printer: Exception: Print command failed: unknown printer"_s;
        // The cause is the same for both kinds, and only the words in front of it tell the user
        // which label failed.
        const auto serial = finish(LabelBarcodeService::printSerialBarcode(weighed(), u"SN1"_s, weightSettings()));
        QCOMPARE(serial.failure, std::optional(u"Exception: การพิมพ์ serial barcode label ล้มเหลว: "_s + cause));
        const auto weight = finish(LabelBarcodeService::printWeightBarcode(weighed(), u"21"_s, weightSettings(), 1));
        QCOMPARE(weight.failure, std::optional(u"Exception: การพิมพ์บาร์โค้ดน้ำหนักล้มเหลว: "_s + cause));
        // Clears away whatever pictures the two failed jobs left behind; removing a file that is
        // already gone merely returns false.
        for (const labeltest::RecordedJob &job : printers.runner->jobs)
            QFile::remove(job.job.imagePath);

        LabelPrinterSettings tspl = weightSettings().copyWith(
            std::nullopt, std::nullopt, std::nullopt, PrintMode::tspl, std::optional(u"10.0.0.5"_s));
        const QString send = u"Exception: TSPL mode is designed for mobile platforms (Android/iOS)"_s;
        // In TSPL mode the wrapper is another one for each kind, and the cause is the send step's
        // refusal, not the runner's exit code, which is still 1.
        QCOMPARE(finish(LabelBarcodeService::printSerialBarcode(weighed(), u"SN1"_s, tspl)).failure,
            std::optional(u"Exception: TSPL serial barcode printing failed: "_s + send));
        QCOMPARE(finish(LabelBarcodeService::printWeightBarcode(weighed(), u"21"_s, tspl, 1)).failure,
            std::optional(u"Exception: TSPL weight barcode printing failed: "_s + send));
    }

    void tsplTexts()
    {
        const LabelPrinterSettings settings = weightSettings(u"40"_s, u"30"_s, 2);
        // Compared as one whole text, so line ends and the blank line after each column count too.
        // The width in SIZE covers both columns and the gap: 2 × 40 + 4 = 84 mm.
        QCOMPARE(LabelTspl::serialText(u"Phone"_s, u"8850123456787"_s, u"SN0001"_s, settings),
            u"SIZE 84 mm, 30 mm\nGAP 4 mm, 0 mm\nDIRECTION 0\nCLS\n"
            "TEXT 20,8,\"3\",0,1,1,\"Phone\"\nBARCODE 10,25,\"128\",36,1,0,2,2,\"8850123456787\"\n"
            "TEXT 20,71,\"2\",0,1,1,\"SN: SN0001\"\nBARCODE 10,86,\"128\",30,1,0,2,2,\"SN0001\"\n\n"
            "TEXT 64,8,\"3\",0,1,1,\"Phone\"\nBARCODE 54,25,\"128\",36,1,0,2,2,\"8850123456787\"\n"
            "TEXT 64,71,\"2\",0,1,1,\"SN: SN0001\"\nBARCODE 54,86,\"128\",30,1,0,2,2,\"SN0001\"\n\nPRINT 1\n"_s);
        // The date comes in as ready-made text, which keeps the result independent of the clock.
        // Its line is printed twice, one dot apart, which makes it look bolder.
        QCOMPARE(
            LabelTspl::weightText(u"Pork"_s, u"2156789012500"_s, 50, 1.25, u"5 มี.ค. 2568 09:07"_s, weightSettings()),
            u"SIZE 30 mm, 22 mm\nGAP 3 mm, 0 mm\nDIRECTION 0\nCLS\n\n"
            "TEXT 8,6,\"4\",0,1,1,\"Pork\"\nBARCODE 8,20,\"EAN13\",36,1,0,2,2,\"2156789012500\"\n"
            "TEXT 8,84,\"5\",0,1,1,\"1.250 กก. -\"\nTEXT 200,84,\"6\",0,1,1,\"50.00 THB\"\n"
            "TEXT 8,106,\"4\",0,1,1,\"5 มี.ค. 2568 09:07\"\nTEXT 9,106,\"4\",0,1,1,\"5 มี.ค. 2568 09:07\"\n\nPRINT 1\n"_s);
    }
};

QTEST_MAIN(TestWeightLabels)
#include "tst_weight_labels.moc"
