#pragma once
// The leading title-bar button of a page that opens the full-screen menu over the page where
// other pages go back: the "apps" icon with the tool tip "เมนูทั้งหมด".
class PageScaffold;
class QString;
class QToolButton;
class QWidget;

namespace fullmenu {

// Adds that button to `scaffold`'s leading area (`areaWidth` pixels, 0: as wide as the button),
// named `objectName`; a click opens the menu over `page`.
QToolButton *addLeadingMenuButton(PageScaffold *scaffold, QWidget *page, const QString &objectName, int areaWidth = 0);

} // namespace fullmenu
