/*
 * Asks the chart's tipAt() at each pointer move, in widget coordinates, and shows the answer at
 * the global position.
 */
#include "widgets/charts/chart_tip_widget.h"

#include <QMouseEvent>
#include <QToolTip>

ChartTipWidget::ChartTipWidget(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, moves arrive only while a mouse button is held.
    setMouseTracking(true);
    setMinimumHeight(120);
}

ChartTipWidget::~ChartTipWidget() = default;

void ChartTipWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QString tip = tipAt(event->position().toPoint());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), tip, this);
    QWidget::mouseMoveEvent(event);
}

void ChartTipWidget::leaveEvent(QEvent *event)
{
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}
