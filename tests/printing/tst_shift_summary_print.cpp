// A closed shift's printed summary: the lines it prints (payment methods kept or dropped, the signs
// of the drawer net and the difference, the difference read back from the printer's one-bit
// raster, durations), the blocks that come and go with
// the settings, the picture itself (left in the test output to look at), and both printing roads
// against the printer fakes: an operating-system printer at its paper and 250 dpi, and the host's
// channel after a connect, at the print settings' own width.
#include "../api/api_test_support.h"
#include "../common/printed_pictures.h"
#include "../common/recording_printers.h"
#include "../runner/channel_fixture.h"
#include "../runner/scripted_printer_sdk.h"
#include "devices/escpos_decoder.h"
#include "printer_sdk/escpos_commands.h"
#include "printing/print_fonts.h"
#include "printing/shift_summary_widget.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/shifts/shift_summary_print.h"
#include "services/printing/receipt_renderer_service.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "temp_data_folder.h"

#include <QBuffer>
#include <QJsonObject>
#include <QPdfDocument>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using Line = ShiftSummaryWidget::Line;

namespace {

// The channel test expects this address again at the end of the first OpenPort call, so both sides
// use one constant.
const QString kAddress = u"127.0.0.1:9100"_s;

// One payment row as the summary stores it. A row that leaves out the name and the count is still
// legal: it prints as "N/A (0)", which paymentLines() covers with an object of its own.
QJsonObject method(const QString &name, double amount, int count)
{
    return QJsonObject { { u"method_name"_s, name }, { u"net_amount"_s, amount }, { u"transaction_count"_s, count } };
}

// The figures agree with one another: 350 + 120 + 890 = 1360 in sales, 1000 opening + 470 cash
// sales + 300 drawer net = 1770 expected, and 1760 counted - 1770 = -10. Change one and the texts
// expected in theCashLinesInOrder() and optionalBlocks() change with it.
ShiftSummary sampleSummary()
{
    ShiftSummary summary;
    summary.shiftId = 42;
    summary.startTime = QDateTime(QDate(2025, 3, 1), QTime(8, 0));
    summary.endTime = QDateTime(QDate(2025, 3, 1), QTime(18, 7));
    summary.userName = u"cashier"_s;
    summary.terminalName = u"POS-01"_s;
    summary.totalSales = 1360;
    summary.openingCash = 1000;
    summary.countedCash = 1760;
    // Two rows are cash under different names, one is not cash, and the last has neither amount
    // nor count, so it is a row that gets dropped.
    summary.payments = QJsonArray { method(u"Cash"_s, 350, 2), method(u"เงินสด"_s, 120, 1), method(u"โอนเงิน"_s, 890, 3),
        method(u"QR"_s, 0, 0) };
    summary.drawerNetChange = 300;
    summary.expectedCash = 1770;
    summary.difference = -10;
    return summary;
}

// Finds a line by its exact label in a summary laid out with default settings. A label that is not
// there gives an empty Line, so the caller sees a failed comparison of its value.
Line cashLine(const ShiftSummary &summary, const QString &label)
{
    for (const Line &line : ShiftSummaryWidget(PrintSettings(), summary).cashLines())
        if (line.label == label)
            return line;
    return {};
}

} // namespace

// Most tests change one field of sampleSummary() and ask ShiftSummaryWidget for its lines, or for
// the texts and ink boxes of its layout; these need no printer. Others draw the whole picture with
// ReceiptRendererService, and the last two send it through ShiftSummaryPrint::print() with a fresh
// Printing world, so that settings, saved printers and recorded calls do not leak from one road to
// the other.
class TstShiftSummaryPrint final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fonts are loaded once, before any test measures or draws text. Their folder comes from
    // the environment, so the test needs ORDELO_DATA_DIR set.
    void initTestCase() { PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR")); }

    void paymentLines_data()
    {
        QTest::addColumn<QJsonArray>("payments");
        QTest::addColumn<QStringList>("lines");
        // A row goes only when amount and count are both zero; the next two rows each keep one of
        // them at zero and stay.
        QTest::newRow("nothing at all is dropped") << QJsonArray { method(u"QR"_s, 0, 0) } << QStringList {};
        QTest::newRow("a count at 0.00 is kept")
            << QJsonArray { method(u"QR"_s, 0, 3) } << QStringList { u"  • QR (3)|0.00"_s };
        QTest::newRow("an amount without a count is kept")
            << QJsonArray { method(u"Cash"_s, 1234.5, 0) } << QStringList { u"  • Cash (0)|1,234.50"_s };
        QTest::newRow("no name, no count, in order") << QJsonArray { QJsonObject { { u"net_amount"_s, 5 } },
            method(u"B"_s, 1, 1) } << QStringList { u"  • N/A (0)|5.00"_s, u"  • B (1)|1.00"_s };
    }
    void paymentLines()
    {
        QFETCH(QJsonArray, payments);
        QFETCH(QStringList, lines);
        ShiftSummary summary = sampleSummary();
        summary.payments = payments;
        QStringList printed;
        // Label and value are joined into one text, so a single comparison covers the number
        // format, the order and the number of lines.
        for (const Line &line : ShiftSummaryWidget(PrintSettings(), summary).paymentLines())
            printed << line.label + u'|' + line.value;
        QCOMPARE(printed, lines);
    }

    void signs_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << u"0.00"_s;
        QTest::newRow("+12.5") << 12.5 << u"+12.50"_s;
        QTest::newRow("-12.5") << -12.5 << u"-12.50"_s;
        QTest::newRow("+200") << 200.0 << u"+200.00"_s;
        QTest::newRow("-200") << -200.0 << u"-200.00"_s;
        // Two decimals turn -0.004 into zero, and the minus sign has to go with it: "0.00", not
        // "-0.00".
        QTest::newRow("below a satang") << -0.004 << u"0.00"_s;
    }
    void signs()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        ShiftSummary summary = sampleSummary();
        // The counted and expected cash stay at 1760 and 1770, so a text such as "+12.50" can only
        // come from this field and not from a subtraction in the widget.
        summary.difference = amount;
        summary.drawerNetChange = amount;
        const Line difference = cashLine(summary, u"ความคลาดเคลื่อน"_s);
        QCOMPARE(difference.value, text);
        QVERIFY(difference.bold);
        // The drawer net shows the same sign, in regular type.
        const Line drawer = cashLine(summary, u"เงินเข้า/ออกลิ้นชัก"_s);
        QCOMPARE(drawer.value, text);
        QVERIFY(!drawer.bold);
    }

    // The paper is one bit deep: the difference, read back from the raster the printer receives,
    // is as dark as the bold black count printed with the same digits (a green line used to come
    // out blank and a red one thin).
    void theDifferenceSurvivesTheOneBitPrinter_data()
    {
        QTest::addColumn<double>("difference");
        QTest::addColumn<QString>("text");
        QTest::newRow("over by 100") << 100.0 << u"+100.00"_s;
        QTest::newRow("short by 10") << -10.0 << u"-10.00"_s;
    }
    void theDifferenceSurvivesTheOneBitPrinter()
    {
        QFETCH(double, difference);
        QFETCH(QString, text);
        ShiftSummary summary = sampleSummary();
        summary.difference = difference;
        summary.countedCash = std::abs(difference); // the same digits without the sign
        // Without its first character "+100.00" is "100.00", the text of the counted cash set
        // above. Both are looked up below by their exact text and the last match wins, so no other
        // line of the sample may print the same digits.
        const QString digits = text.mid(1);
        const PrintSettings settings;
        // The layout is built at the width the picture is drawn at; otherwise the ink boxes would
        // not lie over the picture's dots.
        const double box = ReceiptRendererService::pixelWidth(settings);
        QRect differenceBox;
        QRect countedBox;
        for (const auto &ink : ShiftSummaryWidget(settings, summary).build(box).inkBoxes()) {
            // The layout's boxes do not include the shift to the left that the drawn picture has,
            // so they are moved by the same amount before they are laid over it.
            if (ink.what == text)
                differenceBox = ink.box.translated(-int(ShiftSummaryWidget::kShiftLeft), 0);
            else if (ink.what == digits)
                countedBox = ink.box.translated(-int(ShiftSummaryWidget::kShiftLeft), 0);
        }
        // A box that was never assigned is empty, so this also fails when the layout does not hold
        // one of the two texts.
        QVERIFY(!differenceBox.isEmpty() && !countedBox.isEmpty());

        const QImage picture = ReceiptRendererService::drawShiftSummary(summary, settings, QImage());
        standin::EscPosDecoder printer;
        // The picture goes through the real command bytes and back, so the dots counted below are
        // what is left after the reduction to one bit.
        const QList<standin::EscPosJob> jobs = printer.feed(escpos::raster(picture) + escpos::cut(1));
        QCOMPARE(jobs.size(), 1);
        QImage paper;
        for (const standin::EscPosPiece &piece : jobs.constFirst().pieces)
            if (piece.kind == standin::EscPosPiece::Kind::Raster)
                paper = piece.raster;
        // The last raster piece is the one kept. Equal heights show that it holds the whole
        // picture, so a row in the layout is the same row on the paper.
        QCOMPARE(paper.height(), picture.height());
        // Counts the dark dots of an area. QRect's bottom() and right() are the last row and
        // column inside it, hence <=, and valid() comes first so that a box reaching over the edge
        // never reads a pixel outside the image.
        const auto dotsIn = [&paper](const QRect &area) {
            int dots = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    dots += paper.valid(x, y) && qGray(paper.pixel(x, y)) < 128;
            return dots;
        };
        const int differenceDots = dotsIn(differenceBox);
        // With no dots in either box the ratio alone would hold, since 0 >= 0; that is why the
        // check also asks for a count above zero.
        const int countedDots = dotsIn(countedBox);
        // Its sign adds dots; 10 % spares the digits' placement on the dot grid.
        QVERIFY2(countedDots > 0 && differenceDots >= 0.9 * countedDots,
            qPrintable(u"%1 dots for the difference, %2 for the count"_s.arg(differenceDots).arg(countedDots)));
    }

    void theCashLinesInOrder()
    {
        QStringList printed;
        // A line without a label has no text to compare; the dash keeps its place in the expected
        // order.
        for (const Line &line : ShiftSummaryWidget(PrintSettings(), sampleSummary()).cashLines())
            printed << (line.label.isEmpty() ? u"—"_s : line.label + u' ' + line.value);
        // Both cash rows count ("Cash" and "เงินสด"); the transfer does not.
        QCOMPARE(printed,
            (QStringList { u"เงินเปิดกะ 1,000.00"_s, u"เงินสดจากการขาย 470.00"_s, u"เงินเข้า/ออกลิ้นชัก +300.00"_s, u"—"_s,
                u"เงินสดที่คาดหวัง 1,770.00"_s, u"เงินสดนับได้ 1,760.00"_s, u"—"_s, u"ความคลาดเคลื่อน -10.00"_s }));
        // A trailing space is another name.
        ShiftSummary summary = sampleSummary();
        // Upper case still counts as cash, the name with the space does not, so the sum is 10 and
        // not 109.
        summary.payments = QJsonArray { method(u"CASH"_s, 10, 1), method(u"cash "_s, 99, 1) };
        QCOMPARE(ShiftSummaryWidget(PrintSettings(), summary).cashFromSales(), 10.0);
    }

    void durations_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 minutes") << 5 * 60 << u"0:05 ชม."_s;
        // 36,479 seconds are 607 whole minutes and 59 seconds. The seconds are cut off, not
        // rounded, which leaves 10:07; the row above shows that minutes are padded to two digits
        // and hours are not.
        QTest::newRow("10 hours 7 minutes") << (10 * 60 + 7) * 60 + 59 << u"10:07 ชม."_s;
    }
    void durations()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        ShiftSummary summary = sampleSummary();
        // The end is moved relative to the start, so the expected text does not depend on the
        // sample's own times.
        summary.endTime = summary.startTime.addSecs(seconds);
        const QList<Line> info = ShiftSummaryWidget(PrintSettings(), summary).infoLines();
        // The duration is found by position, the fourth information line; a line added before it
        // shifts the index.
        QCOMPARE(info.at(3), (Line { u"ระยะเวลา"_s, text }));
    }

    void optionalBlocks()
    {
        ShiftSummary summary = sampleSummary();
        const PrintSettings plain;
        // Only the header and footer differ from the plain settings, so any other change in the
        // texts would come from the widget.
        const PrintSettings framed = plain.copyWith({ .headerText = u"ร้านทดสอบ"_s, .footerText = u"ขอบคุณ"_s });
        const double box = ReceiptRendererService::pixelWidth(plain);
        QStringList texts = ShiftSummaryWidget(framed, summary).build(box).texts();
        QCOMPARE(texts.constFirst(), u"ร้านทดสอบ"_s);
        QCOMPARE(texts.constLast(), u"ขอบคุณ"_s);
        QVERIFY(texts.contains(u"จุดขาย:"_s));
        // No header, footer or terminal: those blocks are gone; "show_logo" without an address or
        // a logo that did not load prints no picture.
        summary.terminalName = u""_s;
        // A user name of "N/A" is still printed, unlike the empty terminal name, whose label
        // disappears with it.
        summary.userName = u"N/A"_s;
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::black);
        texts = ShiftSummaryWidget(plain, summary, logo).build(box).texts();
        QCOMPARE(texts.constFirst(), u"รายงานสรุปยอดกะ"_s);
        QCOMPARE(texts.constLast(), u"-10.00"_s);
        QVERIFY(!texts.contains(u"จุดขาย:"_s));
        QVERIFY(texts.contains(u"N/A"_s));
        // Counts the picture boxes in a layout. The text "picture" is the mark an ink box carries
        // for an image, so no text of the summary may read the same.
        const auto pictures = [&](const ShiftSummary &s, const QImage &picture) {
            int count = 0;
            for (const auto &ink : ShiftSummaryWidget(plain, s, picture).build(box).inkBoxes())
                count += ink.what == u"picture"_s;
            return count;
        };
        // The logo needs both an address and a loaded image: an image alone gives 0, both give 1,
        // and an address with an empty image gives 0 again.
        QCOMPARE(pictures(summary, logo), 0);
        summary.logoUrl = u"http://127.0.0.1:1/logo.png"_s;
        QCOMPARE(pictures(summary, logo), 1);
        QCOMPARE(pictures(summary, QImage()), 0);
    }

    void thePictureAsPrinted()
    {
        ShiftSummary summary = sampleSummary();
        summary.logoUrl = u"http://127.0.0.1:1/logo.png"_s;
        QImage logo(200, 80, QImage::Format_RGB32);
        logo.fill(Qt::gray);
        const PrintSettings settings = PrintSettings().copyWith(
            { .maxImageHeight = 300, .headerText = u"ร้านทดสอบ สาขา 1"_s, .footerText = u"ขอบคุณที่ใช้บริการ"_s });
        const QImage picture = ReceiptRendererService::drawShiftSummary(summary, settings, logo);
        // 203 × 76 / 25.4 is 607.4, and the picture takes the next whole dot.
        QCOMPARE(picture.width(), 608); // 203 dpi × 76 mm
        QVERIFY(picture.save(printedpictures::outputFolder() + u"/shift-summary.png"_s));
        // Drawn 22 dots left of the box: the 22 rightmost columns stay white, the rule of the
        // information block included.
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        // At a width of 608 these are columns 586 to 607. The first pixel that is not white ends
        // the test.
        for (int y = 0; y < grey.height(); ++y)
            for (int x = grey.width() - 22; x < grey.width(); ++x)
                QCOMPARE(qGray(grey.pixel(x, y)), 255);
        const QList<QByteArray> strips = ReceiptRendererService::cutIntoStrips(picture, 300);
        // The logo, header and footer help to make the picture tall enough for three strips; a
        // shorter sample can fail here without any fault in the cutting.
        QVERIFY(strips.size() >= 3);
        const QImage narrow
            = ReceiptRendererService::drawShiftSummary(summary, settings.copyWith({ .paperWidthMm = 58 }), logo);
        QCOMPARE(narrow.width(), 384); // the 58 mm head's dots
        QVERIFY(narrow.save(printedpictures::outputFolder() + u"/shift-summary-58mm.png"_s));
    }

    // The roads, with the print settings at 58 mm so the operating-system printer's own paper shows.
    void anOperatingSystemPrinterAtItsPaperAnd250Dpi_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("width");
        // In dots, 48 mm at 250 dpi is 472.4 and 76 mm is 748.03. The page width is compared in
        // points with a tolerance of 0.5, about 1.7 dots, so rounding does not decide the result.
        QTest::newRow("58mm") << u"58mm"_s << 472; // a 48 mm head at 250 dpi
        QTest::newRow("80mm") << u"80mm"_s << 749; // 250 dpi × 76 mm
    }
    void anOperatingSystemPrinterAtItsPaperAnd250Dpi()
    {
        QFETCH(QString, paper);
        QFETCH(int, width);
        Printing road;
        QVERIFY(road.ready());
        // The test keeps its own share of the fake, because the recorded jobs and the PDF are read
        // after it has been uninstalled.
        auto printers = std::make_shared<RecordingPrinters>(QStringList { u"Receipts"_s });
        SystemPrinters::install(printers);
        QVERIFY(road.printers.addPrinter(SavedPrinter(
            u"Receipts"_s, PrinterConnectionType::lan, u"Receipts"_s, {}, paper, true, PrinterMode::windowsApi)));
        const auto notice
            = tasktest::run(ShiftSummaryPrint::print(sampleSummary(), &road.settings, &road.printers), 30000);
        // The installed printers are application-wide. They are taken out before the result is
        // checked, since a failing QCOMPARE leaves the method at once and the next test would
        // inherit the fake.
        SystemPrinters::install(nullptr);
        QCOMPARE(notice.value->text, u"พิมพ์สำเร็จ"_s);
        QCOMPARE(printers->jobs.size(), 1);
        QVERIFY(road.sdk->callTexts().isEmpty()); // nothing over the channel
        QPdfDocument document;
        QBuffer buffer(&printers->pdf);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
        // The settings saved by Printing limit an image to 300 rows, so the summary does not fit
        // on one page.
        QVERIFY(document.pageCount() >= 2);
        const QSizeF strip = document.pagePointSize(0);
        // Dots become points at 72 to the inch: 472 / 250 × 72 = 135.9 for the 58 mm paper and 749
        // / 250 × 72 = 215.7 for the 80 mm one.
        QVERIFY2(std::abs(strip.width() - width / 250.0 * 72) < 0.5, qPrintable(QString::number(strip.width())));
    }

    void theChannelAfterAConnectAtTheSettingsOwnWidth()
    {
        Printing road;
        QVERIFY(road.ready());
        // The printer says 80 mm; the channel prints at the settings' 58 mm and 203 dpi.
        QVERIFY(road.printers.addPrinter(SavedPrinter(u"Counter"_s, PrinterConnectionType::lan, kAddress)));
        auto notice = tasktest::run(ShiftSummaryPrint::print(sampleSummary(), &road.settings, &road.printers), 30000);
        QCOMPARE(notice.value->text, u"พิมพ์สำเร็จ"_s);
        QCOMPARE(notice.value->kind, ShiftSummaryPrint::Notice::Kind::success);
        const QStringList calls = road.sdk->callTexts();
        QCOMPARE(calls.constFirst(), u"OpenPort 1 NET,"_s + kAddress);
        QVERIFY(!calls.contains(u"WriteData 1 1b 70 00 19 19"_s)); // no drawer
        QCOMPARE(calls.constLast(), u"CutPaper 1 1"_s);
        // The picture arrives in several strips. Their heights may differ, but each has to be as
        // wide as the 58 mm head.
        const QList<QSize> sizes = printedpictures::sizesOf(road.sdk->printedImages());
        QVERIFY(sizes.size() >= 2);
        for (const QSize &size : sizes)
            QCOMPARE(size.width(), 384);

        // A strip that fails stops the rest; a port that does not open prints nothing.
        road.sdk->clearCalls();
        // The first image already fails, so exactly one PrintImage call may be recorded although
        // the summary has at least two strips.
        road.sdk->printImageFailsFrom = 1;
        notice = tasktest::run(ShiftSummaryPrint::print(sampleSummary(), &road.settings, &road.printers), 30000);
        QCOMPARE(notice.value->text, u"พิมพ์ไม่สำเร็จ"_s);
        QCOMPARE(road.sdk->callTexts().count(u"PrintImage 1 0"_s), 1);
        road.sdk->clearCalls();
        // The image failure from the case before is still set, but the port is opened first and
        // its message is the one the user gets.
        road.sdk->openPortCode = -1;
        notice = tasktest::run(ShiftSummaryPrint::print(sampleSummary(), &road.settings, &road.printers), 30000);
        QCOMPARE(notice.value->text, u"ไม่สามารถเชื่อมต่อเครื่องพิมพ์ได้"_s);
        QVERIFY(road.sdk->printedImages().isEmpty());

        // Switched off, or no printer at all: nothing reaches the channel.
        road.sdk->clearCalls();
        // The printer added last is the one print() uses, so this one, saved as switched off,
        // takes the place of "Counter".
        QVERIFY(road.printers.addPrinter(
            SavedPrinter(u"Off"_s, PrinterConnectionType::lan, kAddress, {}, u"80mm"_s, false)));
        notice = tasktest::run(ShiftSummaryPrint::print(sampleSummary(), &road.settings, &road.printers), 30000);
        QCOMPARE(*notice.value,
            (ShiftSummaryPrint::Notice { ShiftSummaryPrint::Notice::Kind::warning, u"เครื่องพิมพ์ถูกปิดการใช้งาน"_s }));
        PrinterProvider none;
        // The choice of printer is also kept in the preference store, so it is removed before
        // print() gets the provider that has no printers.
        PreferenceStore::remove(StorageService::Keys::activePrinter);
        notice = tasktest::run(ShiftSummaryPrint::print(sampleSummary(), &road.settings, &none), 30000);
        QCOMPARE(*notice.value,
            (ShiftSummaryPrint::Notice {
                ShiftSummaryPrint::Notice::Kind::error, u"ไม่พบเครื่องพิมพ์ กรุณาตั้งค่าเครื่องพิมพ์ก่อน"_s }));
        // The calls were last cleared before the switched-off case, so this covers both refusals.
        QVERIFY(road.sdk->callTexts().isEmpty());
    }

private:
    // The holders and the host's printer plug-in over a scripted SDK, in a data folder of their own.
    struct Printing
    {
        // The members are built in the order they are declared: the data folder before the
        // settings and printers that store into it, and the SDK before the channel that takes it.
        // The settings are saved only in the body, when all of them exist.
        Printing()
            : sdk(std::make_shared<ScriptedPrinterSdk>())
            , channel(sdk)
        {
            saved = settings.saveSettings(PrintSettings().copyWith({ .maxImageHeight = 300, .paperWidthMm = 58 }));
            // Whatever the set-up sent is dropped, so that the first recorded call of a test is
            // its own OpenPort.
            sdk->clearCalls();
        }
        // A constructor cannot fail a Qt test, so each test has to check this with QVERIFY before
        // it uses the rest.
        bool ready() const { return folder.isValid() && saved; }

        testsupport::TempDataFolder folder;
        std::shared_ptr<ScriptedPrinterSdk> sdk;
        ChannelFixture channel;
        PrintSettingsProvider settings;
        PrinterProvider printers;
        bool saved = false;
    };
};

QTEST_MAIN(TstShiftSummaryPrint)
#include "tst_shift_summary_print.moc"
