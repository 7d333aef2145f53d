/*
 * Prepares the figures of a debt-payment receipt and draws it on A4. readRecord takes the number,
 * date, amount, bill rows and receiver from the payment's JSON; the settings, style, logo, shop
 * and customer must be filled in by the caller. render then hands the data to a Layout, whose draw
 * method places the parts from top to bottom. Rows and the closing part are first run with the
 * canvas's drawing switched off, to learn their height before a page is chosen. Positions are in
 * points, with y growing downwards.
 */
#include "printing/payment_receipt_layout.h"

#include "core/json_reader.h"
#include "printing/pdf_canvas.h"
#include "printing/pdf_device.h"

#include <QDateTime>

#include <cmath>
#include <stdexcept>

namespace {

// A4 in points of 1/72 inch. The margin of 56.69 is 20 mm, which leaves a width of 481.90 and a
// lowest usable y of 785.20.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 56.69;
constexpr double kWidth = kPageWidth - 2 * kMargin;
constexpr double kBottom = kPageHeight - kMargin;
constexpr double kPad = 8;
const QColor kGreen { 0x4C, 0xAF, 0x50 };
const QColor kRowLine { 0xE0, 0xE0, 0xE0 };

bool has(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// An amount of the payment record read leniently: a number, or a number's text; 0 for anything
// else.
double paymentAmountOf(const QJsonValue &value)
{
    return core::JsonReader::toNumberLenient(value).value_or(0);
}

// Accepts only a JSON number without a fraction: 12.0 gives 12, while the text "12" gives nothing.
// The limit of 9e15 lies below 2^53, where a double still holds each whole number exactly, so the
// cast loses nothing.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || std::abs(number) > 9e15)
        return std::nullopt;
    return qint64(number);
}

// The columns of the bills' table: "#" 30, the bill number three shares of the rest (the only
// share), then three of 80 points.
struct Columns
{
    static constexpr double position = 30;
    static constexpr double money = 80;
    // Takes what the fixed columns leave: 481.90 - 30 - 240 = 211.90. The last money column
    // therefore ends exactly at the right margin, and changing a fixed width moves this one with
    // it.
    static double bill() { return kWidth - position - 3 * money; }
    static double x(int column)
    {
        switch (column) {
        case 0:
            return kMargin;
        case 1:
            return kMargin + position;
        default:
            return kMargin + position + bill() + (column - 2) * money;
        }
    }
    static double width(int column) { return column == 0 ? position : column == 1 ? bill() : money; }
};

class Layout
{
public:
    Layout(const PaymentReceiptData &data, PdfCanvas &canvas)
        : m_data(data)
        , m_canvas(canvas)
    {
    }

    // Draws the shop, the title block and the customer, and returns the y where the table heading
    // goes. The two upper columns advance separately, and the longer one decides where the rule
    // below them stands.
    double top(double y)
    {
        const A4Style &s = m_data.style;
        const double columnWidth = (kWidth - 20) / 2;
        // Left column: logo, shop name and lines.
        double left = y;
        // The logo takes a fixed 60 points plus 8 below it, whatever the picture's size; without
        // one, the shop's name moves up to the top.
        if (!m_data.logo.isNull()) {
            m_canvas.image(QRectF(kMargin, left, columnWidth, 60), m_data.logo);
            left += 60 + 8;
        }
        left += m_canvas.text(QRectF(kMargin, left, columnWidth, 0), m_data.shop.name.value_or(QString()),
            m_canvas.font(16, true), s.shade);
        const QFont small = m_canvas.font(8);
        if (has(m_data.shop.address))
            left += m_canvas.text(QRectF(kMargin, left, columnWidth, 0), *m_data.shop.address, small, Qt::black);
        if (has(m_data.shop.phone))
            left += m_canvas.text(
                QRectF(kMargin, left, columnWidth, 0), QStringLiteral("โทร: ") + *m_data.shop.phone, small, Qt::black);
        if (has(m_data.shop.taxId))
            left += m_canvas.text(QRectF(kMargin, left, columnWidth, 0),
                QStringLiteral("เลขผู้เสียภาษี: ") + *m_data.shop.taxId, small, Qt::black);
        // Right column, right-aligned.
        const double rightX = kMargin + columnWidth + 20;
        double right = y;
        const QFont titleFont = m_canvas.font(18, true);
        const QString title = QStringLiteral("ใบเสร็จรับเงิน");
        // The title's box is fitted to its text, with 12 points at each side and 6 above and
        // below, and then set against the right margin.
        const double titleWidth = m_canvas.textWidth(title, titleFont) + 2 * 12;
        const double titleHeight = m_canvas.textHeight(title, titleFont, titleWidth) + 2 * 6;
        const QRectF titleBox(rightX + columnWidth - titleWidth, right, titleWidth, titleHeight);
        m_canvas.box(titleBox, s.theme, s.theme, 0, 6);
        m_canvas.text(titleBox, title, titleFont, Qt::white, Qt::AlignCenter);
        right += titleHeight + 2;
        const auto rightLine = [&](const QString &text, const QColor &color) {
            right
                += m_canvas.text(QRectF(rightX, right, columnWidth, 0), text, m_canvas.font(10), color, Qt::AlignRight);
        };
        rightLine(QStringLiteral("PAYMENT RECEIPT"), A4Style::kGrey);
        rightLine(QStringLiteral("เลขที่: ") + m_data.number, Qt::black);
        rightLine(QStringLiteral("วันที่: ") + m_data.date, Qt::black);
        y = std::max(left, right) + 10;
        m_canvas.rule(kMargin, y, kMargin + kWidth, y, s.theme, 2);
        y += 10;

        // The customer box.
        const bool known = has(m_data.customer.name);
        const QList<PdfSpan> lines = s.customerLines(m_canvas, m_data.customer);
        // The box has to be drawn before its text, or its fill would cover the lines, so the
        // height is summed first. This loop must use the same width and the same extra point per
        // line as the drawing loop below.
        double height = 2 * kPad;
        for (const PdfSpan &line : std::as_const(lines))
            height += m_canvas.textHeight(line.text, line.font, kWidth - 2 * kPad) + 1;
        m_canvas.box(QRectF(kMargin, y, kWidth, height), known ? s.tint : A4Style::kNoCustomerFill,
            known ? s.theme : A4Style::kNoCustomerBorder, 1, 4);
        double at = y + kPad;
        for (const PdfSpan &line : std::as_const(lines))
            at += m_canvas.text(QRectF(kMargin + kPad, at, kWidth - 2 * kPad, 0), line.text, line.font, line.color) + 1;
        y += height + 10;
        m_canvas.rule(kMargin, y, kMargin + kWidth, y, s.theme, 2);
        return y + 8;
    }

    // Draws the bar of column titles, 9 + 12 + 2 = 23 points high, and returns the y of the first
    // row. draw calls it again on each page that continues the table.
    double heading(double y)
    {
        const double height = 9 + 2 * 6 + 2;
        m_canvas.topRoundedBox(QRectF(kMargin, y, kWidth, height), m_data.style.theme, 4);
        const QStringList labels { QStringLiteral("#"), QStringLiteral("เลขใบแจ้งหนี้"), QStringLiteral("ยอดหนี้"),
            QStringLiteral("ชำระ"), QStringLiteral("คงเหลือ") };
        // The inset of 6 points at each side is the one row() uses, which keeps titles and cells
        // in line.
        for (int column = 0; column < labels.size(); ++column)
            m_canvas.text(QRectF(Columns::x(column) + 6, y, Columns::width(column) - 12, height), labels.at(column),
                m_canvas.font(9, true), Qt::white, alignment(column) | Qt::AlignVCenter);
        return y + height;
    }

    // Returns the row's height rather than the next y, so that draw can use the same call for
    // measuring and for drawing. The tallest cell sets the height, so a bill number that wraps
    // pushes the line below it down.
    double row(const PaymentReceiptRow &row, double y)
    {
        const QStringList cells { QString::number(row.position), row.billNumber, A4Style::amount(row.billAmount),
            A4Style::amount(row.paid), A4Style::amount(row.balance) };
        double height = 0;
        for (int column = 0; column < cells.size(); ++column)
            height = std::max(height,
                m_canvas.text(QRectF(Columns::x(column) + 6, y + 2, Columns::width(column) - 12, 0), cells.at(column),
                    m_canvas.font(9), column == 3 ? kGreen : Qt::black, alignment(column)));
        // The cells start 2 points below y, so adding 4 leaves 2 points between the tallest cell
        // and the line.
        height += 4;
        m_canvas.rule(kMargin, y + height, kMargin + kWidth, y + height, kRowLine, 0.5);
        return height;
    }

    // The total box under the last bill, then the signatures and the closing line at the page's
    // foot. Returns the least height all of it needs from `top`.
    double end(double top)
    {
        const A4Style &s = m_data.style;
        const double y = top + 10;
        const QFont labelFont = m_canvas.font(16, true);
        const QFont amountFont = m_canvas.font(18, true);
        // The height comes from a short sample in the amount's font, so it is the same for any
        // amount.
        const double boxHeight = m_canvas.textHeight(QStringLiteral("฿0"), amountFont, kWidth) + 2 * 10;
        const QRectF box(kMargin, y, kWidth, boxHeight);
        m_canvas.box(box, s.tint, s.theme, 1, 6);
        m_canvas.text(box.adjusted(12, 0, -12, 0), QStringLiteral("ยอดชำระทั้งหมด"), labelFont, s.shade,
            Qt::AlignLeft | Qt::AlignVCenter);
        m_canvas.text(box.adjusted(12, 0, -12, 0), QStringLiteral("฿") + A4Style::amount(m_data.amountPaid), amountFont,
            s.shade, Qt::AlignRight | Qt::AlignVCenter);

        // The signatures and the closing line stand at the foot of the page.
        const QFont footFont = m_canvas.font(8);
        const double footHeight = m_canvas.textHeight(m_data.config.footerText, footFont, kWidth);
        const double labelHeight = m_canvas.textHeight(QStringLiteral("ผู้รับเงิน"), m_canvas.font(9), kWidth);
        const double nameHeight = m_canvas.textHeight(QStringLiteral("(.)"), footFont, kWidth);
        // 60 points of room to sign, 1 for the line, 4 below it, then the label and the name.
        // These figures must match the steps taken in the signature lambda.
        const double signaturesHeight = 60 + 1 + 4 + labelHeight + nameHeight;
        const double needed = signaturesHeight + 10 + footHeight;
        // The space above the box, the box, at least 20 points of free space, and the foot.
        // Nothing in it depends on `top`, which is why draw can measure with end(0).
        const double least = 10 + boxHeight + 20 + needed;
        if (!m_canvas.drawing())
            return least;
        // The foot is placed upwards from the bottom margin, not below the total box. When the
        // space from `top` holds the least height, at least 20 points remain between the two.
        double at = kBottom - needed;
        const double columnWidth = kWidth / 2;
        // Reads `at` by reference, so both signatures must be drawn before `at` moves on to the
        // closing line. Each line is 150 points long and centred in its half of the width.
        const auto signature = [&](double x, const QString &label, const std::optional<QString> &name) {
            double line = at + 60;
            const double middle = x + columnWidth / 2;
            m_canvas.rule(middle - 75, line, middle + 75, line, Qt::black, 1);
            line += 4;
            line
                += m_canvas.text(QRectF(x, line, columnWidth, 0), label, m_canvas.font(9), Qt::black, Qt::AlignHCenter);
            m_canvas.text(
                QRectF(x, line, columnWidth, 0), A4Style::signatureName(name), footFont, Qt::black, Qt::AlignHCenter);
        };
        signature(kMargin, QStringLiteral("ผู้รับเงิน"), m_data.receiverName);
        signature(kMargin + columnWidth, QStringLiteral("ผู้ชำระเงิน"), m_data.customer.name);
        at += signaturesHeight + 10;
        m_canvas.text(
            QRectF(kMargin, at, kWidth, 0), m_data.config.footerText, footFont, A4Style::kGrey, Qt::AlignHCenter);
        return least;
    }

    // Draws the whole document in order and starts new pages where needed. Drawing must be
    // switched back on after each measurement, or the parts that follow would be missing from the
    // page.
    void draw(PdfDevice &writer)
    {
        m_canvas.setDrawing(false);
        const double endHeight = end(0);
        m_canvas.setDrawing(true);
        // top() runs first and its result is where the heading starts. With no bills, the heading
        // is still drawn and the total follows directly.
        double y = heading(top(kMargin));
        for (const PaymentReceiptRow &bill : m_data.rows) {
            m_canvas.setDrawing(false);
            const double height = row(bill, y);
            m_canvas.setDrawing(true);
            // A row is never split. With y at 770 and a height of 17 it would end at 787, past
            // 785.20, so it moves to a new page, where the heading takes 23 points and the rows go
            // on at 79.69. The shop and customer are not repeated.
            if (y + height > kBottom) {
                writer.newPage();
                y = heading(kMargin);
            }
            y += row(bill, y);
        }
        // The total, signatures and closing line stay together. If they do not fit below the last
        // bill, they get a page of their own without a table heading.
        if (y + endHeight > kBottom) {
            writer.newPage();
            y = kMargin;
        }
        end(y);
    }

private:
    static Qt::Alignment alignment(int column)
    {
        return column == 0 ? Qt::AlignHCenter : column == 1 ? Qt::AlignLeft : Qt::AlignRight;
    }

    // Both are references, so the data and the canvas must outlive the Layout.
    const PaymentReceiptData &m_data;
    PdfCanvas &m_canvas;
};

} // namespace

// An entry that is not an object, or whose amount cannot be read, adds 0 instead of stopping the
// sum.
double paymentreceipt::billsTotal(const QJsonArray &salesDetails)
{
    double total = 0;
    for (const QJsonValue &entry : salesDetails)
        total += paymentAmountOf(entry.toObject().value(QStringLiteral("total_after_discount")));
    return total;
}

// Works in two passes: the first checks each id and computes the shares, the second builds the
// rows. A bad id therefore throws before any row exists. Bills of 300 and 100 with 200 paid get
// 300 / 400 * 200 = 150 and 50. Shares are not rounded here.
QList<PaymentReceiptRow> paymentreceipt::rows(const QJsonArray &salesDetails, double amountPaid)
{
    const double total = billsTotal(salesDetails);
    QHash<qint64, double> shares;
    QList<qint64> ids;
    for (const QJsonValue &entry : salesDetails) {
        const QJsonObject bill = entry.toObject();
        const std::optional<qint64> id = integerOf(bill.value(QStringLiteral("sale_id")));
        if (!id)
            throw std::runtime_error("a bill's \"sale_id\" is not an integer");
        ids << *id;
        // Guards the division. Without a positive total no share is stored, and the lookup in the
        // second pass falls back to 0. Shares are keyed by "sale_id", so each bill needs its own
        // id: for a repeated one the later share replaces the earlier.
        if (total > 0)
            shares.insert(
                *id, paymentAmountOf(bill.value(QStringLiteral("total_after_discount"))) / total * amountPaid);
    }
    QList<PaymentReceiptRow> out;
    for (qsizetype i = 0; i < salesDetails.size(); ++i) {
        const QJsonObject bill = salesDetails.at(i).toObject();
        PaymentReceiptRow row;
        row.position = int(i + 1);
        const QJsonValue number = bill.value(QStringLiteral("bill_number"));
        row.billNumber = number.isUndefined() || number.isNull() ? QStringLiteral("-")
                                                                 : salejson::text(number).value_or(QStringLiteral("-"));
        row.billAmount = paymentAmountOf(bill.value(QStringLiteral("total_after_discount")));
        row.paid = shares.value(ids.at(i), 0);
        // A given remainder is taken as it stands, even when it differs from amount less share.
        // Only an absent or null one is computed, such as 300 - 150 = 150; one that cannot be read
        // counts as 0.
        const QJsonValue remaining = bill.value(QStringLiteral("remaining_amount"));
        row.balance
            = remaining.isUndefined() || remaining.isNull() ? row.billAmount - row.paid : paymentAmountOf(remaining);
        out << row;
    }
    return out;
}

// Writes only the fields that come from the record and leaves the others as they were. When it
// throws, fields set before that point keep their new values, so the data should not be printed
// after a failure.
void paymentreceipt::readRecord(const QJsonObject &payment, PaymentReceiptData &data)
{
    const QJsonValue number = payment.value(QStringLiteral("debt_payment_number"));
    if (!number.isUndefined() && !number.isNull())
        data.number = salejson::text(number).value_or(QString());
    else
        data.number = QStringLiteral("#") + salejson::text(payment.value(QStringLiteral("id"))).value_or(QString());
    const QJsonValue created = payment.value(QStringLiteral("created_datetime"));
    if (created.isUndefined() || created.isNull()) {
        data.date = QStringLiteral("-");
    } else {
        QString text = created.toString();
        // Index 10 is the place right after a "yyyy-MM-dd" date. A space there becomes the "T" of
        // ISO 8601, so "2025-03-05 09:07:00" is parsed as "2025-03-05T09:07:00".
        if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
            text[10] = QLatin1Char('T');
        const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!created.isString() || !when.isValid())
            throw std::runtime_error("\"created_datetime\" is not an ISO-8601 date and time");
        data.date = A4Style::dateTime(when);
    }
    const QJsonValue paid = payment.value(QStringLiteral("sale_paid_amount"));
    // "amount" is used only when "sale_paid_amount" is absent or null; a present value that cannot
    // be read gives 0. This must be set before rows() is called below, which shares it out among
    // the bills.
    data.amountPaid
        = paymentAmountOf(paid.isUndefined() || paid.isNull() ? payment.value(QStringLiteral("amount")) : paid);
    data.rows = rows(payment.value(QStringLiteral("sales_details")).toArray(), data.amountPaid);
    const QJsonValue creator = payment.value(QStringLiteral("creator_name"));
    data.receiverName = creator.isUndefined() || creator.isNull() ? std::nullopt : salejson::text(creator);
}

// The lambda holds only a reference to the data, and the Layout lives just for that one call. The
// receipt's number also goes into the title passed along with the fonts.
QByteArray paymentreceipt::render(const PaymentReceiptData &data)
{
    return renderA4Pdf(QStringLiteral("ใบเสร็จรับเงิน ") + data.number, data.style.families,
        [&data](PdfCanvas &canvas, QPainter &, PdfDevice &writer) { Layout(data, canvas).draw(writer); });
}
