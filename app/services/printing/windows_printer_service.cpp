/*
 * Lays PNG strips out on pages measured in millimetres and sends them as one job to a named
 * operating-system printer. printReceiptImage picks the page shape from the installed
 * SystemPrinters, has _buildReceiptPdf decode the strips and plan the pages through receiptPages,
 * then passes the resulting painter function to the printer. Planning is kept apart from painting,
 * so page sizes can be worked out without a device. Exceptions raised while decoding or looking up
 * the printer are caught, logged and turned into false.
 */
#include "services/printing/windows_printer_service.h"

#include "core/clock.h"
#include "core/console_log.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace {

const core::Logger kLog { QStringLiteral("WindowsPrinterService") };
constexpr double kPrinterMmPerInch = 25.4;
constexpr double kFeedLineMm = 5;

// ExactMatch keeps the custom size from being snapped to a similar standard paper, and the zero
// margins let a strip reach the page edges.
QPageLayout printerPageOf(const QSizeF &sizeMm)
{
    return QPageLayout(QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

QImage WindowsPrinterService::_decodeImage(const QByteArray &png)
{
    // Naming the format makes bytes of another picture type fail here too, instead of being
    // detected and accepted.
    QImage picture = QImage::fromData(png, "PNG");
    if (picture.isNull())
        throw std::runtime_error("a receipt strip is not a PNG picture");
    return picture;
}

// Plans the document without painting: each page lists indexes into `strips` and, at the same
// positions, their rectangles in millimetres. Those indexes hold only for the list passed in, so
// the painter must use the same pictures in the same order.
QList<WindowsPrinterService::ReceiptPage> WindowsPrinterService::receiptPages(
    const QList<QImage> &strips, const PrintSettings &settings, int feedLines, PageShape shape)
{
    // A dpi of 0 or less falls back to the higher resolution, because every size below is divided
    // by it.
    const double dpi = settings.dpi > 0 ? double(settings.dpi) : double(PrintSettings::kHigherDpi);
    const double feedMm = feedLines > 0 ? feedLines * kFeedLineMm : 0;
    QList<ReceiptPage> pages;
    if (shape == PageShape::pagePerStrip) {
        // At 250 dpi a strip of 750 × 1500 dots becomes a page of 76.2 × 152.4 mm.
        for (qsizetype i = 0; i < strips.size(); ++i) {
            const QSizeF size(
                strips.at(i).width() / dpi * kPrinterMmPerInch, strips.at(i).height() / dpi * kPrinterMmPerInch);
            pages.append(ReceiptPage { size, { i }, { QRectF(QPointF(0, 0), size) } });
        }
        // Three feed lines give a blank page 15 mm long; it has no strips, so the painter only
        // turns to it.
        if (feedMm > 0)
            pages.append(ReceiptPage { QSizeF(settings.paperWidthMm, feedMm), {}, {} });
        return pages;
    }
    ReceiptPage page;
    // Starts at the paper's width and grows to the widest strip, so the centring offset below is
    // never negative.
    double width = settings.paperWidthMm;
    for (const QImage &strip : strips)
        width = std::max(width, strip.width() / dpi * kPrinterMmPerInch);
    double top = 0;
    for (qsizetype i = 0; i < strips.size(); ++i) {
        const QSizeF size(
            strips.at(i).width() / dpi * kPrinterMmPerInch, strips.at(i).height() / dpi * kPrinterMmPerInch);
        page.strips.append(i);
        // On 80 mm paper a strip 76.2 mm wide starts at (80 − 76.2) / 2 = 1.9 mm, directly under
        // the strip before it.
        page.placesMm.append(QRectF(QPointF((width - size.width()) / 2, top), size));
        top += size.height();
    }
    // With neither strips nor feed there is no page at all, rather than one of zero length.
    if (top + feedMm <= 0)
        return pages;
    page.sizeMm = QSizeF(width, top + feedMm);
    pages.append(page);
    return pages;
}

QList<QSizeF> WindowsPrinterService::pageSizesMm(
    const QList<QImage> &strips, const PrintSettings &settings, int feedLines, PageShape shape)
{
    QList<QSizeF> sizes;
    for (const ReceiptPage &page : receiptPages(strips, settings, feedLines, shape))
        sizes.append(page.sizeMm);
    return sizes;
}

// Decodes at once, so a bad strip throws here, before any job is started. The returned function
// captures its pictures and pages by value and does not depend on the arguments staying alive.
SystemPrinters::PagePainter WindowsPrinterService::_buildReceiptPdf(
    const QList<QByteArray> &strips, const PrintSettings &settings, int feedLines, PageShape shape)
{
    QList<QImage> pictures;
    for (const QByteArray &strip : strips)
        pictures.append(_decodeImage(strip));
    const QList<ReceiptPage> pages = receiptPages(pictures, settings, feedLines, shape);
    return [pictures, pages](QPagedPaintDevice &device) {
        if (pages.isEmpty())
            return true;
        // The first page's size has to be set before the painter begins, because beginning opens
        // that page; later pages set their layout just before newPage, which applies it.
        if (!device.setPageLayout(printerPageOf(pages.constFirst().sizeMm)))
            return false;
        QPainter painter;
        if (!painter.begin(&device))
            return false;
        for (qsizetype index = 0; index < pages.size(); ++index) {
            const ReceiptPage &page = pages.at(index);
            if (index > 0 && (!device.setPageLayout(printerPageOf(page.sizeMm)) || !device.newPage()))
                return false;
            // Millimetres to the device's own dots. A lone strip fills its page exactly; strips
            // stacked on one long page keep their own size at the device's resolution, as the
            // page's size is kept in whole points and would stretch a long receipt by dots.
            const bool fills
                = page.strips.size() == 1 && page.placesMm.constFirst() == QRectF(QPointF(0, 0), page.sizeMm);
            // A filling strip is scaled to the device's whole page; otherwise a 600 dpi device
            // gives 600 / 25.4 = 23.62 dots per millimetre. The feed page has no strips, so its
            // scales go unused.
            const double xScale
                = fills ? device.width() / page.sizeMm.width() : device.logicalDpiX() / kPrinterMmPerInch;
            const double yScale
                = fills ? device.height() / page.sizeMm.height() : device.logicalDpiY() / kPrinterMmPerInch;
            // Without smoothing, scaled strips keep hard dot edges instead of gaining blended
            // greys.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            for (qsizetype i = 0; i < page.strips.size(); ++i) {
                const QRectF place = page.placesMm.at(i);
                painter.drawImage(
                    QRectF(place.x() * xScale, place.y() * yScale, place.width() * xScale, place.height() * yScale),
                    pictures.at(page.strips.at(i)));
            }
        }
        return painter.end();
    };
}

bool WindowsPrinterService::printReceiptImage(
    const QString &printerName, const QList<QByteArray> &strips, const PrintSettings &settings, int feedLines)
{
    try {
        const std::shared_ptr<SystemPrinters> printers = SystemPrinters::installed();
        const PageShape shape
            = printers && printers->onePageSizePerJob() ? PageShape::oneLongPage : PageShape::pagePerStrip;
        // Built before the name is looked up, so an undecodable strip is reported even when the
        // printer is missing too.
        const SystemPrinters::PagePainter document = _buildReceiptPdf(strips, settings, feedLines, shape);
        // The match is exact and case-sensitive. With no implementation installed the list is
        // empty, so the call ends here.
        if (!listPrinters().contains(printerName))
            throw std::runtime_error(QStringLiteral("Printer \"%1\" not found").arg(printerName).toStdString());
        const QString jobName = QStringLiteral("Receipt_") + QString::number(core::Clock::nowMsecsSinceEpoch());
        const bool printed = printers && printers->print(printerName, jobName, document);
        if (printed)
            kLog.given(core::mark::check, QStringLiteral("WindowsPrinterService: Print successful"));
        else
            kLog.given(core::mark::cross, QStringLiteral("WindowsPrinterService: Print failed"));
        return printed;
    } catch (const std::exception &error) {
        kLog.given(core::mark::cross,
            QStringLiteral("WindowsPrinterService.printReceiptImage error: ") + QString::fromUtf8(error.what()));
    }
    return false;
}

QStringList WindowsPrinterService::listPrinters()
{
    return SystemPrinters::names();
}

QList<WindowsPrinterService::SystemPrinter> WindowsPrinterService::listSystemPrinters()
{
    const QStringList names = SystemPrinters::names();
    const QString preferred = SystemPrinters::defaultName();
    QList<SystemPrinter> printers;
    kLog.given(core::mark::printer,
        QStringLiteral("WindowsPrinterService: Found ") + QString::number(names.size()) + QStringLiteral(" printers"));
    for (const QString &name : names) {
        // The emptiness check means that no printer is marked when the system reports no default.
        printers.append(SystemPrinter { name, !preferred.isEmpty() && name == preferred });
        kLog.given(
            QStringLiteral("  - ") + name + (printers.last().isDefault ? QStringLiteral(" (default)") : QString()));
    }
    return printers;
}

QByteArray WindowsPrinterService::_createTestImage()
{
    QImage image(384, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block destroys the painter before the picture is saved, so the drawing is
        // finished by then.
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(24);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 35, 384, 65), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("TEST PRINT"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool WindowsPrinterService::testPrint(const QString &printerName)
{
    kLog.given(core::mark::printer,
        QStringLiteral("WindowsPrinterService: Testing printer \"") + printerName + QStringLiteral("\""));
    try {
        // Of these settings, page planning reads only the dpi and paper width; the feed comes from
        // the last argument, and the 100-row test picture is sent uncut.
        PrintSettings settings;
        settings.maxImageHeight = 1500;
        settings.feedLinesAfterPrint = 3;
        return printReceiptImage(printerName, { _createTestImage() }, settings.copyWithHigherDpi(), 3);
    } catch (const std::exception &error) {
        kLog.given(core::mark::cross,
            QStringLiteral("WindowsPrinterService.testPrint error: ") + QString::fromUtf8(error.what()));
    }
    return false;
}
