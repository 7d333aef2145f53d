// The printed documents as pictures: the box width per paper and resolution (58 mm narrowed),
// the strips (a last strip of one row, pixels copied one to one), what the receipt and order
// ticket lay out and leave out, the faces each settings family prints with, and the QR slip,
// whose code is read back to its payload. One rendered receipt, ticket and slip are saved under
// build/test-output/printing for review.
#define ZX_USE_UTF8
#include "../api/api_test_support.h"
#include "../common/printed_pictures.h"
#include "../common/qr_reader.h"
#include "../common/sample_receipt.h"
#include "printing/order_ticket_widget.h"
#include "printing/print_fonts.h"
#include "printing/qr_slip_layout.h"
#include "printing/receipt_widget.h"
#include "services/printing/receipt_renderer_service.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <cmath>

using namespace Qt::StringLiterals;
using printedpictures::outputFolder;

// Checks printed documents at two stages: the column of texts and pictures that a layout's build()
// returns, asked for its texts, height and ink boxes, and the finished picture that
// ReceiptRendererService draws from it and cuts into PNG strips. Small helpers turn strips back
// into images and text into glyph runs, so the tests compare pixels, sizes and font faces. The
// fonts are loaded once before the first test, since the layouts are measured with them; the test
// class has no fields, and each test builds its own settings and content. The two types declared
// here are columns of a data table, which Qt Test carries as metatypes.
Q_DECLARE_METATYPE(PrintSettings)
Q_DECLARE_METATYPE(ReceiptContent)

namespace {

// The format is named, so bytes that are not a PNG give a null image, whose height and width are
// 0; the size checks of the callers then fail.
QImage decoded(const QByteArray &png)
{
    return QImage::fromData(png, "PNG");
}

// Decodes each strip instead of working heights out from the picture, so the list shows what was
// really encoded, in printing order.
QList<int> stripHeights(const QList<QByteArray> &strips)
{
    QList<int> heights;
    for (const QByteArray &strip : strips)
        heights << decoded(strip).height();
    return heights;
}

// A QR code of the payload, one pixel per module with a four-module quiet zone.
QImage qrPicture(const std::string &payload)
{
    // Asking for size 0 by 0 makes the writer use the code's own size, with nothing scaled up: a
    // code of 21 modules would give 21 + 2 × 4 = 29 pixels a side.
    const ZXing::BitMatrix matrix
        = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(payload, 0, 0);
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? 0xff000000 : 0xffffffff);
    return image;
}

// The glyph runs of the text on one line.
QList<QGlyphRun> runsOf(const QString &text, const QFont &font)
{
    // Qt splits the text into one run per font that draws it, so a fallback for Thai or Latin
    // shows up as a run of its own. The line has to be created between beginLayout and endLayout,
    // because glyph runs are collected from the layout's lines.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

// The families whose glyphs draw the text.
QStringList facesOf(const QString &text, const QFont &font)
{
    // Each family is listed once and the list is sorted, so the result does not depend on which
    // script comes first in the text. Expected lists must be written in the same alphabetical
    // order.
    QStringList families;
    for (const QGlyphRun &run : runsOf(text, font)) {
        if (!families.contains(run.rawFont().familyName()))
            families << run.rawFont().familyName();
    }
    families.sort();
    return families;
}

// The style names of the faces that draw the text.
QStringList stylesOf(const QString &text, const QFont &font)
{
    // Keeps one entry per run, repeats included, so the caller can check each run's face.
    QStringList styles;
    for (const QGlyphRun &run : runsOf(text, font))
        styles << run.rawFont().styleName();
    return styles;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and runs a slot once per row when
// another slot of the same name ending in _data fills a table for it.
class TstReceiptRender final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the first test. The expected font faces can be found only after the data folder
    // named by the environment variable has been loaded.
    void initTestCase() { PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR")); }

    void boxWidthPerPaper_data()
    {
        // The column names and types must match the QFETCH calls of the test below. The width is
        // the exact box width in dots, the pixels are the width of the picture drawn from it.
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("pixels");
        // The box is 4 mm narrower than the paper: 76 mm × 203 / 25.4 = 607.4 dots, and the
        // picture rounds up to 608 so the last part of a dot is not lost.
        QTest::newRow("80 mm, 203 dpi") << 80 << 203 << 607.4 << 608;
        // The rule of 4 mm would give 54 mm, or 431.6 dots, here. 58 mm paper is a case of its own
        // with 48 mm: 383.6, rounded to a whole 384. The 57 and 59 mm rows show that the exception
        // covers neither neighbour.
        QTest::newRow("58 mm, 203 dpi: the head's 384 dots") << 58 << 203 << 384.0 << 384;
        QTest::newRow("57 mm: not narrowed") << 57 << 203 << 423.6 << 424;
        QTest::newRow("59 mm: not narrowed") << 59 << 203 << 439.6 << 440;
        // The width is really 748.03, which passes as 748.0 within the test's tolerance, but
        // rounding up gives 749 pixels.
        QTest::newRow("80 mm, 250 dpi") << 80 << 250 << 748.0 << 749;
        // 48 mm at 250 dpi is 472.4 dots. It is rounded to 472 before the picture's width is
        // taken, so rounding up adds nothing.
        QTest::newRow("58 mm, 250 dpi: a 48 mm head") << 58 << 250 << 472.0 << 472;
    }

    void boxWidthPerPaper()
    {
        QFETCH(int, paper);
        QFETCH(int, dpi);
        QFETCH(double, width);
        QFETCH(int, pixels);
        const PrintSettings settings = PrintSettings().copyWith({ .paperWidthMm = paper, .dpi = dpi });
        QVERIFY2(std::abs(ReceiptRendererService::pixelWidth(settings) - width) < 0.05,
            qPrintable(QString::number(ReceiptRendererService::pixelWidth(settings))));
        const QImage receipt = ReceiptRendererService::drawReceipt(samplereceipt::receipt(3), settings, {});
        QCOMPARE(receipt.width(), pixels);
        // A ticket without items still has the full width, as the width comes from the settings
        // and not from the content.
        QCOMPARE(ReceiptRendererService::drawOrderTicket(u"now"_s, {}, 1, settings).width(), pixels);
    }

    void stripsOfAPicture()
    {
        // One row more than two full strips, to get the shortest possible last strip. The pattern
        // changes by 3 per row, so a strip cut at the wrong row is noticed: row 0 starts at 0, row
        // 500 at 1500 % 256 = 220 and row 1000 at 3000 % 256 = 184.
        QImage picture(608, 1001, QImage::Format_Grayscale8);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.scanLine(y)[x] = uchar((x * 7 + y * 3) % 256);
        const QList<QByteArray> strips = ReceiptRendererService::cutIntoStrips(picture, 500);
        QCOMPARE(stripHeights(strips), (QList<int> { 500, 500, 1 }));
        // Every pixel comes through unchanged, strip by strip.
        for (int i = 0; i < strips.size(); ++i) {
            const QImage strip = decoded(strips.at(i));
            QCOMPARE(strip.format(), QImage::Format_Grayscale8);
            QCOMPARE(strip.width(), 608);
            // The height is taken from the strip itself, which is sound only because the list of
            // heights was compared first.
            QCOMPARE(strip, picture.copy(0, i * 500, 608, strip.height()));
        }
        // A picture whose height is an exact multiple of the strip height must not end in an extra
        // empty strip: 500 rows give one strip and 1000 give two.
        QCOMPARE(
            stripHeights(ReceiptRendererService::cutIntoStrips(picture.copy(0, 0, 608, 500), 500)), QList<int> { 500 });
        QCOMPARE(stripHeights(ReceiptRendererService::cutIntoStrips(picture.copy(0, 0, 608, 1000), 500)),
            (QList<int> { 500, 500 }));
        // A strip height of 0 could never get through the picture, so the cutter must refuse it
        // with an exception.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ReceiptRendererService::cutIntoStrips(picture, 0));
    }

    void receiptStripsFollowTheStripHeight()
    {
        const PrintSettings settings = PrintSettings().copyWith({ .maxImageHeight = 300 });
        const QImage whole = ReceiptRendererService::drawReceipt(samplereceipt::receipt(12), settings, {});
        // More than 600 rows means at least three strips of 300, so the loop below has full strips
        // to check besides the last one.
        QVERIFY(whole.height() > 600);
        const QList<QByteArray> strips = ReceiptRendererService::cutIntoStrips(whole, settings.maxImageHeight);
        const QList<int> heights = stripHeights(strips);
        // Division rounded up: 1250 rows would give (1250 + 299) / 300 = 5 strips, the last with
        // 1250 - 1200 = 50 rows, while 1200 rows give exactly 4, the last one full.
        QCOMPARE(heights.size(), (whole.height() + 299) / 300);
        for (int i = 0; i + 1 < heights.size(); ++i)
            QCOMPARE(heights.at(i), 300);
        QCOMPARE(heights.constLast(), whole.height() - 300 * (heights.size() - 1));
    }

    void receiptLines()
    {
        ReceiptContent content;
        content.dateText = u"01/06/2024 14:35"_s;
        content.billNumber = u"B-7"_s;
        content.subtotal = 160.5;
        content.total = 160.5;
        // The initialisers go by position: name, quantity, unit price, line total, whether it is
        // weighed, unit, serial numbers, note. Each item covers one way of printing a quantity,
        // and the last one's 0.1 + 0.2 is not exactly 0.3 in floating point, so it shows that the
        // stray digits are not printed.
        ReceiptItem weighed { u"หมูสับ"_s, 0.35, 30, 10.5, true, {}, {}, {} };
        ReceiptItem packed { u"น้ำดื่ม"_s, 2, 50, 100, false, u"แพ็ค"_s, {}, {} };
        ReceiptItem fraction { u"ขนม"_s, 2.7, 20, 54, false, {}, QStringList { u"A1"_s, u"A2"_s }, u"อุ่นร้อน"_s };
        ReceiptItem timed { u"ห้องคาราโอเกะ"_s, 0.25, 120, 30, false, u"ชม."_s, {}, {} };
        ReceiptItem summed { u"น้ำแข็ง"_s, 0.1 + 0.2, 10, 3, false, {}, {}, {} };
        content.items = { weighed, packed, fraction, timed, summed };
        // Asks the widget's column for its texts without drawing, so the checks below are on whole
        // strings in layout order.
        const QStringList texts = ReceiptWidget(content, PrintSettings()).build().texts();
        // Without a cashier the body starts at the date.
        QCOMPARE(texts.mid(0, 4), (QStringList { u"วันที่"_s, u"01/06/2024 14:35"_s, u"เลขที่ใบเสร็จ"_s, u"B-7"_s }));
        // A weighed line has three decimals even when the last is a zero, and no unit.
        QVERIFY(texts.contains(u"0.350 x 30.00"_s));
        QVERIFY(texts.contains(u"10.50"_s));
        QVERIFY(texts.contains(u"2 แพ็ค x 50.00"_s));
        // A fraction of a line that is not weighed prints with up to three decimals, so the
        // quantity times the price still reads as the line's total.
        QVERIFY(texts.contains(u"2.7 x 20.00"_s));
        QVERIFY(texts.contains(u"0.25 ชม. x 120.00"_s));
        QVERIFY(texts.contains(u"0.3 x 10.00"_s));
        QVERIFY(texts.contains(u"  • อุ่นร้อน"_s));
        QVERIFY(texts.contains(u"SN: A1, A2"_s));
        QVERIFY(texts.contains(u"รวมทั้งสิ้น"_s));
        // The five lines add up to 197.50, so this amount can only come from the total given in
        // the content, not from a sum made while printing.
        QVERIFY(texts.contains(u"160.50"_s));
        // No VAT, change, points, customer or shop lines when there are none.
        for (const QString &absent : { u"ภาษีมูลค่าเพิ่ม (7%)"_s, u"เงินทอน"_s, u"แต้มสะสมที่ได้รับ"_s, u"พนักงานขาย"_s })
            QVERIFY2(!texts.contains(absent), qPrintable(absent));
        // Customer points only with a customer name.
        content.customerPoints = 50;
        // The number follows the label within the same text, and a list's contains() matches whole
        // entries only; the texts are joined so that the label alone can be searched for.
        QVERIFY(!ReceiptWidget(content, PrintSettings()).build().texts().join(u'|').contains(u"แต้มสะสม: "_s));

        // Everything there, in order.
        const ReceiptContent full = samplereceipt::receipt(2);
        const QStringList all = ReceiptWidget(full, PrintSettings()).build().texts();
        const QStringList order { u"ร้านกาแฟตัวอย่าง"_s, u"โทร: 02-123-4567"_s, u"พนักงานขาย"_s, u"สมหญิง"_s,
            u"ลูกค้า: คุณลูกค้า"_s, u"แต้มสะสม: 120 แต้ม"_s, u"ยอดรวม"_s, u"ส่วนลดสมาชิก 5%"_s, u"ภาษีมูลค่าเพิ่ม (7%)"_s,
            u"รวมทั้งสิ้น"_s, u"เงินสด"_s, u"1000.00"_s, u"เงินทอน"_s, u"แต้มสะสมที่ได้รับ"_s, u"12"_s };
        qsizetype at = -1;
        // Each search starts after the previous match, so a text that stands only earlier in the
        // receipt does not count. A missing text gives -1, which is never greater than the last
        // position, not even on the first round.
        for (const QString &text : order) {
            const qsizetype found = all.indexOf(text, at + 1);
            QVERIFY2(found > at, qPrintable(text + u" in "_s + all.join(u" | "_s)));
            at = found;
        }
        // A discount is stored as a positive amount here and printed with a minus sign and two
        // decimals.
        QVERIFY(all.contains(u'-' + QString::number(full.discounts->constFirst().amount, 'f', 2)));
        // The rate printed is the one given, rounded to a whole number.
        ReceiptContent otherRate = full;
        otherRate.vatRate = 10.4;
        QVERIFY(ReceiptWidget(otherRate, PrintSettings()).build().texts().contains(u"ภาษีมูลค่าเพิ่ม (10%)"_s));
    }

    void receiptBlocksThatTakeNoSpace()
    {
        const ReceiptContent base = samplereceipt::receipt(2);
        const QImage logo = samplereceipt::logo();
        // Compares layouts by total height, which shows leftover gaps that a list of texts would
        // not.
        auto height = [](const ReceiptContent &content, const PrintSettings &settings, const QImage &picture) {
            return ReceiptWidget(content, settings, picture).build().height();
        };
        const PrintSettings settings;
        const double withLogo = height(base, settings, logo);
        const double noPicture = height(base, settings, {});
        // A logo that did not load, or no logo address, leaves no gap; neither does a hidden logo.
        ReceiptContent noAddress = base;
        // The picture is still passed in, so this shows that a logo needs both an address and a
        // loaded picture to take up space.
        noAddress.logoUrl.reset();
        QCOMPARE(height(noAddress, settings, logo), noPicture);
        QCOMPARE(height(base, settings.copyWith({ .showLogo = false }), logo), noPicture);
        // The logo fills its box's width here (480 × 240 into 70 × 50 mm keeps 2 : 1), plus 6 dots.
        const double box = std::round(70 * 203 / 25.4);
        // 70 mm at 203 dpi is 559.4 dots, rounded to 559; half of that is 279.5, rounded to 280,
        // so with the gap the logo should add 286 dots. One dot of difference is allowed for
        // rounding.
        QVERIFY2(std::abs(withLogo - noPicture - (std::round(box / 2) + 6)) <= 1,
            qPrintable(QString::number(withLogo - noPicture)));
        // Empty header and footer texts leave out their blocks and gaps.
        QCOMPARE(height(base, settings.copyWith({ .headerText = u""_s, .footerText = u""_s }), {}), noPicture);
        QVERIFY(height(base, settings.copyWith({ .headerText = u"ยินดีต้อนรับ"_s }), {}) > noPicture + 20);
    }

    void receiptLinesNeverOverlap_data()
    {
        QTest::addColumn<PrintSettings>("settings");
        QTest::addColumn<ReceiptContent>("content");
        QTest::addColumn<QImage>("logo");
        const PrintSettings texts = PrintSettings().copyWith(
            { .headerText = u"ยินดีต้อนรับ ทุกวันที่ 1"_s, .footerText = u"ขอบคุณที่ใช้บริการ ที่นี่ที่เดียว"_s });
        // The queue number and package rights switch on blocks that a plain sale leaves out, so
        // these are checked for overlap as well.
        ReceiptContent sale = samplereceipt::receipt(6);
        sale.queueNumber = 27;
        sale.packageRights = QJsonArray { QJsonObject { { u"packageName"_s, u"แพ็กเกจน้ำดื่ม"_s },
            { u"items"_s, QJsonArray { QJsonObject { { u"productName"_s, u"น้ำดื่ม"_s }, { u"qty"_s, 7 } } } } } };
        // A shop name that wraps, starting with the letters the left shift used to cut.
        ReceiptContent longName = sale;
        longName.shopName = u"ร้านค้าOrdeloSuperMarketWholesaleAndRetailBranch0001 สาขาถนนสุขุมวิทที่ยี่สิบเอ็ด"_s;
        longName.shopAddress = u"ร้านค้า 999/99 หมู่ที่ 9 ถนนพหลโยธิน ตำบลคลองหนึ่ง อำเภอคลองหลวง ปทุมธานี 12120"_s;
        // Six times as wide as it is high, so the box's width is what limits it, and solid black,
        // so its ink reaches all four edges.
        QImage wide(1200, 200, QImage::Format_RGB32);
        wide.fill(Qt::black);
        QTest::newRow("defaults") << texts << sale << samplereceipt::logo();
        // The rows pass a null logo, for which the test expects no picture among the pieces.
        for (const QString &family : { u"Sarabun"_s, u"Prompt"_s, u"Kanit"_s, u"Roboto"_s, u"Arial"_s }) {
            QTest::addRow("%s bold italic underlined", qPrintable(family)) << texts.copyWith(
                { .headerFontFamily = family,
                    .headerBold = true,
                    .headerItalic = true,
                    .footerFontFamily = family,
                    .footerItalic = true,
                    .orderLineFontFamily = family,
                    .orderLineBold = true,
                    .orderLineItalic = true,
                    .orderLineUnderline = true }) << sale << QImage();
        }
        QTest::newRow("58 mm, large shop lines, wrapped shop name") << texts.copyWith(
            { .shopNameFontSize = 32, .shopAddressFontSize = 32, .shopPhoneFontSize = 32, .paperWidthMm = 58 })
                                                                    << longName << samplereceipt::logo();
        // 80 mm is the full paper width, wider than the 76 mm printing box, so the logo has to be
        // held to the paper and not just to its own setting.
        QTest::newRow("the widest logo box") << texts.copyWith({ .logoMaxWidth = 80 }) << longName << wide;
        QTest::newRow("300 dpi, small lines") << texts.copyWith({ .orderLineFontSize = 8, .dpi = 300 }) << sale << wide;
    }

    // Every text and the logo prints whole on the paper despite the column's left shift, and no
    // two overprint each other (the tall marks of the double-size grand total over the VAT line).
    void receiptLinesNeverOverlap()
    {
        QFETCH(PrintSettings, settings);
        QFETCH(ReceiptContent, content);
        QFETCH(QImage, logo);
        const print::Column column = ReceiptWidget(content, settings, logo).build();
        // The boxes are in the column's own coordinates. The column is drawn shifted to the left,
        // so the paper's left edge lies at the shift, and the right edge is the picture's whole
        // width further on.
        const double paperLeft = ReceiptWidget::shiftLeft(settings);
        const double paperRight = paperLeft + std::ceil(ReceiptRendererService::pixelWidth(settings));
        std::vector<print::Column::Ink> pieces;
        // Pieces without ink have a null box and cannot overprint anything, so they are left out.
        for (const print::Column::Ink &piece : column.inkBoxes()) {
            if (!piece.box.isNull())
                pieces.push_back(piece);
        }
        // Guards the loops below, which would pass without checking anything if the list were
        // empty.
        QVERIFY(pieces.size() > 30);
        QCOMPARE(std::count_if(pieces.begin(), pieces.end(), [](const auto &p) { return p.what == u"picture"; }),
            logo.isNull() ? 0 : 1);
        auto describe = [](const print::Column::Ink &piece) {
            const QRect &b = piece.box;
            return u"\"%1\" (%2, %3)–(%4, %5)"_s.arg(piece.what)
                .arg(b.left())
                .arg(b.top())
                .arg(b.right())
                .arg(b.bottom());
        };
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const QRect &box = pieces.at(i).box;
            // QRect's right() is the last column inside the box, hence the strict comparison: on
            // paper from 0 to 608 the last printable column is 607.
            QVERIFY2(box.left() >= paperLeft && box.right() < paperRight, qPrintable(describe(pieces.at(i))));
            // Starting at i + 1 compares each pair once and no piece with itself. Boxes that
            // merely touch do not intersect, so lines may follow each other without a gap.
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                QVERIFY2(!box.intersects(pieces.at(j).box),
                    qPrintable(describe(pieces.at(i)) + u" overprints "_s + describe(pieces.at(j))));
            }
        }
    }

    void packageRights()
    {
        ReceiptContent content = samplereceipt::receipt(1);
        // Covers what may be absent in the data: an item without a quantity prints 0, one without
        // a product name keeps its bullet and quantity, and an empty package gives an empty name
        // and no items.
        content.packageRights = QJsonArray {
            QJsonObject { { u"packageName"_s, u"แพ็กเกจกาแฟ 10 แก้ว"_s },
                { u"items"_s,
                    QJsonArray { QJsonObject { { u"productName"_s, u"อเมริกาโน่"_s }, { u"qty"_s, 7 } },
                        QJsonObject { { u"productName"_s, u"ลาเต้"_s } }, QJsonObject { { u"qty"_s, 2.5 } } } } },
            QJsonObject {},
        };
        const QStringList texts = ReceiptWidget(content, PrintSettings()).build().texts();
        QVERIFY(texts.contains(u"สิทธิ์แพคเกจคงเหลือ"_s));
        QVERIFY(texts.contains(u"แพ็กเกจกาแฟ 10 แก้ว"_s));
        QVERIFY(texts.contains(u"• อเมริกาโน่: 7 สิทธิ์"_s));
        QVERIFY(texts.contains(u"• ลาเต้: 0 สิทธิ์"_s));
        QVERIFY(texts.contains(u"• : 2.5 สิทธิ์"_s));
        QCOMPARE(texts.count(QString()), 1); // the package without a name
    }

    void orderTicket()
    {
        // Whole quantities print without decimals and fractions with two; a weighed item has two
        // even when whole. This differs from the receipt, which prints weighed quantities with
        // three.
        QCOMPARE(OrderTicketWidget::quantityText({ u"a"_s, 3, 0, 0, false, {}, {}, {} }), u"3"_s);
        QCOMPARE(OrderTicketWidget::quantityText({ u"a"_s, 1.5, 0, 0, false, {}, {}, {} }), u"1.50"_s);
        QCOMPARE(OrderTicketWidget::quantityText({ u"a"_s, 2, 0, 0, true, {}, {}, {} }), u"2.00"_s);

        // An empty ticket still has its queue block, rules and date.
        QCOMPARE(OrderTicketWidget(PrintSettings(), 12, {}, u"01/06/2024 14:35"_s).build().texts(),
            (QStringList { u"คิวที่"_s, u"12"_s, u"01/06/2024 14:35"_s }));

        const QString longName = u"ลาเต้เย็นนมโอ๊ตเพิ่มช็อตพิเศษ ไซรัปคาราเมล วิปครีม ท็อปปิ้งบราวนี่ และโรยผงโกโก้อีกนิด"_s;
        const QString longNote = u"ไม่หวาน แยกน้ำแข็ง ใส่แก้วกระดาษ ขอหลอดกระดาษ และเขียนชื่อคุณสมชายบนแก้วด้วย"_s;
        ReceiptItem item { longName, 1, 0, 0, false, {}, {}, longNote };
        // The second item's note is present but empty, unlike the first test items, which have
        // none.
        const print::Column ticket
            = OrderTicketWidget(PrintSettings(), 5, { item, { u"ชา"_s, 2, 0, 0, false, {}, {}, u""_s } }, u"now"_s)
                  .build();
        // Entries 0 and 1 are the queue label and number, so the first item starts at 2 with its
        // name, note and quantity, and the second follows at 5.
        const QStringList texts = ticket.texts();
        // The name is cut after two lines; the note is never cut; an empty note adds no line.
        QVERIFY(texts.at(2).endsWith(u'…'));
        QVERIFY(texts.at(2).size() < longName.size());
        QCOMPARE(texts.at(3), u"  • "_s + longNote);
        QCOMPARE(texts.at(4), u"x 1"_s);
        QCOMPARE(texts.mid(5, 2), (QStringList { u"ชา"_s, u"x 2"_s }));
        // The picture is as high as the laid-out column, rounded up so that a last partial row is
        // not cut off.
        QCOMPARE(ReceiptRendererService::drawOrderTicket(u"now"_s, { item }, 5, PrintSettings()).height(),
            int(std::ceil(OrderTicketWidget(PrintSettings(), 5, { item }, u"now"_s).build().height())));
    }

    void facesOfTheSettingsFamilies_data()
    {
        // The faces are what really draws a mixed Thai and Latin text, in the sorted order facesOf
        // returns, which is why Thai stands before Roboto but after Liberation Sans.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("faces");
        QTest::addColumn<bool>("boldItalicFile");
        const QString thai = u"Noto Sans Thai"_s;
        // Sarabun, Prompt and Kanit draw Thai and Latin with their own faces.
        QTest::newRow("Sarabun") << u"Sarabun"_s << QStringList { u"Sarabun"_s } << true;
        QTest::newRow("Prompt") << u"Prompt"_s << QStringList { u"Prompt"_s } << true;
        QTest::newRow("Kanit") << u"Kanit"_s << QStringList { u"Kanit"_s } << true;
        QTest::newRow("Roboto") << u"Roboto"_s << QStringList { thai, u"Roboto"_s } << true;
        QTest::newRow("Arial") << u"Arial"_s << QStringList { u"Liberation Sans"_s, thai } << true;
        // An unknown family falls back to Noto Sans. The false flag skips only the check of style
        // names; the faces are still compared, also in bold italic.
        QTest::newRow("unknown") << u"Comic"_s << QStringList { u"Noto Sans"_s, thai } << false;
    }

    void facesOfTheSettingsFamilies()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, faces);
        QFETCH(bool, boldItalicFile);
        const QFont font = PrintFonts::font(PrintFonts::familiesFor(family), 26);
        QCOMPARE(facesOf(u"กาแฟ Latte 120.00"_s, font), faces);
        // Bold and italic come from the faces' own bold and italic files, not a slanted or
        // thickened regular.
        const QFont boldItalic = PrintFonts::font(PrintFonts::familiesFor(family), 26, QFont::Bold, true);
        QCOMPARE(facesOf(u"กาแฟ Latte 120.00"_s, boldItalic), faces);
        // Only Latin text is used here, so the Thai fallback face of the Roboto and Arial rows is
        // not required to have an italic.
        for (const QString &style : boldItalicFile ? stylesOf(u"Latte"_s, boldItalic) : QStringList())
            QVERIFY2(style.contains(u"Bold"_s) && style.contains(u"Italic"_s), qPrintable(style));
    }

    void qrSlip()
    {
        const std::string payload
            = "00020101021229370016A000000677010111011300668123456785802TH530376454071234.506304ABCD";
        const QImage qr = qrPicture(payload);
        QVERIFY(!qr.isNull());
        ReceiptRendererService renderer;
        // Goes through the renderer's task, as a caller would, and gets the slip back as a list of
        // encoded pictures.
        const auto strips
            = tasktest::run(renderer.renderQrSlipToImages(u"PromptPay QR Code"_s, u"ร้านกาแฟ"_s, 1234.5, qr));
        QVERIFY2(strips.value, qPrintable(strips.failureText()));
        QCOMPARE(strips.value->size(), 1);
        QCOMPARE(QrSlipLayout::amountText(1234.5), u"฿ 1,234.50"_s);
        const QImage slip = decoded(strips.value->constFirst());
        QCOMPARE(slip.width(), 384);
        QVERIFY(slip.height() > 500); // taller than any strip height, still one picture
        // Reading the code from the finished slip shows that it is still legible after being
        // scaled and placed on paper 384 dots wide.
        QCOMPARE(qrtest::readQr(slip), payload);
        QVERIFY(slip.save(outputFolder() + u"/qr-slip.png"_s));
        // An empty shop name keeps the rest of the slip.
        const print::Column unnamed = QrSlipLayout(10, QString(), u"PromptPay QR Code"_s, qr).build();
        // The empty name keeps its place as entry 0, so the texts after it stay at the same
        // positions.
        QCOMPARE(unnamed.texts().at(0), QString());
        QCOMPARE(unnamed.texts().mid(1, 2), (QStringList { u"สแกน QR Code เพื่อชำระเงิน"_s, u"PromptPay QR Code"_s }));
    }

    void savedForReview()
    {
        const PrintSettings settings
            = PrintSettings().copyWith({ .headerText = u"ยินดีต้อนรับ"_s, .footerText = u"ขอบคุณที่ใช้บริการ"_s });
        const QImage receipt
            = ReceiptRendererService::drawReceipt(samplereceipt::receipt(8), settings, samplereceipt::logo());
        QVERIFY(receipt.save(outputFolder() + u"/receipt-80mm.png"_s));
        ReceiptContent longName = samplereceipt::receipt(4);
        longName.shopName = u"ร้านค้าปลีกและค้าส่งสินค้าอุปโภคบริโภคตัวอย่าง สาขาถนนสุขุมวิท"_s;
        // The narrow paper together with a large, long shop name shows how the name wraps on 58
        // mm.
        const QImage narrow = ReceiptRendererService::drawReceipt(
            longName, settings.copyWith({ .shopNameFontSize = 28, .paperWidthMm = 58 }), samplereceipt::logo());
        QVERIFY(narrow.save(outputFolder() + u"/receipt-58mm.png"_s));
        ReceiptContent cafe = samplereceipt::receipt(4);
        const QImage ticket = ReceiptRendererService::drawOrderTicket(cafe.dateText, cafe.items, 27, settings);
        QVERIFY(ticket.save(outputFolder() + u"/order-ticket.png"_s));
        // Black reached the paper.
        const QImage grey = receipt.convertToFormat(QImage::Format_Grayscale8);
        // Counts the dots darker than mid-grey. The limit of 1000 is less than two full rows of a
        // 608-dot picture, so it only rules out a blank or nearly blank receipt.
        int dark = 0;
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                dark += qGray(grey.pixel(x, y)) < 128;
        QVERIFY(dark > 1000);
    }
};

// Creates the application object before the test object's slots run, which Qt needs for fonts and
// text layout. The moc file is included below because the class with Q_OBJECT is defined in a
// source file.
QTEST_MAIN(TstReceiptRender)
#include "tst_receipt_render.moc"
