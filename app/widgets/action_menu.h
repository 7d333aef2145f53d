#pragma once
// A record's menu (a card's "more" button) whose destructive entries read in the danger colour,
// text and icon alike, while the others keep the theme's text colour. Owned by its button.
#include <QMenu>

class QAction;

class ActionMenu final : public QMenu
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionMenu)

public:
    explicit ActionMenu(QWidget *parent = nullptr);

    // Draws `action` (an entry of such a menu) in the danger colour: a delete.
    static void markDanger(QAction *action);
    static bool isDanger(const QAction *action);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};
