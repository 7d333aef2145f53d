#pragma once
// Turns printed views into PNG strips for the printers: lays the receipt, the order ticket, a
// shift's summary or the QR slip out offscreen at the printer's dots (a box of the paper's printable width), paints
// it on white and cuts the picture into strips no taller than the settings' strip height (the QR
// slip stays one picture). Holds no state; the print callers make one when they need it.
// Failures (a strip height below 1, an encoding that gives nothing) are thrown to the caller.
#include "models/settings/print_settings.h"
#include "models/shared/receipt_content.h"
#include "printing/shift_summary_widget.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>

namespace print {
class Column;
}

class ReceiptRendererService final
{
public:
    // The width of the box in dots: dpi × (paper − 4 mm) / 25.4, less 6 % on 58 mm paper.
    static double pixelWidth(const PrintSettings &settings);

    // Cuts the picture into PNG strips of at most `maxHeight` rows, top to bottom, each the full
    // width, every one but the last exactly `maxHeight` tall. Throws std::invalid_argument when
    // `maxHeight` is below 1.
    static QList<QByteArray> cutIntoStrips(const QImage &picture, int maxHeight);
    // Lossless greyscale PNG bytes (the documents are drawn in grey); throws std::runtime_error
    // when encoding gives nothing.
    static QByteArray encodePng(const QImage &picture);

    // The pictures, painted at once (the logo already loaded: null for none).
    static QImage drawReceipt(const ReceiptContent &content, const PrintSettings &settings, const QImage &logo);
    static QImage drawOrderTicket(
        const QString &dateText, const QList<ReceiptItem> &items, int queueNumber, const PrintSettings &settings);
    static QImage drawQrSlip(const QString &paymentTitle, const QString &shopName, double amount, const QImage &qrCode);
    static QImage drawShiftSummary(const ShiftSummary &summary, const PrintSettings &settings, const QImage &logo);

    // The strips of one sale's receipt; loads the shop's logo first when the settings show it.
    QCoro::Task<QList<QByteArray>> renderReceiptToImages(ReceiptContent content, PrintSettings settings);
    // The strips of café mode's order ticket.
    QCoro::Task<QList<QByteArray>> renderOrderTicketToImages(
        QString dateText, QList<ReceiptItem> items, int queueNumber, PrintSettings settings);
    // The strips of a closed shift's summary; loads the shop's logo first when the settings show it.
    QCoro::Task<QList<QByteArray>> renderShiftSummaryToImages(ShiftSummary summary, PrintSettings settings);
    // The QR slip as exactly one PNG, 384 dots wide whatever the paper.
    QCoro::Task<QList<QByteArray>> renderQrSlipToImages(
        QString paymentTitle, QString shopName, double amount, QImage qrCode);

private:
    // Paints the column into a picture `boxWidth` wide (rounded up), shifted `shiftLeft` dots left.
    static QImage paint(const print::Column &column, double boxWidth, double shiftLeft);
};
