/*
 * Assembles the recurring pieces of a list page: menus, add button, search field, scrolling rows,
 * cards, paging and the stack that switches between spinner, failure, empty page and list. The
 * functions keep no state of their own; they hand back widgets that live under Qt parents, and
 * actions given a context object stop being called once that object is destroyed. The stack is
 * filled in the order of the Face enum, because StateFaces::show() selects a page by index. Rows
 * are put into the returned layouts by the caller and removed again with clearLayout().
 */
#include "widgets/list_page_kit.h"

#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/shared/paged_list.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "widgets/app_drawer.h"
#include "widgets/busy_indicator.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace listpage {

namespace {

// Moves its menu back inside the owner's window each time the menu has been placed and shown.
class MenuInWindow final : public QObject
{
public:
    // Being a child of the menu, the filter lives exactly as long as the menu it watches.
    MenuInWindow(QMenu *menu, QWidget *owner)
        : QObject(menu)
        , m_owner(owner)
    {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *menu = qobject_cast<QMenu *>(watched);
        // The owner is held by a QPointer, so a menu that outlives it is simply left where it was
        // placed.
        if (menu && event->type() == QEvent::Show && m_owner) {
            const QWidget *window = m_owner->window();
            // Both rectangles are in screen coordinates, since a popup menu is a window of its
            // own.
            const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
            QRect placed = menu->geometry();
            // Right and bottom come first, left and top last, so a menu larger than the window
            // keeps its top left corner visible. With a window spanning x 100 to 899, a menu 200
            // wide placed at x 850 ends at 1049; its right edge moves to 899 and its left edge to
            // 700.
            placed.moveRight(std::min(placed.right(), inside.right()));
            placed.moveBottom(std::min(placed.bottom(), inside.bottom()));
            placed.moveLeft(std::max(placed.left(), inside.left()));
            placed.moveTop(std::max(placed.top(), inside.top()));
            if (placed.topLeft() != menu->pos())
                menu->move(placed.topLeft());
        }
        // The event is passed on, not consumed, so the menu still handles its own showing.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_owner;
};

} // namespace

// The result of `new` needs no keeping: the menu owns the filter. Call it once per menu, as each
// call installs another filter.
void keepMenuInWindow(QMenu *menu, QWidget *owner)
{
    new MenuInWindow(menu, owner);
}

void useAppsMenuButton(PageScaffold *scaffold)
{
    scaffold->menuButton()->setIcon(
        CustomIcons::materialIcon(QStringLiteral("apps"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    scaffold->menuButton()->setToolTip(QStringLiteral("เมนูทั้งหมด"));
}

// The drawer opens from the added bar button; the scaffold's own menu button merely gets its new
// icon and tooltip here.
Menus addMenus(PageScaffold *scaffold, QWidget *page)
{
    useAppsMenuButton(scaffold);
    Menus menus;
    menus.drawer = new AppDrawer(page);
    menus.drawerButton = scaffold->addAction(QStringLiteral("menu"), QStringLiteral("เมนู"));
    QObject::connect(menus.drawerButton, &QToolButton::clicked, menus.drawer, &AppDrawer::openDrawer);
    return menus;
}

// Neither placed nor connected here: the caller connects the click, and makeFloatingAdd() adds the
// anchor that positions it.
QPushButton *makeAddButton(QWidget *page, const QString &iconName, const QString &toolTip, const QString &objectName)
{
    auto *button = new QPushButton(page);
    button->setObjectName(objectName);
    AppTheme::setVariant(button, QStringLiteral("fab"));
    button->setIcon(CustomIcons::materialIcon(iconName, AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    button->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    button->setFixedSize(AppTheme::kFabSize, AppTheme::kFabSize);
    button->setToolTip(toolTip);
    return button;
}

// Expects a button from makeAddButton(). The height stays fixed at kFabSize; the width is fitted
// to the text.
void extendAddButton(QPushButton *button, const QString &text)
{
    button->setText(text);
    AppTheme::setVariant(button, QStringLiteral("fabExtended"));
    button->setMinimumWidth(0);
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    // Measured once the theme has been applied, or the text is cut.
    button->ensurePolished();
    // The width is frozen for the present text, so a later change of text has to come through this
    // function again.
    button->setFixedWidth(button->sizeHint().width() + AppTheme::kGapLarge);
}

QToolButton *makeEditDeleteMenu(QWidget *card, const QString &objectName, const QString &editName,
    const QString &deleteName, QObject *context, std::function<void()> onEdit, std::function<void()> onDelete)
{
    auto *button = new QToolButton(card);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    // A press opens the menu directly; the button has no click action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    AppTheme::setVariant(button, QStringLiteral("icon"));
    button->setIcon(
        CustomIcons::materialIcon(QStringLiteral("more_vert"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    auto *menu = new QMenu(button);
    QAction *edit = menu->addAction(QStringLiteral("แก้ไข"));
    edit->setObjectName(editName);
    // Tied to `context`, not to the card, so the action is no longer called once `context` is
    // gone.
    QObject::connect(edit, &QAction::triggered, context, std::move(onEdit));
    QAction *remove = menu->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger))),
        QStringLiteral("ลบ"));
    remove->setObjectName(deleteName);
    QObject::connect(remove, &QAction::triggered, context, std::move(onDelete));
    // The button stands in for its window, which is looked up at each showing, so the card may be
    // placed in its page after this call.
    keepMenuInWindow(menu, button);
    // QToolButton does not take ownership of a menu set this way; the menu is freed because it was
    // created as the button's child.
    button->setMenu(menu);
    return button;
}

QLineEdit *makeSearchField(
    QWidget *parent, const QString &objectName, const QString &placeholder, std::function<void()> onSearch)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(true);
    field->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    // Typing "a" and 200 ms later "ab" leaves two checks: at 500 ms the first finds "ab" instead
    // of "a" and does nothing, at 700 ms the second matches and searches. textChanged also fires
    // when code calls setText(), so filling the field from code searches too. The field is the
    // timer's context, so destroying it drops pending checks.
    QObject::connect(field, &QLineEdit::textChanged, field, [field, onSearch](const QString &text) {
        if (text.isEmpty()) { // the clear button searches again at once
            onSearch();
            return;
        }
        // Each change schedules its own check; only the one that still sees its text searches.
        QTimer::singleShot(500, field, [field, onSearch, text] {
            if (field->text() == text)
                onSearch();
        });
    });
    return field;
}

RowsArea makeRowsArea(QWidget *parent)
{
    RowsArea area;
    area.scroll = new QScrollArea(parent);
    area.scroll->setWidgetResizable(true);
    area.scroll->setFrameShape(QFrame::NoFrame);
    area.rows = new QWidget(area.scroll);
    area.layout = new QVBoxLayout(area.rows);
    // The space below the rows equals the add button's height plus a gap, so the last row can be
    // scrolled clear of a button floating at the bottom edge.
    area.layout->setContentsMargins(0, 0, 0, AppTheme::kFabSize + AppTheme::kGapLarge);
    area.layout->setSpacing(AppTheme::kGap);
    // Done after the layout is installed, as QScrollArea requires; the scroll area takes ownership
    // of the widget here.
    area.scroll->setWidget(area.rows);
    return area;
}

RowsArea makeCardColumn(QWidget *parent)
{
    RowsArea area = makeRowsArea(parent);
    area.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.layout->setContentsMargins(0, 0, 0, 80);
    // The stretch keeps a few cards packed at the top instead of spreading them. Cards therefore
    // go before it, at index count() - 1; a plain addWidget() would put them below it.
    // clearLayout() removes the stretch too, so a refill has to add it again.
    area.layout->addStretch(1);
    return area;
}

// Returns the card with its layouts open for more: further lines go into `texts` under the name,
// trailing widgets into `row`. The card is not yet in any list layout; the caller inserts it.
CardRow makeCardRow(
    QWidget *parent, const QString &objectName, QWidget *leading, const QString &name, const QString &nameObjectName)
{
    CardRow card;
    card.card = new QFrame(parent);
    card.card->setObjectName(objectName);
    AppTheme::setVariant(card.card, QStringLiteral("card"));
    card.row = new QHBoxLayout(card.card);
    card.row->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium);
    card.row->addWidget(leading);
    card.texts = new QVBoxLayout;
    auto *nameLabel = new QLabel(name, card.card);
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setObjectName(nameObjectName);
    AppTheme::setVariant(nameLabel, QStringLiteral("strong"));
    card.texts->addWidget(nameLabel);
    // The texts take all spare width, which pushes whatever is added to the row later to the right
    // edge.
    card.row->addLayout(card.texts, 1);
    return card;
}

// `list` is captured by reference, so it must live at least as long as `context` or the bar,
// whichever goes first. The page or size is stored before load() runs, so the load already sees
// the new value.
void followPaging(PaginationControls *bar, PagedListBase &list, QObject *context, std::function<void()> load)
{
    QObject::connect(bar, &PaginationControls::pageChanged, context, [&list, load](int page) {
        list.setPage(page);
        load();
    });
    QObject::connect(bar, &PaginationControls::itemsPerPageChanged, context, [&list, load](int size) {
        list.setPerPage(size);
        load();
    });
}

QList<QFrame *> framesIn(const QLayout *layout)
{
    QList<QFrame *> frames;
    // Stretches and nested layouts have no widget and are skipped, without looking inside the
    // layouts. QLabel and QScrollArea derive from QFrame, so they would be listed as well.
    for (int i = 0; i < layout->count(); ++i)
        if (auto *frame = qobject_cast<QFrame *>(layout->itemAt(i)->widget()))
            frames.append(frame);
    return frames;
}

// Empties the layout for a refill, nested layouts included; the layout itself stays usable.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deferred deletion leaves the widget alive until the event loop runs, so its name is
            // cleared to keep a lookup by name from finding it instead of its replacement.
            widget->setObjectName(QString());
            widget->hide();
            // Not deleted at once, because the clearing may have been started by a signal from a
            // widget inside this very row.
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt() hands the item over to the caller. For a widget this frees just the layout
        // item; for a nested layout the item is the layout itself, by now emptied.
        delete item;
    }
}

// The page is appended, so it has index 0 only in a stack that was empty before.
QWidget *addSpinnerPage(QStackedWidget *stack)
{
    auto *page = new QWidget(stack);
    auto *column = new QVBoxLayout(page);
    column->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 40, page), 0, Qt::AlignCenter);
    stack->addWidget(page);
    return page;
}

namespace {

// The values are the page indexes in the stack; changing the order here means changing the order
// of the addWidget() calls too.
enum Face { LoadingFace, ErrorFace, EmptyFace, ListFace };

QLabel *centredText(const QString &text, const QString &variant, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    AppTheme::setVariant(label, variant);
    return label;
}

QLabel *centredIcon(const QString &name, QRgb color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // fromRgba() keeps the alpha channel, so the colour must carry one: a value with zero alpha
    // would draw an invisible icon.
    label->setPixmap(CustomIcons::materialIcon(name, 64, QColor::fromRgba(color)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The faces up to the failure; the caller adds the empty page and the list.
StateFaces loadingAndFailureFaces(QWidget *parent, const StateTexts &texts)
{
    StateFaces faces;
    faces.stack = new QStackedWidget(parent);
    addSpinnerPage(faces.stack);

    auto *error = new QWidget(faces.stack);
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    errorColumn->addWidget(centredIcon(QStringLiteral("error_outline"), AppTheme::kDanger, error));
    if (!texts.errorTitle.isEmpty())
        errorColumn->addWidget(centredText(texts.errorTitle, QStringLiteral("subtitle"), error));
    // Starts out empty; StateFaces::show() fills it whenever there is a failure to display.
    faces.errorText = centredText(QString(), QStringLiteral("errorBody"), error);
    faces.errorText->setObjectName(texts.name + QStringLiteral("Error"));
    errorColumn->addWidget(faces.errorText);
    faces.retry = new QPushButton(texts.retry, error);
    faces.retry->setObjectName(texts.name + QStringLiteral("Retry"));
    errorColumn->addWidget(faces.retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    faces.stack->addWidget(error);
    return faces;
}

} // namespace

EmptyOffer makeEmptyOffer(const QString &iconName, const QString &title, const QString &titleName,
    const QString &buttonText, const QString &buttonName, QWidget *parent)
{
    const emptypage::Parts face = emptypage::make(iconName, title, QString(), titleName, parent);
    auto *button = new QPushButton(buttonText);
    button->setObjectName(buttonName);
    return EmptyOffer { face.page, emptypage::offer(face, button) };
}

// Loading outranks a failure, and a failure outranks the empty page. A retry that still carries
// the old error thus shows the spinner, while (false, no error, true) gives index 2 and (false, no
// error, false) index 3.
void StateFaces::show(bool loading, const std::optional<QString> &error, bool empty) const
{
    if (loading)
        stack->setCurrentIndex(LoadingFace);
    else if (error) {
        errorText->setText(*error);
        stack->setCurrentIndex(ErrorFace);
    } else
        stack->setCurrentIndex(empty ? EmptyFace : ListFace);
}

// Builds a text-only empty page and leaves the rest to the overload below. `emptyText` is set only
// on this path; with a caller's own empty page it is not assigned.
StateFaces makeStateFaces(QWidget *parent, QWidget *content, const StateTexts &texts)
{
    const emptypage::Parts empty = emptypage::make(texts.emptyIcon, QString(), texts.emptyText, QString(), parent);
    empty.hint->setObjectName(texts.name + QStringLiteral("Empty"));
    StateFaces faces = makeStateFaces(parent, content, texts, empty.page);
    faces.emptyText = empty.hint;
    return faces;
}

// Appends the empty page and then the content, which gives them indexes 2 and 3. The stack becomes
// the parent of both, so they are destroyed with it.
StateFaces makeStateFaces(QWidget *parent, QWidget *content, const StateTexts &texts, QWidget *emptyPage)
{
    StateFaces faces = loadingAndFailureFaces(parent, texts);
    emptyPage->setParent(faces.stack);
    faces.stack->addWidget(emptyPage);
    content->setParent(faces.stack);
    faces.stack->addWidget(content);
    return faces;
}

QToolButton *addBarButton(PageScaffold *scaffold, const QString &iconName, const QString &toolTip,
    const QString &objectName, QObject *context, std::function<void()> onClick)
{
    QToolButton *button = scaffold->addAction(iconName, toolTip);
    button->setObjectName(objectName);
    QObject::connect(button, &QToolButton::clicked, context, [onClick = std::move(onClick)] { onClick(); });
    return button;
}

namespace {

// Shared last step of both addStateFaces() overloads. The returned copy holds pointers to the same
// widgets, so calling show() on it switches the stack placed here.
StateFaces placedFaces(PageScaffold *scaffold, const StateFaces &faces, QObject *context, std::function<void()> retry)
{
    QObject::connect(faces.retry, &QPushButton::clicked, context, std::move(retry));
    scaffold->bodyLayout()->addWidget(faces.stack, 1);
    return faces;
}

} // namespace

StateFaces addStateFaces(
    PageScaffold *scaffold, QWidget *content, const StateTexts &texts, QObject *context, std::function<void()> retry)
{
    return placedFaces(scaffold, makeStateFaces(scaffold->body(), content, texts), context, std::move(retry));
}

StateFaces addStateFaces(PageScaffold *scaffold, QWidget *content, const StateTexts &texts, QWidget *emptyPage,
    QObject *context, std::function<void()> retry)
{
    return placedFaces(
        scaffold, makeStateFaces(scaffold->body(), content, texts, emptyPage), context, std::move(retry));
}

QPixmap letterBadge(const QString &text, int diameter, QRgb fill)
{
    QPixmap picture(diameter, diameter);
    // A new pixmap has undefined contents; without this the corners outside the circle would show
    // garbage.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(fill));
    painter.drawEllipse(0, 0, diameter, diameter);
    // The letter size is two fifths of the diameter in whole numbers: 40 gives 16, and 36 gives
    // 14.
    painter.setFont(AppFonts::badgeLetterFont(diameter * 2 / 5));
    // The pen was switched off to draw the circle without an outline and has to be set again, or
    // no text would appear.
    painter.setPen(QColor(AppTheme::kOnPrimary));
    painter.drawText(QRect(0, 0, diameter, diameter), Qt::AlignCenter, text);
    return picture;
}

FloatingAdd makeFloatingAdd(
    QWidget *page, QWidget *over, const QString &iconName, const QString &toolTip, const QString &objectName)
{
    FloatingAdd add;
    add.button = makeAddButton(page, iconName, toolTip, objectName);
    add.anchor = FloatingButtonAnchor::attach(add.button, over);
    return add;
}

// Resumes once the opened page has answered. No answer, or one that does not convert to true,
// counts as no change, so callers can reload on true alone.
QCoro::Task<bool> openForChange(QWidget *from, QWidget *page)
{
    const std::optional<QVariant> answer = co_await core::openPage(from, page);
    co_return answer && answer->toBool();
}

QWidget *makeBusyBar(QWidget *parent, const QString &objectName)
{
    auto *progress = new QProgressBar(parent);
    progress->setObjectName(objectName);
    // An equal minimum and maximum of 0 puts QProgressBar into its busy mode, which shows movement
    // instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    return progress;
}

QLabel *makeEmptyText(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *empty = new QLabel(text, parent);
    empty->setObjectName(objectName);
    AppTheme::setVariant(empty, QStringLiteral("empty"));
    return empty;
}

// Equal stretches above and below share the spare height, and the alignment keeps the widget at
// its own size instead of filling the width.
void addCentred(QVBoxLayout *layout, QWidget *widget)
{
    layout->addStretch(1);
    layout->addWidget(widget, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

} // namespace listpage
