/*
 * Turns a purchase order into the bytes of an A4 PDF by filling an A4Document and handing it to
 * a4document::render. The total in words is made first, then the style, the logo, the text blocks
 * and the rows. The part with the totals is a callback around purchaseSummary, which draws from
 * the height it is given and answers how much height it took. The static helpers turn single
 * values of the order into printed text or a colour and keep no state.
 */
#include "services/purchasing/purchase_order_pdf_service.h"

#include "core/console_log.h"
#include "printing/a4_document_frame.h"
#include "printing/a4_receipt_layout.h"
#include "printing/pdf_canvas.h"
#include "services/printing/a4_logo.h"
#include "utils/number_format.h"
#include "utils/thai_baht_text.h"

#include <cmath>
#include <stdexcept>

namespace {

const core::Logger kLog { QStringLiteral("PurchaseOrderPdfService") };
// Width of the totals column and of the grand total bar; the notes and the words get what is left
// of the page width, less a gap of 10.
constexpr double kColumn = 250;

// A missing text and an empty one count alike as nothing to print.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The right-hand column of the totals, and beside it the notes and the words box.
double purchaseSummary(PdfCanvas &canvas, double top, const A4Style &style, const PurchaseOrder &order,
    const QString &vatLabel, const QString &words)
{
    using a4document::kMargin;
    using a4document::kWidth;
    // Sets the column's right edge on the right margin, whatever its width.
    const double x = kMargin + kWidth - kColumn;
    double y = top;
    y += a4document::labelValueLine(
        canvas, x, y, kColumn, QStringLiteral("ยอดรวม:"), A4Style::amount(order.subtotal), 10);
    // A tax of zero or less prints no VAT line and takes no height. Otherwise the line starts 3
    // lower, and those 3 are added to y together with the line's own height.
    if (order.tax > 0)
        y += 3 + a4document::labelValueLine(canvas, x, y + 3, kColumn, vatLabel, A4Style::amount(order.tax), 10);
    // The rule lies 14 below the last line (6 + 8) and the bottom row starts 25 below it (6 + 16 +
    // 3), which leaves 11 between the two.
    y += 6;
    canvas.rule(x, y + 8, x + kColumn, y + 8, Qt::black, 1);
    y += 16 + 3;

    // The notes and the words at the left, the grand total bar at the right, bottoms aligned.
    const double leftWidth = kWidth - kColumn - 10;
    const QFont notesFont = canvas.font(7);
    const QString notes = present(order.notes) ? QStringLiteral("หมายเหตุ: ") + *order.notes : QString();
    // The 8 is the gap between the notes and the words box; without notes both the text and the
    // gap fall away.
    const double notesHeight = notes.isEmpty() ? 0 : canvas.textHeight(notes, notesFont, leftWidth) + 8;
    const QString wordsText = QStringLiteral("(") + words + QStringLiteral(")");
    const QFont wordsFont = canvas.font(12);
    // Measured 12 narrower and made 12 higher than the text, to match the inset of 6 on each side
    // when it is drawn. Change the three together, or long words wrap differently from what was
    // measured.
    const double wordsHeight = canvas.textHeight(wordsText, wordsFont, leftWidth - 12) + 12;
    const QFont totalFont = canvas.font(12, true);
    // One digit stands for the height of a single line, so the bar has room for one line of label
    // and amount.
    const double barHeight = canvas.textHeight(QStringLiteral("0"), totalFont, kColumn) + 10;
    const double rowHeight = std::max(notesHeight + wordsHeight, barHeight);
    // Everything in the row is placed upwards from this line. With notes of 20 (28 with the gap),
    // a words box of 30 and a bar of 24, the row is 58 high: the notes run from 58 to 38 above the
    // foot, the box fills the last 30 and the bar the last 24.
    const double foot = y + rowHeight;
    if (!notes.isEmpty())
        canvas.text(QRectF(kMargin, foot - wordsHeight - notesHeight, leftWidth, 0), notes, notesFont, Qt::black);
    const QRectF wordsBox(kMargin, foot - wordsHeight, leftWidth, wordsHeight);
    canvas.box(wordsBox, style.tint, style.theme, 1, 8);
    canvas.text(wordsBox.adjusted(6, 6, -6, -6), wordsText, wordsFont, style.shade, Qt::AlignLeft | Qt::AlignVCenter);
    const QRectF bar(x, foot - barHeight, kColumn, barHeight);
    canvas.box(bar, style.theme, style.theme, 0, 8);
    canvas.text(bar.adjusted(5, 0, -5, 0), QStringLiteral("ยอดรวมทั้งสิ้น:"), totalFont, Qt::white,
        Qt::AlignLeft | Qt::AlignVCenter);
    canvas.text(bar.adjusted(5, 0, -5, 0), A4Style::amount(order.total) + QStringLiteral(" บาท"), totalFont, Qt::white,
        Qt::AlignRight | Qt::AlignVCenter);
    // The height counted from the top that was passed in, not a position on the page.
    return foot - top;
}

} // namespace

PurchaseOrderPdfService::PurchaseOrderPdfService(QString assetRoot)
    : m_assetRoot(std::move(assetRoot))
{
}

// Knows the same four statuses as _getStatusColor. A status added to one belongs in the other too,
// or it prints as its raw code or in grey.
QString PurchaseOrderPdfService::statusText(const QString &status)
{
    const QString lower = status.toLower();
    if (lower == u"draft")
        return QStringLiteral("ร่าง");
    if (lower == u"confirmed")
        return QStringLiteral("ยืนยันแล้ว");
    if (lower == u"received")
        return QStringLiteral("รับสินค้าแล้ว");
    if (lower == u"cancelled")
        return QStringLiteral("ยกเลิก");
    return status;
}

// Lower-cases the status as statusText does, so that "Draft" gets both the Thai name and its
// colour; an unknown status is grey.
QColor PurchaseOrderPdfService::_getStatusColor(const QString &status)
{
    const QString lower = status.toLower();
    if (lower == u"draft")
        return QColor(0xFF, 0x98, 0x00);
    if (lower == u"confirmed")
        return QColor(0x21, 0x96, 0xF3);
    if (lower == u"received")
        return QColor(0x4C, 0xAF, 0x50);
    if (lower == u"cancelled")
        return QColor(0xF4, 0x43, 0x36);
    return A4Style::kGrey;
}

// A weighed 1.5 gives "1.500 kg", a counted 12 gives "12".
QString PurchaseOrderPdfService::quantityText(const PurchaseOrderItem &item)
{
    if (item.isWeight)
        return numfmt::formatFixed(item.quantity, 3) + QStringLiteral(" kg");
    return numfmt::formatFixed(item.quantity, 0);
}

QString PurchaseOrderPdfService::_numberToThaiText(double amount)
{
    return thaitext::documentTotalInWords(amount);
}

QString PurchaseOrderPdfService::vatLabel(double vatRate)
{
    return a4receipt::vatLabel(vatRate);
}

// Only a missing name falls back to the id, so product 42 without one prints "สินค้า ID:42"; an
// empty name stays an empty cell.
QString PurchaseOrderPdfService::productText(const PurchaseOrderItem &item)
{
    if (!item.productName)
        return QStringLiteral("สินค้า ID:") + QString::number(item.productId);
    return *item.productName;
}

QCoro::Task<QByteArray> PurchaseOrderPdfService::generatePurchaseOrderPdf(std::optional<A4ReceiptConfig> config,
    std::optional<QString> logo, PurchaseOrder order, std::optional<QString> shopAddress, QString shopName,
    double vatRate, std::optional<QString> shopPhone, std::optional<QString> shopTaxId,
    std::optional<QString> supplierAddress, std::optional<QString> supplierName,
    std::optional<QString> supplierPhone) const
{
    // Refused before anything is loaded: a negative total has no words.
    const QString words = _numberToThaiText(order.total);
    // Without a configuration the defaults of A4ReceiptConfig set the look and the footer.
    const A4ReceiptConfig look = config.value_or(A4ReceiptConfig());
    A4Document document;
    document.style
        = A4Style::make(look, m_assetRoot, QStringLiteral(" may not support Thai, using NotoSansThai instead"),
            QStringLiteral("✅ Loaded font for purchase order: "));
    // The only point where the coroutine waits. The arguments are taken by value and so outlive
    // the wait, and no member is read after it.
    document.logo = co_await A4Logo::load(logo, QStringLiteral("PurchaseOrderPdfService"));
    document.shop = A4Party { shopName, shopAddress, shopPhone, shopTaxId };
    document.footerText = look.footerText;
    document.title = QStringLiteral("ใบสั่งซื้อ / PURCHASE ORDER");

    document.details.heading = QStringLiteral("รายละเอียดใบสั่งซื้อ");
    document.details.lines = { { QStringLiteral("เลขที่: ") + order.orderNumber },
        { QStringLiteral("วันที่: ") + A4Style::date(order.orderDate) },
        { QStringLiteral("สถานะ: ") + statusText(order.status), _getStatusColor(order.status), true } };
    if (order.receivedDate)
        document.details.lines << A4Text { QStringLiteral("วันที่รับสินค้า: ") + A4Style::date(*order.receivedDate) };

    document.party.heading = QStringLiteral("ข้อมูลผู้จำหน่าย");
    // The supplier's phone and address are printed only beneath a name. Without a name the block
    // is a grey "-" on the fill and border for no customer, even when a phone or an address was
    // given.
    if (present(supplierName)) {
        document.party.lines << A4Text { QStringLiteral("ผู้จำหน่าย: ") + *supplierName };
        if (present(supplierPhone))
            document.party.lines << A4Text { QStringLiteral("โทร: ") + *supplierPhone };
        if (present(supplierAddress))
            document.party.lines << A4Text { QStringLiteral("ที่อยู่: ") + *supplierAddress };
    } else {
        document.party.lines << A4Text { QStringLiteral("-"), A4Style::kGrey };
        document.party.fill = A4Style::kNoCustomerFill;
        document.party.border = A4Style::kNoCustomerBorder;
    }

    // Each row below must give its cells in this order: product, quantity, unit price, line total.
    document.columns = { { QStringLiteral("รายการ"), 4, 10, Qt::AlignLeft },
        { QStringLiteral("จำนวน"), 1, 10, Qt::AlignHCenter }, { QStringLiteral("ราคา/หน่วย"), 2, 10, Qt::AlignRight },
        { QStringLiteral("ยอดรวม"), 2, 10, Qt::AlignRight } };
    // as_const keeps the loop from detaching, and so copying, the item list.
    for (const PurchaseOrderItem &item : std::as_const(order.items))
        document.rows << QList<A4Text> { { productText(item) }, { quantityText(item) },
            { A4Style::amount(item.unitPrice) }, { A4Style::amount(item.total) } };

    const A4Style style = document.style;
    const QString label = vatLabel(vatRate);
    // The callback runs while the document is rendered and therefore holds copies, the style among
    // them, rather than a reference to the document that owns it. The words are those made at the
    // start, so nothing is converted during drawing.
    document.summary = [style, order, label, words](PdfCanvas &canvas, double top) {
        return purchaseSummary(canvas, top, style, order, label, words);
    };
    document.signatureGap = 10;
    document.leftSigner = A4Signer { QStringLiteral("ผู้สั่งซื้อ"), QStringLiteral("(") + shopName + QStringLiteral(")") };
    // An empty supplier name is printed as empty brackets; only a missing one gets the dots.
    document.rightSigner = A4Signer { QStringLiteral("ผู้จำหน่าย"),
        supplierName ? QStringLiteral("(") + *supplierName + QStringLiteral(")")
                     : A4Style::signatureName(std::nullopt) };
    const QByteArray bytes = a4document::render(document);
    kLog.success(
        QStringLiteral("Purchase order PDF generated (") + QString::number(bytes.size()) + QStringLiteral(" bytes)"));
    co_return bytes;
}
