/*
 * Draws one row of barcode labels as a single image, for products, packagings, serial numbers,
 * weighed items and a test print. Each image method turns the printer settings into a LabelCanvas
 * in pixels, then hands drawLabelRow a lambda that runs once per column. The draw functions stack
 * bands down the label's height and centre text or bars in them. Barcode text passes through
 * symbologyFor and barcodeModules to a list of dark and light modules, which _drawBarcode paints,
 * falling back to plain text when encoding fails. saveToTemp is a separate last step that writes a
 * finished image to disk.
 */
#include "printing/label_images.h"

#include "core/app_error.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "printing/print_column.h"
#include "printing/print_fonts.h"
#include "utils/date_time.h"
#include "utils/ean13_helper.h"
#include "utils/number_format.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QStandardPaths>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const core::Logger kLog { QStringLiteral("LabelBarcodeService") };

constexpr double kLabelDensity = 8.0; // pixels per millimetre
constexpr double kWeightLabelDensity = 6.0;
constexpr double kSerialLabelDensity = 300.0 / 25.4; // 300 dpi
constexpr double kLabelGapMm = 4.0;
// Equals 8 pixels per millimetre, the same density as kLabelDensity, expressed per metre as QImage
// wants it.
constexpr int kDotsPerMetreSaved = 8000;

// Where one label of a row sits and how big it is, in pixels.
struct LabelCanvas
{
    double labelWidth = 0; // Wp
    double labelHeight = 0; // Hp
    int columns = 1;
    // Multiplies the font sizes, which are then clamped; 1 stands for a 30 x 25 mm label at 8
    // pixels per millimetre.
    double scale = 1; // s
    double gap = kLabelGapMm * kLabelDensity; // G
    double columnShift = 0; // added to every column's left edge
};

LabelCanvas labelCanvasFor(const LabelPrinterSettings &settings)
{
    const double widthMm = settings.labelWidthMm();
    const double heightMm = settings.labelHeightMm();
    // The scale is the mean of the two side ratios, so a 60 x 25 mm label gets (2 + 1) / 2 = 1.5.
    // The gap and shift are left out and keep their defaults, 32 pixels and 0.
    return { kLabelDensity * widthMm, kLabelDensity * heightMm, settings.columns,
        (widthMm / 30.0 + heightMm / 25.0) / 2.0 };
}

// Weighed items: 6 pixels per millimetre, the columns drawn 20 pixels further left.
LabelCanvas weightCanvasFor(const LabelPrinterSettings &settings)
{
    const double widthMm = settings.labelWidthMm();
    const double heightMm = settings.labelHeightMm();
    // The 0.75 is the ratio of 6 to 8 pixels per millimetre, which keeps type in proportion to the
    // smaller canvas: 30 x 25 mm gives 180 x 150 pixels and scale 0.75.
    return { kWeightLabelDensity * widthMm, kWeightLabelDensity * heightMm, settings.columns,
        (0.75 * widthMm / 30.0 + 0.75 * heightMm / 25.0) / 2.0, kLabelGapMm * kWeightLabelDensity, -20 };
}

// Serial numbers: 300 dpi on whole millimetres; the font scale keeps the uncut sizes.
LabelCanvas serialCanvasFor(const LabelPrinterSettings &settings)
{
    const double widthMm = settings.labelWidthMm();
    const double heightMm = settings.labelHeightMm();
    // A 30.5 mm width is drawn as 30 mm, about 354.3 pixels, while the scale is still computed
    // from 30.5.
    return { std::floor(widthMm) * kSerialLabelDensity, std::floor(heightMm) * kSerialLabelDensity, settings.columns,
        (widthMm / 30.0 + heightMm / 25.0) / 2.0, kLabelGapMm * kSerialLabelDensity };
}

// Gaps lie only between columns, so three 240-pixel labels with 32-pixel gaps need 3 * 240 + 2 *
// 32 = 784 pixels.
QImage blankLabelRow(const LabelCanvas &canvas)
{
    const double width = canvas.columns * canvas.labelWidth + (canvas.columns - 1) * canvas.gap;
    // Tested after the cut to whole pixels, so a side of 0.9 pixels is refused as well. Throwing
    // here means no painter is ever opened on an empty image.
    if (canvas.columns < 1 || int(width) < 1 || int(canvas.labelHeight) < 1)
        throw AppError(QStringLiteral("Exception: the label has no width or height"));
    return print::surface(int(width), int(canvas.labelHeight));
}

QFont labelFont(double size, QFont::Weight weight = QFont::Bold)
{
    return PrintFonts::font(PrintFonts::defaultFamilies(), size, weight);
}

// One line no wider than `width` (none: no limit), ending in "..." when cut.
QString fittedLabelLine(const QString &text, const QFontMetricsF &metrics, double width)
{
    if (width <= 0 || metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString shown = text;
    // Drops one UTF-16 unit at a time and measures with the dots included. The loop ends at an
    // empty string at the latest, so a width too small even for the dots still yields "...".
    while (!shown.isEmpty() && metrics.horizontalAdvance(shown + dots) > width)
        shown.chop(1);
    return shown + dots;
}

// Draws one line centred in [x0, x0 + w] and in the band that starts at `bandTop`.
void centredLabelLine(QPainter &painter, const QString &text, const QFont &font, double x0, double w, double bandTop,
    double band, double maxWidth)
{
    // Measuring against the painter's own device keeps these widths in step with what drawText
    // produces on the image.
    const QFontMetricsF metrics(font, painter.device());
    const QString shown = fittedLabelLine(text, metrics, maxWidth);
    const double x = x0 + (w - metrics.horizontalAdvance(shown)) / 2.0;
    // This is the top of the line. drawText takes a baseline, so the ascent is added below; text
    // taller than the band spills equally above and below it.
    const double y = bandTop + (band - metrics.height()) / 2.0;
    painter.setFont(font);
    painter.drawText(QPointF(x, y + metrics.ascent()), shown);
}

QString labelPrice(double price)
{
    return QStringLiteral("฿") + numfmt::formatFixed(price, 2);
}

void drawProductLabel(
    QPainter &painter, const LabelCanvas &c, double left, const QString &barcode, const QString &name, double price)
{
    const double x0 = left - 16, w = c.labelWidth - 8, h = c.labelHeight - 8;
    // Two text bands and the barcode fill h exactly: 2 * 0.24125 + 0.5175 = 1. Changing one
    // fraction means changing another, or the price moves off its place.
    const double band = 0.24125 * h;
    // Cut twice: first to 30 characters, then to the pixel width, since 30 wide letters can still
    // exceed w. At scale 1.5 the size would be 21 and is clamped to 20.
    centredLabelLine(painter, LabelImages::_truncateText(name, 30), labelFont(std::clamp(14 * c.scale, 8.0, 20.0)), x0,
        w, 4, band, w);
    const double bw = 0.733125 * w, bh = 0.5175 * h;
    LabelImages::_drawBarcode(painter, barcode, x0 + (w - bw) / 2, 4 + band, bw, bh);
    // A maximum width of 0 turns shortening off, so a long price runs past the label's sides
    // rather than losing digits.
    centredLabelLine(
        painter, labelPrice(price), labelFont(std::clamp(16 * c.scale, 10.0, 24.0)), x0, w, 4 + band + bh, band, 0);
}

void drawPackagingLabel(QPainter &painter, const LabelCanvas &c, double left, const QString &barcode,
    const QString &packagingName, const QString &productName, double price)
{
    const double x0 = left - 16, w = c.labelWidth - 8, h = c.labelHeight - 8;
    // Three text bands and the barcode make up the height: 3 * 0.18 + 0.46 = 1. From the top they
    // hold product name, bars, packaging name and price.
    const double band = 0.18 * h;
    centredLabelLine(painter, LabelImages::_truncateText(productName, 30),
        labelFont(std::clamp(12 * c.scale, 7.0, 16.0)), x0, w, 4, band, w);
    const double bw = 0.73 * w, bh = 0.46 * h;
    LabelImages::_drawBarcode(painter, barcode, x0 + (w - bw) / 2, 4 + band, bw, bh);
    centredLabelLine(painter, LabelImages::_truncateText(packagingName, 25),
        labelFont(std::clamp(11 * c.scale, 7.0, 14.0), QFont::DemiBold), x0, w, 4 + band + bh, band, w);
    centredLabelLine(painter, labelPrice(price), labelFont(std::clamp(13 * c.scale, 8.0, 18.0)), x0, w,
        4 + band + bh + band, band, 0);
}

void drawTestLabel(QPainter &painter, const LabelCanvas &c, double left)
{
    const QFont font = labelFont(18);
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    const QString first = QStringLiteral("Hello Test");
    const QString second = QStringLiteral("สวัสดี ทดสอบ");
    const double maxWidth = c.labelWidth - 32;
    const double t = metrics.height();
    // Inside 16-pixel margins, what two lines and an 8-pixel gap leave is shared equally above,
    // between and below. With height 200 and t = 30, spare is 100 / 3, so the lines start near
    // 49.3 and 120.7. On a very low label spare turns negative and the lines move together.
    const double spare = (c.labelHeight - 32 - 2 * t - 8) / 3.0;
    const double y1 = 16 + spare;
    const double y2 = y1 + t + 8 + spare;
    for (const auto &[text, y] : { std::pair { first, y1 }, std::pair { second, y2 } }) {
        const QString shown = fittedLabelLine(text, metrics, maxWidth);
        const double x = left + (c.labelWidth - metrics.horizontalAdvance(shown)) / 2.0;
        painter.drawText(QPointF(x, y + metrics.ascent()), shown);
    }
}

// Up to two lines wrapped at `w`, centred in [x0, x0 + w], the band starting at `bandTop`
// (wrapped: no limit on the lines).
void centredWrappedText(QPainter &painter, const QString &text, const QFont &font, double x0, double w, double bandTop,
    double band, int maxLines)
{
    const QFontMetricsF metrics(font, painter.device());
    const int flags = Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::AlignHCenter | Qt::AlignTop;
    // The box is made enormously tall so that only the width limits the wrapping, and the result
    // is the text's full height.
    double height = metrics.boundingRect(QRectF(0, 0, w, 1e6), flags, text).height();
    // Line spacing, not glyph height, is the unit here, so the cap falls between whole lines and
    // the clip below hides the rest.
    if (maxLines > 0)
        height = std::min(height, maxLines * metrics.lineSpacing());
    // Centred on the band even when taller than it, in which case the text reaches into the
    // neighbouring bands.
    const QRectF box(x0, bandTop + (band - height) / 2.0, w, height);
    // The clip must not outlive this call, or the barcodes and later columns drawn with the same
    // painter would be cut to this box.
    painter.save();
    painter.setClipRect(box.adjusted(-1, 0, 1, 0));
    painter.setFont(font);
    painter.drawText(box, flags, text);
    painter.restore();
}

void drawSerialLabel(QPainter &painter, const LabelCanvas &c, double left, const QString &barcode, const QString &name,
    const QString &serial)
{
    const double x0 = left + 4, w = c.labelWidth - 8, h = c.labelHeight;
    // Name, first barcode, serial text and second barcode take 0.129 + 0.471 + 0.075 + 0.325 = 1
    // of the height.
    const double m = 0.129 * h, u = 0.471 * h, b = 0.075 * h, v = 0.325 * h;
    const double bw = 0.73 * w, bx = x0 + (w - bw) / 2;
    centredWrappedText(painter, name, labelFont(std::clamp(19.6 * c.scale, 14.0, 28.0)), x0, w, 4, m, 2);
    // The bars fill 56.25% of their band and are centred in it. At h = 295 the band is about 139
    // pixels, the bars about 78, with some 30 free above and below.
    LabelImages::_drawBarcode(painter, barcode, bx, m + 4 + (u - 0.5625 * u) / 2, bw, 0.5625 * u);
    centredWrappedText(painter, QStringLiteral("SN: ") + serial, labelFont(std::clamp(16.8 * c.scale, 12.6, 22.4)), x0,
        w, m + 4 + u, b, 0);
    LabelImages::_drawBarcode(painter, serial, bx, m + 4 + u + b + (v - 0.5625 * v) / 2, bw, 0.5625 * v);
}

void drawWeightLabel(QPainter &painter, const LabelCanvas &c, double left, const QString &name,
    const QString &weightBarcode, double totalPrice, double weightKg)
{
    const double x0 = left + 4, w = c.labelWidth - 8, h = c.labelHeight - 8;
    // The bands are name, bars, weight with price, and date: 0.19 + 0.45 + 0.21 + 0.15 = 1.
    const double u = 0.19 * h, bh = 0.45 * h, a = 0.21 * h, cBand = 0.15 * h;
    centredLabelLine(painter, LabelImages::_truncateText(name, 30),
        labelFont(std::clamp(17.28 * c.scale, 11.52, 25.92)), x0, w, 4, u, w);
    const double bw = 0.76 * w;
    LabelImages::_drawBarcode(painter, weightBarcode, x0 + (w - bw) / 2, u + 4, bw, bh);

    // The weight and the price share one baseline, the price in larger type.
    const QFont weightFont = labelFont(std::clamp(18.216 * c.scale, 11.57, 26.48));
    const QFont priceFont = labelFont(std::clamp(26.026 * c.scale, 16.56, 37.86));
    const QFontMetricsF weightMetrics(weightFont, painter.device());
    const QFontMetricsF priceMetrics(priceFont, painter.device());
    const QString weightRun = EAN13Helper::formatWeight(weightKg) + QStringLiteral(" - ");
    const QString priceRun = labelPrice(totalPrice);
    // The two runs use different fonts, so each is measured with its own metrics and the pair is
    // centred as one line.
    const double lineWidth = weightMetrics.horizontalAdvance(weightRun) + priceMetrics.horizontalAdvance(priceRun);
    const double lineHeight = std::max(weightMetrics.height(), priceMetrics.height());
    // The larger ascent sets the shared baseline; using the smaller one would push the taller type
    // up out of its centred position.
    const double ascent = std::max(weightMetrics.ascent(), priceMetrics.ascent());
    const double baseline = u + 4 + bh + (a - lineHeight) / 2.0 + ascent;
    const double x = x0 + (w - lineWidth) / 2.0;
    painter.setFont(weightFont);
    painter.drawText(QPointF(x, baseline), weightRun);
    painter.setFont(priceFont);
    painter.drawText(QPointF(x + weightMetrics.horizontalAdvance(weightRun), baseline), priceRun);

    // The reduced opacity applies to the date alone; without the restore, the next column would be
    // drawn fainter too.
    painter.save();
    painter.setOpacity(0.87);
    centredLabelLine(painter, LabelImages::_formatThaiDate(core::Clock::now()),
        labelFont(std::clamp(16.704 * c.scale, 10.02, 23.38)), x0, w, u + 4 + bh + a, cBand, w);
    painter.restore();
}

// Calls `draw` with each column's left edge, in pixels. With 240-pixel labels and a 32-pixel gap
// the edges are 0, 272 and 544; the weight canvas, at 180 and 24 with its shift, gives -20, 184
// and 388.
template <typename Draw> QImage drawLabelRow(const LabelCanvas &canvas, Draw draw)
{
    QImage image = blankLabelRow(canvas);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (int k = 0; k < canvas.columns; ++k)
        draw(painter, k * (canvas.labelWidth + canvas.gap) + canvas.columnShift);
    // The painter has to let go of the image before it is handed back, as it must not stay active
    // on an image that leaves this scope.
    painter.end();
    return image;
}

} // namespace

QImage LabelImages::productImage(
    const QString &barcode, const QString &productName, const LabelPrinterSettings &settings, double price)
{
    const LabelCanvas canvas = labelCanvasFor(settings);
    return drawLabelRow(canvas,
        [&](QPainter &painter, double left) { drawProductLabel(painter, canvas, left, barcode, productName, price); });
}

QImage LabelImages::packagingImage(const QString &barcode, const QString &packagingName, const QString &productName,
    const LabelPrinterSettings &settings, double price)
{
    const LabelCanvas canvas = labelCanvasFor(settings);
    return drawLabelRow(canvas, [&](QPainter &painter, double left) {
        drawPackagingLabel(painter, canvas, left, barcode, packagingName, productName, price);
    });
}

QImage LabelImages::testImage(const LabelPrinterSettings &settings)
{
    const LabelCanvas canvas = labelCanvasFor(settings);
    return drawLabelRow(canvas, [&](QPainter &painter, double left) { drawTestLabel(painter, canvas, left); });
}

QImage LabelImages::serialImage(
    const QString &barcode, const QString &productName, const QString &serial, const LabelPrinterSettings &settings)
{
    const LabelCanvas canvas = serialCanvasFor(settings);
    return drawLabelRow(canvas,
        [&](QPainter &painter, double left) { drawSerialLabel(painter, canvas, left, barcode, productName, serial); });
}

QImage LabelImages::weightImage(const QString &productName, const LabelPrinterSettings &settings,
    const QString &weightBarcode, double totalPrice, double weightKg)
{
    const LabelCanvas canvas = weightCanvasFor(settings);
    return drawLabelRow(canvas, [&](QPainter &painter, double left) {
        drawWeightLabel(painter, canvas, left, productName, weightBarcode, totalPrice, weightKg);
    });
}

// Gives the day without a leading zero, the Thai month abbreviation, the Buddhist year and a
// 24-hour time. An invalid date gives an empty string, which also keeps the month index below
// within 0 to 11.
QString LabelImages::_formatThaiDate(const QDateTime &local)
{
    static const char16_t *const months[] = { u"ม.ค.", u"ก.พ.", u"มี.ค.", u"เม.ย.", u"พ.ค.", u"มิ.ย.", u"ก.ค.", u"ส.ค.",
        u"ก.ย.", u"ต.ค.", u"พ.ย.", u"ธ.ค." };
    const QDate date = local.date();
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + u' ' + QString::fromUtf16(months[date.month() - 1]) + u' '
        + QString::number(datetime::buddhistYear(date)) + u' ' + local.time().toString(QStringLiteral("HH:mm"));
}

// Returns the full path of the PNG written. Nothing here removes it, so the file stays until
// someone else deletes it.
QString LabelImages::saveToTemp(const QImage &image, const QString &prefix)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        throw AppError(QStringLiteral("Exception: no temporary directory"));
    qint64 stamp = core::Clock::nowMsecsSinceEpoch();
    QString path;
    // When the millisecond stamp is taken, the number is raised by one until a free name turns up,
    // so two images saved in the same millisecond get separate files.
    do
        path = folder + QStringLiteral("/") + prefix + QString::number(stamp++) + QStringLiteral(".png");
    while (QFile::exists(path));
    // A copy takes the resolution, leaving the caller's image unchanged. Only the stored dots per
    // metre change, not the pixels.
    QImage saved = image;
    saved.setDotsPerMeterX(kDotsPerMetreSaved);
    saved.setDotsPerMeterY(kDotsPerMetreSaved);
    if (!saved.save(path, "PNG"))
        throw AppError(QStringLiteral("Exception: cannot write the label image ") + path);
    return path;
}

LabelImages::Symbology LabelImages::symbologyFor(const QString &text)
{
    // The emptiness test is needed because all_of is true for an empty range. The comparison
    // admits ASCII digits only, so Thai digits go to Code 128.
    const bool digits
        = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // Length alone decides between the numeric kinds: 13 digits are EAN-13, 8 are EAN-8, and 12
    // digits fall through to Code 128.
    if (digits && text.size() == 13)
        return Symbology::ean13;
    if (digits && text.size() == 8)
        return Symbology::ean8;
    return Symbology::code128;
}

// Returns one entry per module from left to right, true for dark. An empty list means failure, and
// the reason is written to `failure` if the caller passed one.
QList<bool> LabelImages::barcodeModules(const QString &text, QString *failure)
{
    // The deleter frees the zint symbol on each return path, including the early ones.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        if (failure)
            *failure = QStringLiteral("the encoder could not start");
        return {};
    }
    // One zint type serves both EAN kinds and verifies the check digit rather than adding one.
    // 1234567890128 encodes, while 1234567890123 is rejected and ends up as plain text on the
    // label.
    symbol->symbology = symbologyFor(text) == Symbology::code128 ? BARCODE_CODE128 : BARCODE_EANX_CHK;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray utf8 = text.toUtf8();
    const int status
        = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    // Zint's warnings rank below ZINT_ERROR, so a symbol encoded with a warning is still used.
    if (status >= ZINT_ERROR || symbol->rows < 1 || symbol->width < 1) {
        if (failure)
            *failure = QString::fromLatin1(symbol->errtxt);
        return {};
    }
    // Linear symbols: the last row holds the bars (EAN's rows are all the same).
    const int row = symbol->rows - 1;
    QList<bool> modules;
    modules.reserve(symbol->width);
    // Zint packs eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
    for (int col = 0; col < symbol->width; ++col)
        modules.append(((symbol->encoded_data[row][col >> 3] >> (col & 7)) & 1) != 0);
    return modules;
}

void LabelImages::_drawBarcode(QPainter &painter, const QString &text, double x, double y, double width, double height)
{
    QString failure;
    const QList<bool> modules = barcodeModules(text, &failure);
    // A code that cannot be encoded does not stop the label: the failure is logged and the text
    // itself is centred where the bars would be, shortened to fit.
    if (modules.isEmpty()) {
        kLog.failure(QStringLiteral("Barcode generation error: ") + failure);
        const QFont font = labelFont(9);
        const QFontMetricsF metrics(font, painter.device());
        const QString shown = fittedLabelLine(text, metrics, width);
        painter.setFont(font);
        painter.drawText(QPointF(x + (width - metrics.horizontalAdvance(shown)) / 2.0,
                             y + (height - metrics.height()) / 2.0 + metrics.ascent()),
            shown);
        return;
    }
    // The symbol is stretched to the full width, so a module is usually a fraction of a pixel
    // count: 95 EAN-13 modules over 170 pixels are about 1.79 each.
    const double module = width / modules.size();
    int bars = 0;
    // Neighbouring equal modules are joined into one run, so a wide bar is a single rectangle with
    // no seams inside. Modules 1, 1, 0, 1 give a bar two modules wide at 0 and one module wide at
    // 3.
    for (int start = 0; start < modules.size();) {
        int end = start;
        while (end < modules.size() && modules[end] == modules[start])
            ++end;
        if (modules[start]) {
            painter.fillRect(QRectF(x + start * module, y, (end - start) * module, height), Qt::black);
            ++bars;
        }
        start = end;
    }
    kLog.line(QStringLiteral("Barcode modules: ") + QString::number(modules.size()) + QStringLiteral(", height: ")
        + QString::number(height) + QStringLiteral(", width: ") + QString::number(width));
    kLog.line(QStringLiteral("Barcode bars drawn: ") + QString::number(bars));
}

// The result, dots included, is at most n long: with n = 30, a 31-character text keeps 27 and
// gains "...". This needs n of at least 3. Length counts UTF-16 units, so Thai vowel and tone
// marks use up places of their own.
QString LabelImages::_truncateText(const QString &text, int n)
{
    return text.size() > n ? text.left(n - 3) + QStringLiteral("...") : text;
}
