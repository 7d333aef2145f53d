/*
 * Draws the chart from one geometry: the plot rectangle is the widget less fixed bands, cut into
 * one equal slot per position, and points, position labels and pointer hits are all computed from
 * those slots. setData() stores the series with a value axis that is finite and above 0, which the
 * divisions in pointAt() and paintEvent() rely on. Painting runs from grid to axes, labels, then
 * lines with their dots, so the data lies on top. A tooltip goes the other way, from a place to
 * its slot to the points there.
 */
#include "widgets/charts/line_chart.h"

#include "theme/app_theme.h"
#include "utils/number_format.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeftBand = 60;
constexpr int kBottomBand = 22;
constexpr int kTopRoom = 12;
constexpr int kRightRoom = 8;
constexpr double kDotRadius = 4;

} // namespace

LineChart::LineChart(QWidget *parent)
    : PaintedChart(parent)
{
}

void LineChart::setData(QStringList positions, QList<Line> lines, double axisMax, double gridStep)
{
    m_positions = std::move(positions);
    m_lines = std::move(lines);
    // One bad number replaces both: a top of 500 with a step of 0 becomes 100 and 20, not 500 and
    // 20. NaN and infinity count as bad too.
    const bool usable = std::isfinite(axisMax) && axisMax > 0 && std::isfinite(gridStep) && gridStep > 0;
    m_max = usable ? axisMax : 100.0;
    m_step = usable ? gridStep : 20.0;
    update();
}

void LineChart::setLeftLabel(std::function<QString(double)> label)
{
    m_leftLabel = std::move(label);
    update();
}

QSize LineChart::sizeHint() const
{
    return { 800, 400 };
}

QRectF LineChart::plotArea() const
{
    // At least 1 pixel each way, so a widget smaller than its bands still gives a slot width above
    // 0 to divide by.
    return QRectF(kLeftBand, kTopRoom, std::max(1, width() - kLeftBand - kRightRoom),
        std::max(1, height() - kTopRoom - kBottomBand));
}

double LineChart::slotWidth() const
{
    return plotArea().width() / double(std::max<qsizetype>(1, m_positions.size()));
}

QPointF LineChart::pointAt(int position, double value) const
{
    const QRectF plot = plotArea();
    // The half slot centres the point. At 800 by 400 with 4 positions a slot is 732 / 4 = 183
    // wide, so position 1 lies at x = 60 + 183 * 1.5 = 334.5; a value of 25 on an axis of 100 lies
    // at y = 378 - 0.25 * 366 = 286.5. Values off the axis are drawn on its edge.
    const double x = plot.left() + slotWidth() * (double(position) + 0.5);
    const double y = plot.bottom() - std::clamp(value, 0.0, m_max) / m_max * plot.height();
    return { x, y };
}

std::optional<int> LineChart::positionAt(const QPoint &place) const
{
    // The area reaches down over the bottom band, so pointing at a position's label gives its
    // tooltip too.
    if (m_positions.isEmpty() || !plotArea().adjusted(0, 0, 0, kBottomBand).contains(place))
        return std::nullopt;
    const int position = int((place.x() - plotArea().left()) / slotWidth());
    // The plot's right edge counts as inside but divides to one past the last position, so it is
    // refused here.
    if (position < 0 || position >= m_positions.size())
        return std::nullopt;
    return position;
}

QString LineChart::tipAt(const QPoint &place) const
{
    const std::optional<int> position = positionAt(place);
    if (!position)
        return {};
    QStringList tips;
    for (const Line &line : m_lines)
        for (const Point &point : line.points)
            if (point.position == *position)
                tips.append(point.tip);
    return tips.join(QStringLiteral("\n\n"));
}

void LineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    preparePainter(painter);
    const QRectF plot = plotArea();

    // Only the lines within the axis: a step that does not divide it ends below its top.
    const int steps = int(std::floor(m_max / m_step + 1e-9));
    // A top of 100 with a step of 30 gives 3 steps: lines at 0, 30, 60 and 90. The small addition
    // above keeps rounding in the division from losing the top line.
    for (int i = 0; i <= steps && i <= 1000; ++i) {
        const double value = m_step * i;
        const double y = plot.bottom() - value / m_max * plot.height();
        painter.setPen(QPen(QColor(AppTheme::kChartGrid), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(QColor(AppTheme::kTextSecondary));
        const QString text = m_leftLabel ? m_leftLabel(value) : numfmt::formatGrouped(value, 0);
        painter.drawText(QRectF(0, y - 8, kLeftBand - 6, 16), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter.setPen(QPen(QColor(AppTheme::kChartAxis), 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.topLeft(), plot.bottomLeft());

    const double slot = slotWidth();
    painter.setPen(QColor(AppTheme::kTextSecondary));
    for (qsizetype at = 0; at < m_positions.size(); ++at) {
        const double left = plot.left() + slot * double(at);
        // Cut to the slot's width, so long labels do not run into their neighbours.
        const QString text = painter.fontMetrics().elidedText(m_positions.at(at), Qt::ElideRight, int(slot));
        painter.drawText(QRectF(left, plot.bottom() + 4, slot, kBottomBand - 4), Qt::AlignHCenter | Qt::AlignTop, text);
    }

    for (const Line &line : m_lines) {
        if (line.points.isEmpty())
            continue;
        QPainterPath path;
        // The path has to start at the first point; otherwise its first segment would come from
        // the widget's corner.
        path.moveTo(pointAt(line.points.first().position, line.points.first().value));
        for (qsizetype at = 1; at < line.points.size(); ++at)
            path.lineTo(pointAt(line.points.at(at).position, line.points.at(at).value));
        painter.setPen(QPen(line.color, 3));
        // The dots of the line before left their brush set, and with it drawPath() would fill the
        // area under this line.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(line.color);
        for (const Point &point : line.points)
            painter.drawEllipse(pointAt(point.position, point.value), kDotRadius, kDotRadius);
    }
}
