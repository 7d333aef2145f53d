/*
 * Turns receipts, order tickets, shift summaries and QR slips into greyscale PNG strips. Each draw
 * method builds a column with its own layout class and hands it to paint, which returns one
 * picture; the render coroutines load a logo where one is wanted, then encode that picture, cut to
 * the strip height except for the QR slip. Drawing is synchronous, so the logo has to be loaded
 * before it starts. An exception from cutting or encoding reaches whoever awaits the coroutine.
 */
#include "services/printing/receipt_renderer_service.h"

#include "printing/order_ticket_widget.h"
#include "printing/print_column.h"
#include "printing/qr_slip_layout.h"
#include "printing/receipt_widget.h"
#include "services/printing/receipt_logo_cache.h"

#include "utils/png_writer.h"

#include <QPainter>

#include <cmath>
#include <stdexcept>

namespace {
constexpr double kMmPerInch = 25.4;
} // namespace

double ReceiptRendererService::pixelWidth(const PrintSettings &settings)
{
    // A 58 mm roll's strip is exactly its head's dots: wider, the printer clips the ink.
    if (ReceiptWidget::isNarrowPaper(settings))
        return ReceiptWidget::headDots(settings);
    // With 80 mm paper at 250 dpi this gives 250 × 76 / 25.4 = 748.03 dots; the fraction is kept
    // here and rounded up only in paint.
    return settings.dpi * (settings.paperWidthMm - 4) / kMmPerInch;
}

QByteArray ReceiptRendererService::encodePng(const QImage &picture)
{
    // Printed pictures are grey on white: a greyscale PNG keeps every pixel, in a quarter of the
    // bytes and time of a colour one.
    QByteArray bytes = pngwriter::greyscale(picture);
    if (bytes.isEmpty())
        throw std::runtime_error("Failed to encode a printed picture as PNG");
    return bytes;
}

QList<QByteArray> ReceiptRendererService::cutIntoStrips(const QImage &picture, int maxHeight)
{
    // Checked first, since a height of 0 would divide by zero in the reserve below and keep the
    // loop from advancing.
    if (maxHeight < 1)
        throw std::invalid_argument("The strip height must be at least 1 pixel");
    const int height = picture.height();
    if (height <= maxHeight)
        return { encodePng(picture) };
    QList<QByteArray> strips;
    strips.reserve((height + maxHeight - 1) / maxHeight);
    // A picture 3200 rows tall with maxHeight 1500 is cut at rows 0, 1500 and 3000, the last strip
    // being 200 tall.
    for (int y = 0; y < height; y += maxHeight)
        strips.append(encodePng(picture.copy(0, y, picture.width(), std::min(maxHeight, height - y))));
    return strips;
}

QImage ReceiptRendererService::paint(const print::Column &column, double boxWidth, double shiftLeft)
{
    QImage picture = print::surface(int(std::ceil(boxWidth)), int(std::ceil(column.height())));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The picture has whole dots (749 for a box of 748.03), so the clip keeps the ink within the
    // exact box width.
    painter.setClipRect(QRectF(0, 0, boxWidth, picture.height()));
    column.paint(painter, QPointF(-shiftLeft, 0));
    painter.end();
    return picture;
}

QImage ReceiptRendererService::drawReceipt(
    const ReceiptContent &content, const PrintSettings &settings, const QImage &logo)
{
    return paint(
        ReceiptWidget(content, settings, logo).build(), pixelWidth(settings), ReceiptWidget::shiftLeft(settings));
}

QImage ReceiptRendererService::drawOrderTicket(
    const QString &dateText, const QList<ReceiptItem> &items, int queueNumber, const PrintSettings &settings)
{
    return paint(OrderTicketWidget(settings, queueNumber, items, dateText).build(), pixelWidth(settings),
        ReceiptWidget::kShiftLeft);
}

QImage ReceiptRendererService::drawQrSlip(
    const QString &paymentTitle, const QString &shopName, double amount, const QImage &qrCode)
{
    return paint(QrSlipLayout(amount, shopName, paymentTitle, qrCode).build(), QrSlipLayout::kWidth, 0);
}

QImage ReceiptRendererService::drawShiftSummary(
    const ShiftSummary &summary, const PrintSettings &settings, const QImage &logo)
{
    // One width serves both the layout and the picture, so the two cannot disagree.
    const double box = pixelWidth(settings);
    return paint(ShiftSummaryWidget(settings, summary, logo).build(box), box, ShiftSummaryWidget::kShiftLeft);
}

// The arguments are taken by value because the coroutine may suspend while the logo loads, and
// references could outlive the caller's objects. The logo stays null when the settings hide it or
// the summary has none.
QCoro::Task<QList<QByteArray>> ReceiptRendererService::renderShiftSummaryToImages(
    ShiftSummary summary, PrintSettings settings)
{
    QImage logo;
    if (settings.showLogo && print::present(summary.logoUrl))
        logo = co_await ReceiptLogoCache::load(*summary.logoUrl);
    co_return cutIntoStrips(drawShiftSummary(summary, settings, logo), settings.maxImageHeight);
}

QCoro::Task<QList<QByteArray>> ReceiptRendererService::renderReceiptToImages(
    ReceiptContent content, PrintSettings settings)
{
    QImage logo;
    if (settings.showLogo && print::present(content.logoUrl))
        logo = co_await ReceiptLogoCache::load(*content.logoUrl);
    co_return cutIntoStrips(drawReceipt(content, settings, logo), settings.maxImageHeight);
}

QCoro::Task<QList<QByteArray>> ReceiptRendererService::renderOrderTicketToImages(
    QString dateText, QList<ReceiptItem> items, int queueNumber, PrintSettings settings)
{
    co_return cutIntoStrips(drawOrderTicket(dateText, items, queueNumber, settings), settings.maxImageHeight);
}

QCoro::Task<QList<QByteArray>> ReceiptRendererService::renderQrSlipToImages(
    QString paymentTitle, QString shopName, double amount, QImage qrCode)
{
    co_return QList<QByteArray> { encodePng(drawQrSlip(paymentTitle, shopName, amount, qrCode)) };
}
