#pragma once
// The arithmetic of the report and dashboard charts, kept apart from their painting: the top of
// the value axis, the grid step, the axis label texts and the pie shares. Every value is made
// finite first (NaN and infinities count as 0).
#include <QList>
#include <QString>
#include <QStringList>

namespace chartscale {

// 1.2 × the largest value; 100 when the largest is not above 0 (an all-zero chart still has an
// axis).
double barAxisMax(const QList<double> &values);
// One fifth of the axis, or 20 when the axis is not above 0.
double gridStep(double axisMax);
// The cost and profit chart: the largest of 0 and the values of the series shown, rounded up to
// a whole thousand, × 1.1; 100 when that largest is 0. Revenue never counts.
double thousandsAxisMax(const QList<double> &values);

// Each value's share of their sum as "10.0%", one decimal; "0.0%" for all when the sum is not
// above 0 (negative values count as 0).
QStringList pieShares(const QList<double> &values);

// The short compact form of English (United States): up to three significant digits, then K, M,
// B or T: 950 -> "950", 1000 -> "1K", 1234 -> "1.23K", 2500000 -> "2.5M".
QString compactLabel(double value);
// One decimal and K or M from a thousand up, whole below: 0 -> "0", 1500 -> "1.5K".
QString oneDecimalCompact(double value);
// "฿" then whole thousands then "k": 12500 -> "฿13k".
QString thousandsBahtLabel(double value);
// The grid step of an axis labelled in whole thousands: about a fifth of the axis, rounded up to
// whole thousands (at least 1000), so no two lines read the same label.
double thousandsStep(double axisMax);

// A group label under its bar: a "date" grouping's ISO day as "dd/MM" (the text unchanged when it
// is not one), a "product" label past 10 characters cut to 10 and "...", others unchanged.
QString groupLabel(const QString &label, const QString &groupBy);
// An ISO date or date-time as "dd/MM" (a zone means the day in UTC); empty when it does not read.
QString dayMonth(const QString &isoText);

} // namespace chartscale
