/*
 * Lays out the café order ticket as a single print column, from the queue number down to the date.
 * For each item, build makes two small columns, the name with its note on the left and the
 * quantity on the right, and joins them as one row. The quantity is measured first, and the name
 * gets the width that remains.
 */
#include "printing/order_ticket_widget.h"

#include "core/console_log.h"
#include "printing/receipt_widget.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>

namespace {
const core::Logger kLog { QStringLiteral("OrderTicketWidget") };
const print::Insets kInsets { 24, 8 };
} // namespace

OrderTicketWidget::OrderTicketWidget(
    PrintSettings settings, int queueNumber, QList<ReceiptItem> items, QString dateText)
    : m_settings(std::move(settings))
    , m_queueNumber(queueNumber)
    , m_items(std::move(items))
    , m_dateText(std::move(dateText))
{
}

// Rounding to nine decimals keeps floating-point residue from looking like a fraction:
// 2.9999999999996 counts as whole and prints as "3". A weighed item keeps its two decimals even
// when whole, so 2 prints as "2.00".
QString OrderTicketWidget::quantityText(const ReceiptItem &item)
{
    const double snapped = numfmt::roundTo(item.quantity, 9);
    if (item.isWeight || snapped != std::trunc(snapped))
        return numfmt::formatFixed(item.quantity, 2);
    return numfmt::formatFixed(item.quantity, 0);
}

print::Column OrderTicketWidget::build() const
{
    kLog.given(QStringLiteral("🎫 OrderTicketWidget - Building with ") + QString::number(m_items.size())
        + QStringLiteral(" items"));
    for (const ReceiptItem &item : m_items) {
        // A missing note is logged as null, which tells it apart from an empty one.
        const QString note = item.orderNote ? *item.orderNote : QStringLiteral("null");
        kLog.given(QStringLiteral("  - ") + item.name + QStringLiteral(": orderNote = \"") + note + u'"');
    }

    print::Column column(ReceiptWidget::columnWidth(m_settings));
    print::queueNumberBlock(column, m_queueNumber, { 24, 72, 16 });
    column.rule(2, kInsets);
    column.gap(12);

    print::TextStyle name;
    name.size = 36;
    name.weight = QFont::Medium;
    name.lineHeight = 1.3;
    print::TextStyle note;
    note.size = 31.5;
    note.italic = true;
    note.color = QColor(0, 0, 0, qRound(0.87 * 255));
    print::TextStyle quantity = name;
    quantity.weight = QFont::Bold;
    const double width = column.width() - kInsets.left - kInsets.right;
    constexpr double kSpace = 16;
    for (const ReceiptItem &item : m_items) {
        const QString count = QStringLiteral("x ") + quantityText(item);
        // The quantity may take at most the full width, and the name's width stops at 0. With 500
        // available and a quantity 70 wide, the name gets 500 - 70 - 16 = 414.
        const double countWidth = std::min(print::Column::naturalWidth(count, quantity), width);
        print::Column left(std::max(width - countWidth - kSpace, 0.0));
        left.text(item.name, name, Qt::AlignLeft, {}, 2);
        if (print::present(item.orderNote)) {
            left.gap(2);
            left.text(QStringLiteral("  • ") + *item.orderNote, note);
        }
        print::Column right(countWidth);
        right.text(count, quantity, Qt::AlignRight, {}, 1);
        // The right part starts at the left inset plus width less its own width, so quantities of
        // different lengths end on the same right edge.
        column.row({ { &left, kInsets.left }, { &right, kInsets.left + width - countWidth } });
        column.gap(8);
    }

    column.gap(12);
    column.rule(2, kInsets);
    column.gap(12);
    print::TextStyle date;
    date.size = 14;
    column.text(m_dateText, date, Qt::AlignHCenter, kInsets);
    column.gap(8);
    column.gap(16);
    return column;
}
