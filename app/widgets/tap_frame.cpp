/*
 * Keeps the callback given at construction and runs it from the release handler.
 */
#include "widgets/tap_frame.h"

#include <QMouseEvent>

TapFrame::TapFrame(std::function<void()> onTap, QWidget *parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Qt sends the release to the pressed widget, so dragging off before letting go cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
