#pragma once
// The base of the charts painted with QPainter: at least 120 pixels tall, painted antialiased
// with the theme's small label font, and following the pointer with the tooltip the chart gives
// for that place (none where it gives an empty text, and none once the pointer leaves).
#include <QString>
#include <QWidget>

class QPainter;

class PaintedChart : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedChart)

public:
    explicit PaintedChart(QWidget *parent = nullptr);
    ~PaintedChart() override;

    // The tooltip at a place of the chart, or empty.
    virtual QString tipAt(const QPoint &place) const = 0;

protected:
    // Readies a painter of the chart: antialiased, with the labels' font.
    void preparePainter(QPainter &painter) const;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
