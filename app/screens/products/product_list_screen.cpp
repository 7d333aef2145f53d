/*
 * The products page shows a filtered, paged product table beside a tab of product groups, with
 * actions to add, edit, switch on or off, deactivate in bulk and download. Controls write their
 * choice into m_state and then start loadProducts, which takes no arguments; when the reply is in,
 * the model gets the rows and refreshContent redraws from the state. Picks live in the state's
 * selection, and refreshSelectionViews brings the bulk bar, the header box and the row ticks in
 * line with it. Actions are coroutines, so those that go on using the screen after a wait check a
 * QPointer first.
 */
#include "screens/products/product_list_screen.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/products/product_form_screen.h"
#include "screens/products/product_group_list_tab.h"
#include "screens/products/product_list_model.h"
#include "screens/products/product_screen_kit.h"
#include "theme/app_theme.h"
#include "widgets/app_drawer.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/form_rows.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"
#include "widgets/question_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

const core::Logger kLog { QStringLiteral("ProductListScreen") };
// These values are used as indexes into m_content, so buildProductTab must add its pages in this
// order: spinner 0, error 1, list 2, empty 3.
enum ContentPage { LoadingPage, ErrorPage, ListPage, EmptyPage };

// `control` under its label in the forms' look, in a cell of the filter row.
QWidget *labelledFilter(const QString &label, QWidget *control, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGapSmall);
    formrows::addLabel(column, label, cell);
    // The control was made as a child of the filter card; inside the cell it moves together with
    // its label when placeFilters rearranges the grid.
    control->setParent(cell);
    column->addWidget(control);
    return cell;
}

} // namespace

// m_state is built from m_settings, so m_settings has to be declared before it in the class:
// members are initialised in declaration order, not in the order written here.
ProductListScreen::ProductListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_settings(scope.get<SettingsProvider>())
    , m_state(scope.get<ProductProvider>(), scope.get<CategoryProvider>(), m_settings)
{
    setObjectName(QStringLiteral("ProductListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการสินค้า"));
    listpage::addMenus(scaffold, this);
    m_downloadButton = scaffold->addAction(QStringLiteral("download"), QStringLiteral("ดาวน์โหลด Excel"));
    m_downloadButton->setObjectName(QStringLiteral("productDownloadButton"));
    connect(m_downloadButton, &QToolButton::clicked, this, [this] { run(downloadProductsExcel()); });
    QToolButton *refresh = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    refresh->setObjectName(QStringLiteral("productRefreshButton"));
    connect(refresh, &QToolButton::clicked, this, [this] { run(loadProducts()); });

    m_tabs = new QTabWidget(scaffold->body());
    m_tabs->setObjectName(QStringLiteral("productTabs"));
    m_tabs->setDocumentMode(true);
    // buildProductTab must come before the code below, which uses the m_content, m_view and
    // m_paging it creates.
    m_tabs->addTab(buildProductTab(), QStringLiteral("รายการสินค้า"));
    // The group tab is made, and reads its groups, the first time it is shown: the products page
    // opens without it.
    auto *groupHolder = new QWidget(m_tabs);
    auto *groupLayout = new QVBoxLayout(groupHolder);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs->addTab(groupHolder, QStringLiteral("กลุ่มสินค้า"));
    // Connected after both tabs are in place, so adding them does not set it off. Once m_groupTab
    // is set, later visits return early and keep the tab with its search and filter.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this, groupHolder, groupLayout](int index) {
        if (m_tabs->widget(index) != groupHolder || m_groupTab)
            return;
        m_groupTab = new ProductGroupListTab(m_scope, groupHolder);
        groupLayout->addWidget(m_groupTab);
    });
    scaffold->bodyLayout()->addWidget(m_tabs, 1);

    m_addButton = listpage::makeAddButton(this, QStringLiteral("add"), QString(), QStringLiteral("productAddButton"));
    // Over the product rows, above the paging bar and its page-size box; over the whole group tab.
    const auto followTab = [this] {
        const bool products = m_tabs->currentIndex() == 0;
        m_addButton->setToolTip(products ? QStringLiteral("เพิ่มสินค้าใหม่") : QStringLiteral("สร้างกลุ่มสินค้า"));
        // The old anchor goes first, so that only one places the button. On the group side the
        // anchor is tied to the holder page, which exists even before the group tab inside it is
        // made.
        delete m_addAnchor;
        m_addAnchor = FloatingButtonAnchor::attach(m_addButton, products ? m_content : m_tabs->currentWidget());
    };
    // currentChanged reports only changes, so the first tab needs this call by hand.
    followTab();
    connect(m_tabs, &QTabWidget::currentChanged, this, followTab);
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        if (m_tabs->currentIndex() == 0)
            run(openForm(std::nullopt));
        else if (m_groupTab)
            run(m_groupTab->navigateToCreate());
    });
    // No new load is needed: the products stay the same, and repainting makes the view ask the
    // model for their texts again.
    connect(&m_settings, &SettingsProvider::changed, this, [this] { m_view->viewport()->update(); });

    refreshContent();
    run(loadProducts());
    // In this screen the categories only fill the filter box, so the product load is started ahead
    // of them.
    core::afterFrame(this, [this] { run(loadCategories()); });
}

ProductListScreen::~ProductListScreen() = default;

void ProductListScreen::run(QCoro::Task<void> task)
{
    // Slots and the constructor cannot co_await, so they leave their task here. Coroutines that
    // need the result first, such as toggleProductActive with its reload, await the task directly
    // instead.
    core::runDetached(std::move(task), kLog.className());
}

// Builds the filter card, the bulk bar, the stacked pages and the paging bar, and keeps the parts
// that change later in members. It loads nothing. The returned widget has no parent yet;
// QTabWidget::addTab takes it over.
QWidget *ProductListScreen::buildProductTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, AppTheme::kGapMedium, 0, 0);
    column->setSpacing(AppTheme::kGapMedium);

    auto *filters = new QFrame(tab);
    AppTheme::setVariant(filters, QStringLiteral("card"));
    m_filterGrid = new QGridLayout(filters);
    m_filterGrid->setContentsMargins(
        AppTheme::kCardPadding, AppTheme::kGapMedium, AppTheme::kCardPadding, AppTheme::kGapMedium);
    m_filterGrid->setHorizontalSpacing(AppTheme::kGapMedium);
    m_searchField = listpage::makeSearchField(
        filters, QStringLiteral("productSearchField"), QStringLiteral("ค้นหาสินค้า"), [this] { onSearchChanged(); });
    m_categoryBox = new QComboBox(filters);
    m_categoryBox->setObjectName(QStringLiteral("productCategoryFilter"));
    // The entry with an invalid QVariant means no category filter: the handler below turns it into
    // nullopt. loadCategories relies on it staying at index 0.
    m_categoryBox->addItem(QStringLiteral("ทั้งหมด"), QVariant());
    // activated fires only when the user chooses, so the setCurrentIndex in loadCategories does
    // not start another product load.
    connect(m_categoryBox, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_categoryBox->itemData(index);
        m_state.setCategory(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
        run(loadProducts());
    });
    m_statusBox = new QComboBox(filters);
    m_statusBox->setObjectName(QStringLiteral("productStatusFilter"));
    for (const ProductFilter filter : ProductListState::filters())
        m_statusBox->addItem(ProductListState::filterLabel(filter), int(filter));
    connect(m_statusBox, &QComboBox::activated, this, [this](int index) {
        // The choice must be stored before loadProducts is called, since the load can learn of it
        // only through m_state. The same order holds for category, search, page and page size.
        m_state.setFilter(ProductFilter(m_statusBox->itemData(index).toInt()));
        run(loadProducts());
    });
    m_searchCell = labelledFilter(QStringLiteral("ค้นหาสินค้า"), m_searchField, filters);
    m_categoryCell = labelledFilter(QStringLiteral("หมวดหมู่"), m_categoryBox, filters);
    m_statusCell = labelledFilter(QStringLiteral("สถานะ"), m_statusBox, filters);
    placeFilters();
    column->addWidget(filters);

    m_bulkBar = new QFrame(tab);
    m_bulkBar->setObjectName(QStringLiteral("productBulkBar"));
    AppTheme::setVariant(m_bulkBar, QStringLiteral("panel"), QStringLiteral("warning"));
    auto *bulkRow = new QHBoxLayout(m_bulkBar);
    m_bulkCount = new QLabel(m_bulkBar);
    m_bulkCount->setObjectName(QStringLiteral("productBulkCount"));
    AppTheme::setVariant(m_bulkCount, QStringLiteral("strong"));
    bulkRow->addWidget(m_bulkCount, 1);
    m_bulkCancel = new QPushButton(detailkit::icon(QStringLiteral("clear")), QStringLiteral("ยกเลิก"), m_bulkBar);
    m_bulkCancel->setObjectName(QStringLiteral("productBulkCancel"));
    AppTheme::setVariant(m_bulkCancel, QStringLiteral("text"));
    connect(m_bulkCancel, &QPushButton::clicked, this, [this] {
        // The products themselves have not changed, so clearing the picks needs a redraw of the
        // ticks and the bar but no load.
        m_state.selection().clear();
        refreshSelectionViews();
    });
    bulkRow->addWidget(m_bulkCancel);
    m_bulkButton = new QPushButton(detailkit::icon(QStringLiteral("visibility_off"), AppTheme::kOnPrimary),
        QStringLiteral("ปิดใช้งานสินค้าที่เลือก"), m_bulkBar);
    m_bulkButton->setObjectName(QStringLiteral("productBulkDeactivate"));
    AppTheme::setVariant(m_bulkButton, QStringLiteral("warning"));
    connect(m_bulkButton, &QPushButton::clicked, this, [this] { run(bulkDeactivateProducts()); });
    bulkRow->addWidget(m_bulkButton);
    column->addWidget(m_bulkBar);

    m_content = new QStackedWidget(tab);
    QWidget *loading = listpage::addSpinnerPage(m_content);
    loading->findChild<BusyIndicator *>()->setObjectName(QStringLiteral("productListProgress"));

    auto *errorView = new QWidget(m_content);
    auto *errorColumn = new QVBoxLayout(errorView);
    errorColumn->addStretch(1);
    errorColumn->addWidget(detailkit::bigIcon(QStringLiteral("error_outline"), AppTheme::kDanger, errorView));
    m_errorLabel = new QLabel(errorView);
    m_errorLabel->setObjectName(QStringLiteral("productListError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(m_errorLabel, QStringLiteral("errorBody"));
    errorColumn->addWidget(m_errorLabel);
    auto *retry = new QPushButton(QStringLiteral("ลองใหม่"), errorView);
    retry->setObjectName(QStringLiteral("productListRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { run(loadProducts()); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_content->addWidget(errorView);

    auto *listPage = new QWidget(m_content);
    auto *listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_selectAll = new QCheckBox(listPage);
    m_selectAll->setObjectName(QStringLiteral("productSelectAll"));
    // The box shows whether the whole page is picked; a press toggles by that, never a third state.
    connect(m_selectAll, &QCheckBox::clicked, this, [this] {
        // The press has already flipped the box by itself; the refresh afterwards sets it again
        // from the selection, which decides what it shows.
        m_state.selection().toggleSelectAll(m_state.products());
        refreshSelectionViews();
    });
    listColumn->addWidget(m_selectAll);
    m_thumbnails = new productkit::ThumbnailCache(50, this);
    // The model refers to the same selection object that this screen changes, so there is no
    // second copy of the picks to keep in step.
    m_model = new ProductListModel(m_state.selection(), *m_thumbnails, this);
    connect(m_model, &ProductListModel::productPicked, this, &ProductListScreen::onProductPicked);
    m_view = new QTableView(listPage);
    m_view->setObjectName(QStringLiteral("productListView"));
    m_view->setModel(m_model);
    // Only the product column needs its own painting; the standard delegate handles the tick box
    // and the icons. The view does not take ownership of a delegate, so m_view is passed as its
    // parent to free it.
    m_view->setItemDelegateForColumn(ProductListModel::ProductColumn, new ProductRowDelegate(m_view));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setShowGrid(false);
    m_view->setIconSize(QSize(50, 50));
    m_view->setWordWrap(false);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    // Same row height and picture size as the constants in the list model's source file. The fixed
    // section size lets the view lay out rows without measuring each one.
    m_view->verticalHeader()->setDefaultSectionSize(76);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The narrow columns (picture, switches, menu) are as wide on every row: measured on the rows
    // in view, not on a thousand rows of a large page at each change.
    m_view->horizontalHeader()->setResizeContentsPrecision(0);
    // The product column takes whatever width the content-sized columns leave, which is why long
    // names are shortened when painted.
    m_view->horizontalHeader()->setSectionResizeMode(ProductListModel::ProductColumn, QHeaderView::Stretch);
    // A floor for the content-sized columns: one whose content needs only 30 pixels still gets 48.
    m_view->horizontalHeader()->setMinimumSectionSize(48);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_view, &QTableView::clicked, this, &ProductListScreen::onRowClicked);
    listColumn->addWidget(m_view, 1);
    m_content->addWidget(listPage);

    m_content->addWidget(emptypage::make(QStringLiteral("inventory_2"), QStringLiteral("ไม่พบสินค้า"),
        QStringLiteral("เพิ่มสินค้าเพื่อเริ่มต้นการขาย"), QStringLiteral("productListEmpty"), m_content)
                             .page);
    // Stretch 1 gives the pages all spare height, so the filters stay at the top and the paging
    // bar at the bottom.
    column->addWidget(m_content, 1);

    PaginationControls::Options options;
    options.showLabels = false;
    m_paging = new PaginationControls(options, tab);
    m_paging->setObjectName(QStringLiteral("productPaging"));
    connect(m_paging, &PaginationControls::pageChanged, this, [this](int page) {
        m_state.list().setPage(page);
        run(loadProducts());
    });
    connect(m_paging, &PaginationControls::itemsPerPageChanged, this, [this](int size) {
        m_state.list().setPerPage(size);
        run(loadProducts());
    });
    column->addWidget(m_paging);
    return tab;
}

// Arranges the three filter cells for the current m_wide. Wide is one row of four equal columns
// with the search over two: of 800 pixels, leaving out gaps and margins, the search gets 400 and
// the others 200 each. Narrow puts the search over a full first row and the other two side by side
// below it.
void ProductListScreen::placeFilters()
{
    // A cell must leave the grid before it is added at another place. On the first call none is in
    // it yet, and removeWidget then does nothing.
    m_filterGrid->removeWidget(m_searchCell);
    m_filterGrid->removeWidget(m_categoryCell);
    m_filterGrid->removeWidget(m_statusCell);
    // Without this reset, columns 2 and 3 would keep their stretch after a change from wide to
    // narrow and hold half the width empty.
    for (int c = 0; c < 4; ++c)
        m_filterGrid->setColumnStretch(c, 0);
    if (m_wide) {
        m_filterGrid->addWidget(m_searchCell, 0, 0, 1, 2);
        m_filterGrid->addWidget(m_categoryCell, 0, 2);
        m_filterGrid->addWidget(m_statusCell, 0, 3);
        for (int c = 0; c < 4; ++c)
            m_filterGrid->setColumnStretch(c, 1);
    } else {
        m_filterGrid->addWidget(m_searchCell, 0, 0, 1, 2);
        m_filterGrid->addWidget(m_categoryCell, 1, 0);
        m_filterGrid->addWidget(m_statusCell, 1, 1);
        m_filterGrid->setColumnStretch(0, 1);
        m_filterGrid->setColumnStretch(1, 1);
    }
}

void ProductListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= 600;
    // The grid is rebuilt only when the width crosses the limit: 599 to 600 rearranges it, 700 to
    // 900 does not. The floating button is placed anew on each resize.
    if (wide != m_wide) {
        m_wide = wide;
        placeFilters();
    }
    if (m_addAnchor)
        m_addAnchor->place();
}

// Brings the whole page in line with the state, except the table rows, which loadProducts hands to
// the model. It waits for nothing, so actions call it right after starting, to show the busy look,
// and again at the end.
void ProductListScreen::refreshContent()
{
    const PagedList<Product> &list = m_state.list();
    switch (list.face()) {
    case PagedListBase::Face::loading:
        m_content->setCurrentIndex(LoadingPage);
        break;
    case PagedListBase::Face::failed:
        // The error is optional; without one the label is emptied rather than left with an earlier
        // text.
        m_errorLabel->setText(list.error().value_or(QString()));
        m_content->setCurrentIndex(ErrorPage);
        break;
    case PagedListBase::Face::rows:
        m_content->setCurrentIndex(ListPage);
        break;
    case PagedListBase::Face::empty:
        m_content->setCurrentIndex(EmptyPage);
        break;
    }
    // The paging bar is hidden during a load and when there are no rows. Its values are set even
    // while hidden, so they are right when it appears.
    m_paging->setVisible(!list.isLoading() && !list.isEmpty());
    m_paging->setValues(list.page(), list.totalPages(), list.totalRecords(), list.perPage());
    const bool downloading = m_state.isDownloading();
    // The disabled button keeps a second download from being started here while one runs; the
    // hourglass shows why.
    m_downloadButton->setEnabled(!downloading);
    m_downloadButton->setIcon(
        CustomIcons::materialIcon(downloading ? QStringLiteral("hourglass_top") : QStringLiteral("download"),
            AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    refreshSelectionViews();
}

void ProductListScreen::refreshSelectionViews()
{
    // With 3 products picked the bar reads "เลือกแล้ว 3 รายการ"; with none it is hidden. While a
    // bulk run is going, both of its buttons are off, so it can be neither repeated nor have its
    // picks cleared from the bar.
    const ProductSelection &selection = m_state.selection();
    const bool busy = m_state.isBulkProcessing();
    m_bulkBar->setVisible(!selection.isEmpty());
    m_bulkCount->setText(QStringLiteral("เลือกแล้ว ") + QString::number(selection.size()) + QStringLiteral(" รายการ"));
    m_bulkCancel->setEnabled(!busy);
    m_bulkButton->setEnabled(!busy);
    m_bulkButton->setText(busy ? QStringLiteral("กำลังดำเนินการ...") : QStringLiteral("ปิดใช้งานสินค้าที่เลือก"));
    // setChecked does not emit clicked, so following the selection here cannot toggle it again.
    m_selectAll->setChecked(selection.coversPage(m_state.products()));
    m_selectAll->setText(selection.headerLabel(m_state.products()));
    m_model->selectionChanged();
}

void ProductListScreen::onSearchChanged()
{
    // Outer spaces are dropped, so " นม " searches for "นม" and a field of spaces alone counts as
    // an empty search.
    m_state.list().setSearch(m_searchField->text().trimmed());
    run(loadProducts());
}

void ProductListScreen::onProductPicked(qint64 id, bool picked)
{
    // Second half of a tick: the model's setData emitted the pick and waits for it to be stored
    // here before it announces the changed cell.
    m_state.selection().set(id, picked);
    refreshSelectionViews();
}

QStringList ProductListScreen::rowActions(const Product &product) const
{
    return m_state.rowActions(product);
}

void ProductListScreen::runRowAction(const Product &product, const QString &action)
{
    // Carries out an action value from the row menu, or "edit" from a click on the row. A value
    // not listed here does nothing, and "bom" does nothing without a navigator.
    if (action == u"edit")
        run(openForm(product));
    else if (action == u"bom") {
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pushNamed(QStringLiteral("/bom-management"), product.toJson().toVariantMap());
    } else if (action == u"toggle")
        run(toggleProductActive(product));
}

void ProductListScreen::onRowClicked(const QModelIndex &index)
{
    // The state's list can already differ from the rows on screen, since the model is filled only
    // after a reply; hence the range check. Clicks in the pick column are left to the tick box,
    // otherwise ticking a product would also open its form.
    const QList<Product> &shown = m_state.products();
    if (!index.isValid() || index.row() >= shown.size() || index.column() == ProductListModel::SelectColumn)
        return;
    // A copy, not a reference: the menu stays open while a load may replace the list, and the
    // chosen action must still apply to the product that was clicked.
    const Product product = shown.at(index.row());
    if (index.column() != ProductListModel::MenuColumn) {
        runRowAction(product, QStringLiteral("edit"));
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("productRowMenu"));
    // Each click makes a new menu, which frees itself on closing instead of piling up under the
    // screen.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &action : rowActions(product)) {
        QAction *entry = nullptr;
        // Any action other than "edit" and "bom" gets the switch entry, whose icon and text depend
        // on whether the product is active now.
        if (action == u"edit")
            entry = menu->addAction(detailkit::icon(QStringLiteral("edit")), QStringLiteral("แก้ไข"));
        else if (action == u"bom")
            entry = menu->addAction(detailkit::icon(QStringLiteral("account_tree"), AppTheme::kAccentPurple),
                QStringLiteral("จัดการสูตรวัตถุดิบ"));
        else
            entry = menu->addAction(
                detailkit::icon(product.isActive ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                    product.isActive ? AppTheme::kWarning : AppTheme::kSuccess),
                product.isActive ? QStringLiteral("ปิดใช้งาน") : QStringLiteral("เปิดใช้งาน"));
        // The handler reads the action from this data and not from the text, so the Thai labels
        // can change freely.
        entry->setData(action);
    }
    connect(menu, &QMenu::triggered, this,
        [this, product](QAction *chosen) { runRowAction(product, chosen->data().toString()); });
    // popup returns at once, so the menu must live on the heap and its choice arrives through
    // triggered.
    menu->popup(m_view->viewport()->mapToGlobal(m_view->visualRect(index).center()));
}

QCoro::Task<void> ProductListScreen::loadProducts()
{
    const QPointer<ProductListScreen> alive(this);
    // A QCoro task runs from the call up to its first suspension, so the state can already report
    // loading when refreshContent draws; awaiting it directly would leave no moment to show the
    // spinner.
    QCoro::Task<PagedListBase::Reply> loading = m_state.load();
    refreshContent();
    const PagedListBase::Reply reply = co_await std::move(loading);
    // A dropped reply leaves the rows and the page as they are.
    if (!alive || reply == PagedListBase::Reply::dropped)
        co_return;
    // The model comes first, so that refreshContent shows the list page with the new rows in it
    // and marks the ticks on them.
    m_model->setProducts(m_state.products());
    refreshContent();
}

QCoro::Task<void> ProductListScreen::loadCategories()
{
    const QPointer<ProductListScreen> alive(this);
    co_await m_state.loadCategories();
    if (!alive)
        co_return;
    // Entry 0, "ทั้งหมด", stays. With 4 entries, index 1 is removed three times, so running this
    // again does not double the categories.
    while (m_categoryBox->count() > 1)
        m_categoryBox->removeItem(1);
    for (const Category &category : m_state.categories())
        m_categoryBox->addItem(category.name, category.id);
    // Removing the entries lost the box's choice, so it is set again from the state. findData
    // gives -1 for an id that is not in the box, and max turns that into 0, the first entry.
    if (const std::optional<qint64> chosen = m_state.categoryId()) {
        const int index = m_categoryBox->findData(*chosen);
        m_categoryBox->setCurrentIndex(std::max(0, index));
    }
}

QCoro::Task<void> ProductListScreen::bulkDeactivateProducts()
{
    // Without picks there is nothing to ask about. Otherwise the flow is question, deactivation,
    // message, and a reload on success.
    if (m_state.selection().isEmpty())
        co_return;
    const QPointer<ProductListScreen> alive(this);
    questionkit::Question question;
    question.objectName = QStringLiteral("productBulkDialog");
    question.title = QStringLiteral("ยืนยันการปิดใช้งานสินค้า");
    question.text = QStringLiteral("คุณต้องการปิดใช้งานสินค้าที่เลือก ") + QString::number(m_state.selection().size())
        + QStringLiteral(" รายการ หรือไม่?");
    question.notice = QStringLiteral("สินค้าที่ปิดใช้งานจะไม่แสดงในหน้า POS");
    question.confirmLabel = QStringLiteral("ปิดใช้งาน");
    question.confirmVariant = QStringLiteral("warning");
    const bool yes = co_await questionkit::ask(this, question);
    // The dialog can stay open for long, so the screen may be gone by the time of the answer.
    if (!yes || !alive)
        co_return;
    // Started first and awaited later, so that the refresh in between can show the bulk buttons as
    // busy.
    QCoro::Task<Outcome> deactivating = m_state.deactivateSelection();
    refreshSelectionViews();
    const Outcome outcome = co_await std::move(deactivating);
    // An outcome without a message ends here, with neither snack bar nor reload.
    if (!alive || outcome.message.isEmpty())
        co_return;
    showSnack(this, outcome.message, outcome.ok ? Kind::Success : Kind::Error);
    // The reload is started but not awaited, so the line below runs without waiting for its reply.
    // That line matters most after a failure, when no reload redraws the bar and its buttons.
    if (outcome.ok)
        run(loadProducts());
    refreshSelectionViews();
}

// The product is taken by value because the coroutine outlives the menu handler that called it; a
// reference could dangle during the question.
QCoro::Task<void> ProductListScreen::toggleProductActive(Product product)
{
    const QPointer<ProductListScreen> alive(this);
    // One word serves the title, the question and the button, so the three agree on the direction
    // of the switch.
    const QString action = ProductListState::toggleWord(product);
    questionkit::Question question;
    question.objectName = QStringLiteral("productToggleDialog");
    question.title = QStringLiteral("ยืนยันการ") + action;
    question.text
        = QStringLiteral("คุณต้องการ") + action + QStringLiteral("สินค้า \"") + product.name + QStringLiteral("\" หรือไม่?");
    question.confirmLabel = action;
    question.confirmVariant = product.isActive ? QStringLiteral("warning") : QStringLiteral("success");
    const bool yes = co_await questionkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    const Outcome outcome = co_await m_state.toggleActive(product);
    if (!alive || outcome.message.isEmpty())
        co_return;
    showSnack(this, outcome.message, outcome.ok ? Kind::Success : Kind::Error);
    if (outcome.ok)
        co_await loadProducts();
}

QCoro::Task<void> ProductListScreen::downloadProductsExcel()
{
    const QPointer<ProductListScreen> alive(this);
    QCoro::Task<Outcome> downloading = m_state.downloadWorkbook();
    // Shows the hourglass while the download runs; the refresh at the end brings the icon back
    // whether it succeeded, failed or gave no message.
    refreshContent();
    const Outcome outcome = co_await std::move(downloading);
    if (!alive)
        co_return;
    if (!outcome.message.isEmpty())
        showSnack(this, outcome.message, outcome.ok ? Kind::Success : Kind::Error);
    refreshContent();
}

QCoro::Task<void> ProductListScreen::openForm(std::optional<Product> product)
{
    // Without a product the form creates a new one, with one it edits that. Only a result of true
    // reloads the list; a page closed without a result, or with false, leaves it alone.
    const std::optional<QVariant> saved = co_await core::openPage(this, new ProductFormScreen(m_scope, product));
    if (saved && saved->toBool())
        co_await loadProducts();
}
