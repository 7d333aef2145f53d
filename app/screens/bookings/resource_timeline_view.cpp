/*
 * Paints one day's bookings as boxes on a grid of resource rows and time slots, and turns a press
 * on a box into a signal. show() stores the data, has timeline::layOut place the boxes and fixes
 * the widget's size. Painting and hit-testing both go through boxRect(), so what is seen and what
 * can be pressed agree. The part last given to setVisiblePart() decides where the names and header
 * are drawn over the boxes and where presses are ignored.
 */
#include "screens/bookings/resource_timeline_view.h"

#include "models/bookings/booking_texts.h"
#include "screens/bookings/booking_details.h"
#include "theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <utility>

namespace {

using namespace timeline;

QFont sized(QFont font, double points, int weight)
{
    font.setPointSizeF(points);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

ResourceTimelineView::ResourceTimelineView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("resourceTimelineView"));
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget itself; its first fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Replaces the whole content at once. A Box refers to its booking by index into m_bookings, so the
// bookings and the boxes have to change together.
void ResourceTimelineView::show(QList<Resource> resources, QList<Booking> bookings, WorkingSpan span)
{
    m_resources = std::move(resources);
    m_bookings = std::move(bookings);
    m_span = span;
    // Works from the members, as the parameters have been moved from by now; sizeHint() below
    // needs the new span and resources too.
    m_boxes = layOut(m_resources, m_bookings, m_span);
    setFixedSize(sizeHint());
    update();
}

void ResourceTimelineView::setVisiblePart(const QRect &part)
{
    m_visible = part;
    update();
}

QSize ResourceTimelineView::sizeHint() const
{
    return QSize(int(kNameWidth + gridWidth(m_span)), int(kHeaderHeight + m_resources.size() * kRowHeight));
}

// layOut's rectangles start at the grid's own corner, so they are moved past the name column and
// the header. Two pixels come off each side: a box from x 0 to 100 in the grid is drawn from 2 to
// 98, and two boxes that touch get a gap of 4.
QRectF ResourceTimelineView::boxRect(const Box &box) const
{
    return box.rect.translated(kNameWidth, kHeaderHeight).adjusted(2, 0, -2, 0);
}

QList<QRectF> ResourceTimelineView::boxRects() const
{
    QList<QRectF> rects;
    for (const Box &box : m_boxes)
        rects.append(boxRect(box));
    return rects;
}

void ResourceTimelineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Until a valid part is set, the whole widget counts as visible, which puts the names and the
    // header at its own edges.
    const QRect visible = m_visible.isValid() ? m_visible : rect();
    const double left = visible.left();
    const double top = visible.top();
    const double width = gridWidth(m_span);
    const int slotTotal = slotCount(m_span);
    painter.fillRect(rect(), QColor(AppTheme::kSurface));

    // The grid: rows, slot lines, then the boxes, the later booking over the earlier.
    const QColor line(AppTheme::kDivider);
    painter.setPen(line);
    for (int k = 0; k < slotTotal; ++k)
        painter.drawLine(
            QPointF(kNameWidth + k * kSlotWidth, kHeaderHeight), QPointF(kNameWidth + k * kSlotWidth, height()));
    for (int row = 1; row <= m_resources.size(); ++row) {
        const double y = kHeaderHeight + row * kRowHeight - 0.5;
        painter.drawLine(QPointF(kNameWidth, y), QPointF(kNameWidth + width, y));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont base = font();
    const QFont nameFont = sized(base, 9, QFont::DemiBold);
    const QFont smallFont = sized(base, 8, QFont::Normal);
    for (const Box &box : std::as_const(m_boxes)) {
        const Booking &booking = m_bookings.at(box.booking);
        const QRectF place = boxRect(box);
        if (!place.intersects(visible))
            continue;
        painter.setPen(Qt::NoPen);
        QColor shadow(AppTheme::kShadow);
        shadow.setAlpha(30);
        painter.setBrush(shadow);
        // The shadow goes first, two pixels lower, so that the box drawn next covers all but a
        // strip below it.
        painter.drawRoundedRect(place.translated(0, 2), 6, 6);
        painter.setBrush(QColor(bookingdetails::statusColor(booking.status)));
        painter.drawRoundedRect(place, 6, 6);
        const QRectF text = place.adjusted(6, 4, -6, -4);
        // The clip set for this box's text must not last into the next box, whose shadow and shape
        // it would cut; restore() drops it.
        painter.save();
        painter.setClipRect(text);
        painter.setPen(QColor(AppTheme::kOnPrimary));
        painter.setFont(nameFont);
        const QFontMetricsF nameMetrics(nameFont);
        painter.drawText(QPointF(text.left(), text.top() + nameMetrics.ascent()),
            nameMetrics.elidedText(
                bookingtext::customer(booking, QStringLiteral("ไม่ระบุ")), Qt::ElideRight, text.width()));
        painter.setFont(smallFont);
        const QFontMetricsF smallMetrics(smallFont);
        // drawText at a point takes the baseline. With a name height of 15, a small ascent of 10
        // and a small height of 13, the second and third lines sit 25 and 38 below the top.
        double y = text.top() + nameMetrics.height() + smallMetrics.ascent();
        painter.drawText(QPointF(text.left(), y), bookingtext::span(booking));
        if (!booking.services.isEmpty()) {
            QColor faint(AppTheme::kOnPrimary);
            faint.setAlpha(220);
            painter.setPen(faint);
            y += smallMetrics.height();
            painter.drawText(QPointF(text.left(), y),
                smallMetrics.elidedText(booking.services.first().serviceName, Qt::ElideRight, text.width()));
        }
        painter.restore();
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The slot header, kept at the visible top.
    painter.fillRect(QRectF(kNameWidth, top, width, kHeaderHeight), QColor(AppTheme::kSurfaceMuted));
    painter.setFont(sized(base, 9, QFont::Normal));
    painter.setPen(QColor(AppTheme::kText));
    const QStringList labels = slotLabels(m_span);
    for (int k = 0; k < slotTotal; ++k) {
        const QRectF cell(kNameWidth + k * kSlotWidth, top, kSlotWidth, kHeaderHeight);
        painter.drawText(cell, Qt::AlignCenter, labels.at(k));
        painter.setPen(line);
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
        painter.setPen(QColor(AppTheme::kText));
    }
    painter.setPen(line);
    painter.drawLine(
        QPointF(kNameWidth, top + kHeaderHeight - 0.5), QPointF(kNameWidth + width, top + kHeaderHeight - 0.5));

    // The name column, kept at the visible left.
    painter.fillRect(QRectF(left, kHeaderHeight, kNameWidth, height()), QColor(AppTheme::kSurface));
    const QFontMetricsF smallMetrics(smallFont);
    for (int row = 0; row < m_resources.size(); ++row) {
        const Resource &resource = m_resources.at(row);
        const QRectF cell(left + 8, kHeaderHeight + row * kRowHeight + 8, kNameWidth - 16, kRowHeight - 16);
        const bool described = resource.description && !resource.description->isEmpty();
        painter.setPen(QColor(AppTheme::kText));
        painter.setFont(nameFont);
        // A description takes the bottom line of the cell, and the name is centred in what is
        // left.
        const QRectF nameArea = described ? cell.adjusted(0, 0, 0, -smallMetrics.height()) : cell;
        // The name may wrap, so it is elided at twice the width of its area: at 100 pixels a line,
        // text up to 200 stays whole.
        painter.drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
            QFontMetricsF(nameFont).elidedText(resource.name, Qt::ElideRight, nameArea.width() * 2));
        if (described) {
            painter.setFont(smallFont);
            painter.setPen(QColor(AppTheme::kTextSecondary));
            painter.drawText(
                QRectF(cell.left(), cell.bottom() - smallMetrics.height(), cell.width(), smallMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                smallMetrics.elidedText(*resource.description, Qt::ElideRight, cell.width()));
        }
        painter.setPen(line);
        const double y = kHeaderHeight + (row + 1) * kRowHeight - 0.5;
        painter.drawLine(QPointF(left, y), QPointF(left + kNameWidth, y));
    }
    // The corner comes last, over both the names scrolled up and the slot labels scrolled left.
    painter.fillRect(QRectF(left, top, kNameWidth, kHeaderHeight), QColor(AppTheme::kSurfaceMuted));
    painter.setPen(QColor(AppTheme::kText));
    painter.setFont(sized(base, 9, QFont::Bold));
    painter.drawText(QRectF(left, top, kNameWidth, kHeaderHeight), Qt::AlignCenter, QStringLiteral("ทรัพยากร"));
    painter.setPen(line);
    painter.drawLine(QPointF(left + kNameWidth - 0.5, top), QPointF(left + kNameWidth - 0.5, height()));
}

void ResourceTimelineView::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    const QRect visible = m_visible.isValid() ? m_visible : rect();
    // The names and the header cover the boxes scrolled beneath them, so a press there must not
    // reach a hidden box.
    if (at.x() < visible.left() + kNameWidth || at.y() < visible.top() + kHeaderHeight)
        return;
    // The box on top is the one painted last.
    for (qsizetype i = m_boxes.size() - 1; i >= 0; --i) {
        if (boxRect(m_boxes.at(i)).contains(at)) {
            Q_EMIT bookingClicked(m_bookings.at(m_boxes.at(i).booking));
            return;
        }
    }
}
