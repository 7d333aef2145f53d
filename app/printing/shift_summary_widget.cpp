#include "printing/shift_summary_widget.h"

#include "models/shifts/shift_close_figures.h"
#include "printing/receipt_widget.h"
#include "utils/number_format.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSummaryMmPerInch = 25.4;
// The padded blocks keep 24 dots from the column's sides: 2 from the paper's left edge once the
// column is drawn kShiftLeft dots left of it.
const print::Insets kSummaryBodyInsets { 24, 24 };
const print::Insets kSummaryTextInsets { 24, 8 };
constexpr double kInfoLabelWidth = 100;

QString summaryMoney(double value)
{
    return shifttext::money(value);
}

// "+" before an amount above 0; a negative one keeps its own minus, 0 has no sign.
QString summarySigned(double value)
{
    return (numfmt::toSatang(value) > 0 ? QStringLiteral("+") : QString()) + summaryMoney(value);
}

// The header or footer text centred, 4 dots above and below; nothing when it is empty.
void summaryTextBlock(print::Column &column, const std::optional<QString> &text, const print::TextStyle &style)
{
    if (!print::present(text))
        return;
    column.gap(4);
    column.text(*text, style, Qt::AlignHCenter, kSummaryTextInsets);
    column.gap(4);
}

double summaryNumber(const QJsonObject &object, const QString &key)
{
    return ShiftCloseFigures::amountOf(object.value(key));
}

} // namespace

ShiftSummaryWidget::ShiftSummaryWidget(PrintSettings settings, ShiftSummary summary, QImage logo)
    : m_settings(std::move(settings))
    , m_summary(std::move(summary))
    , m_logo(std::move(logo))
{
}

QString ShiftSummaryWidget::durationText(qint64 seconds)
{
    return shifttext::hoursAndMinutes(seconds) + QStringLiteral(" ชม.");
}

double ShiftSummaryWidget::cashFromSales() const
{
    const ShiftCloseFigures figures(Shift {},
        ShiftCloseReports {
            std::nullopt, QJsonObject { { QStringLiteral("payments"), m_summary.payments } }, std::nullopt });
    return figures.cashTotal();
}

QList<ShiftSummaryWidget::Line> ShiftSummaryWidget::infoLines() const
{
    QList<Line> lines { { QStringLiteral("กะที่"), QString::number(m_summary.shiftId) },
        { QStringLiteral("เปิดกะ"), shifttext::dateTime(m_summary.startTime) },
        { QStringLiteral("ปิดกะ"), shifttext::dateTime(m_summary.endTime) },
        { QStringLiteral("ระยะเวลา"), durationText(m_summary.startTime.secsTo(m_summary.endTime)) },
        { QStringLiteral("พนักงาน"), m_summary.userName } };
    if (print::present(m_summary.terminalName))
        lines.append({ QStringLiteral("จุดขาย"), *m_summary.terminalName });
    lines.append({ QStringLiteral("ยอดขายรวม"), summaryMoney(m_summary.totalSales) + QStringLiteral(" บาท") });
    return lines;
}

QList<ShiftSummaryWidget::Line> ShiftSummaryWidget::paymentLines() const
{
    QList<Line> lines;
    for (const QJsonValue &entry : m_summary.payments) {
        const QJsonObject payment = entry.toObject();
        const double amount = summaryNumber(payment, QStringLiteral("net_amount"));
        const qint64 count = std::llround(summaryNumber(payment, QStringLiteral("transaction_count")));
        if (numfmt::toSatang(amount) <= 0 && count <= 0)
            continue;
        const QJsonValue name = payment.value(u"method_name");
        lines.append({ QStringLiteral("  • ") + (name.isString() ? name.toString() : QStringLiteral("N/A"))
                + QStringLiteral(" (") + QString::number(count) + u')',
            summaryMoney(amount) });
    }
    return lines;
}

QList<ShiftSummaryWidget::Line> ShiftSummaryWidget::cashLines() const
{
    // The difference is black and bold like the totals above it: the paper is one bit deep, and a
    // green or red line would print grey or not at all. Its sign tells over from short.
    return { { QStringLiteral("เงินเปิดกะ"), summaryMoney(m_summary.openingCash) },
        { QStringLiteral("เงินสดจากการขาย"), summaryMoney(cashFromSales()) },
        { QStringLiteral("เงินเข้า/ออกลิ้นชัก"), summarySigned(m_summary.drawerNetChange) }, {},
        { QStringLiteral("เงินสดที่คาดหวัง"), summaryMoney(m_summary.expectedCash), true },
        { QStringLiteral("เงินสดนับได้"), summaryMoney(m_summary.countedCash), true }, {},
        { QStringLiteral("ความคลาดเคลื่อน"), summarySigned(m_summary.difference), true } };
}

print::TextStyle ShiftSummaryWidget::plainStyle() const
{
    print::TextStyle style;
    style.families = PrintFonts::familiesFor(m_settings.orderLineFontFamily);
    style.size = m_settings.orderLineFontSize;
    return style;
}

print::Column ShiftSummaryWidget::build(double boxWidth) const
{
    const double dotsPerMm = m_settings.dpi / kSummaryMmPerInch;
    print::Column column(boxWidth);

    // The logo, fitted into its box keeping its proportions and kept clear of the cut-off left
    // edge; one that did not load takes no space.
    if (m_settings.showLogo && print::present(m_summary.logoUrl) && !m_logo.isNull()) {
        const double printable = std::max(1.0, std::floor(boxWidth - 2 * kShiftLeft));
        const QSize box(qRound(std::min(m_settings.logoMaxWidth * dotsPerMm, printable)),
            qRound(m_settings.logoMaxHeight * dotsPerMm));
        const QImage fitted = m_logo.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!fitted.isNull()) {
            column.gap(4);
            column.image(fitted);
            column.gap(2);
        }
    }

    summaryTextBlock(column, m_settings.headerText,
        print::settingsStyle(m_settings.headerFontFamily, m_settings.headerFontSize, m_settings.headerBold,
            m_settings.headerItalic, m_settings.headerUnderline));
    column.gap(8);

    const print::TextStyle plain = plainStyle();
    print::TextStyle title = plain;
    title.size = 1.5 * m_settings.orderLineFontSize;
    title.weight = QFont::Bold;
    column.gap(8);
    column.text(QStringLiteral("รายงานสรุปยอดกะ"), title, Qt::AlignHCenter, kSummaryTextInsets);
    column.gap(8);
    column.gap(8);

    const double bodyWidth = std::max(0.0, boxWidth - kSummaryBodyInsets.left - kSummaryBodyInsets.right);
    // The labels take 100 dots, or as much as the widest one needs at the printer's font size so
    // none of them breaks in two (at 203 dpi "ระยะเวลา:" is wider than 100 dots).
    const QList<Line> infos = infoLines();
    double labelWidth = kInfoLabelWidth;
    for (const Line &line : infos)
        labelWidth = std::max(labelWidth, std::ceil(print::Column::naturalWidth(line.label + u':', plain)) + 8);
    labelWidth = std::min(labelWidth, bodyWidth / 2);
    print::Column info(bodyWidth);
    for (const Line &line : infos) {
        print::Column label(labelWidth);
        label.text(line.label + u':', plain);
        print::Column value(std::max(0.0, bodyWidth - labelWidth));
        value.text(line.value, plain);
        info.row({ { &label, 0 }, { &value, labelWidth } });
        info.gap(4);
    }
    column.row({ { &info, kSummaryBodyInsets.left } });

    column.gap(16);
    column.rule(1);
    column.gap(12);

    print::TextStyle heading = plain;
    heading.weight = QFont::Bold;
    print::Column paid(bodyWidth);
    paid.text(QStringLiteral("การชำระเงิน"), heading);
    paid.gap(8);
    for (const Line &line : paymentLines()) {
        print::labelValueLine(paid, line.label, plain, line.value, plain);
        paid.gap(4);
    }
    column.row({ { &paid, kSummaryBodyInsets.left } });
    column.gap(16);

    print::Column cash(bodyWidth);
    cash.text(QStringLiteral("สรุปเงินสด"), heading);
    cash.gap(8);
    for (const Line &line : cashLines()) {
        if (line.label.isEmpty()) {
            cash.gap(4);
            cash.rule(1);
            cash.gap(4);
            continue;
        }
        print::TextStyle style = plain;
        style.weight = line.bold ? QFont::Bold : QFont::Normal;
        print::labelValueLine(cash, line.label, style, line.value, style);
        cash.gap(4);
    }
    column.row({ { &cash, kSummaryBodyInsets.left } });
    column.gap(16);

    summaryTextBlock(column, m_settings.footerText,
        print::settingsStyle(m_settings.footerFontFamily, m_settings.footerFontSize, m_settings.footerBold,
            m_settings.footerItalic, m_settings.footerUnderline));
    column.gap(2);
    return column;
}
