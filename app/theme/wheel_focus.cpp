/*
 * Filters the application's events so that an unfocused combo box or spin box never handles the
 * wheel; the event goes to the scroll area around it instead. This rests on two steps: the
 * control's focus policy is lowered when it is polished, and later wheel events are redirected
 * while it lacks focus.
 */
#include "theme/wheel_focus.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool takesWheelByFocus(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object);
}

} // namespace

WheelFocus::WheelFocus(QObject *parent)
    : QObject(parent)
{
}

void WheelFocus::install(QApplication &app)
{
    if (!app.findChild<WheelFocus *>(QString(), Qt::FindDirectChildrenOnly))
        app.installEventFilter(new WheelFocus(&app));
}

bool WheelFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (!takesWheelByFocus(watched))
        return QObject::eventFilter(watched, event);
    // Both types accepted above are widgets, so the cast needs no check.
    auto *widget = static_cast<QWidget *>(watched);
    // Other policies stay as set, so a control that refuses focus keeps refusing it.
    if (event->type() == QEvent::Polish && widget->focusPolicy() == Qt::WheelFocus) {
        // The wheel alone gives no focus: it would otherwise reach the control focused.
        widget->setFocusPolicy(Qt::StrongFocus);
    } else if (event->type() == QEvent::Wheel && !widget->hasFocus()) {
        // Not taken here: the page around it scrolls instead.
        for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                break;
            }
        }
        // Stops the event before the control sees it, even when no scroll area was found.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
