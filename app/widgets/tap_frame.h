#pragma once
// A frame that reports a tap (the left button let go inside it), with the pointing-hand cursor:
// the base of the cards, tiles and form rows that open something when tapped. Owned by its parent.
#include <QFrame>
#include <functional>

class TapFrame : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapFrame)

public:
    TapFrame(std::function<void()> onTap, QWidget *parent);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
};
