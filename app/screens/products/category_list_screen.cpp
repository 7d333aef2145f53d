#include "screens/products/category_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/category_provider.h"
#include "screens/products/category_form_screen.h"
#include "screens/products/product_screen_kit.h"
#include "screens/user_display.h"
#include "theme/app_theme.h"
#include "widgets/app_drawer.h"
#include "widgets/busy_indicator.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"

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

using productkit::Kind;
using productkit::showSnack;

namespace {
const QString kOwner = QStringLiteral("CategoryListScreen");
enum Page { LoadingPage, ErrorPage, EmptyPage, ListPage };

} // namespace

CategoryListScreen::CategoryListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_provider(scope.get<CategoryProvider>())
    , m_list([this](PageRequest request) {
        return m_provider.getCategories(request.page, request.perPage, request.search);
    })
{
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + userdisplay::failureText(failure);
    });
    setObjectName(QStringLiteral("CategoryListScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("จัดการหมวดหมู่"), this);
    outer->addWidget(m_scaffold);
    if (auto *title = m_scaffold->findChild<QLabel *>(QStringLiteral("pageTitle")))
        title->setAccessibleName(QStringLiteral("category_list_title"));
    listpage::addMenus(m_scaffold, this);
    QToolButton *reload = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("categoryRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { run(loadCategories()); });

    QVBoxLayout *body = m_scaffold->bodyLayout();
    auto *band = new QFrame(m_scaffold->body());
    AppTheme::setVariant(band, QStringLiteral("card"));
    auto *bandRow = new QHBoxLayout(band);
    m_searchField = listpage::makeSearchField(
        band, QStringLiteral("category_search_field"), QStringLiteral("ค้นหาหมวดหมู่"), [this] { onSearchChanged(); });
    bandRow->addWidget(m_searchField);
    body->addWidget(band);

    m_content = new QStackedWidget(m_scaffold->body());
    auto *loading = new QWidget(m_content);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 40, loading), 0, Qt::AlignCenter);
    m_content->addWidget(loading);
    auto *error = new QWidget(m_content);
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    errorColumn->addWidget(productkit::bigIcon(QStringLiteral("error_outline"), AppTheme::kDanger, error));
    m_errorLabel = new QLabel(error);
    m_errorLabel->setObjectName(QStringLiteral("categoryListError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    AppTheme::setVariant(m_errorLabel, QStringLiteral("errorBody"));
    errorColumn->addWidget(m_errorLabel);
    auto *retry = new QPushButton(QStringLiteral("ลองใหม่"), error);
    retry->setObjectName(QStringLiteral("categoryListRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { run(loadCategories()); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_content->addWidget(error);
    m_content->addWidget(productkit::emptyPage(QStringLiteral("category"), QStringLiteral("ไม่พบหมวดหมู่"),
        QStringLiteral("เพิ่มหมวดหมู่เพื่อจัดระเบียบสินค้า"), QStringLiteral("categoryListEmpty"), m_content));
    auto *scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, AppTheme::kFabSize + AppTheme::kGapLarge);
    m_rowsLayout->setSpacing(AppTheme::kGap);
    scroll->setWidget(m_rows);
    m_content->addWidget(scroll);
    body->addWidget(m_content, 1);

    m_paging = new PaginationControls(m_scaffold->body());
    m_paging->setObjectName(QStringLiteral("categoryPaging"));
    connect(m_paging, &PaginationControls::pageChanged, this, [this](int page) {
        m_list.setPage(page);
        run(loadCategories());
    });
    connect(m_paging, &PaginationControls::itemsPerPageChanged, this, [this](int size) {
        m_list.setPerPage(size);
        run(loadCategories());
    });
    body->addWidget(m_paging);

    m_addButton = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("เพิ่มหมวดหมู่ใหม่"), QStringLiteral("category_add_fab_button"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(openForm(std::nullopt)); });
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, m_content);

    refresh();
    run(loadCategories());
}

CategoryListScreen::~CategoryListScreen() = default;

void CategoryListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void CategoryListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_addAnchor->place();
}

bool CategoryListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant id = watched->property("categoryId");
        for (const Category &category : m_list.records()) {
            if (id.isValid() && category.id == id.toLongLong()) {
                run(openForm(category));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CategoryListScreen::onSearchChanged()
{
    m_list.setSearch(m_searchField->text().trimmed());
    run(loadCategories());
}

QCoro::Task<void> CategoryListScreen::loadCategories()
{
    const QPointer<CategoryListScreen> alive(this);
    QCoro::Task<PagedListBase::Reply> loading = m_list.load();
    refresh();
    const PagedListBase::Reply reply = co_await std::move(loading);
    if (alive && reply != PagedListBase::Reply::dropped)
        refresh();
}

void CategoryListScreen::refresh()
{
    listpage::clearLayout(m_rowsLayout);
    if (m_list.isLoading())
        m_content->setCurrentIndex(LoadingPage);
    else if (m_list.error()) {
        m_errorLabel->setText(*m_list.error());
        m_content->setCurrentIndex(ErrorPage);
    } else if (m_list.isEmpty())
        m_content->setCurrentIndex(EmptyPage);
    else {
        for (const Category &category : m_list.records())
            m_rowsLayout->addWidget(buildRow(category, m_rows));
        m_rowsLayout->addStretch(1);
        m_content->setCurrentIndex(ListPage);
    }
    m_paging->setVisible(!m_list.isLoading() && !m_list.isEmpty());
    m_paging->setValues(m_list.page(), m_list.totalPages(), m_list.totalRecords(), m_list.perPage());
    m_addAnchor->place();
}

QWidget *CategoryListScreen::buildRow(const Category &category, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("categoryRow_%1").arg(category.id));
    AppTheme::setVariant(card, QStringLiteral("card"));
    card->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium);
    auto *tile = new QFrame(card);
    AppTheme::setVariant(tile, QStringLiteral("tile"));
    tile->setFixedSize(50, 50);
    auto *tileLayout = new QVBoxLayout(tile);
    auto *icon = new QLabel(tile);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("category"), 28, QColor(AppTheme::kPrimary)));
    tileLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(category.name, card);
    name->setObjectName(QStringLiteral("categoryName"));
    AppTheme::setVariant(name, QStringLiteral("strong"));
    texts->addWidget(name);
    auto *count = new QLabel(QString::number(category.productCount) + QStringLiteral(" สินค้า"), card);
    count->setObjectName(QStringLiteral("categoryProductCount"));
    AppTheme::setVariant(count, QStringLiteral("muted"));
    texts->addWidget(count);
    row->addLayout(texts, 1);
    auto *menuButton = new QToolButton(card);
    menuButton->setObjectName(QStringLiteral("category_menu_%1").arg(category.id));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    AppTheme::setVariant(menuButton, QStringLiteral("icon"));
    menuButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("more_vert"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    auto *menu = new QMenu(menuButton);
    QAction *edit = menu->addAction(QStringLiteral("แก้ไข"));
    edit->setObjectName(QStringLiteral("category_edit_menu_item"));
    connect(edit, &QAction::triggered, this, [this, category] { run(openForm(category)); });
    if (category.productCount == 0) {
        QAction *remove = menu->addAction(
            QIcon(CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger))),
            QStringLiteral("ลบ"));
        remove->setObjectName(QStringLiteral("category_delete_menu_item"));
        connect(remove, &QAction::triggered, this, [this, category] { run(deleteCategory(category)); });
    }
    menuButton->setMenu(menu);
    row->addWidget(menuButton);
    card->installEventFilter(this);
    card->setProperty("categoryId", category.id);
    return card;
}

QCoro::Task<void> CategoryListScreen::deleteCategory(Category category)
{
    const QPointer<CategoryListScreen> alive(this);
    if (category.productCount > 0) {
        showSnack(this, QStringLiteral("ไม่สามารถลบหมวดหมู่ที่มีสินค้าได้"), Kind::Error);
        co_return;
    }
    productkit::Question question;
    question.objectName = QStringLiteral("categoryListDeleteDialog");
    question.title = QStringLiteral("ยืนยันการลบ");
    question.text = QStringLiteral("คุณต้องการลบหมวดหมู่ \"") + category.name + QStringLiteral("\" หรือไม่?");
    question.confirmLabel = QStringLiteral("ลบ");
    question.cancelObjectName = QStringLiteral("category_list_delete_cancel_button");
    question.confirmObjectName = QStringLiteral("category_list_delete_confirm_button");
    const bool yes = co_await productkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    try {
        co_await m_provider.deleteCategory(category.id);
        if (!alive)
            co_return;
        showSnack(this, QStringLiteral("ลบหมวดหมู่เรียบร้อยแล้ว"), Kind::Success);
        co_await loadCategories();
    } catch (...) {
        if (alive)
            showSnack(this,
                QStringLiteral("เกิดข้อผิดพลาดในการลบหมวดหมู่: ") + userdisplay::failureText(std::current_exception()),
                Kind::Error);
    }
}

QCoro::Task<void> CategoryListScreen::openForm(std::optional<Category> category)
{
    const QPointer<CategoryListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const QVariant saved = co_await nav->pushForResult(new CategoryFormScreen(m_scope, category));
    if (alive && saved.toBool())
        co_await loadCategories();
}
