/*
 * Draws the sections clockwise from the top, each sweeping its share of the total, in a circle of
 * fixed radius centred in the widget. The total and the sweeps both pass through positive(), so a
 * negative, infinite or NaN value counts as 0 and the drawn sweeps still add up to 360 degrees.
 */
#include "widgets/charts/pie_chart.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadius = 100;
constexpr double kGap = 2;

double positive(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

} // namespace

PieChart::PieChart(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(2 * int(kRadius) + 8, 2 * int(kRadius) + 8);
}

void PieChart::setSections(QList<Section> sections)
{
    m_sections = std::move(sections);
    update();
}

bool PieChart::isEmptyCircle() const
{
    double total = 0;
    for (const Section &section : m_sections)
        total += positive(section.value);
    return total <= 0;
}

void PieChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center();
    const QRectF circle(centre.x() - kRadius, centre.y() - kRadius, 2 * kRadius, 2 * kRadius);
    // Returning here guarantees a total above 0 for the division below.
    if (isEmptyCircle()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(AppTheme::kChartAxis));
        painter.drawEllipse(circle);
        return;
    }
    double total = 0;
    for (const Section &section : std::as_const(m_sections))
        total += positive(section.value);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(AppTheme::kSmallPx);
    painter.setFont(bold);
    double angle = 90; // from the top, clockwise
    for (const Section &section : std::as_const(m_sections)) {
        // Values 1 and 3 sweep 90 and 270 degrees.
        const double sweep = positive(section.value) / total * 360.0;
        if (sweep <= 0)
            continue;
        QPainterPath path;
        path.moveTo(centre);
        // Qt counts angles counter-clockwise, so the negative sweep goes clockwise.
        path.arcTo(circle, angle, -sweep);
        path.closeSubpath();
        // The gap between sections is this outline in the window's colour.
        painter.setPen(QPen(palette().color(QPalette::Window), kGap));
        painter.setBrush(section.color);
        painter.drawPath(path);
        // The title sits on the section's middle angle at 62% of the radius. A first quarter has
        // its middle at 45 degrees, about 44 pixels right of the centre and 44 above it; the sine
        // is subtracted because y grows downwards.
        const double middle = (angle - sweep / 2) * M_PI / 180.0;
        const QPointF at(
            centre.x() + std::cos(middle) * kRadius * 0.62, centre.y() - std::sin(middle) * kRadius * 0.62);
        painter.setPen(QColor(AppTheme::kOnPrimary));
        painter.drawText(QRectF(at.x() - 30, at.y() - 10, 60, 20), Qt::AlignCenter, section.title);
        angle -= sweep;
    }
}
