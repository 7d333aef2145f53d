#pragma once
// A pie chart painted with QPainter: one section per entry in its colour, sized by its value,
// with its share written inside; sections 2 pixels apart; a total that is not above 0 draws one
// grey circle. Shared by the dashboard and the report screens.
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class PieChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PieChart)

public:
    struct Section
    {
        double value = 0;
        QColor color;
        QString title; // the share, "10.0%"
    };

    explicit PieChart(QWidget *parent = nullptr);

    void setSections(QList<Section> sections);
    const QList<Section> &sections() const { return m_sections; }
    // Whether the chart draws only the grey circle.
    bool isEmptyCircle() const;

    QSize sizeHint() const override { return { 300, 300 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Section> m_sections;
};
