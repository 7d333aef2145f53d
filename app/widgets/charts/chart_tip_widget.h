#pragma once
// The base of the charts painted with QPainter that name what lies under the pointer: at least
// 120 pixels tall, following the pointer with the tooltip the chart gives for that place (none
// where it gives an empty text, and none once the pointer leaves).
#include <QString>
#include <QWidget>

class ChartTipWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartTipWidget)

public:
    explicit ChartTipWidget(QWidget *parent = nullptr);
    ~ChartTipWidget() override;

    // The tooltip at a place of the chart, or empty.
    virtual QString tipAt(const QPoint &place) const = 0;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
