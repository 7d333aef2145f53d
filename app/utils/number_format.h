#pragma once
// Rounding and text forms of amounts, quantities and rates. Every rounding works on the decimal
// number a double stands for (its shortest round-trip form: 12345678.905, not the binary value
// 12345678.90499999...): that decimal is first snapped to nine places (half away from zero), then
// rounded half away from zero (2.675 -> 2.68, 1.005 -> 1.01, -2.675 -> -2.68). A result that
// rounds to zero is written without a sign ("0.00", never "-0.00"). NaN and infinities are
// treated as zero. Decimal counts are clamped to 0..9.
#include <QString>

namespace numfmt {

// The value rounded to `decimals` places (see above). roundTo(-0.004, 2) is +0.0. Computed in
// integers where that is sure to agree with the text form, through it otherwise.
double roundTo(double value, int decimals);
// The same rounding always through the text form: the reference the numeric path is tested on.
double roundToText(double value, int decimals);

// The rounded value with exactly `decimals` digits after the point, no grouping: "2.68", "-1.50".
QString formatFixed(double value, int decimals);

// The shortest decimal that reads back as the same double, always with at least one decimal and
// never with an exponent: 10 -> "10.0", 2.5 -> "2.5". When that form needs more than nine
// decimals, the value snapped to 1e-9 is written instead, so 0.1 + 0.2 -> "0.3".
QString formatShortest(double value);

// "#,##0.00"-style: comma thousands separators, `decimals` places: "1,234,567.89", "-1,234.50".
QString formatGrouped(double value, int decimals = 2);

// "#,##0.##"-style: grouped, at most `decimals` places, no trailing zeros: 1234.5 -> "1,234.5",
// 12 -> "12".
QString formatGroupedUpTo(double value, int decimals = 2);

// "0.###"-style: at most `decimals` places, no trailing zeros and no grouping, as a field shows a
// number that reads back as typed: 13.5 -> "13.5", 0.25 -> "0.25", 12 -> "12", 1234.5678 -> "1234.568".
QString formatUpTo(double value, int decimals);

// Baht amount with the currency sign before the digits: "฿1,234.50", negatives "-฿1,234.50".
QString formatBaht(double value);
// The counter's form: the same as formatBaht ("฿1,234.50", "-฿5.00"): the minus goes before the
// sign, as on every other amount.
QString formatCounterBaht(double value);

// Whole satang (hundredths) of an amount, after snapping: used to compare money for equality
// and thresholds. 0.1 + 0.2 -> 30; 1.005 -> 101.
qint64 toSatang(double value);

// A quantity for display: with `isWeight` three decimals rounded (1.5 -> "1.500"), otherwise the
// whole part toward zero without decimals (2.9 -> "2", -1.5 -> "-1"). The whole part is taken
// after snapping, so 2.9999999999999996 (a sum of fractions) shows as "3".
QString formatQuantity(double quantity, bool isWeight = false);

// A tax row's label with the shop's own VAT rate: "ภาษี (7%)", "ภาษี (10%)", "ภาษี (1.5%)".
QString taxLabel(const QString &taxWord, double vatRate);

} // namespace numfmt
