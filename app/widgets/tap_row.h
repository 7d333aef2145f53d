#pragma once
// A framed row of a form that reports a click, for rows that open a picker (a time, a colour).
// Dressed as the theme's tap field. Owned by its form.
#include <QFrame>
#include <functional>

class TapRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapRow)

public:
    TapRow(std::function<void()> onTap, QWidget *parent);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
};
