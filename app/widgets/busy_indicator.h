#pragma once
// A small spinning arc that says "working": shown inside buttons and beside short texts while a
// request runs. Turns only while visible. Owned by its parent widget.
#include <QColor>
#include <QTimer>
#include <QWidget>

class BusyIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyIndicator)

public:
    explicit BusyIndicator(QColor color, int diameter = 20, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_diameter;
    int m_angle = 0;
    QTimer m_timer;
};
