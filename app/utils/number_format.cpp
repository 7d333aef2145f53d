#include "utils/number_format.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace numfmt {

namespace {

constexpr int kSnapDecimals = 9;

// A decimal number as text pieces: sign, whole digits and fraction digits.
struct DecimalText
{
    bool negative = false;
    QString whole;
    QString fraction;

    bool isZero() const
    {
        const auto allZero = [](const QString &digits) {
            return std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0'; });
        };
        return allZero(whole) && allZero(fraction);
    }

    QString toString() const
    {
        QString out;
        if (negative && !isZero())
            out += u'-';
        out += whole;
        if (!fraction.isEmpty())
            out += u'.' + fraction;
        return out;
    }
};

DecimalText split(const QString &text)
{
    DecimalText d;
    QString body = text;
    if (body.startsWith(u'-')) {
        d.negative = true;
        body.remove(0, 1);
    }
    const qsizetype dot = body.indexOf(u'.');
    d.whole = dot < 0 ? body : body.left(dot);
    d.fraction = dot < 0 ? QString() : body.mid(dot + 1);
    if (d.whole.isEmpty())
        d.whole = QStringLiteral("0");
    return d;
}

// Rounds decimal digits to `decimals` places, half away from zero (the sign is kept aside), and
// pads the fraction to exactly that many digits.
DecimalText roundDigits(DecimalText d, int decimals)
{
    const bool up = decimals < d.fraction.size() && d.fraction.at(decimals) >= u'5';
    if (d.fraction.size() < decimals)
        d.fraction += QString(decimals - d.fraction.size(), u'0');
    QString digits = d.whole + d.fraction.left(decimals);
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(u'1');
    }
    const qsizetype wholeLength = digits.size() - decimals;
    d.whole = digits.left(wholeLength);
    d.fraction = digits.mid(wholeLength);
    return d;
}

// The decimal a double stands for is its shortest round-trip form (12345678.905, not the binary
// value 12345678.9049999993...), snapped to nine decimals: every rounding starts from this.
DecimalText snapped(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    return roundDigits(split(QString::number(value, 'f', QLocale::FloatingPointShortest)), kSnapDecimals);
}

int clampDecimals(int decimals)
{
    return std::clamp(decimals, 0, kSnapDecimals);
}

DecimalText rounded(double value, int decimals)
{
    return roundDigits(snapped(value), clampDecimals(decimals));
}

// Rounded, then without trailing zeros in the fraction ("0.###").
DecimalText roundedUpTo(double value, int decimals)
{
    DecimalText d = rounded(value, decimals);
    while (d.fraction.endsWith(u'0'))
        d.fraction.chop(1);
    return d;
}

QString groupedDigits(const QString &whole)
{
    QString out;
    const qsizetype n = whole.size();
    out.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += whole.at(i);
    }
    return out;
}

// The numeric path of the rounding, for the cart's hot loops: the value snapped to nine decimals
// as a whole number of 1e-9 units (the 80-bit product is exact enough for |value| < 1e6), then
// rounded half away from zero in integer arithmetic. It declines (answers none) where its answer
// could differ from the text path: large values, and products that lie near a tie at the snap,
// where the shortest decimal decides.
std::optional<qint64> roundedUnits(double value, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e6)
        return std::nullopt;
    const long double scaled = static_cast<long double>(value) * 1e9L;
    const long double magnitude = std::fabs(scaled);
    const long double below = std::floor(magnitude);
    const long double fraction = magnitude - below;
    if (std::fabs(fraction - 0.5L) < 0.1L)
        return std::nullopt;
    const qint64 units = static_cast<qint64>(fraction > 0.5L ? below + 1 : below);
    qint64 step = 1;
    for (int i = decimals; i < kSnapDecimals; ++i)
        step *= 10;
    const qint64 whole = (units + step / 2) / step;
    return scaled < 0 ? -whole : whole;
}

constexpr double kPowersOfTen[] = { 1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9 };

} // namespace

double roundTo(double value, int decimals)
{
    const int places = clampDecimals(decimals);
    if (const auto units = roundedUnits(value, places))
        return *units == 0 ? 0.0 : static_cast<double>(*units) / kPowersOfTen[places];
    return formatFixed(value, decimals).toDouble();
}

double roundToText(double value, int decimals)
{
    return formatFixed(value, decimals).toDouble();
}

QString formatFixed(double value, int decimals)
{
    return rounded(value, decimals).toString();
}

QString formatShortest(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    DecimalText d = split(QString::number(value, 'f', QLocale::FloatingPointShortest));
    if (d.fraction.size() > kSnapDecimals) {
        d = snapped(value);
        while (d.fraction.endsWith(u'0'))
            d.fraction.chop(1);
    }
    if (d.fraction.isEmpty())
        d.fraction = QStringLiteral("0");
    return d.toString();
}

QString formatGrouped(double value, int decimals)
{
    DecimalText d = rounded(value, decimals);
    d.whole = groupedDigits(d.whole);
    return d.toString();
}

QString formatGroupedUpTo(double value, int decimals)
{
    DecimalText d = roundedUpTo(value, decimals);
    d.whole = groupedDigits(d.whole);
    return d.toString();
}

QString formatUpTo(double value, int decimals)
{
    return roundedUpTo(value, decimals).toString();
}

QString formatBaht(double value)
{
    const DecimalText d = rounded(value, 2);
    const QString digits = groupedDigits(d.whole) + u'.' + d.fraction;
    return (d.negative && !d.isZero() ? QStringLiteral("-") : QString()) + QChar(0x0E3F) + digits;
}

qint64 toSatang(double value)
{
    if (const auto units = roundedUnits(value, 2))
        return *units;
    const DecimalText d = rounded(value, 2);
    bool ok = false;
    const qint64 magnitude = QString(d.whole + d.fraction).toLongLong(&ok);
    if (!ok)
        return d.negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return d.negative ? -magnitude : magnitude;
}

QString formatQuantity(double quantity, bool isWeight)
{
    if (isWeight)
        return formatFixed(quantity, 3);
    DecimalText d = snapped(quantity);
    d.fraction.clear();
    return d.toString();
}

QString formatCounterBaht(double value)
{
    return formatBaht(value);
}

QString taxLabel(const QString &taxWord, double vatRate)
{
    return taxWord + QStringLiteral(" (") + formatShortest(vatRate).remove(QRegularExpression(QStringLiteral("\\.0$")))
        + QStringLiteral("%)");
}

} // namespace numfmt
