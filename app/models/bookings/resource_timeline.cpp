/*
 * Maps times of day to pixels on a grid that starts at the span's first minute. slotCount fixes
 * the number of slots, gridWidth and slotLabels follow from it, and place cuts a booking to that
 * width before layOut gives it a row.
 */
#include "models/bookings/resource_timeline.h"

#include "core/clock.h"

#include <QTime>
#include <algorithm>

namespace timeline {

namespace {

int minuteOfDay(const QDateTime &time)
{
    const QTime local = core::Clock::inShop(time).time();
    return local.hour() * 60 + local.minute();
}

} // namespace

int slotCount(WorkingSpan span)
{
    if (span.endMinute < span.startMinute)
        return 0;
    // The + 1 counts the slot starting at the end itself: 08:00 to 20:00 is 720 / 30 + 1 = 25
    // slots, 1500 pixels wide.
    return (span.endMinute - span.startMinute) / kSlotMinutes + 1;
}

double gridWidth(WorkingSpan span)
{
    return slotCount(span) * kSlotWidth;
}

QStringList slotLabels(WorkingSpan span)
{
    QStringList labels;
    const int count = slotCount(span);
    labels.reserve(count);
    for (int k = 0; k < count; ++k) {
        // The remainder keeps the minute valid for QTime when a span reaches midnight: minute 1440
        // is labelled "00:00".
        const int minute = (span.startMinute + k * kSlotMinutes) % (24 * 60);
        labels.append(QTime(minute / 60, minute % 60).toString(u"HH:mm"));
    }
    return labels;
}

std::optional<Across> place(const Booking &booking, WorkingSpan span)
{
    const int start = minuteOfDay(booking.startTime);
    const int end = minuteOfDay(booking.endTime);
    if (end <= start)
        return std::nullopt;
    const double left = (start - span.startMinute) * kPixelsPerMinute;
    const double right = (end - span.startMinute) * kPixelsPerMinute;
    // With a span from 08:00, a booking from 07:30 to 09:00 has edges -60 and 120 and is cut to
    // left 0, width 120.
    const double cutLeft = std::max(left, 0.0);
    const double cutRight = std::min(right, gridWidth(span));
    if (cutRight <= cutLeft)
        return std::nullopt;
    return Across { cutLeft, cutRight - cutLeft };
}

QList<Box> layOut(const QList<Resource> &resources, const QList<Booking> &bookings, WorkingSpan span)
{
    QList<Box> boxes;
    for (int row = 0; row < resources.size(); ++row) {
        const qint64 id = resources.at(row).id;
        const double top = row * kRowHeight + kBoxTop;
        for (int i = 0; i < bookings.size(); ++i) {
            // Compared by id for every row, so the bookings may come in any order.
            if (bookings.at(i).resourceId != id)
                continue;
            if (const std::optional<Across> across = place(bookings.at(i), span))
                boxes.append({ i, row, QRectF(across->left, top, across->width, kBoxHeight) });
        }
    }
    return boxes;
}

} // namespace timeline
