#pragma once
// The month schedule of one resource: the calendar's week rows (Sunday first, no days of the
// neighbouring months), each day's booking entries where they lie in the grid, and what a month's
// load keeps. A booking is listed on the day of its local start, as the other booking screens
// show it, so a time the server answers as a UTC instant lands on the shop's day. Widget-free;
// the month view paints what this lays out.
#include "models/bookings/booking.h"
#include "models/bookings/chosen_loads.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace month {

// Logical pixels: the weekday header and the day cells, and a day's entries within its cell.
constexpr double kHeaderHeight = 40;
constexpr double kCellHeight = 120;
constexpr double kEntryTop = 26;
constexpr double kEntryHeight = 18;
constexpr double kEntryGap = 3;
constexpr double kEntryInset = 4;
// A day lists this many entries; a day of more lists one fewer and then "+N เพิ่มเติม".
constexpr int kMostEntries = 4;

// "อา" to "ส", Sunday first.
QStringList weekdayLabels();
// The 1st of `day`'s month, and that of the month `delta` months away (the year carried over).
QDate firstOf(QDate day);
QDate stepped(QDate month, int delta);
// The empty cells before the 1st: its weekday counted from Sunday = 0.
int leadingBlanks(QDate month);
// Week rows: enough for the blanks and every day of the month.
int rowCount(QDate month);
// The day of the month's cell at `row` and `column` (Sunday = 0); invalid for an empty cell.
QDate dayAt(QDate month, int row, int column);
// "+4 เพิ่มเติม".
QString moreText(int hidden);

// One entry of a day: a booking's bar (its index in the loaded list), or the grey "+N เพิ่มเติม"
// (no booking; `hidden` bookings not listed).
struct Entry
{
    std::optional<int> booking;
    int hidden = 0;
    QRectF rect;
};

// A day's cell in the grid (row 0 under the header) with its entries.
struct Cell
{
    QDate day;
    QRectF rect;
    bool today = false;
    QList<Entry> entries;
};

struct Grid
{
    QList<Cell> cells; // the month's days in order
    double height = 0; // header and rows
};

// The month laid out across `width`: seven equal columns, cells 120 high, and each day's entries:
// the bookings that start on it (local time) in the list's order, so one that runs into the next
// day is listed on its first only.
Grid layOut(QDate month, const QList<Booking> &bookings, double width, QDate today);

// What a month's load asks for: the month (its 1st) and the resource, none before one is chosen.
struct Choice
{
    QDate month;
    std::optional<qint64> resourceId;
    bool operator==(const Choice &) const = default;
};

// The month and resource shown and being loaded, with the shown one's bookings: only the latest
// load's answer is kept; a failed latest load puts month and resource back to those shown.
using Loads = ChosenLoads<Choice, QList<Booking>>;

} // namespace month
