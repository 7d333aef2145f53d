/*
 * Prints receipts on the printers installed in the system, with each PNG strip as a page of its
 * own size. The strips are decoded and measured first, then captured in a painting callback that
 * SystemPrinters runs against the printer's paged device. Standard exceptions raised on the way
 * are logged and become a false result, so callers learn of them through the return value. The
 * test print sends a generated picture down the same path.
 */
#include "services/windows_printer_service.h"

#include "core/clock.h"
#include "core/console_log.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>

#include <stdexcept>

namespace {

const core::Logger kLog { QStringLiteral("WindowsPrinterService") };
constexpr double kPrinterMmPerInch = 25.4;
// Height of blank paper for one feed line: 3 lines make 15 mm.
constexpr double kFeedLineMm = 5;

QPageLayout printerPageOf(const QSizeF &sizeMm)
{
    // ExactMatch keeps Qt from replacing the strip's size with a nearby standard paper size, and
    // the zero margins leave the whole page paintable.
    return QPageLayout(QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

// Turns Qt's silent null image into an exception, so a broken strip stops the job instead of
// printing as a blank page.
QImage WindowsPrinterService::_decodeImage(const QByteArray &png)
{
    QImage picture = QImage::fromData(png, "PNG");
    if (picture.isNull())
        throw std::runtime_error("a receipt strip is not a PNG picture");
    return picture;
}

QList<QSizeF> WindowsPrinterService::pageSizesMm(
    const QList<QImage> &strips, const PrintSettings &settings, int feedLines)
{
    // A dpi of zero or less falls back to the higher preset, which avoids a division by zero. The
    // value is a double so that the divisions below keep their fractions: 384 pixels at 203 dpi
    // give 384 / 203 * 25.4, about 48 mm.
    const double dpi = settings.dpi > 0 ? double(settings.dpi) : double(PrintSettings::kHigherDpi);
    QList<QSizeF> sizes;
    for (const QImage &strip : strips)
        sizes.append(QSizeF(strip.width() / dpi * kPrinterMmPerInch, strip.height() / dpi * kPrinterMmPerInch));
    // The feed is one extra page after the strips, as wide as the paper and not as the strips.
    // Zero or negative feedLines add none.
    if (feedLines > 0)
        sizes.append(QSizeF(settings.paperWidthMm, feedLines * kFeedLineMm));
    return sizes;
}

// Produces no PDF bytes but a callback that paints the pages later. Decoding happens here, before
// any job starts, so a bad strip throws before anything is printed.
SystemPrinters::PagePainter WindowsPrinterService::_buildReceiptPdf(
    const QList<QByteArray> &strips, const PrintSettings &settings, int feedLines)
{
    QList<QImage> pictures;
    for (const QByteArray &strip : strips)
        pictures.append(_decodeImage(strip));
    const QList<QSizeF> sizes = pageSizesMm(pictures, settings, feedLines);
    // Captures by value: the callback outlives this function's locals.
    return [pictures, sizes](QPagedPaintDevice &device) {
        if (sizes.isEmpty())
            return true;
        // The first page's layout has to be set before the painter begins, as Qt applies a layout
        // to pages started after it.
        if (!device.setPageLayout(printerPageOf(sizes.constFirst())))
            return false;
        QPainter painter;
        if (!painter.begin(&device))
            return false;
        for (qsizetype page = 0; page < sizes.size(); ++page) {
            // Each further page sets its layout first and then starts the page; the other way
            // round, the new page would keep the previous strip's size.
            if (page > 0 && (!device.setPageLayout(printerPageOf(sizes.at(page))) || !device.newPage()))
                return false;
            // The index runs past the pictures only on the feed page, which is left blank.
            if (page < pictures.size()) {
                // The strip fills the page exactly, whatever the device's own resolution.
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter.drawImage(QRect(0, 0, device.width(), device.height()), pictures.at(page));
            }
        }
        return painter.end();
    };
}

bool WindowsPrinterService::printReceiptImage(
    const QString &printerName, const QList<QByteArray> &strips, const PrintSettings &settings, int feedLines)
{
    try {
        const SystemPrinters::PagePainter document = _buildReceiptPdf(strips, settings, feedLines);
        // The name must match exactly, including case. The throw is caught below and ends as a
        // logged false.
        if (!listPrinters().contains(printerName))
            throw std::runtime_error(QStringLiteral("Printer \"%1\" not found").arg(printerName).toStdString());
        const std::shared_ptr<SystemPrinters> printers = SystemPrinters::installed();
        const QString jobName = QStringLiteral("Receipt_") + QString::number(core::Clock::nowMsecsSinceEpoch());
        // With no printer backend the pointer is null, and the job counts as failed without a call
        // to print.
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
        // The emptiness test keeps a printer with an empty name from being marked as default when
        // the system has no default.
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
        // The inner block destroys the painter, and so ends painting, before the image is saved
        // below.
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
        PrintSettings settings;
        settings.maxImageHeight = 1500;
        settings.feedLinesAfterPrint = 3;
        // The feed count is passed separately because printReceiptImage takes it from its
        // argument, not from the settings.
        return printReceiptImage(printerName, { _createTestImage() }, settings.copyWithHigherDpi(), 3);
    } catch (const std::exception &error) {
        kLog.given(core::mark::cross,
            QStringLiteral("WindowsPrinterService.testPrint error: ") + QString::fromUtf8(error.what()));
    }
    return false;
}
