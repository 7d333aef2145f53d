#include "widgets/action_menu.h"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace {

constexpr const char *kDangerProperty = "_actionMenuDanger";

} // namespace

ActionMenu::ActionMenu(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("actionMenu"));
}

void ActionMenu::markDanger(QAction *action)
{
    if (action)
        action->setProperty(kDangerProperty, true);
}

bool ActionMenu::isDanger(const QAction *action)
{
    return action && action->property(kDangerProperty).toBool();
}

void ActionMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (!isDanger(action))
        return;
    // The theme's style sheet draws the items and can tell them apart only by their state: a
    // delete (never a checkable entry) is marked "on", which the sheet paints in the danger
    // colour for these menus alone.
    option->state |= QStyle::State_On;
}
