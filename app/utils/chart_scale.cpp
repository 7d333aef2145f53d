/*
 * Turns chart data into axis limits, grid steps and short labels. The axis functions take the
 * largest value and add headroom, and the step functions then divide that limit into about five
 * parts, so a step should be computed from the limit its matching function returned. NaN and
 * infinite numbers count as zero throughout, and empty data still yields a usable axis.
 */
#include "utils/chart_scale.h"

#include "utils/date_time.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>

namespace chartscale {

namespace {

double finite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

double largest(const QList<double> &values)
{
    // Starting at zero means an empty or all-negative list gives 0, which the callers turn into
    // their default axis.
    double top = 0;
    for (const double value : values)
        top = std::max(top, finite(value));
    return top;
}

// Up to three significant digits without trailing zeros: 1.234 -> "1.23", 12.5 -> "12.5".
QString significant(double value)
{
    int decimals = 2;
    if (std::abs(value) >= 100)
        decimals = 0;
    else if (std::abs(value) >= 10)
        decimals = 1;
    QString text = numfmt::formatFixed(value, decimals);
    // Only digits after a point are stripped; without this check "100" would shrink to "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace

double barAxisMax(const QList<double> &values)
{
    const double top = largest(values);
    // A fifth of headroom above the tallest bar: 50 gives 60, which gridStep() splits into steps
    // of 12.
    return top > 0 ? top * 1.2 : 100.0;
}

double gridStep(double axisMax)
{
    return axisMax > 0 ? axisMax / 5 : 20.0;
}

double thousandsAxisMax(const QList<double> &values)
{
    const double top = largest(values);
    if (top <= 0)
        return 100.0;
    // Rounds up to whole thousands before adding a tenth: 2300 becomes 3000, then 3300.
    const double rounded = std::ceil(top / 1000.0) * 1000.0 * 1.1;
    return rounded > 0 ? rounded : 100.0;
}

QStringList pieShares(const QList<double> &values)
{
    double total = 0;
    for (const double value : values)
        total += std::max(0.0, finite(value));
    QStringList shares;
    for (const double value : values) {
        // Negative values count as nothing in both share and total. Each share is rounded by
        // itself, so three equal values show 33.3% each and add up to 99.9%.
        const double share = total > 0 ? std::max(0.0, finite(value)) / total * 100.0 : 0.0;
        shares.append(numfmt::formatFixed(share, 1) + u'%');
    }
    return shares;
}

QString compactLabel(double value)
{
    value = finite(value);
    const double magnitude = std::abs(value);
    static const struct
    {
        double size;
        QChar suffix;
    } steps[] = { { 1e12, u'T' }, { 1e9, u'B' }, { 1e6, u'M' }, { 1e3, u'K' } };
    // The largest unit must come first, since the first match wins.
    for (const auto &step : steps) {
        // 999,950 rounds to "1000K": it belongs to the next step.
        if (magnitude >= step.size * 0.9995)
            return significant(value / step.size) + step.suffix;
    }
    return numfmt::formatFixed(value, 0);
}

QString oneDecimalCompact(double value)
{
    value = finite(value);
    if (value == 0)
        return QStringLiteral("0");
    if (value >= 1e6)
        return numfmt::formatFixed(value / 1e6, 1) + u'M';
    if (value >= 1e3)
        return numfmt::formatFixed(value / 1e3, 1) + u'K';
    return numfmt::formatFixed(value, 0);
}

QString thousandsBahtLabel(double value)
{
    return QStringLiteral("฿") + numfmt::formatFixed(finite(value) / 1000.0, 0) + u'k';
}

double thousandsStep(double axisMax)
{
    const double fifth = finite(axisMax) / 5.0;
    // Never below 1000, so labels in whole thousands don't repeat: an axis of 3300 has a fifth of
    // 660 and gets steps of 1000.
    return std::max(1000.0, std::ceil(fifth / 1000.0) * 1000.0);
}

QString dayMonth(const QString &isoText)
{
    const QDateTime time = datetime::parseIso(isoText);
    if (!time.isValid())
        return {};
    return time.toString(QStringLiteral("dd/MM"));
}

QString groupLabel(const QString &label, const QString &groupBy)
{
    if (groupBy == u"date") {
        const QString day = dayMonth(label);
        // A label that doesn't parse as a date is shown unchanged rather than blank.
        return day.isEmpty() ? label : day;
    }
    if (groupBy == u"product" && label.size() > 10)
        return label.left(10) + QStringLiteral("...");
    return label;
}

} // namespace chartscale
