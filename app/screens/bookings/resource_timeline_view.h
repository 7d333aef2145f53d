#pragma once
// The day timeline painted: the resource names down the left, the half-hour slots across the
// top, one row a resource and one box a booking where timeline::layOut puts it. The names and
// the slot header stay in view while the area scrolls (the view is told its visible part). A
// click on a box reports that booking.
#include "models/bookings/resource_timeline.h"

#include <QList>
#include <QRect>
#include <QWidget>

class ResourceTimelineView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceTimelineView)

public:
    explicit ResourceTimelineView(QWidget *parent = nullptr);

    void show(QList<Resource> resources, QList<Booking> bookings, timeline::WorkingSpan span);
    // The part of the view its scroll area shows; names and header are painted at its edges.
    void setVisiblePart(const QRect &part);
    QSize sizeHint() const override;
    // The boxes painted, in the view's coordinates.
    QList<QRectF> boxRects() const;

Q_SIGNALS:
    void bookingClicked(const Booking &booking);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF boxRect(const timeline::Box &box) const;

    QList<Resource> m_resources;
    QList<Booking> m_bookings;
    timeline::WorkingSpan m_span;
    QList<timeline::Box> m_boxes;
    QRect m_visible;
};
