/*
 * Places a day's bookings as boxes on a grid with one row per resource and time running across,
 * and tracks which load of a day is current. layOut asks place for the horizontal extent of each
 * booking and adds the row itself. DayLoads works by ticket: begin issues one, and finish or fail
 * must bring it back, so a late answer to an earlier request changes nothing.
 */
#include "models/resource_timeline.h"

#include <QTime>
#include <algorithm>
#include <utility>

namespace timeline {

namespace {

int minuteOfDay(const QDateTime &time)
{
    const QTime local = time.toLocalTime().time();
    return local.hour() * 60 + local.minute();
}

} // namespace

int slotCount(WorkingSpan span)
{
    if (span.endMinute < span.startMinute)
        return 0;
    // Both ends count, hence the 1: with 30-minute slots a span from 480 to 600 has 120 / 30 + 1 =
    // 5 slots, and equal ends still give one.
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
        // Wraps at midnight: minute 1440 becomes 0 and reads "00:00", where QTime(24, 0) would be
        // invalid and give an empty text.
        const int minute = (span.startMinute + k * kSlotMinutes) % (24 * 60);
        labels.append(QTime(minute / 60, minute % 60).toString(u"HH:mm"));
    }
    return labels;
}

std::optional<Across> place(const Booking &booking, WorkingSpan span)
{
    const int start = minuteOfDay(booking.startTime);
    const int end = minuteOfDay(booking.endTime);
    // Only the local times of day are compared, not the dates.
    if (end <= start)
        return std::nullopt;
    const double left = (start - span.startMinute) * kPixelsPerMinute;
    const double right = (end - span.startMinute) * kPixelsPerMinute;
    // Clips to the grid: with a span from 480, a booking from 450 to 540 keeps only the 60 minutes
    // after the grid's left edge. The right limit is the full grid width, including the slot that
    // begins at the span's end.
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
            if (bookings.at(i).resourceId != id)
                continue;
            // The box carries the booking's index, not its id, so it is valid only against this
            // same list.
            if (const std::optional<Across> across = place(bookings.at(i), span))
                boxes.append({ i, row, QRectF(across->left, top, across->width, kBoxHeight) });
        }
    }
    return boxes;
}

DayLoads::DayLoads(QDate today)
    : m_chosen(today)
    , m_shown(today)
{
}

quint64 DayLoads::begin(QDate day)
{
    m_chosen = day;
    m_loading = true;
    // Issuing a new ticket makes the previous ones stale; no request needs to be cancelled.
    return ++m_latest;
}

bool DayLoads::finish(quint64 ticket, QList<Resource> resources, QList<Booking> bookings)
{
    if (ticket != m_latest)
        return false;
    m_resources = std::move(resources);
    m_bookings = std::move(bookings);
    m_shown = m_chosen;
    m_loading = false;
    return true;
}

std::optional<QString> DayLoads::fail(quint64 ticket, const QString &failure)
{
    if (ticket != m_latest)
        return std::nullopt;
    // Returns the choice to the day still on display, whose resources and bookings were not
    // touched.
    m_chosen = m_shown;
    m_loading = false;
    return QStringLiteral("เกิดข้อผิดพลาด: ") + failure;
}

} // namespace timeline
