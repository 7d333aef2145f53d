/*
 * Lays out an A4 sales document and turns it into PDF bytes. The render function builds a layout
 * object over the caller's data and the canvas, which hands its header, row and footer functions
 * to an A4PageFlow; that flow is first paginated and then drawn. The same functions serve for
 * measuring and for drawing, and they derive their heights from the same texts and fonts both
 * times, so a change to a drawn size has to go into the returned height too. The canvas's drawing
 * switch is shared state: code that turns it off for a local measurement must put the earlier
 * value back.
 */
#include "printing/a4_receipt_layout.h"

#include "core/clock.h"

#include "printing/a4_page_flow.h"
#include "printing/pdf_canvas.h"
#include "printing/pdf_device.h"
#include "utils/number_format.h"
#include "utils/thai_baht_text.h"

#include <cmath>
#include <stdexcept>

namespace {

// A4 in points at 72 to the inch: 210 mm / 25.4 × 72 = 595.28, and 297 mm gives 841.89. The
// lengths below are in the same unit.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 20;
// 595.28 - 2 × 20 = 555.28 points between the side margins.
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kPad = 8;
constexpr double kGap = 6;
constexpr double kBlockWidth = 250;
// Despite its name this colours text here, the barcode and the packaging name; the thin rules take
// kRowLine.
const QColor kLineGrey { 0x61, 0x61, 0x61 };
const QColor kRed { 0xD3, 0x2F, 0x2F };
const QColor kBlue { 0x19, 0x76, 0xD2 };
const QColor kDiscountRed { 0xF4, 0x43, 0x36 };
const QColor kRowLine { 0xE0, 0xE0, 0xE0 };

// An absent text and an empty one both count as missing, so a caller may dereference the optional
// once this has returned true.
bool has(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The horizontal grid shared by the table heading and the item rows, which keeps the titles over
// their cells. The number and barcode columns are fixed and followed by a gap; the other four
// divide what is left and touch each other, so the last one ends exactly at the right margin.
struct Columns
{
    double position = 30;
    double barcode = 0; // 0: no barcode column
    double item = 0;
    double quantity = 0;
    double price = 0;
    double amount = 0;
    double gap = 5;

    explicit Columns(bool withBarcode)
        : barcode(withBarcode ? 80 : 0)
    {
        // With barcodes 555.28 - 30 - 5 - 85 = 435.28 is left, so a share is about 48.4 and the
        // item column about 193.5 wide. Without them 520.28 is left, a share is about 57.8 and the
        // item column about 231.2. The shares 4 + 1 + 2 + 2 must add up to the divisor 9, or the
        // table no longer fills the content width.
        const double rest = kContentWidth - position - gap - (withBarcode ? barcode + gap : 0);
        const double share = rest / 9;
        item = share * 4;
        quantity = share;
        price = share * 2;
        amount = share * 2;
    }
    double positionX() const { return kMargin; }
    double barcodeX() const { return kMargin + position + gap; }
    // 20 + 30 + 5 + 80 + 5 = 140 with the barcode column, 55 without it. The columns to the right
    // are chained from this one, so a changed width moves them along.
    double itemX() const { return kMargin + position + gap + (barcode > 0 ? barcode + gap : 0); }
    double quantityX() const { return itemX() + item; }
    double priceX() const { return quantityX() + quantity; }
    double amountX() const { return priceX() + price; }
};

// Places the parts of the page on the canvas. It keeps references to the data, canvas and painter,
// which must outlive it, and fixes the column grid once in the constructor so that heading and
// rows cannot disagree about it.
class Layout
{
public:
    Layout(const A4ReceiptData &data, PdfCanvas &canvas, QPainter &painter)
        : m_data(data)
        , m_canvas(canvas)
        , m_painter(painter)
        , m_columns(data.config.showColumnBarcode)
    {
    }

    // Draws (or measures) the header of page `page` of `pages`; returns the y under it.
    double header(int page, int pages)
    {
        const A4Style &s = m_data.style;
        double y = kMargin;
        // The shop box.
        const bool withLogo = !m_data.logo.isNull();
        // A logo takes 70 points and one more pad. The text start moves right by those 78 and the
        // text width shrinks by the same amount, so the right padding stays the same with or
        // without a logo.
        const double textX = kMargin + kPad + (withLogo ? 70 + kPad : 0);
        const double textWidth = kContentWidth - 2 * kPad - (withLogo ? 70 + kPad : 0);
        QList<PdfSpan> spans { { m_data.shop.name.value_or(QString()), m_canvas.font(14, true), s.shade } };
        // Each further detail brings its own separator in front, so an absent one leaves no stray
        // bar behind.
        const auto part = [&](const QString &text) {
            spans << PdfSpan { QStringLiteral("  |  "), m_canvas.font(10), s.shade }
                  << PdfSpan { text, m_canvas.font(9), s.shade };
        };
        if (has(m_data.shop.address))
            part(*m_data.shop.address);
        if (has(m_data.shop.phone))
            part(QStringLiteral("โทร: ") + *m_data.shop.phone);
        if (has(m_data.shop.taxId))
            part(QStringLiteral("เลขที่ผู้เสียภาษี: ") + *m_data.shop.taxId);
        const bool drawing = m_canvas.drawing();
        // The box is sized from the wrapped text but has to be painted before it, or its fill
        // would cover the text. So the spans are run once with drawing off, just for their height;
        // the origin does not matter then. The earlier state is put back rather than set to true,
        // because the header may itself be in a measuring pass.
        m_canvas.setDrawing(false);
        const double lineHeight = drawSpans(m_canvas, m_painter, QPointF(), textWidth, spans);
        m_canvas.setDrawing(drawing);
        // The 46 is the logo's height: a single line of text still leaves room for the logo, and
        // text that wraps higher than that stretches the box. Whichever of the two is lower is
        // centred in this height.
        const double inner = std::max(withLogo ? 46.0 : 0.0, lineHeight);
        m_canvas.box(QRectF(kMargin, y, kContentWidth, inner + 2 * kPad), s.tint, s.theme, 1.5, 6);
        if (withLogo)
            m_canvas.image(QRectF(kMargin + kPad, y + kPad + (inner - 46) / 2, 70, 46), m_data.logo);
        drawSpans(m_canvas, m_painter, QPointF(textX, y + kPad + (inner - lineHeight) / 2), textWidth, spans);
        y += inner + 2 * kPad + kGap;

        // The title line with the page counter.
        const QFont counterFont = m_canvas.font(10, true);
        const QString counter = QStringLiteral("หน้า %1/%2").arg(page).arg(pages);
        // Measured from a fixed sample instead of the real counter, so the title box beside it
        // keeps one width, and the title wraps alike, on page 1/9 and on page 10/12. This keeps
        // the header's height independent of the page numbers passed in.
        const double counterWidth = m_canvas.textWidth(QStringLiteral("หน้า 00/00"), counterFont) + 2 * kPad;
        const QFont titleFont = m_canvas.font(14, true);
        const double titleWidth = kContentWidth - counterWidth - kGap;
        // The title wraps inside its padding, and the counter box takes over the resulting height
        // so that the two stay level.
        const double titleHeight = m_canvas.textHeight(m_data.title, titleFont, titleWidth - 2 * kPad) + 2 * kPad;
        m_canvas.box(QRectF(kMargin, y, titleWidth, titleHeight), s.theme, s.theme, 0, 4);
        m_canvas.text(QRectF(kMargin + kPad, y + kPad, titleWidth - 2 * kPad, titleHeight - 2 * kPad), m_data.title,
            titleFont, Qt::white, Qt::AlignCenter);
        const QRectF counterBox(kMargin + titleWidth + kGap, y, counterWidth, titleHeight);
        m_canvas.box(counterBox, s.tint, s.theme, 1, 4);
        m_canvas.text(counterBox, counter, counterFont, s.shade, Qt::AlignCenter);
        y += titleHeight + kGap;

        // The bill and customer boxes.
        const double boxWidth = (kContentWidth - kGap) / 2;
        // Both boxes are measured first and then drawn at the height of the taller one, so their
        // lower edges line up. If the bill needs 90 and the customer 60, both are drawn 90 tall.
        const double boxesHeight = std::max(billBox(y, boxWidth, false), customerBox(y, boxWidth, false));
        billBox(y, boxWidth, true, boxesHeight);
        customerBox(y, boxWidth, true, boxesHeight);
        y += boxesHeight + kGap;
        m_canvas.rule(kMargin, y, kMargin + kContentWidth, y, s.theme, 2);
        y += kGap;

        // The table heading.
        const double barHeight = 10 + 2 * 5 + 4;
        m_canvas.box(QRectF(kMargin, y, kContentWidth, barHeight), s.theme, s.theme, 0);
        const QRectF cell(0, y, 0, barHeight);
        // The inset of 2 points on each side matches the one in row(), which keeps titles and cell
        // texts on the same edges. Only the y of `cell` is used; the horizontal place comes from
        // the column.
        const auto heading = [&](double x, double width, const QString &text, double size, Qt::Alignment align) {
            m_canvas.text(QRectF(x + 2, cell.y(), width - 4, barHeight), text, m_canvas.font(size, true), Qt::white,
                align | Qt::AlignVCenter);
        };
        heading(m_columns.positionX(), m_columns.position, QStringLiteral("ลำดับ"), 9, Qt::AlignHCenter);
        if (m_columns.barcode > 0)
            heading(m_columns.barcodeX(), m_columns.barcode, QStringLiteral("บาร์โค้ด"), 9, Qt::AlignLeft);
        heading(m_columns.itemX(), m_columns.item, QStringLiteral("รายการ"), 10, Qt::AlignLeft);
        heading(m_columns.quantityX(), m_columns.quantity, QStringLiteral("จำนวน"), 10, Qt::AlignHCenter);
        heading(m_columns.priceX(), m_columns.price, QStringLiteral("ราคา/หน่วย"), 10, Qt::AlignRight);
        heading(m_columns.amountX(), m_columns.amount, QStringLiteral("ยอดรวม"), 10, Qt::AlignRight);
        return y + barHeight;
    }

    // Draws (or measures) the row of the item at `index` from `y`; returns its height.
    double row(int index, double y)
    {
        const CartItem &item = m_data.sale.items.at(index);
        const QFont body = m_canvas.font(9);
        const QFont small = m_canvas.font(8);
        const double top = y + 2;
        double height = 0;
        // Writes one cell and raises the row's height to the cell's lowest point, counted from
        // `top`. The rectangle's height is passed as 0 and the height of the text is taken from
        // what the canvas returns, so long texts make the row grow. `dy` starts a second text
        // further down in the same column.
        const auto cell = [&](double x, double width, const QString &text, const QFont &font, const QColor &color,
                              Qt::Alignment align, double dy = 0) {
            const double h = m_canvas.text(QRectF(x + 2, top + dy, width - 4, 0), text, font, color, align);
            height = std::max(height, dy + h);
            return h;
        };
        cell(m_columns.positionX(), m_columns.position, QString::number(index + 1), body, Qt::black, Qt::AlignHCenter);
        if (m_columns.barcode > 0) {
            // A product missing from the hash yields an empty string, which prints as a dash.
            const QString barcode = m_data.barcodes.value(item.productId);
            cell(m_columns.barcodeX(), m_columns.barcode, barcode.isEmpty() ? QStringLiteral("-") : barcode, small,
                kLineGrey, Qt::AlignLeft);
        }
        const double nameHeight
            = cell(m_columns.itemX(), m_columns.item, item.productName, body, Qt::black, Qt::AlignLeft);
        // The packaging goes under the product name, however many lines the name took. With a name
        // 12 high and a packaging text 10 high the cell counts as 22.
        if (item.packagingId > 0 && item.packagingName)
            cell(m_columns.itemX(), m_columns.item, QStringLiteral("(") + *item.packagingName + QStringLiteral(")"),
                small, kLineGrey, Qt::AlignLeft, nameHeight);
        cell(m_columns.quantityX(), m_columns.quantity, a4receipt::quantityText(item), body, Qt::black,
            Qt::AlignHCenter);
        cell(m_columns.priceX(), m_columns.price, A4Style::amount(item.price), body, Qt::black, Qt::AlignRight);
        cell(m_columns.amountX(), m_columns.amount, A4Style::amount(item.price * item.quantity), body, Qt::black,
            Qt::AlignRight);
        // 2 points above the texts, from `top`, and 2 below them: a tallest cell of 22 gives a row
        // of 26. The rule lies on the row's lower edge, where the next row starts if the flow adds
        // nothing between them.
        const double total = height + 4;
        m_canvas.rule(kMargin, y + total, kMargin + kContentWidth, y + total, kRowLine, 0.5);
        return total;
    }

    // Draws (or measures) the footer from `top`; returns its height.
    double footer(double top)
    {
        const A4Style &s = m_data.style;
        const Sale &sale = m_data.sale;
        double y = top;
        m_canvas.rule(kMargin, y, kMargin + kContentWidth, y, s.theme, 2);
        y += kGap;
        const double blockX = kMargin + kContentWidth - kBlockWidth;
        // Prints one label and value line in the right-hand block and moves `y`, captured by
        // reference, below it. The order of the calls is therefore the order on paper. The step
        // down follows the label's height, so values are expected to fit on one line of half the
        // block, 125 points.
        const auto summary = [&](const QString &label, const QString &value, const QColor &color) {
            const QFont font = m_canvas.font(10);
            const double h = m_canvas.text(QRectF(blockX, y, kBlockWidth / 2, 0), label, font, color);
            m_canvas.text(QRectF(blockX + kBlockWidth / 2, y, kBlockWidth / 2, 0), value, font, color, Qt::AlignRight);
            y += h + 2;
        };
        summary(QStringLiteral("ยอดรวม:"), A4Style::amount(sale.amountBeforeVat()), Qt::black);
        // The discount line is left out at zero; when it is printed the minus sign comes from the
        // text, the amount itself being positive.
        const double discount = sale.totalDiscount();
        if (discount > 0)
            summary(QStringLiteral("ส่วนลด:"), QStringLiteral("- ") + A4Style::amount(discount), kDiscountRed);
        if (numfmt::toSatang(sale.tax) != 0) // a refund's VAT is negative
            summary(a4receipt::vatLabel(m_data.vatRate), A4Style::amount(sale.tax), Qt::black);
        m_canvas.rule(blockX, y, blockX + kBlockWidth, y, kRowLine, 0.5);
        y += 4;

        // Terms and the amount in words at the left, the grand total at the right, aligned at
        // their foot.
        const double leftWidth = kContentWidth - kBlockWidth - 10;
        const QString terms = m_data.config.termsAndConditions;
        const QFont termsFont = m_canvas.font(6.3);
        // Empty terms take no height at all; otherwise 3 points are added as the gap between the
        // terms and the box under them.
        const double termsHeight = terms.isEmpty() ? 0 : m_canvas.textHeight(terms, termsFont, leftWidth) + 3;
        const QString words = QStringLiteral("(") + thaitext::numberToThaiText(sale.total) + QStringLiteral(")");
        const QFont wordsFont = m_canvas.font(12);
        const double wordsHeight = m_canvas.textHeight(words, wordsFont, leftWidth - 2 * kPad) + 2 * 5;
        const QFont totalFont = m_canvas.font(12, true);
        const double totalHeight = m_canvas.textHeight(QStringLiteral("0"), totalFont, kBlockWidth) + 2 * kPad;
        // The taller side sets the height and both sides are placed upwards from `foot`. With
        // terms of 20, words of 28 and a total box of 32, the row is 48 high and the total box
        // starts 16 below its top.
        const double rowHeight = std::max(termsHeight + wordsHeight, totalHeight);
        const double foot = y + rowHeight;
        if (!terms.isEmpty())
            m_canvas.text(QRectF(kMargin, foot - wordsHeight - termsHeight, leftWidth, 0), terms, termsFont, Qt::black);
        const QRectF wordsBox(kMargin, foot - wordsHeight, leftWidth, wordsHeight);
        m_canvas.box(wordsBox, s.tint, s.theme, 1, 4);
        m_canvas.text(
            wordsBox.adjusted(kPad, 5, -kPad, -5), words, wordsFont, s.shade, Qt::AlignLeft | Qt::AlignVCenter);
        const QRectF totalBox(blockX, foot - totalHeight, kBlockWidth, totalHeight);
        m_canvas.box(totalBox, s.theme, s.theme, 0, 4);
        m_canvas.text(totalBox.adjusted(kPad, 0, -kPad, 0), QStringLiteral("ยอดรวมทั้งสิ้น:"), totalFont, Qt::white,
            Qt::AlignLeft | Qt::AlignVCenter);
        m_canvas.text(totalBox.adjusted(kPad, 0, -kPad, 0), A4Style::amount(sale.total) + QStringLiteral(" บาท"),
            totalFont, Qt::white, Qt::AlignRight | Qt::AlignVCenter);
        y = foot + 4;

        // Received and change are printed as a pair or not at all: nothing received, or a negative
        // change, drops both lines.
        if (sale.receivedAmount > 0 && sale.changeAmount >= 0) {
            summary(QStringLiteral("รับเงิน:"), A4Style::amount(sale.receivedAmount), Qt::black);
            summary(QStringLiteral("เงินทอน:"), A4Style::amount(sale.changeAmount), Qt::black);
        }

        // The signatures.
        y += 6;
        const double columnWidth = kContentWidth / 2;
        double signatureHeight = 0;
        // Works on its own `at`, leaving `y` alone, so both signatures start at the same height.
        // The 25 points are the room to sign in above the rule. `signatureHeight` keeps the taller
        // of the two, since a long name may wrap in one column only.
        const auto signature = [&](double x, const QString &label, const std::optional<QString> &name) {
            double at = y;
            at += m_canvas.text(QRectF(x, at, columnWidth, 0), label, m_canvas.font(9), s.shade, Qt::AlignHCenter);
            at += 25;
            const double middle = x + columnWidth / 2;
            m_canvas.rule(middle - 75, at, middle + 75, at, s.theme, 1);
            at += 3;
            at += m_canvas.text(QRectF(x, at, columnWidth, 0), A4Style::signatureName(name), m_canvas.font(8),
                Qt::black, Qt::AlignHCenter);
            signatureHeight = std::max(signatureHeight, at - y);
        };
        signature(kMargin, QStringLiteral("ลายเซ็นพนักงาน"), sale.cashierName);
        signature(kMargin + columnWidth, QStringLiteral("ลายเซ็นลูกค้า"), m_data.customer.name);
        y += signatureHeight + kGap;

        // The closing box.
        const QFont closingFont = m_canvas.font(11, true);
        const QFont thanksFont = m_canvas.font(9);
        const QString thanks = QStringLiteral("Thank you for your business");
        // The footer text may wrap, so both texts are measured before the box is painted under
        // them. Its height is the two texts, 5 points of padding above and below and 2 between
        // them; the positions below use the same numbers.
        const double closingHeight
            = m_canvas.textHeight(m_data.config.footerText, closingFont, kContentWidth - 2 * kPad);
        const double thanksHeight = m_canvas.textHeight(thanks, thanksFont, kContentWidth - 2 * kPad);
        const double boxHeight = closingHeight + thanksHeight + 2 * 5 + 2;
        m_canvas.box(QRectF(kMargin, y, kContentWidth, boxHeight), s.tint, s.theme, 1, 4);
        m_canvas.text(QRectF(kMargin + kPad, y + 5, kContentWidth - 2 * kPad, 0), m_data.config.footerText, closingFont,
            s.shade, Qt::AlignHCenter);
        m_canvas.text(QRectF(kMargin + kPad, y + 5 + closingHeight + 2, kContentWidth - 2 * kPad, 0), thanks,
            thanksFont, s.theme, Qt::AlignHCenter);
        y += boxHeight;
        // The height relative to `top`, so the footer measures the same wherever it is placed.
        return y - top;
    }

    // The header and footer on every page, the item rows between them.
    A4PageFlow flow()
    {
        // The callbacks capture `this`, so the layout object must stay alive for as long as the
        // returned flow is used.
        A4PageFlow flow;
        flow.header = [this](int page, int pages) { return header(page, pages); };
        flow.row = [this](int index, double y) { return row(index, y); };
        flow.footer = [this](double top) { return footer(top); };
        flow.rowCount = int(m_data.sale.items.size());
        flow.pageHeight = kPageHeight;
        flow.margin = kMargin;
        flow.gapAfterHeader = 2;
        flow.gapAboveFooter = kGap;
        return flow;
    }

private:
    // The bill box; with `draw` it is drawn `height` tall, else only measured.
    double billBox(double y, double width, bool draw, double height = 0)
    {
        const A4Style &s = m_data.style;
        const Sale &sale = m_data.sale;
        QList<PdfSpan> lines;
        lines << PdfSpan { QStringLiteral("รายละเอียดบิล"), m_canvas.font(10, true), s.shade };
        const QFont line = m_canvas.font(8);
        const QFont bold = m_canvas.font(8, true);
        lines << PdfSpan { QStringLiteral("เลขที่บิล: ") + sale.billNumber.value_or(QString()), line, Qt::black };
        // A stored creation time is converted to shop time, while `now` is printed as it was
        // passed in, so the caller has to supply it in the time the paper should show.
        const QDateTime when = sale.createdAt ? core::Clock::inShop(*sale.createdAt) : m_data.now;
        lines << PdfSpan { QStringLiteral("วันที่: ") + A4Style::dateTime(when), line, Qt::black };
        if (sale.dueDate)
            lines << PdfSpan { QStringLiteral("กำหนดชำระ: ") + A4Style::date(core::Clock::inShop(*sale.dueDate)), bold,
                kRed };
        if (sale.cashierName)
            lines << PdfSpan { QStringLiteral("พนักงาน: ") + *sale.cashierName, line, Qt::black };
        if (has(sale.saleNote1))
            lines << PdfSpan { QStringLiteral("เลข PO: ") + *sale.saleNote1, bold, kBlue };
        // Several payments are joined on one line, such as "A, B". Invoices leave the line out
        // even when payments exist.
        if (!m_data.isInvoice && !sale.payments.isEmpty()) {
            QStringList names;
            for (const Payment &payment : sale.payments)
                names << payment.methodName;
            lines << PdfSpan { QStringLiteral("ชำระ: ") + names.join(QStringLiteral(", ")), bold, s.shade };
        }
        // A refund of a credit sale was taken off its debt first: the paper says how much, and
        // what was paid out.
        if (sale.isRefund && sale.debtReduced && numfmt::toSatang(*sale.debtReduced) > 0)
            lines << PdfSpan { QStringLiteral("ลดยอดหนี้ ") + numfmt::formatGrouped(*sale.debtReduced)
                    + QStringLiteral(" บาท คืนเงิน ") + numfmt::formatGrouped(sale.paidOut.value_or(0))
                    + QStringLiteral(" บาท"),
                bold, s.shade };
        // The fill and border here are the theme's own; the measuring call passes through the same
        // lines, so its height is the one the drawing call needs.
        return linesBox(lines, y, width, kMargin, draw, height, s.tint, s.theme);
    }

    // Works like billBox, one gap to its right: with a width of 274.64 it starts at 300.64 and
    // ends at 575.28, the right margin. Without a customer name it changes to the grey colours,
    // matching the lone dash that customerLines() returns.
    double customerBox(double y, double width, bool draw, double height = 0)
    {
        const A4Style &s = m_data.style;
        const double x = kMargin + width + kGap;
        const bool known = has(m_data.customer.name);
        return linesBox(s.customerLines(m_canvas, m_data.customer), y, width, x, draw, height,
            known ? s.tint : A4Style::kNoCustomerFill, known ? s.theme : A4Style::kNoCustomerBorder);
    }

    // Stacks the lines inside a padded box and returns the height they need. That result comes
    // from the texts alone and ignores `height`, which only sets how tall the painted box is.
    double linesBox(const QList<PdfSpan> &lines, double y, double width, double x, bool draw, double height,
        const QColor &fill, const QColor &border)
    {
        const bool drawing = m_canvas.drawing();
        // `draw` can only narrow the canvas's state: during a measuring pass even a call with
        // `draw` set must leave no marks.
        m_canvas.setDrawing(drawing && draw);
        if (draw)
            m_canvas.box(QRectF(x, y, width, height), fill, border, 1, 4);
        double at = y + kPad;
        for (const PdfSpan &line : lines)
            at += m_canvas.text(QRectF(x + kPad, at, width - 2 * kPad, 0), line.text, line.font, line.color) + 1;
        m_canvas.setDrawing(drawing);
        // Padding above and below plus 1 point after each line: three lines of 10 need 8 + 33 + 8
        // = 49.
        return at - y + kPad;
    }

    const A4ReceiptData &m_data;
    PdfCanvas &m_canvas;
    QPainter &m_painter;
    Columns m_columns;
};

} // namespace

// The data is captured by reference and used inside the callback, which also owns the layout and
// its flow.
QByteArray a4receipt::render(const A4ReceiptData &data)
{
    return renderA4Pdf(
        data.title, data.style.families, [&data](PdfCanvas &canvas, QPainter &painter, PdfDevice &writer) {
            Layout layout(data, canvas, painter);
            const A4PageFlow flow = layout.flow();
            // The argument is evaluated first, so the division into pages is complete before the
            // first page is drawn.
            flow.draw(canvas, writer, flow.paginate(canvas));
        });
}

QString a4receipt::quantityText(const CartItem &item)
{
    if (item.isWeight)
        return numfmt::formatFixed(item.quantity, 3) + QStringLiteral(" kg");
    return QString::number(qint64(std::floor(item.quantity + 0.5)));
}

// A rate of 7 gives a label ending in "7%:", and 6.5 prints as 7 as well. Only the label is
// rounded; the tax amount is not computed from it.
QString a4receipt::vatLabel(double vatRate)
{
    return QStringLiteral("ภาษีมูลค่าเพิ่ม ") + QString::number(qint64(std::floor(vatRate + 0.5))) + QStringLiteral("%:");
}
