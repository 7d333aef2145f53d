/*
 * Paints a month of bookings from a grid of rectangles worked out beforehand and turns clicks back
 * into bookings. show() stores the data and layOut() asks month::layOut for the cells at the
 * current width; paintEvent() and mousePressEvent() then read the same m_grid, so a bar is hit
 * exactly where it is drawn. Entries hold an index into m_bookings rather than a booking, so the
 * list and the grid must be replaced together.
 */
#include "screens/bookings/resource_month_view.h"

#include "models/bookings/booking_texts.h"
#include "screens/bookings/booking_details.h"
#include "theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace {

QFont monthFont(QFont font, double points, int weight)
{
    font.setPointSizeF(points);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

ResourceMonthView::ResourceMonthView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("resourceMonthView"));
    // Tells Qt not to clear the background, so paintEvent() has to cover every pixel it is asked
    // for; its first fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Replaces month, bookings and today in one go. The layout comes last because it reads all three,
// and until it has run the old entries would index into the new list.
void ResourceMonthView::show(QDate month, QList<Booking> bookings, QDate today)
{
    m_month = month;
    m_today = today;
    m_bookings = std::move(bookings);
    layOut();
}

// Recomputes the grid for the present width. The minimum height is what makes a surrounding scroll
// area scroll once the month is taller than its viewport.
void ResourceMonthView::layOut()
{
    m_grid = month::layOut(m_month, m_bookings, width(), m_today);
    setMinimumHeight(int(m_grid.height));
    update();
}

QSize ResourceMonthView::sizeHint() const
{
    // Prefers 120 px a day, 840 px in all; the real column width follows from the width the widget
    // is given.
    return QSize(7 * 120, int(m_grid.height));
}

// An entry without a booking stands for the bookings that did not fit in the cell, and its text is
// made from their number.
QString ResourceMonthView::entryText(const month::Entry &entry) const
{
    if (!entry.booking)
        return month::moreText(entry.hidden);
    return bookingtext::customer(m_bookings.at(*entry.booking), QStringLiteral("ไม่ระบุ"));
}

QStringList ResourceMonthView::entryTexts() const
{
    QStringList texts;
    for (const month::Cell &cell : m_grid.cells)
        for (const month::Entry &entry : cell.entries)
            texts.append(entryText(entry));
    return texts;
}

// The columns are a share of the width, so each resize needs a new layout and not just a repaint.
void ResourceMonthView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void ResourceMonthView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF dirty = event->rect();
    // The page's background below the last row, where the scroll area is taller than the month.
    painter.fillRect(rect(), QColor(AppTheme::kBackground));
    painter.fillRect(QRectF(0, 0, width(), m_grid.height), QColor(AppTheme::kSurface));
    const QColor line(AppTheme::kDivider);
    const QFont base = font();
    // Kept as a fraction so that seven columns fill the width with no strip left over: 1000 px
    // gives 142.86 each.
    const double column = width() / 7.0;

    // The weekday header on light grey, Sunday first.
    painter.fillRect(QRectF(0, 0, width(), month::kHeaderHeight), QColor(AppTheme::kSurfaceMuted));
    painter.setFont(monthFont(base, 9, QFont::Bold));
    painter.setPen(QColor(AppTheme::kText));
    const QStringList weekdays = month::weekdayLabels();
    for (int c = 0; c < 7; ++c)
        painter.drawText(QRectF(c * column, 0, column, month::kHeaderHeight), Qt::AlignCenter, weekdays.at(c));
    painter.setPen(line);
    // Half a pixel up puts the line in the header's last pixel row instead of the first row of the
    // cells.
    painter.drawLine(QPointF(0, month::kHeaderHeight - 0.5), QPointF(width(), month::kHeaderHeight - 0.5));

    // Grid lines at every cell's right and bottom, the empty cells too.
    const int rows = month::rowCount(m_month);
    for (int r = 1; r <= rows; ++r) {
        const double y = month::kHeaderHeight + r * month::kCellHeight - 0.5;
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    for (int c = 1; c <= 7; ++c) {
        // The seventh line would fall at x = width(), just outside the widget; the limit pulls it
        // back, for 700 px from 700 to 699.5.
        const double x = std::min(c * column, width() - 0.5);
        painter.drawLine(
            QPointF(x, month::kHeaderHeight), QPointF(x, month::kHeaderHeight + rows * month::kCellHeight));
    }

    const QFont dayFont = monthFont(base, 9, QFont::Normal);
    const QFont todayFont = monthFont(base, 9, QFont::Bold);
    const QFont entryFont = monthFont(base, 7.5, QFont::Normal);
    const QFontMetricsF entryMetrics(entryFont);
    for (const month::Cell &cell : m_grid.cells) {
        // Skips the cells outside the area to repaint, which saves work while scrolling.
        if (!cell.rect.intersects(dirty))
            continue;
        // Leaves the right and bottom pixel free, so that today's tint does not cover the grid
        // lines already drawn.
        const QRectF inside = cell.rect.adjusted(0, 0, -1, -1);
        if (cell.today) {
            QColor tint(AppTheme::kPrimary);
            tint.setAlphaF(0.05);
            painter.fillRect(inside, tint);
        }
        painter.setFont(cell.today ? todayFont : dayFont);
        painter.setPen(QColor(cell.today ? AppTheme::kPrimary : AppTheme::kText));
        painter.drawText(inside.adjusted(month::kEntryInset + 2, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
            QString::number(cell.day.day()));
        // Smooth edges are wanted for the rounded bars only; it is switched off again after the
        // entries so that the next cell's fill stays sharp.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(entryFont);
        for (const month::Entry &entry : cell.entries) {
            const QRgb fill = entry.booking ? bookingdetails::statusColor(m_bookings.at(*entry.booking).status)
                                            : AppTheme::kTextHint;
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(fill));
            painter.drawRoundedRect(entry.rect, 2, 2);
            // Text keeps 4 px free on both sides and is cut to what remains: a 60 px bar leaves 52
            // px before the ellipsis sets in.
            const QRectF text = entry.rect.adjusted(4, 0, -4, 0);
            painter.setPen(QColor(AppTheme::kOnPrimary));
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                entryMetrics.elidedText(entryText(entry), Qt::ElideRight, text.width()));
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
}

// Finds the cell under the pointer, then the bar within it. A click on the day number, on free
// space or on the bar for the hidden bookings emits nothing, and no further cell is searched once
// one contains the point.
void ResourceMonthView::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    for (const month::Cell &cell : std::as_const(m_grid.cells)) {
        if (!cell.rect.contains(at))
            continue;
        for (const month::Entry &entry : cell.entries)
            if (entry.booking && entry.rect.contains(at))
                Q_EMIT bookingClicked(m_bookings.at(*entry.booking));
        return;
    }
}
