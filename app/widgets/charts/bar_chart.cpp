/*
 * Turns groups of values into bars through one shared geometry: plotArea() takes the bands off the
 * widget, slotWidth() shares the rest equally among the groups, and yOf() maps a value to a pixel
 * row. Painting and hit testing both go through barRect(), so a tooltip answers where its bar is
 * drawn. setData() fixes the axis that yOf() scales by. Positions are worked out anew at each
 * call, so a resize needs no bookkeeping.
 */
#include "widgets/charts/bar_chart.h"

#include "theme/app_theme.h"
#include "utils/number_format.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The top grid line's label starts 8 pixels above its line, so this room keeps it inside the
// widget.
constexpr int kTopRoom = 12;
constexpr int kBarLabelGap = 8; // between two upright labels under the bars
constexpr int kRightRoom = 8;

} // namespace

BarChart::BarChart(QWidget *parent)
    : PaintedChart(parent)
{
}

void BarChart::setOptions(Options options)
{
    m_options = std::move(options);
    update();
}

void BarChart::setSeriesColors(QList<QColor> colors)
{
    m_colors = std::move(colors);
    update();
}

// Colours are matched to groups by index at paint time, and setData() leaves them in place, so new
// groups in another order need new colours.
void BarChart::setBarColors(QList<QList<QColor>> colors)
{
    m_barColors = std::move(colors);
    update();
}

void BarChart::setData(QList<Group> groups, double axisMax, double gridStep)
{
    m_groups = std::move(groups);
    // An unusable top or step falls back here, which keeps m_max and m_step above 0; yOf() and the
    // grid divide by values derived from them.
    m_max = std::isfinite(axisMax) && axisMax > 0 ? axisMax : 100.0;
    m_step = std::isfinite(gridStep) && gridStep > 0 ? gridStep : m_max / 5;
    // Starting at 0 keeps the axis at 0 when no value is negative. With a step of 20 and a lowest
    // value of -30, 1.5 steps round up to 2 and m_min becomes -40.
    double lowest = 0;
    for (const Group &group : std::as_const(m_groups))
        for (const double value : group.values)
            if (std::isfinite(value))
                lowest = std::min(lowest, value);
    // A loss reaches below zero, to the next grid line.
    m_min = lowest < 0 ? -std::ceil(-lowest / m_step) * m_step : 0.0;
    update();
}

QSize BarChart::sizeHint() const
{
    return { 600, 300 };
}

QRectF BarChart::plotArea() const
{
    // A widget smaller than its bands still gets a plot one pixel wide and high, never a negative
    // size.
    return QRectF(m_options.leftBand, kTopRoom, std::max(1, width() - m_options.leftBand - kRightRoom),
        std::max(1, height() - kTopRoom - m_options.bottomBand));
}

double BarChart::slotWidth() const
{
    return m_groups.isEmpty() ? 0.0 : plotArea().width() / double(m_groups.size());
}

double BarChart::yOf(double value) const
{
    const QRectF plot = plotArea();
    const double span = m_max - m_min;
    // A value that is not finite counts as 0, and one beyond the axis stops at the plot's edge. On
    // an axis from -40 to 100 over 280 pixels, 30 lies 70 / 140 * 280 = 140 pixels above the
    // bottom.
    const double clamped = std::clamp(std::isfinite(value) ? value : 0.0, m_min, m_max);
    return plot.bottom() - (clamped - m_min) / span * plot.height();
}

std::pair<qsizetype, qsizetype> BarChart::groupsIn(const QRect &area) const
{
    // A last group before the first makes the callers' loops run zero times.
    if (m_groups.isEmpty())
        return { 0, -1 };
    const double slot = slotWidth();
    // Clamping gives an area beside the plot the nearest group, so a chart with groups always
    // yields at least one. With the plot at 60 and slots of 50, x from 170 to 229 gives groups 2
    // to 3.
    const double left = plotArea().left();
    const qsizetype first
        = std::clamp<qsizetype>(qsizetype(std::floor((area.left() - left) / slot)), 0, m_groups.size() - 1);
    const qsizetype last
        = std::clamp<qsizetype>(qsizetype(std::floor((area.right() - left) / slot)), 0, m_groups.size() - 1);
    return { first, last };
}

QRect BarChart::barRect(qsizetype group, qsizetype bar) const
{
    if (group < 0 || group >= m_groups.size() || bar < 0 || bar >= m_groups.at(group).values.size())
        return {};
    const qsizetype bars = m_groups.at(group).values.size();
    const double slot = slotWidth();
    // Bars shrink to share a narrow slot, but not below 2 pixels. At the default options, two bars
    // in a slot of 40 stay 16 wide and total 36, starting 2 and 22 pixels into the slot; in a slot
    // of 20 they shrink to 8.
    const double barWidth = std::min<double>(m_options.barWidth, std::max(2.0, slot / double(bars) - 2));
    const double total = double(bars) * barWidth + double(bars - 1) * m_options.barSpacing;
    const double x = plotArea().left() + slot * double(group) + (slot - total) / 2
        + double(bar) * (barWidth + m_options.barSpacing);
    const double value = m_groups.at(group).values.at(bar);
    // A bar runs between its value and the zero line, upwards or downwards by sign. The minimum
    // height of 1 keeps a zero value visible.
    const double top = yOf(std::max(0.0, value));
    const double bottom = yOf(std::min(0.0, value));
    return QRectF(x, top, barWidth, std::max(1.0, bottom - top)).toRect();
}

std::optional<std::pair<qsizetype, qsizetype>> BarChart::barAt(const QPoint &point) const
{
    if (m_groups.isEmpty())
        return std::nullopt;
    // The group found may be only the nearest one, for instance in the label band, so the
    // rectangle test below decides. It allows 2 pixels at each side and 4 above, which makes thin
    // or low bars easier to hit.
    const auto [first, last] = groupsIn(QRect(point, QSize(1, 1)));
    for (qsizetype group = first; group <= last; ++group)
        for (qsizetype bar = 0; bar < m_groups.at(group).values.size(); ++bar)
            if (barRect(group, bar).adjusted(-2, -4, 2, 0).contains(point))
                return std::pair { group, bar };
    return std::nullopt;
}

QString BarChart::tipAt(const QPoint &point) const
{
    const auto hit = barAt(point);
    if (!hit)
        return {};
    const QStringList &tips = m_groups.at(hit->first).tips;
    // The tips may be fewer than the bars; a bar without one gives an empty text.
    return hit->second < tips.size() ? tips.at(hit->second) : QString();
}

void BarChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    preparePainter(painter);
    const QRectF plot = plotArea();

    // Grid lines and left labels.
    // Only the lines within the axis: a step that does not divide it ends below its top.
    const int steps = int(std::floor((m_max - m_min) / m_step + 1e-9));
    // The small term added to the quotient saves the top line from rounding: 0.3 / 0.1 comes out
    // just under 3 and would lose a line. The cap of 1000 bounds the work when the step is tiny
    // against the axis.
    for (int i = 0; i <= steps && i <= 1000; ++i) {
        const double value = m_min + m_step * i;
        const double y = yOf(value);
        painter.setPen(QPen(QColor(AppTheme::kChartGrid), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QString text = m_options.leftLabel ? m_options.leftLabel(value) : numfmt::formatFixed(value, 0);
        painter.setPen(QColor(AppTheme::kTextSecondary));
        painter.drawText(QRectF(0, y - 8, m_options.leftBand - 6, 16), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    // This line marks the plot's bottom, which is m_min, so it is not the zero line once a value
    // is negative.
    painter.setPen(QPen(QColor(AppTheme::kChartAxis), 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.topLeft(), plot.bottomLeft());

    if (m_groups.isEmpty())
        return;
    const double slot = slotWidth();
    // Upright labels wider than their slot: every n-th one, whole, so none overlaps its neighbour
    // or is cut to a few letters.
    qsizetype labelEvery = 1;
    // The widest label of all groups counts, not only of those painted, so the choice stays the
    // same while scrolling. With a widest label of 52, the gap of 8 and slots of 25, 60 / 25 = 2.4
    // rounds up to 3 and groups 0, 3 and 6 are labelled.
    if (m_options.labelAngle == 0 && slot > 0) {
        int widest = 0;
        for (const Group &g : m_groups)
            widest = std::max(widest, painter.fontMetrics().horizontalAdvance(g.label));
        labelEvery = std::max<qsizetype>(1, qsizetype(std::ceil((widest + kBarLabelGap) / slot)));
    }
    // A label may spread over several slots, so a group outside the painted area can still reach
    // into it. Widening the area by one label width repaints such labels instead of leaving them
    // cut.
    const double labelWidth = slot * double(labelEvery);
    const auto [first, last]
        = groupsIn(event->rect().adjusted(-int(std::ceil(labelWidth)), 0, int(std::ceil(labelWidth)), 0));
    for (qsizetype group = first; group <= last; ++group) {
        const Group &g = m_groups.at(group);
        for (qsizetype bar = 0; bar < g.values.size(); ++bar) {
            const QRectF r = barRect(group, bar);
            const QList<QColor> own = group < m_barColors.size() ? m_barColors.at(group) : QList<QColor>();
            const QColor color = bar < own.size() ? own.at(bar)
                : bar < m_colors.size()           ? m_colors.at(bar)
                                                  : QColor(AppTheme::kChartBlue);
            QPainterPath path;
            if (g.values.at(bar) >= 0) {
                // Round only the top: the rounded rectangle reaches past the bottom, which is cut.
                path.addRoundedRect(
                    r.adjusted(0, 0, 0, m_options.cornerRadius), m_options.cornerRadius, m_options.cornerRadius);
                // Restoring drops this bar's clip, which would otherwise cut off the bars and
                // labels painted after it.
                painter.save();
                painter.setClipRect(r);
                painter.fillPath(path, color);
                painter.restore();
            } else {
                painter.fillRect(r, color);
            }
        }
        if (g.label.isEmpty())
            continue;
        const double centre = plot.left() + slot * (double(group) + 0.5);
        painter.setPen(QColor(AppTheme::kTextSecondary));
        if (m_options.labelAngle == 0) {
            // Only the label is skipped; the group's bars are already painted.
            if (group % labelEvery != 0)
                continue;
            painter.drawText(QRectF(centre - labelWidth / 2, plot.bottom() + 4, labelWidth, m_options.bottomBand - 4),
                Qt::AlignHCenter | Qt::AlignTop, g.label);
        } else {
            painter.save();
            painter.translate(centre, plot.bottom() + 8 + painter.fontMetrics().height() / 2.0);
            // QPainter turns clockwise for positive degrees, hence the minus for a
            // counter-clockwise angle in radians: 0.5 becomes about -28.6 degrees. The origin was
            // moved under the group first, so the text turns about its own centre.
            painter.rotate(-m_options.labelAngle * 180.0 / M_PI);
            const double w = painter.fontMetrics().horizontalAdvance(g.label);
            painter.drawText(QRectF(-w / 2, -8, w + 2, 16), Qt::AlignCenter, g.label);
            painter.restore();
        }
    }
}
