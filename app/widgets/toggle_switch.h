#pragma once
// An on/off switch drawn as a rounded track with a sliding thumb, in the theme's switch colours.
// A checkable button, so it is driven and tested like a check box.
#include <QAbstractButton>

class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
