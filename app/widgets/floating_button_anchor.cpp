#include "widgets/floating_button_anchor.h"

#include "theme/app_theme.h"

#include <QEvent>
#include <QWidget>

FloatingButtonAnchor *FloatingButtonAnchor::attach(QWidget *button, QWidget *over)
{
    return new FloatingButtonAnchor(button, over);
}

FloatingButtonAnchor::FloatingButtonAnchor(QWidget *button, QWidget *over)
    : QObject(button)
    , m_button(button)
    , m_over(over)
{
    over->installEventFilter(this);
    button->installEventFilter(this);
    place();
}

void FloatingButtonAnchor::place()
{
    if (!m_button || !m_over || !m_button->parentWidget())
        return;
    const QPoint corner = m_over->mapTo(m_button->parentWidget(), QPoint(m_over->width(), m_over->height()));
    m_button->move(
        corner.x() - m_button->width() - AppTheme::kGapLarge, corner.y() - m_button->height() - AppTheme::kGapLarge);
    m_button->raise();
}

bool FloatingButtonAnchor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (watched == m_over || watched == m_button)
            place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
