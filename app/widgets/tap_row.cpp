#include "widgets/tap_row.h"

#include "theme/app_theme.h"

#include <QMouseEvent>

TapRow::TapRow(std::function<void()> onTap, QWidget *parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    AppTheme::setVariant(this, QStringLiteral("tapField"));
}

void TapRow::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
