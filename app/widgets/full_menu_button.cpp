/*
 * Puts a menu button in a page's title bar and opens the full-screen menu from it; with `page` as
 * the connection's context, the click handler ends with the page.
 */
#include "widgets/full_menu_button.h"

#include "widgets/full_screen_menu_overlay.h"
#include "widgets/page_scaffold.h"

#include <QToolButton>

namespace fullmenu {

QToolButton *addLeadingMenuButton(PageScaffold *scaffold, QWidget *page, const QString &objectName, int areaWidth)
{
    QToolButton *button = scaffold->addLeadingAction(QStringLiteral("apps"), QStringLiteral("เมนูทั้งหมด"), areaWidth);
    button->setObjectName(objectName);
    QObject::connect(button, &QToolButton::clicked, page, [page] { FullScreenMenuOverlay::show(page); });
    return button;
}

} // namespace fullmenu
