/*
 * Watches the events of the whole application for a menu being shown, and shifts a menu with a
 * parent widget until it lies inside that widget's window.
 */
#include "theme/menu_in_window.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

MenuInWindow::MenuInWindow(QObject *parent)
    : QObject(parent)
{
}

void MenuInWindow::install(QApplication &app)
{
    // The filter is a child of the application, so a second call finds it here and adds none.
    if (!app.findChild<MenuInWindow *>(QString(), Qt::FindDirectChildrenOnly))
        app.installEventFilter(new MenuInWindow(&app));
}

bool MenuInWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *menu = event->type() == QEvent::Show ? qobject_cast<QMenu *>(watched) : nullptr;
    const QWidget *opener = menu ? menu->parentWidget() : nullptr;
    // A submenu keeps its place beside its parent menu.
    if (!opener || qobject_cast<const QMenu *>(opener))
        return QObject::eventFilter(watched, event);
    const QWidget *window = opener->window();
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    QRect shown = menu->geometry();
    // A menu larger than the window can't fit, so it stays where it was placed.
    if (shown.width() > inside.width() || shown.height() > inside.height())
        return QObject::eventFilter(watched, event);
    // With a window spanning x 100 to 899, a 200 wide menu at 750 ends at 949 and moves back to
    // 700.
    if (shown.right() > inside.right())
        shown.moveRight(inside.right());
    if (shown.bottom() > inside.bottom())
        shown.moveBottom(inside.bottom());
    shown.moveLeft(std::max(shown.left(), inside.left()));
    shown.moveTop(std::max(shown.top(), inside.top()));
    if (shown.topLeft() != menu->pos())
        menu->move(shown.topLeft());
    return QObject::eventFilter(watched, event);
}
