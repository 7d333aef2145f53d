#pragma once
// A line chart painted with QPainter: one line per series over a shared axis of positions, each
// point a dot, a value axis from 0 with grid lines and labels, a label under each position, and
// a tooltip listing the series' points at the position under the pointer. Used by the terminal
// sales report.
#include "widgets/charts/painted_chart.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class LineChart final : public PaintedChart
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineChart)

public:
    struct Point
    {
        int position = 0; // on the shared axis
        double value = 0;
        QString tip; // the tooltip's lines joined by "\n"
    };
    struct Line
    {
        QString name;
        QColor color;
        QList<Point> points; // in position order
    };

    explicit LineChart(QWidget *parent = nullptr);

    // The axis' labels (one per position), the lines, and the top of the value axis with its grid
    // step (a top or step not above 0 becomes 100 and 20).
    void setData(QStringList positions, QList<Line> lines, double axisMax, double gridStep);
    void setLeftLabel(std::function<QString(double)> label);

    const QStringList &positions() const { return m_positions; }
    const QList<Line> &lines() const { return m_lines; }
    double axisMax() const { return m_max; }
    double gridStep() const { return m_step; }
    // The centre of a point, for tests that point at it.
    QPointF pointAt(int position, double value) const;
    // The tooltip at a place: every line's point at the nearest position, or empty.
    QString tipAt(const QPoint &place) const override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF plotArea() const;
    double slotWidth() const;
    std::optional<int> positionAt(const QPoint &place) const;

    QStringList m_positions;
    QList<Line> m_lines;
    double m_max = 100;
    double m_step = 20;
    std::function<QString(double)> m_leftLabel;
};
