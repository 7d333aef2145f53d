#include "printing/label_images.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "printing/print_column.h"
#include "printing/print_fonts.h"
#include "services/api_exceptions.h"
#include "utils/number_format.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QStandardPaths>

#include <zint.h>

#include <algorithm>
#include <memory>

namespace {
const core::Logger kLog { QStringLiteral("LabelBarcodeService") };

constexpr double kLabelDensity = 8.0; // pixels per millimetre
constexpr double kLabelGap = 4.0 * kLabelDensity;
constexpr int kDotsPerMetreSaved = 8000;

// Where one label of a row sits and how big it is, in pixels.
struct LabelCanvas
{
    double labelWidth = 0; // Wp
    double labelHeight = 0; // Hp
    int columns = 1;
    double scale = 1; // s
};

LabelCanvas labelCanvasFor(const LabelPrinterSettings &settings)
{
    const double widthMm = settings.labelWidthMm();
    const double heightMm = settings.labelHeightMm();
    return { kLabelDensity * widthMm, kLabelDensity * heightMm, settings.columns,
        (widthMm / 30.0 + heightMm / 25.0) / 2.0 };
}

QImage blankLabelRow(const LabelCanvas &canvas)
{
    const double width = canvas.columns * canvas.labelWidth + (canvas.columns - 1) * kLabelGap;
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
    while (!shown.isEmpty() && metrics.horizontalAdvance(shown + dots) > width)
        shown.chop(1);
    return shown + dots;
}

// Draws one line centred in [x0, x0 + w] and in the band that starts at `bandTop`.
void centredLabelLine(QPainter &painter, const QString &text, const QFont &font, double x0, double w, double bandTop,
    double band, double maxWidth)
{
    const QFontMetricsF metrics(font, painter.device());
    const QString shown = fittedLabelLine(text, metrics, maxWidth);
    const double x = x0 + (w - metrics.horizontalAdvance(shown)) / 2.0;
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
    const double band = 0.24125 * h;
    centredLabelLine(painter, LabelImages::_truncateText(name, 30), labelFont(std::clamp(14 * c.scale, 8.0, 20.0)), x0,
        w, 4, band, w);
    const double bw = 0.733125 * w, bh = 0.5175 * h;
    LabelImages::_drawBarcode(painter, barcode, x0 + (w - bw) / 2, 4 + band, bw, bh);
    centredLabelLine(
        painter, labelPrice(price), labelFont(std::clamp(16 * c.scale, 10.0, 24.0)), x0, w, 4 + band + bh, band, 0);
}

void drawPackagingLabel(QPainter &painter, const LabelCanvas &c, double left, const QString &barcode,
    const QString &packagingName, const QString &productName, double price)
{
    const double x0 = left - 16, w = c.labelWidth - 8, h = c.labelHeight - 8;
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
    const double spare = (c.labelHeight - 32 - 2 * t - 8) / 3.0;
    const double y1 = 16 + spare;
    const double y2 = y1 + t + 8 + spare;
    for (const auto &[text, y] : { std::pair { first, y1 }, std::pair { second, y2 } }) {
        const QString shown = fittedLabelLine(text, metrics, maxWidth);
        const double x = left + (c.labelWidth - metrics.horizontalAdvance(shown)) / 2.0;
        painter.drawText(QPointF(x, y + metrics.ascent()), shown);
    }
}

template <typename Draw> QImage drawLabelRow(const LabelCanvas &canvas, Draw draw)
{
    QImage image = blankLabelRow(canvas);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (int k = 0; k < canvas.columns; ++k)
        draw(painter, k * (canvas.labelWidth + kLabelGap));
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

QString LabelImages::saveToTemp(const QImage &image, const QString &prefix)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        throw AppError(QStringLiteral("Exception: no temporary directory"));
    qint64 stamp = core::Clock::nowMsecsSinceEpoch();
    QString path;
    do
        path = folder + QStringLiteral("/") + prefix + QString::number(stamp++) + QStringLiteral(".png");
    while (QFile::exists(path));
    QImage saved = image;
    saved.setDotsPerMeterX(kDotsPerMetreSaved);
    saved.setDotsPerMeterY(kDotsPerMetreSaved);
    if (!saved.save(path, "PNG"))
        throw AppError(QStringLiteral("Exception: cannot write the label image ") + path);
    return path;
}

LabelImages::Symbology LabelImages::symbologyFor(const QString &text)
{
    const bool digits
        = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digits && text.size() == 13)
        return Symbology::ean13;
    if (digits && text.size() == 8)
        return Symbology::ean8;
    return Symbology::code128;
}

QList<bool> LabelImages::barcodeModules(const QString &text, QString *failure)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        if (failure)
            *failure = QStringLiteral("the encoder could not start");
        return {};
    }
    symbol->symbology = symbologyFor(text) == Symbology::code128 ? BARCODE_CODE128 : BARCODE_EANX_CHK;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray utf8 = text.toUtf8();
    const int status
        = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    if (status >= ZINT_ERROR || symbol->rows < 1 || symbol->width < 1) {
        if (failure)
            *failure = QString::fromLatin1(symbol->errtxt);
        return {};
    }
    // Linear symbols: the last row holds the bars (EAN's rows are all the same).
    const int row = symbol->rows - 1;
    QList<bool> modules;
    modules.reserve(symbol->width);
    for (int col = 0; col < symbol->width; ++col)
        modules.append(((symbol->encoded_data[row][col >> 3] >> (col & 7)) & 1) != 0);
    return modules;
}

void LabelImages::_drawBarcode(QPainter &painter, const QString &text, double x, double y, double width, double height)
{
    QString failure;
    const QList<bool> modules = barcodeModules(text, &failure);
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
    const double module = width / modules.size();
    int bars = 0;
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

QString LabelImages::_truncateText(const QString &text, int n)
{
    return text.size() > n ? text.left(n - 3) + QStringLiteral("...") : text;
}
