/*
 * Turns one sale's receipt content and the print settings into a single column of text, rules and
 * images for a thermal roll. build() appends sections from top to bottom, so the order of its
 * statements is the order on paper. The sale details go into a narrower body column that is then
 * set into the main one as a row, and the private helpers append their lines to that body. Widths
 * and insets come from static functions of the settings, with a separate case for 58 mm paper. The
 * print namespace holds the style, queue number and label-value helpers that are also declared for
 * other printed layouts.
 */
#include "printing/receipt_widget.h"

#include "utils/number_format.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kWidgetMmPerInch = 25.4;
constexpr int kNarrowPaperMm = 58;
constexpr double kNarrowHeadMm = 48; // a 58 mm roll's head: 384 dots at 203 dpi

// The body and the header and footer blocks sit this far in from the column's sides. The column
// is drawn shiftLeft dots left of the paper's edge, so what is to print whole keeps at least
// that much (and 2 dots more) from its left side: the shop lines and the logo too.
print::Insets bodyInsetsFor(const PrintSettings &settings)
{
    // On wider paper the left inset is 22 + 2 = 24 dots, which leaves 2 dots on the paper after
    // the column is shifted left by 22. On a 58 mm roll there is no shift, so the inset is just 2.
    // The right inset is 8 in both cases.
    return { ReceiptWidget::shiftLeft(settings) + 2, 8 };
}

QString amountText(double amount)
{
    return numfmt::formatFixed(amount, 2);
}

// Prints without decimals; used here for points and for the VAT rate.
QString wholeText(double value)
{
    return numfmt::formatFixed(value, 0);
}

// A number from a package's JSON as it is usually written: 2 stays "2", 2.5 "2.5", 2.0 "2.0".
QString usualNumberText(const QJsonValue &value)
{
    // isDouble() is true for whole and fractional JSON numbers alike, so this catches a missing
    // quantity or one sent as a string, and both print as "0". toVariant() below then tells an
    // integer from a fraction.
    if (!value.isDouble())
        return QStringLiteral("0");
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int)
        return QString::number(number.toLongLong());
    return numfmt::formatShortest(value.toDouble());
}

// A missing key, a null or a number gives an empty string, so a package entry with an incomplete
// name still prints its other parts.
QString textOrEmpty(const QJsonObject &object, const QString &key)
{
    return object.value(key).isString() ? object.value(key).toString() : QString();
}

} // namespace

namespace print {

TextStyle settingsStyle(const QString &family, double size, bool bold, bool italic, bool underline)
{
    TextStyle style;
    style.families = PrintFonts::familiesFor(family);
    style.size = size;
    style.weight = bold ? QFont::Bold : QFont::Normal;
    style.italic = italic;
    style.underline = underline;
    return style;
}

void queueNumberBlock(Column &column, int queueNumber, const QueueNumberSizes &sizes)
{
    TextStyle label;
    label.size = sizes.label;
    label.weight = QFont::Bold;
    // Copied after the weight is set, so the number is bold as well. A property set on the label
    // further down would not reach it.
    TextStyle number = label;
    number.size = sizes.number;
    number.lineHeight = 1.1;
    column.gap(sizes.gap);
    column.text(QStringLiteral("คิวที่"), label, Qt::AlignHCenter);
    column.gap(4);
    column.text(QString::number(queueNumber), number, Qt::AlignHCenter);
    column.gap(sizes.gap);
}

// The side that must stay whole is measured first and the other gets what remains after 8 dots. On
// a 374-dot column with elideValue, a 90-dot label leaves 374 - 90 - 8 = 276 dots for the value,
// starting at 98. Without it, a 100-dot value leaves 266 dots for the label and starts at 274.
void labelValueLine(Column &column, const QString &label, const TextStyle &labelStyle, const QString &value,
    const TextStyle &valueStyle, bool elideValue)
{
    constexpr double kSpace = 8;
    const double width = column.width();
    if (elideValue) {
        const double labelWidth = std::min(Column::naturalWidth(label, labelStyle), width);
        Column left(labelWidth);
        left.text(label, labelStyle, Qt::AlignLeft, {}, 1);
        // The measured side may fill the whole column, and the subtraction would then give -8; the
        // floor of 0 keeps the width from going negative.
        Column right(std::max(width - labelWidth - kSpace, 0.0));
        right.text(value, valueStyle, Qt::AlignRight, {}, 1);
        column.row({ { &left, 0 }, { &right, labelWidth + kSpace } });
        return;
    }
    const double valueWidth = std::min(Column::naturalWidth(value, valueStyle), width);
    Column left(std::max(width - valueWidth - kSpace, 0.0));
    left.text(label, labelStyle, Qt::AlignLeft, {}, 1);
    Column right(valueWidth);
    right.text(value, valueStyle, Qt::AlignRight, {}, 1);
    column.row({ { &left, 0 }, { &right, width - valueWidth } });
}

} // namespace print

// The arguments are taken by value and moved in, so the widget holds its own data and build() does
// not depend on the caller's objects staying alive.
ReceiptWidget::ReceiptWidget(ReceiptContent content, PrintSettings settings, QImage logo)
    : m_content(std::move(content))
    , m_settings(std::move(settings))
    , m_logo(std::move(logo))
{
}

bool ReceiptWidget::isNarrowPaper(const PrintSettings &settings)
{
    // The match is exact: any other width, even a smaller one, goes through the general formula in
    // columnWidth() and gets the left shift.
    return settings.paperWidthMm == kNarrowPaperMm;
}

double ReceiptWidget::headDots(const PrintSettings &settings)
{
    // Unrounded, 48 × 203 / 25.4 is 383.62, so rounding is what gives the full 384 dots.
    return std::round(kNarrowHeadMm * double(settings.dpi) / kWidgetMmPerInch);
}

double ReceiptWidget::columnWidth(const PrintSettings &settings)
{
    if (isNarrowPaper(settings))
        return headDots(settings);
    // The result is not rounded: 80 mm at 203 dpi gives 76 × 203 / 25.4 - 16, about 591.4 dots.
    // Code that needs whole dots, such as the logo box, has to round for itself.
    return (settings.paperWidthMm - 4) * double(settings.dpi) / kWidgetMmPerInch - 16;
}

double ReceiptWidget::shiftLeft(const PrintSettings &settings)
{
    return isNarrowPaper(settings) ? 0 : kShiftLeft;
}

print::TextStyle ReceiptWidget::_orderLineStyle() const
{
    return print::settingsStyle(m_settings.orderLineFontFamily, m_settings.orderLineFontSize, m_settings.orderLineBold,
        m_settings.orderLineItalic, m_settings.orderLineUnderline);
}

// Shares the order line's font and size but leaves out its bold, italic and underline flags.
// Notes, discounts, payments, points and package rights start from this style, so those flags do
// not affect them.
print::TextStyle ReceiptWidget::_normalStyle() const
{
    print::TextStyle style;
    style.families = PrintFonts::familiesFor(m_settings.orderLineFontFamily);
    style.size = m_settings.orderLineFontSize;
    return style;
}

// The grand total is bold whatever the settings say; other totals follow the order line's bold
// flag. Italic and underline carry over in both cases.
print::TextStyle ReceiptWidget::_summaryStyle(bool isGrandTotal) const
{
    print::TextStyle style = _orderLineStyle();
    style.weight = isGrandTotal || m_settings.orderLineBold ? QFont::Bold : QFont::Normal;
    return style;
}

print::TextStyle ReceiptWidget::headerStyle() const
{
    return print::settingsStyle(m_settings.headerFontFamily, m_settings.headerFontSize, m_settings.headerBold,
        m_settings.headerItalic, m_settings.headerUnderline);
}

print::TextStyle ReceiptWidget::footerStyle() const
{
    return print::settingsStyle(m_settings.footerFontFamily, m_settings.footerFontSize, m_settings.footerBold,
        m_settings.footerItalic, m_settings.footerUnderline);
}

// Starts a fresh column on every call and changes no member. The optional sections add their gaps
// inside their own condition, so one that is absent leaves no blank band on the paper.
print::Column ReceiptWidget::build() const
{
    using print::present;
    const double dotsPerMm = m_settings.dpi / kWidgetMmPerInch;
    print::Column column(columnWidth(m_settings));

    // 1. The logo, fitted into its box keeping its proportions, and into the printed width; one
    // that did not load takes no space.
    if (m_settings.showLogo && present(m_content.logoUrl) && !m_logo.isNull()) {
        const double printed = column.width() - bodyInsetsFor(m_settings).left - bodyInsetsFor(m_settings).right;
        // The limits are in millimetres and become dots here: 30 mm at 203 dpi is 239.76, rounded
        // to 240. The printable width is floored before qRound, since rounding 559.6 up to 560
        // would make the logo wider than the space between the insets.
        const QSize box(qRound(std::min(m_settings.logoMaxWidth * dotsPerMm, std::floor(printed))),
            qRound(m_settings.logoMaxHeight * dotsPerMm));
        // KeepAspectRatio fits the logo inside the box and also enlarges a small one: a 400 × 200
        // logo in a 240 × 160 box becomes 240 × 120.
        const QImage fitted = m_logo.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // scaled() returns a null image for an empty box, for example when a maximum size is 0;
        // the logo and its gaps are then skipped.
        if (!fitted.isNull()) {
            column.gap(4);
            column.image(fitted, bodyInsetsFor(m_settings));
            column.gap(2);
        }
    }

    // 2–4. The shop lines, centred.
    const print::Insets shopInsets = bodyInsetsFor(m_settings);
    auto shopLine = [&](const QString &text, double size, bool bold) {
        // No family is set, so the shop lines keep the default fonts and ignore the font settings
        // used for the header, body and footer.
        print::TextStyle style;
        style.size = size;
        style.weight = bold ? QFont::Bold : QFont::Normal;
        column.gap(2);
        column.text(text, style, Qt::AlignHCenter, shopInsets);
    };
    if (present(m_content.shopName))
        shopLine(*m_content.shopName, m_settings.shopNameFontSize, true);
    if (present(m_content.shopAddress))
        shopLine(*m_content.shopAddress, m_settings.shopAddressFontSize, false);
    if (present(m_content.shopPhone)) {
        shopLine(QStringLiteral("โทร: ") + *m_content.shopPhone, m_settings.shopPhoneFontSize, false);
        column.gap(4);
    }

    // 5. The header text.
    if (present(m_settings.headerText)) {
        column.gap(4);
        column.text(*m_settings.headerText, headerStyle(), Qt::AlignHCenter, bodyInsetsFor(m_settings));
        column.gap(4);
        column.gap(20);
    }

    // 6. The café queue number.
    if (m_content.queueNumber) {
        print::queueNumberBlock(column, *m_content.queueNumber, { 20, 48, 12 });
        column.gap(8);
    }

    // 7. The body.
    print::Column body(column.width() - bodyInsetsFor(m_settings).left - bodyInsetsFor(m_settings).right);
    body.gap(4);
    const print::TextStyle lineStyle = _orderLineStyle();
    if (present(m_content.cashierName)) {
        body.rule(1);
        body.gap(8);
        // The cashier, date and bill number lines pass true so the label stays whole and a long
        // value is cut. The amount lines leave the flag off, because there the figure must survive
        // and the label may be cut.
        print::labelValueLine(body, QStringLiteral("พนักงานขาย"), lineStyle, *m_content.cashierName, lineStyle, true);
        body.gap(4);
    }
    print::labelValueLine(body, QStringLiteral("วันที่"), lineStyle, m_content.dateText, lineStyle, true);
    body.gap(4);
    print::labelValueLine(body, QStringLiteral("เลขที่ใบเสร็จ"), lineStyle, m_content.billNumber, lineStyle, true);
    body.gap(4);
    if (present(m_content.customerName)) {
        body.text(QStringLiteral("ลูกค้า: ") + *m_content.customerName, lineStyle);
        if (m_content.customerPoints && *m_content.customerPoints > 0) {
            body.gap(2);
            body.text(
                QStringLiteral("แต้มสะสม: ") + wholeText(*m_content.customerPoints) + QStringLiteral(" แต้ม"), lineStyle);
        }
    }
    body.gap(20);
    body.rule(1);
    body.gap(8);
    for (const ReceiptItem &item : m_content.items)
        _buildOrderLine(body, item);
    body.gap(8);
    body.rule(1);
    body.gap(20);
    _buildTotalLine(body, QStringLiteral("ยอดรวม"), m_content.subtotal);
    if (m_content.discounts) {
        for (const ReceiptDiscountLine &discount : *m_content.discounts)
            _buildDiscountLine(body, discount.description, discount.amount);
    }
    // Compared in satang rather than as a raw double, so a stray remainder such as 0.001 does not
    // print a tax line of 0.00. A negative VAT amount is not zero and still prints.
    if (numfmt::toSatang(m_content.vatAmount) != 0) {
        _buildTotalLine(body, QStringLiteral("ภาษีมูลค่าเพิ่ม (") + wholeText(m_content.vatRate) + QStringLiteral("%)"),
            m_content.vatAmount);
    }
    _buildTotalLine(body, QStringLiteral("รวมทั้งสิ้น"), m_content.total, true);
    if (m_content.payments && !m_content.payments->isEmpty()) {
        body.gap(8);
        for (const ReceiptPaymentLine &payment : *m_content.payments)
            _buildPaymentLine(body, payment.methodName, payment.amount);
    }
    if (m_content.changeAmount && *m_content.changeAmount > 0) {
        body.gap(4);
        _buildPaymentLine(body, QStringLiteral("เงินทอน"), *m_content.changeAmount);
    }
    // A refund of a credit sale came off its debt first: the paper says how much, and what was
    // paid out, as the refund's message does.
    if (m_content.refundDebtReduced) {
        body.gap(6);
        print::TextStyle parts = _normalStyle();
        parts.weight = QFont::Bold;
        // The line appears whenever the debt figure is given, and a missing paid-out figure counts
        // as 0: a debt cut of 100 alone reads "ลดยอดหนี้ 100.00 บาท คืนเงิน 0.00 บาท".
        body.text(QStringLiteral("ลดยอดหนี้ ") + amountText(*m_content.refundDebtReduced) + QStringLiteral(" บาท คืนเงิน ")
                + amountText(m_content.refundPaidOut.value_or(0)) + QStringLiteral(" บาท"),
            parts);
    }
    if (m_content.pointsEarned && *m_content.pointsEarned > 0) {
        body.gap(8);
        _buildPointsLine(body, *m_content.pointsEarned);
    }
    body.gap(4);
    // The body was already narrowed by both insets, so placing it at the left inset leaves the
    // right inset free.
    column.row({ { &body, bodyInsetsFor(m_settings).left } });

    // 8. What is left of the customer's prepaid packages.
    if (m_content.packageRights && !m_content.packageRights->isEmpty())
        buildPackageRights(column);

    // 9. The footer text.
    if (present(m_settings.footerText)) {
        column.gap(20);
        column.gap(4);
        column.text(*m_settings.footerText, footerStyle(), Qt::AlignHCenter, bodyInsetsFor(m_settings));
        column.gap(4);
    }
    column.gap(2);
    return column;
}

// Stacks the name, the optional note, the quantity and price against the line total, and the
// optional serial numbers. Two units at 45 print as "2 x 45.00" on the left and "90.00" on the
// right when the item's total is 90; the total is taken from the item, not multiplied here.
void ReceiptWidget::_buildOrderLine(print::Column &body, const ReceiptItem &item) const
{
    const print::TextStyle lineStyle = _orderLineStyle();
    body.gap(2);
    body.text(item.name, lineStyle);
    if (print::present(item.orderNote)) {
        print::TextStyle note = _normalStyle();
        note.italic = true;
        note.size = m_settings.orderLineFontSize - 1;
        body.gap(2);
        body.text(QStringLiteral("  • ") + *item.orderNote, note);
    }
    body.gap(2);
    // A weighed line keeps its three decimals; any other shows its fraction when it has one (0.25 h
    // of a timed resource), so the quantity, the price and the line's total still agree.
    QString quantity
        = item.isWeight ? numfmt::formatQuantity(item.quantity, true) : numfmt::formatUpTo(item.quantity, 3);
    if (print::present(item.unit))
        quantity += u' ' + *item.unit;
    print::labelValueLine(
        body, quantity + QStringLiteral(" x ") + amountText(item.price), lineStyle, amountText(item.total), lineStyle);
    if (item.serialNumbers && !item.serialNumbers->isEmpty()) {
        // A new style with just the family copied, so serial numbers stay plain even when order
        // lines are bold. At size 20 they print at 18.
        print::TextStyle serials;
        serials.families = lineStyle.families;
        serials.size = 0.9 * m_settings.orderLineFontSize;
        body.gap(2);
        body.text(QStringLiteral("SN: ") + item.serialNumbers->join(QStringLiteral(", ")), serials, Qt::AlignLeft,
            print::Insets { 8, 0 });
    }
    body.gap(2);
}

void ReceiptWidget::_buildTotalLine(print::Column &body, const QString &label, double amount, bool isGrandTotal) const
{
    print::TextStyle style = _summaryStyle(isGrandTotal);
    // The size must be doubled before the width test below, which measures with this same style.
    if (isGrandTotal)
        style.size = 2 * m_settings.orderLineFontSize;
    body.gap(1);
    const QString value = amountText(amount);
    // Must equal the spacing inside labelValueLine(). With a smaller value here, a pair could pass
    // the test and then have its label cut. On a 374-dot body, 250 + 8 + 130 = 388 takes two
    // lines, while 250 + 8 + 100 = 358 fits on one.
    constexpr double kSpace = 8;
    if (print::Column::naturalWidth(label, style) + kSpace + print::Column::naturalWidth(value, style) > body.width()) {
        // Too long for one line beside its amount (the grand total's double size on 58 mm paper):
        // the label whole on its own line and the amount under it at the right, never cut short.
        body.text(label, style, Qt::AlignLeft, {}, 1);
        body.text(value, style, Qt::AlignRight, {}, 1);
    } else {
        print::labelValueLine(body, label, style, value, style);
    }
    body.gap(1);
}

void ReceiptWidget::_buildDiscountLine(print::Column &body, const QString &description, double amount) const
{
    body.gap(1);
    // The minus is added here, so the discount must arrive as a positive amount: 50 prints as
    // "-50.00".
    print::labelValueLine(body, description, _normalStyle(), u'-' + amountText(amount), _normalStyle());
    body.gap(1);
}

void ReceiptWidget::_buildPaymentLine(print::Column &body, const QString &label, double amount) const
{
    body.gap(1);
    print::labelValueLine(body, label, _normalStyle(), amountText(amount), _normalStyle());
    body.gap(1);
}

void ReceiptWidget::_buildPointsLine(print::Column &body, double points) const
{
    body.gap(1);
    print::labelValueLine(body, QStringLiteral("แต้มสะสมที่ได้รับ"), _normalStyle(), wholeText(points), _normalStyle());
    body.gap(1);
}

// Adds to the main column after the body is placed, so it builds its own block with the same
// insets to line up with it. The caller must have checked that packageRights is set, because the
// loop dereferences it directly.
void ReceiptWidget::buildPackageRights(print::Column &column) const
{
    print::Column block(column.width() - bodyInsetsFor(m_settings).left - bodyInsetsFor(m_settings).right);
    block.gap(8);
    block.rule(1);
    block.gap(4);
    print::TextStyle heading = _normalStyle();
    heading.size = m_settings.summaryFontSize;
    heading.weight = QFont::Bold;
    block.text(QStringLiteral("สิทธิ์แพคเกจคงเหลือ"), heading);
    block.gap(4);
    print::TextStyle name = _normalStyle();
    name.weight = QFont::Bold;
    print::TextStyle entry = _normalStyle();
    entry.size = m_settings.orderLineFontSize - 1;
    // toObject() and toArray() give empty results for a value of another type, so a malformed
    // entry yields a blank name or no items rather than stopping the receipt.
    for (const QJsonValue &value : *m_content.packageRights) {
        const QJsonObject package = value.toObject();
        block.text(textOrEmpty(package, QStringLiteral("packageName")), name);
        block.gap(2);
        for (const QJsonValue &itemValue : package.value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = itemValue.toObject();
            block.text(QStringLiteral("• ") + textOrEmpty(item, QStringLiteral("productName")) + QStringLiteral(": ")
                    + usualNumberText(item.value(QStringLiteral("qty"))) + QStringLiteral(" สิทธิ์"),
                entry, Qt::AlignLeft, print::Insets { 8, 0 });
            block.gap(2);
        }
        block.gap(4);
    }
    block.gap(4);
    column.row({ { &block, bodyInsetsFor(m_settings).left } });
}
