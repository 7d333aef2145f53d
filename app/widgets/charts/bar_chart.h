#pragma once
// A bar chart painted with QPainter: groups side by side, each holding one bar per series shown
// (one for a plain chart, two for the cost and profit pairs), a value axis with grid lines and
// labels, a label under each group, and a tooltip on the bar under the pointer. Only the groups
// inside the painted area are drawn, so a chart of thousands of groups in a scrolling strip stays
// quick. Shared by the dashboard and the report screens.
#include "widgets/charts/painted_chart.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class BarChart final : public PaintedChart
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarChart)

public:
    struct Group
    {
        QString label; // under the group; empty: none
        QList<double> values; // one per series, in the series' order
        QStringList tips; // one per bar: the tooltip's lines joined by "\n"
    };
    struct Options
    {
        int barWidth = 16;
        int barSpacing = 4; // between the bars of one group
        int cornerRadius = 4;
        int leftBand = 60;
        int bottomBand = 22;
        double labelAngle = 0; // radians, counter-clockwise
        std::function<QString(double)> leftLabel; // empty: the value without decimals
    };

    explicit BarChart(QWidget *parent = nullptr);

    void setOptions(Options options);
    void setSeriesColors(QList<QColor> colors);
    // Each group's own bar colours, in the groups' order (set after setData); a group without
    // them takes the series' colours.
    void setBarColors(QList<QList<QColor>> colors);
    // The groups and the top of the value axis with its grid step; the axis starts at 0, or lower
    // when a value is below 0.
    void setData(QList<Group> groups, double axisMax, double gridStep);

    qsizetype groupCount() const { return m_groups.size(); }
    double axisMax() const { return m_max; }
    double axisMin() const { return m_min; }
    double gridStep() const { return m_step; }
    const QList<Group> &groups() const { return m_groups; }
    // The group and bar under a point, and that bar's tooltip.
    std::optional<std::pair<qsizetype, qsizetype>> barAt(const QPoint &point) const;
    QString tipAt(const QPoint &point) const override;
    // The first and last group a paint of `area` draws.
    std::pair<qsizetype, qsizetype> groupsIn(const QRect &area) const;
    // The rectangle of one bar, for tests that point at it.
    QRect barRect(qsizetype group, qsizetype bar) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF plotArea() const;
    double slotWidth() const;
    double yOf(double value) const;

    Options m_options;
    QList<QColor> m_colors;
    QList<QList<QColor>> m_barColors;
    QList<Group> m_groups;
    double m_max = 100;
    double m_min = 0;
    double m_step = 20;
};
