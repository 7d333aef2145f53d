#pragma once
// The day timeline of the bookable resources: the half-hour slots between the shop's working
// start and end, where each booking's box lies on its resource's row, and what a day's load
// keeps. A booking is placed by its local time of day, as the other booking screens show it, so
// a time the server answers as a UTC instant lands where the shop reads it. Widget-free; the
// timeline view paints what this lays out.
#include "models/bookings/booking.h"
#include "models/bookings/chosen_loads.h"
#include "models/bookings/resource.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace timeline {

// Logical pixels: a half-hour slot is 60 wide, so a minute is 2 and an hour 120.
constexpr double kSlotWidth = 60;
constexpr int kSlotMinutes = 30;
constexpr double kPixelsPerMinute = kSlotWidth / kSlotMinutes;
constexpr double kHeaderHeight = 50;
constexpr double kNameWidth = 150;
constexpr double kRowHeight = 80;
constexpr double kBoxTop = 8;
constexpr double kBoxHeight = 64;

// The working span in minutes after midnight.
struct WorkingSpan
{
    int startMinute = 8 * 60;
    int endMinute = 20 * 60;
};

// One slot for every half hour from the start up to the end, both included; none when the end
// comes before the start.
int slotCount(WorkingSpan span);
// The time area's width: 60 a slot, so it reaches half an hour beyond the last slot's start.
double gridWidth(WorkingSpan span);
// "HH:mm" of each slot's start.
QStringList slotLabels(WorkingSpan span);

// Where a booking's box lies across the grid, cut at its edges: its left edge and width. None
// when nothing of it is seen: wholly outside the grid, or ending (as a time of day) at or before
// its start, as one running past midnight does.
struct Across
{
    double left = 0;
    double width = 0;
    bool operator==(const Across &) const = default;
};
std::optional<Across> place(const Booking &booking, WorkingSpan span);

// A box to paint: the booking's index in the loaded list and its rectangle in the grid (row 0 at
// the grid's top). Boxes follow the rows, and within a row the bookings' order, so a later
// booking is painted over an earlier one it overlaps. A booking of a resource not shown has none.
struct Box
{
    int booking = 0;
    int row = 0;
    QRectF rect;
};
QList<Box> layOut(const QList<Resource> &resources, const QList<Booking> &bookings, WorkingSpan span);

// What a day's load answers: the active resources and the day's bookings.
struct DayRecords
{
    QList<Resource> resources;
    QList<Booking> bookings;
};

// The day the timeline shows and the day being loaded: only the latest load's answer is kept, and
// a failed latest load puts the chosen day back to the day shown, so the date above the rows
// always names the rows' day.
class DayLoads final : public ChosenLoads<QDate, DayRecords>
{
public:
    explicit DayLoads(QDate today)
        : ChosenLoads(today)
    {
    }

    QDate chosenDay() const { return chosen(); }
    QDate shownDay() const { return shown(); }
    const QList<Resource> &resources() const { return records().resources; }
    const QList<Booking> &bookings() const { return records().bookings; }

    using ChosenLoads::finish;
    bool finish(quint64 ticket, QList<Resource> resources, QList<Booking> bookings)
    {
        return finish(ticket, DayRecords { std::move(resources), std::move(bookings) });
    }
};

} // namespace timeline
