/*
 * Lists the categories page by page, with search, and starts adding, editing and deleting them.
 * The search, the page, the records and the error live in the CategoryProvider's list; the screen
 * keeps no copy and refresh() redraws everything from there. loadCategories() redraws once when a
 * request starts and again when its reply counts. Cards carry their category's id as a property,
 * which eventFilter() uses to open the form. After a saved form or a deletion the list is loaded
 * again instead of being patched in place.
 */
#include "screens/products/category_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/category_provider.h"
#include "screens/products/category_form_screen.h"
#include "screens/products/product_screen_kit.h"
#include "theme/app_theme.h"
#include "widgets/action_menu.h"
#include "widgets/app_drawer.h"
#include "widgets/busy_indicator.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"
#include "widgets/question_dialog.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {
const QString kOwner = QStringLiteral("CategoryListScreen");

} // namespace

// refresh() touches the rows, the faces, the paging controls and the button anchor, so all of them
// must be built before it is called at the end. The first load follows it.
CategoryListScreen::CategoryListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<CategoryProvider>())
{
    setObjectName(QStringLiteral("CategoryListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการหมวดหมู่"));
    if (auto *title = scaffold->findChild<QLabel *>(QStringLiteral("pageTitle")))
        title->setAccessibleName(QStringLiteral("category_list_title"));
    listpage::addMenus(scaffold, this);
    QToolButton *reload = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("categoryRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { run(loadCategories()); });

    QVBoxLayout *body = scaffold->bodyLayout();
    auto *band = new QFrame(scaffold->body());
    AppTheme::setVariant(band, QStringLiteral("card"));
    auto *bandRow = new QHBoxLayout(band);
    m_searchField = listpage::makeSearchField(
        band, QStringLiteral("category_search_field"), QStringLiteral("ค้นหาหมวดหมู่"), [this] { onSearchChanged(); });
    bandRow->addWidget(m_searchField);
    body->addWidget(band);

    m_rows = listpage::makeRowsArea(scaffold->body());
    QWidget *empty = emptypage::make(QStringLiteral("category"), QStringLiteral("ไม่พบหมวดหมู่"),
        QStringLiteral("เพิ่มหมวดหมู่เพื่อจัดระเบียบสินค้า"), QStringLiteral("categoryListEmpty"), nullptr)
                         .page;
    m_faces = listpage::makeStateFaces(scaffold->body(), m_rows.scroll,
        { QStringLiteral("categoryList"), {}, QStringLiteral("ลองใหม่"), {}, {} }, empty);
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { run(loadCategories()); });
    body->addWidget(m_faces.stack, 1);

    m_paging = new PaginationControls(scaffold->body());
    m_paging->setObjectName(QStringLiteral("categoryPaging"));
    // The controls work on the same list object that refresh() reads, and reload through the same
    // loadCategories() as the other triggers.
    listpage::followPaging(m_paging, m_state.list(), this, [this] { run(loadCategories()); });
    body->addWidget(m_paging);

    QPushButton *addButton = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("เพิ่มหมวดหมู่ใหม่"), QStringLiteral("category_add_fab_button"));
    connect(addButton, &QPushButton::clicked, this, [this] { run(openForm(std::nullopt)); });
    m_addAnchor = FloatingButtonAnchor::attach(addButton, m_faces.stack);

    refresh();
    run(loadCategories());
}

CategoryListScreen::~CategoryListScreen() = default;

void CategoryListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// The add button is positioned by its anchor and not by a layout, so it has to be placed again
// after a resize.
void CategoryListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_addAnchor->place();
}

// Turns a mouse release on a card into opening its form: a card with the property 7 opens the
// record whose id is 7. The id is looked up in the current records, so a card whose category has
// left the list opens nothing. Returning true stops the event once it has been used.
bool CategoryListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant id = watched->property("categoryId");
        for (const Category &category : m_state.list().records()) {
            // A widget without the property gives an invalid variant, which toLongLong() would
            // turn into 0; isValid() keeps that from matching an id of 0.
            if (id.isValid() && category.id == id.toLongLong()) {
                run(openForm(category));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The search must be stored in the list before the load starts, because the load takes no text of
// its own. Outer spaces are cut, so " tea " searches for "tea".
void CategoryListScreen::onSearchChanged()
{
    m_state.list().setSearch(m_searchField->text().trimmed());
    run(loadCategories());
}

QCoro::Task<void> CategoryListScreen::loadCategories()
{
    const QPointer<CategoryListScreen> alive(this);
    // The task runs up to its first suspension right here, so the refresh() below can already draw
    // the loading state. Only then is the reply awaited.
    QCoro::Task<PagedListBase::Reply> loading = m_state.load();
    refresh();
    const PagedListBase::Reply reply = co_await std::move(loading);
    // A dropped reply causes no redraw, and neither does a screen that was destroyed during the
    // wait.
    if (alive && reply != PagedListBase::Reply::dropped)
        refresh();
}

// Throws away the old rows and builds new ones, so no pointer to a row widget may be kept across a
// call. Rows are built only for the rows face; loading, error and empty states are left to
// m_faces.
void CategoryListScreen::refresh()
{
    const PagedList<Category> &list = m_state.list();
    listpage::clearLayout(m_rows.layout);
    if (list.face() == PagedListBase::Face::rows) {
        for (const Category &category : list.records())
            m_rows.layout->addWidget(buildRow(category, m_rows.rows));
        // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
        m_rows.layout->addStretch(1);
    }
    m_faces.show(list.isLoading(), list.error(), list.isEmpty());
    m_paging->setVisible(!list.isLoading() && !list.isEmpty());
    m_paging->setValues(list.page(), list.totalPages(), list.totalRecords(), list.perPage());
    // Comes last because showing or hiding the paging controls changes the height left for the
    // stack the button is anchored to.
    m_addAnchor->place();
}

QWidget *CategoryListScreen::buildRow(const Category &category, QWidget *parent)
{
    auto *tile = new QFrame;
    AppTheme::setVariant(tile, QStringLiteral("tile"));
    tile->setFixedSize(50, 50);
    auto *tileLayout = new QVBoxLayout(tile);
    auto *icon = new QLabel(tile);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("category"), 28, QColor(AppTheme::kPrimary)));
    tileLayout->addWidget(icon, 0, Qt::AlignCenter);
    const listpage::CardRow row = listpage::makeCardRow(
        parent, QStringLiteral("categoryRow_%1").arg(category.id), tile, category.name, QStringLiteral("categoryName"));
    QFrame *card = row.card;
    card->setCursor(Qt::PointingHandCursor);
    auto *count = new QLabel(QString::number(category.productCount) + QStringLiteral(" สินค้า"), card);
    count->setObjectName(QStringLiteral("categoryProductCount"));
    AppTheme::setVariant(count, QStringLiteral("muted"));
    row.texts->addWidget(count);
    auto *menuButton = new QToolButton(card);
    menuButton->setObjectName(QStringLiteral("category_menu_%1").arg(category.id));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    AppTheme::setVariant(menuButton, QStringLiteral("icon"));
    menuButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("more_vert"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    auto *menu = new ActionMenu(menuButton);
    QAction *edit = menu->addAction(QStringLiteral("แก้ไข"));
    edit->setObjectName(QStringLiteral("category_edit_menu_item"));
    // Captures the category by value: the parameter refers to a record in the list, which a reload
    // may replace before the menu entry is used.
    connect(edit, &QAction::triggered, this, [this, category] { run(openForm(category)); });
    // A category with 0 products gets both entries, one with 3 only the edit entry.
    // deleteCategory() asks deleteRefusal() again before it goes on.
    if (category.productCount == 0) {
        QAction *remove = menu->addAction(
            QIcon(CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger))),
            QStringLiteral("ลบ"));
        remove->setObjectName(QStringLiteral("category_delete_menu_item"));
        ActionMenu::markDanger(remove);
        connect(remove, &QAction::triggered, this, [this, category] { run(deleteCategory(category)); });
    }
    menuButton->setMenu(menu);
    row.row->addWidget(menuButton);
    // The filter and the property belong together: without the filter clicks never reach
    // eventFilter(), without the id they match no record.
    card->installEventFilter(this);
    card->setProperty("categoryId", category.id);
    return card;
}

// Takes the category by value, because the coroutine goes on after its caller has returned and the
// list may change meanwhile. Refusal, question, request and reload run in this order, and a
// refusal or a "no" ends it before any request.
QCoro::Task<void> CategoryListScreen::deleteCategory(Category category)
{
    const QPointer<CategoryListScreen> alive(this);
    if (const std::optional<QString> refusal = CategoryListState::deleteRefusal(category)) {
        showSnack(this, *refusal, Kind::Error);
        co_return;
    }
    questionkit::Question question = questionkit::confirmDelete(
        QStringLiteral("categoryListDeleteDialog"), CategoryListState::deleteQuestion(category));
    question.cancelObjectName = QStringLiteral("category_list_delete_cancel_button");
    question.confirmObjectName = QStringLiteral("category_list_delete_confirm_button");
    const bool yes = co_await questionkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    // A failed deletion arrives as an exception at the co_await, so the success message is reached
    // only when the request went through.
    try {
        co_await m_state.deleteCategory(category.id);
        if (!alive)
            co_return;
        showSnack(this, QStringLiteral("ลบหมวดหมู่เรียบร้อยแล้ว"), Kind::Success);
        co_await loadCategories();
    } catch (...) {
        // The exception can also arrive after the screen is gone, in which case there is nowhere
        // to show the message.
        if (alive)
            showSnack(this, CategoryListState::deleteFailureText(std::current_exception()), Kind::Error);
    }
}

// Without a category the form creates a new one. The list is reloaded only when the page returns a
// true value; an empty or false result means there is nothing new to fetch.
QCoro::Task<void> CategoryListScreen::openForm(std::optional<Category> category)
{
    const std::optional<QVariant> saved = co_await core::openPage(this, new CategoryFormScreen(m_scope, category));
    if (saved && saved->toBool())
        co_await loadCategories();
}
