/*
 * Turns pointer moves into tooltips: each move asks the subclass's tipAt() for the place in widget
 * coordinates, then shows the text at the global position or hides the tip.
 */
#include "widgets/charts/painted_chart.h"

#include "theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

PaintedChart::PaintedChart(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held, so hovering would show
    // nothing.
    setMouseTracking(true);
    setMinimumHeight(120);
}

PaintedChart::~PaintedChart() = default;

void PaintedChart::preparePainter(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPixelSize(AppTheme::kSmallPx - 2);
    painter.setFont(small);
}

void PaintedChart::mouseMoveEvent(QMouseEvent *event)
{
    const QString tip = tipAt(event->position().toPoint());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), tip, this);
    QWidget::mouseMoveEvent(event);
}

void PaintedChart::leaveEvent(QEvent *event)
{
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}
