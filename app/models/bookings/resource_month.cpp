/*
 * Computes the month grid from one number, the blanks before the 1st: a day's position is blanks +
 * day - 1, whose quotient by 7 is the row and whose remainder is the column. layOut first sorts
 * booking indexes into days, then builds one cell per day with its entry rectangles. Entries refer
 * to bookings by index, so a grid is valid only for the list it was laid out from.
 */
#include "models/bookings/resource_month.h"

#include <QDateTime>
#include <array>

namespace month {

QStringList weekdayLabels()
{
    return { QStringLiteral("อา"), QStringLiteral("จ"), QStringLiteral("อ"), QStringLiteral("พ"), QStringLiteral("พฤ"),
        QStringLiteral("ศ"), QStringLiteral("ส") };
}

QDate firstOf(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate stepped(QDate month, int delta)
{
    // Going to the 1st before stepping keeps the result on a 1st; addMonths alone would turn 31
    // January into the last day of February.
    return firstOf(month).addMonths(delta);
}

int leadingBlanks(QDate month)
{
    return firstOf(month).dayOfWeek() % 7; // Qt counts Monday 1 to Sunday 7
}

int rowCount(QDate month)
{
    // Adding 6 rounds the division up: 6 blanks and 31 days give 43 / 7 = 6 rows, no blanks and 28
    // days give 34 / 7 = 4.
    return (leadingBlanks(month) + month.daysInMonth() + 6) / 7;
}

QDate dayAt(QDate month, int row, int column)
{
    const int day = row * 7 + column - leadingBlanks(month) + 1;
    if (day < 1 || day > month.daysInMonth())
        return {};
    return QDate(month.year(), month.month(), day);
}

QString moreText(int hidden)
{
    return u'+' + QString::number(hidden) + QStringLiteral(" เพิ่มเติม");
}

Grid layOut(QDate month, const QList<Booking> &bookings, double width, QDate today)
{
    const QDate first = firstOf(month);
    const int days = first.daysInMonth();
    // Each booking to its day in one pass: a month holds up to 500.
    std::array<QList<int>, 31> byDay;
    for (int i = 0; i < bookings.size(); ++i) {
        const QDate start = bookings.at(i).localStart().date();
        // Both year and month must match: this drops the same month of another year and keeps the
        // index within the 31 lists.
        if (start.year() == first.year() && start.month() == first.month())
            byDay[start.day() - 1].append(i);
    }
    Grid grid;
    const int blanks = leadingBlanks(first);
    const double column = width / 7;
    grid.height = kHeaderHeight + rowCount(first) * kCellHeight;
    grid.cells.reserve(days);
    for (int d = 1; d <= days; ++d) {
        const int at = blanks + d - 1;
        Cell cell;
        cell.day = QDate(first.year(), first.month(), d);
        cell.today = cell.day == today;
        const double left = (at % 7) * column;
        const double right = (at % 7 + 1) * column;
        cell.rect = QRectF(left, kHeaderHeight + (at / 7) * kCellHeight, right - left, kCellHeight);
        const QList<int> &own = byDay[d - 1];
        // The "more" line takes the last place: 4 bookings are all listed, 5 become 3 entries and
        // "+2", so at least 2 are hidden whenever the line appears.
        const qsizetype listed = own.size() > kMostEntries ? kMostEntries - 1 : own.size();
        const auto entryRect = [&cell](qsizetype k) {
            return QRectF(cell.rect.left() + kEntryInset, cell.rect.top() + kEntryTop + k * (kEntryHeight + kEntryGap),
                cell.rect.width() - 2 * kEntryInset, kEntryHeight);
        };
        for (qsizetype k = 0; k < listed; ++k)
            cell.entries.append({ own.at(k), 0, entryRect(k) });
        if (listed < own.size())
            cell.entries.append({ std::nullopt, int(own.size() - listed), entryRect(listed) });
        grid.cells.append(cell);
    }
    return grid;
}

} // namespace month
