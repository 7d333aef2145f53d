#pragma once
// What the back-office list pages share: the title bar's full-screen menu button drawn as "apps"
// with the tool tip "เมนูทั้งหมด" in the bar's leading area and a "menu" button (tool tip "เมนู") opening the page's
// drawer; the round add button; the search entry that waits for a pause in typing; the scrolling
// column of cards and a record's card; the paging bar's binding to the list; emptying a list's
// layout before it is filled again; a spinner page; and the faces of a loaded list (loading,
// failed, empty, filled); the cards a list's layout holds. Also the title bar's named buttons, the
// faces placed in a page's body, a record's letter badge, the floating add button with its anchor,
// opening a page that answers whether it changed something, and the busy bar, empty text and
// centring of a list drawn without the faces.
#include <QCoroTask>
#include <QList>
#include <QRgb>
#include <QString>
#include <functional>
#include <optional>

class AppDrawer;
class FloatingButtonAnchor;
class PageScaffold;
class PagedListBase;
class PaginationControls;
class QFrame;
class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPixmap;
class QObject;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

class QMenu;

namespace listpage {

struct Menus
{
    AppDrawer *drawer = nullptr;
    QToolButton *drawerButton = nullptr;
};

// Only the full-screen menu button's look and place: the "apps" icon in the bar's leading area
// (`leadingWidth` pixels wide where a page gives its width, else as wide as the button), in place
// of the back arrow: such a page is reached from the menus and left through them.
void useAppsMenuButton(PageScaffold *scaffold, int leadingWidth = 0);
// The "apps" look alone, the button staying at the bar's right end: a page opened from another
// one keeps its back arrow in the leading area.
void useAppsMenuLook(PageScaffold *scaffold);
// That look, then the drawer (made over `page`) and its button, added as the bar's next action.
Menus addMenus(PageScaffold *scaffold, QWidget *page, int leadingWidth = 0);

// The round add button of a list page (a child of `page`; the page anchors it).
QPushButton *makeAddButton(QWidget *page, const QString &iconName, const QString &toolTip, const QString &objectName);

// Turns such a button into an extended one showing `text` beside its icon: as wide as both in the
// theme's font and padding, so the text is never cut by the round button's fixed size.
void extendAddButton(QPushButton *button, const QString &text);

// A card's "more" button with the menu "แก้ไข" and a red "ลบ" (items named `editName` and
// `deleteName`); each runs its action in `context`.
QToolButton *makeEditDeleteMenu(QWidget *card, const QString &objectName, const QString &editName,
    const QString &deleteName, QObject *context, std::function<void()> onEdit, std::function<void()> onDelete);

// Keeps `menu` inside the window of `owner` whenever it opens (a card's menu near the window's
// right or bottom edge would otherwise run past it).
void keepMenuInWindow(QMenu *menu, QWidget *owner);

// A search entry with a clear button and a search icon. `onSearch` runs 500 ms after a change
// when the text is still the same then, and at once when the entry is emptied.
QLineEdit *makeSearchField(
    QWidget *parent, const QString &objectName, const QString &placeholder, std::function<void()> onSearch);

// The rows of a list page: a frameless scroll area over a column of cards spaced by the theme's
// gap, with room under the last one for the round add button.
struct RowsArea
{
    QScrollArea *scroll = nullptr;
    QWidget *rows = nullptr;
    QVBoxLayout *layout = nullptr;
};
RowsArea makeRowsArea(QWidget *parent);
// The same for a column of cards that never scrolls sideways and keeps its cards at the top: its
// layout holds a stretch (keep one last when refilling it) and leaves 80 pixels under the last card.
RowsArea makeCardColumn(QWidget *parent);

// A record's card, named `objectName`: the "card" look with the cards' padding, `leading` (its
// icon or avatar) first, then a column that takes the free width and starts with the record's
// name in bold (a plain-text label named `nameObjectName`). The caller adds further lines to
// `texts` and the card's badges and menu to `row`.
struct CardRow
{
    QFrame *card = nullptr;
    QHBoxLayout *row = nullptr;
    QVBoxLayout *texts = nullptr;
};
CardRow makeCardRow(
    QWidget *parent, const QString &objectName, QWidget *leading, const QString &name, const QString &nameObjectName);

// The paging bar sets the page or the page size it is asked for on `list`, then runs `load`
// (in `context`).
void followPaging(PaginationControls *bar, PagedListBase &list, QObject *context, std::function<void()> load);

// Takes every item out of `layout`, those of nested rows and grids too; their widgets are hidden,
// unnamed (so lookups by name find only the new ones) and deleted later.
void clearLayout(QLayout *layout);

// The frames (a list's cards) among the widgets of `layout`, in its order.
QList<QFrame *> framesIn(const QLayout *layout);

// An empty page (emptypage::make: a centred grey icon over a title named `titleName`) over a
// centred button reading `buttonText` (named `buttonName`) that offers to make
// the first record; the caller connects it.
struct EmptyOffer
{
    QWidget *page = nullptr;
    QPushButton *button = nullptr;
};
EmptyOffer makeEmptyOffer(const QString &iconName, const QString &title, const QString &titleName,
    const QString &buttonText, const QString &buttonName, QWidget *parent);

// Adds to `stack` its next page: a centred spinner in the theme's primary colour.
QWidget *addSpinnerPage(QStackedWidget *stack);

// The faces of a list that loads: a centred spinner, the failure (a large red icon, a title when
// given, the failure text and a retry button), the text shown without rows (an icon over it when
// given) and the list itself.
struct StateFaces
{
    QStackedWidget *stack = nullptr;
    QLabel *errorText = nullptr;
    QPushButton *retry = nullptr;
    QLabel *emptyText = nullptr;

    // The spinner while loading, else the failure while there is one, else the empty text or the list.
    void show(bool loading, const std::optional<QString> &error, bool empty) const;
};
struct StateTexts
{
    QString name; // object names: name + "Error", "Retry", "Empty"
    QString errorTitle;
    QString retry;
    QString emptyIcon;
    QString emptyText;
};
StateFaces makeStateFaces(QWidget *parent, QWidget *content, const StateTexts &texts);
// The same with a page of the caller's shown without rows (emptyIcon and emptyText are not used;
// emptyText stays null).
StateFaces makeStateFaces(QWidget *parent, QWidget *content, const StateTexts &texts, QWidget *emptyPage);

// The title bar's next tool button (icon `iconName`, tool tip `toolTip`, as PageScaffold::addAction
// makes it) named `objectName`; a click runs `onClick` in `context`.
QToolButton *addBarButton(PageScaffold *scaffold, const QString &iconName, const QString &toolTip,
    const QString &objectName, QObject *context, std::function<void()> onClick);

// Those faces (over `content`) filling `scaffold`'s body; their retry button runs `retry` in `context`.
StateFaces addStateFaces(
    PageScaffold *scaffold, QWidget *content, const StateTexts &texts, QObject *context, std::function<void()> retry);
// The same with a page of the caller's shown without rows.
StateFaces addStateFaces(PageScaffold *scaffold, QWidget *content, const StateTexts &texts, QWidget *emptyPage,
    QObject *context, std::function<void()> retry);

// A record's round letter badge: a circle of `diameter` in `fill` with `text` centred on it, bold,
// in the on-primary colour, at two fifths of the diameter; the corners stay transparent.
QPixmap letterBadge(const QString &text, int diameter, QRgb fill);

// The round add button (as makeAddButton makes it) floating at the bottom right of `over`, and
// the anchor that keeps it there; the page places it again as it changes.
struct FloatingAdd
{
    QPushButton *button = nullptr;
    FloatingButtonAnchor *anchor = nullptr;
};
FloatingAdd makeFloatingAdd(
    QWidget *page, QWidget *over, const QString &iconName, const QString &toolTip, const QString &objectName);

// Opens `page` over `from` (as core::openPage does) and answers whether it was left with true: a
// form that saved, a detail that changed its record.
QCoro::Task<bool> openForChange(QWidget *from, QWidget *page);

// An endless bar without text, 160 pixels wide, named `objectName`: a list's loading face.
QWidget *makeBusyBar(QWidget *parent, const QString &objectName);
// A label in the "empty" look, named `objectName`: what a list shows without rows.
QLabel *makeEmptyText(const QString &text, const QString &objectName, QWidget *parent);
// Adds `widget` to `layout` centred between two stretches, alone in an emptied list's column.
void addCentred(QVBoxLayout *layout, QWidget *widget);

} // namespace listpage
