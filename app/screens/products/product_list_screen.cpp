#include "screens/products/product_list_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/category_provider.h"
#include "providers/product_provider.h"
#include "providers/settings_provider.h"
#include "screens/products/product_form_screen.h"
#include "screens/products/product_group_list_tab.h"
#include "screens/products/product_list_model.h"
#include "screens/products/product_screen_kit.h"
#include "screens/user_display.h"
#include "services/scale_service.h"
#include "theme/app_theme.h"
#include "utils/download_files.h"
#include "widgets/app_drawer.h"
#include "widgets/busy_indicator.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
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

using productkit::Kind;
using productkit::showSnack;

namespace {

const core::Logger kLog { QStringLiteral("ProductListScreen") };
enum ContentPage { LoadingPage, ErrorPage, ListPage, EmptyPage };

QIcon icon(const QString &name, QRgb color = AppTheme::kTextMedium)
{
    return QIcon(CustomIcons::materialIcon(name, AppTheme::kIconSize, QColor::fromRgba(color)));
}

QString failure(const std::exception_ptr &error)
{
    return userdisplay::failureText(error);
}

} // namespace

ProductListScreen::ProductListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_productProvider(scope.get<ProductProvider>())
    , m_categoryProvider(scope.get<CategoryProvider>())
    , m_settings(scope.get<SettingsProvider>())
{
    setObjectName(QStringLiteral("ProductListScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("จัดการสินค้า"), this);
    outer->addWidget(m_scaffold);
    listpage::addMenus(m_scaffold, this);
    m_downloadButton = m_scaffold->addAction(QStringLiteral("download"), QStringLiteral("ดาวน์โหลด Excel"));
    m_downloadButton->setObjectName(QStringLiteral("productDownloadButton"));
    connect(m_downloadButton, &QToolButton::clicked, this, [this] { run(downloadProductsExcel()); });
    QToolButton *refresh = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    refresh->setObjectName(QStringLiteral("productRefreshButton"));
    connect(refresh, &QToolButton::clicked, this, [this] { run(loadProducts()); });

    m_tabs = new QTabWidget(m_scaffold->body());
    m_tabs->setObjectName(QStringLiteral("productTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(buildProductTab(), QStringLiteral("รายการสินค้า"));
    auto *groups = new ProductGroupListTab(scope, m_tabs);
    m_tabs->addTab(groups, QStringLiteral("กลุ่มสินค้า"));
    m_scaffold->bodyLayout()->addWidget(m_tabs, 1);

    m_addButton = listpage::makeAddButton(this, QStringLiteral("add"), QString(), QStringLiteral("productAddButton"));
    const auto followTab = [this] {
        const bool products = m_tabs->currentIndex() == 0;
        m_addButton->setToolTip(products ? QStringLiteral("เพิ่มสินค้าใหม่") : QStringLiteral("สร้างกลุ่มสินค้า"));
    };
    followTab();
    connect(m_tabs, &QTabWidget::currentChanged, this, followTab);
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        if (m_tabs->currentIndex() == 0)
            run(openForm(std::nullopt));
        else if (auto *groupTab = qobject_cast<ProductGroupListTab *>(m_tabs->currentWidget()))
            run(groupTab->navigateToCreate());
    });
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, m_tabs);
    connect(&m_settings, &SettingsProvider::changed, this, [this] { m_view->viewport()->update(); });

    refreshContent();
    run(loadProducts());
    core::afterFrame(this, [this] { run(loadCategories()); });
}

ProductListScreen::~ProductListScreen() = default;

void ProductListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kLog.className());
}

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
    m_categoryBox->setToolTip(QStringLiteral("หมวดหมู่"));
    m_categoryBox->addItem(QStringLiteral("ทั้งหมด"), QVariant());
    connect(m_categoryBox, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_categoryBox->itemData(index);
        m_categoryId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        m_currentPage = 1;
        run(loadProducts());
    });
    m_statusBox = new QComboBox(filters);
    m_statusBox->setObjectName(QStringLiteral("productStatusFilter"));
    m_statusBox->setToolTip(QStringLiteral("สถานะ"));
    for (const ProductFilter filter : productlist::filters())
        m_statusBox->addItem(productlist::filterLabel(filter), int(filter));
    connect(m_statusBox, &QComboBox::activated, this, [this](int index) {
        m_filter = ProductFilter(m_statusBox->itemData(index).toInt());
        m_currentPage = 1;
        run(loadProducts());
    });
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
    m_bulkCancel = new QPushButton(icon(QStringLiteral("clear")), QStringLiteral("ยกเลิก"), m_bulkBar);
    m_bulkCancel->setObjectName(QStringLiteral("productBulkCancel"));
    AppTheme::setVariant(m_bulkCancel, QStringLiteral("text"));
    connect(m_bulkCancel, &QPushButton::clicked, this, [this] {
        m_selection.clear();
        refreshSelectionViews();
    });
    bulkRow->addWidget(m_bulkCancel);
    m_bulkButton = new QPushButton(
        icon(QStringLiteral("visibility_off"), AppTheme::kOnPrimary), QStringLiteral("ปิดใช้งานสินค้าที่เลือก"), m_bulkBar);
    m_bulkButton->setObjectName(QStringLiteral("productBulkDeactivate"));
    AppTheme::setVariant(m_bulkButton, QStringLiteral("warning"));
    connect(m_bulkButton, &QPushButton::clicked, this, [this] { run(bulkDeactivateProducts()); });
    bulkRow->addWidget(m_bulkButton);
    column->addWidget(m_bulkBar);

    m_content = new QStackedWidget(tab);
    auto *loading = new QWidget(m_content);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new BusyIndicator(QColor(AppTheme::kPrimary), 40, loading);
    spinner->setObjectName(QStringLiteral("productListProgress"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_content->addWidget(loading);

    auto *errorView = new QWidget(m_content);
    auto *errorColumn = new QVBoxLayout(errorView);
    errorColumn->addStretch(1);
    errorColumn->addWidget(productkit::bigIcon(QStringLiteral("error_outline"), AppTheme::kDanger, errorView));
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
        m_selection.toggleSelectAll(m_products);
        refreshSelectionViews();
    });
    listColumn->addWidget(m_selectAll);
    m_thumbnails = new productkit::ThumbnailCache(50, this);
    m_model = new ProductListModel(m_selection, *m_thumbnails, this);
    connect(m_model, &ProductListModel::productPicked, this, &ProductListScreen::onProductPicked);
    m_view = new QTableView(listPage);
    m_view->setObjectName(QStringLiteral("productListView"));
    m_view->setModel(m_model);
    m_view->setItemDelegateForColumn(ProductListModel::ProductColumn, new ProductRowDelegate(m_view));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setShowGrid(false);
    m_view->setIconSize(QSize(50, 50));
    m_view->setWordWrap(false);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(76);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_view->horizontalHeader()->setSectionResizeMode(ProductListModel::ProductColumn, QHeaderView::Stretch);
    m_view->horizontalHeader()->setMinimumSectionSize(48);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_view, &QTableView::clicked, this, &ProductListScreen::onRowClicked);
    listColumn->addWidget(m_view, 1);
    m_content->addWidget(listPage);

    m_content->addWidget(productkit::emptyPage(QStringLiteral("inventory_2"), QStringLiteral("ไม่พบสินค้า"),
        QStringLiteral("เพิ่มสินค้าเพื่อเริ่มต้นการขาย"), QStringLiteral("productListEmpty"), m_content));
    column->addWidget(m_content, 1);

    PaginationControls::Options options;
    options.showLabels = false;
    m_paging = new PaginationControls(options, tab);
    m_paging->setObjectName(QStringLiteral("productPaging"));
    connect(m_paging, &PaginationControls::pageChanged, this, [this](int page) {
        m_currentPage = page;
        run(loadProducts());
    });
    connect(m_paging, &PaginationControls::itemsPerPageChanged, this, [this](int size) {
        m_pageSize = size;
        m_currentPage = 1;
        run(loadProducts());
    });
    column->addWidget(m_paging);
    return tab;
}

void ProductListScreen::placeFilters()
{
    m_filterGrid->removeWidget(m_searchField);
    m_filterGrid->removeWidget(m_categoryBox);
    m_filterGrid->removeWidget(m_statusBox);
    for (int c = 0; c < 4; ++c)
        m_filterGrid->setColumnStretch(c, 0);
    if (m_wide) {
        m_filterGrid->addWidget(m_searchField, 0, 0, 1, 2);
        m_filterGrid->addWidget(m_categoryBox, 0, 2);
        m_filterGrid->addWidget(m_statusBox, 0, 3);
        for (int c = 0; c < 4; ++c)
            m_filterGrid->setColumnStretch(c, 1);
    } else {
        m_filterGrid->addWidget(m_searchField, 0, 0, 1, 2);
        m_filterGrid->addWidget(m_categoryBox, 1, 0);
        m_filterGrid->addWidget(m_statusBox, 1, 1);
        m_filterGrid->setColumnStretch(0, 1);
        m_filterGrid->setColumnStretch(1, 1);
    }
}

void ProductListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= 600;
    if (wide != m_wide) {
        m_wide = wide;
        placeFilters();
    }
    m_addAnchor->place();
}

void ProductListScreen::refreshContent()
{
    if (m_loading)
        m_content->setCurrentIndex(LoadingPage);
    else if (m_error) {
        m_errorLabel->setText(*m_error);
        m_content->setCurrentIndex(ErrorPage);
    } else if (!m_products.isEmpty())
        m_content->setCurrentIndex(ListPage);
    else
        m_content->setCurrentIndex(EmptyPage);
    m_paging->setVisible(!m_loading && !m_products.isEmpty());
    m_paging->setValues(m_currentPage, m_totalPages, m_totalRecords, m_pageSize);
    m_downloadButton->setEnabled(!m_downloading);
    m_downloadButton->setIcon(
        CustomIcons::materialIcon(m_downloading ? QStringLiteral("hourglass_top") : QStringLiteral("download"),
            AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    refreshSelectionViews();
}

void ProductListScreen::refreshSelectionViews()
{
    m_bulkBar->setVisible(!m_selection.isEmpty());
    m_bulkCount->setText(QStringLiteral("เลือกแล้ว ") + QString::number(m_selection.size()) + QStringLiteral(" รายการ"));
    m_bulkCancel->setEnabled(!m_bulkProcessing);
    m_bulkButton->setEnabled(!m_bulkProcessing);
    m_bulkButton->setText(m_bulkProcessing ? QStringLiteral("กำลังดำเนินการ...") : QStringLiteral("ปิดใช้งานสินค้าที่เลือก"));
    m_selectAll->setChecked(m_selection.coversPage(m_products));
    m_selectAll->setText(m_selection.headerLabel(m_products));
    m_model->selectionChanged();
}

void ProductListScreen::onSearchChanged()
{
    m_searchText = m_searchField->text().trimmed();
    m_currentPage = 1;
    run(loadProducts());
}

void ProductListScreen::onProductPicked(qint64 id, bool picked)
{
    m_selection.set(id, picked);
    refreshSelectionViews();
}

QStringList ProductListScreen::rowActions(const Product &product) const
{
    QStringList actions { QStringLiteral("edit") };
    if (m_settings.showBom() && product.productType == Product::kBom)
        actions << QStringLiteral("bom");
    actions << QStringLiteral("toggle");
    return actions;
}

void ProductListScreen::runRowAction(const Product &product, const QString &action)
{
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
    if (!index.isValid() || index.row() >= m_products.size() || index.column() == ProductListModel::SelectColumn)
        return;
    const Product product = m_products.at(index.row());
    if (index.column() != ProductListModel::MenuColumn) {
        runRowAction(product, QStringLiteral("edit"));
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("productRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &action : rowActions(product)) {
        QAction *entry = nullptr;
        if (action == u"edit")
            entry = menu->addAction(icon(QStringLiteral("edit")), QStringLiteral("แก้ไข"));
        else if (action == u"bom")
            entry = menu->addAction(
                icon(QStringLiteral("account_tree"), AppTheme::kAccentPurple), QStringLiteral("จัดการสูตรวัตถุดิบ"));
        else
            entry = menu->addAction(
                icon(product.isActive ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                    product.isActive ? AppTheme::kWarning : AppTheme::kSuccess),
                product.isActive ? QStringLiteral("ปิดใช้งาน") : QStringLiteral("เปิดใช้งาน"));
        entry->setData(action);
    }
    connect(menu, &QMenu::triggered, this,
        [this, product](QAction *chosen) { runRowAction(product, chosen->data().toString()); });
    menu->popup(m_view->viewport()->mapToGlobal(m_view->visualRect(index).center()));
}

QCoro::Task<void> ProductListScreen::loadProducts()
{
    const QPointer<ProductListScreen> alive(this);
    m_loading = true;
    m_error.reset();
    refreshContent();
    try {
        const PaginationResponse<Product> page = co_await m_productProvider.getProducts(
            m_currentPage, m_pageSize, m_categoryId, productlist::isActiveOf(m_filter), m_searchText);
        if (!alive)
            co_return;
        m_products = productlist::visibleProducts(page.data());
        m_totalRecords = page.pagination().total();
        m_totalPages = page.pagination().totalPages();
        m_currentPage = page.pagination().currentPage();
        m_loading = false;
        m_error.reset();
    } catch (...) {
        if (!alive)
            co_return;
        m_loading = false;
        m_error = QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + failure(std::current_exception());
        m_products.clear();
    }
    const bool loaded = !m_error;
    m_model->setProducts(m_products);
    ++m_loadCount;
    refreshContent();
    if (loaded)
        run(updateScaleMapFile());
}

QCoro::Task<void> ProductListScreen::updateScaleMapFile()
{
    const std::optional<QString> address = m_settings.labelScaleIp();
    if (!ScaleService::isScaleAvailable(address)) {
        kLog.info(QStringLiteral("Scale IP not configured or disabled (") + address.value_or(QStringLiteral("null"))
            + QStringLiteral(") - skip map.txt update"));
        co_return;
    }
    kLog.info(QStringLiteral("🔄 Updating map.txt for scale IP: ") + *address);
    try {
        // Every product type: the scale service keeps only the weighed ones.
        const PaginationResponse<Product> all = co_await m_productProvider.getProducts(1, 10000);
        const int written = co_await ScaleService().updateMapFileFromProducts(all.data());
        kLog.info(
            QStringLiteral("✅ Updated map.txt with ") + QString::number(written) + QStringLiteral(" weight products"));
    } catch (...) {
        kLog.warning(QStringLiteral("Failed to update map.txt: ") + failure(std::current_exception()));
    }
}

QCoro::Task<void> ProductListScreen::loadCategories()
{
    const QPointer<ProductListScreen> alive(this);
    co_await m_categoryProvider.loadCategories(); // never fails: a failure leaves an empty list
    if (!alive)
        co_return;
    m_categories = m_categoryProvider.categories();
    if (m_categories.isEmpty())
        kLog.warning(QStringLiteral("Failed to load categories: no categories"));
    while (m_categoryBox->count() > 1)
        m_categoryBox->removeItem(1);
    for (const Category &category : std::as_const(m_categories))
        m_categoryBox->addItem(category.name, category.id);
    if (m_categoryId) {
        const int index = m_categoryBox->findData(*m_categoryId);
        m_categoryBox->setCurrentIndex(std::max(0, index));
    }
}

QCoro::Task<void> ProductListScreen::bulkDeactivateProducts()
{
    if (m_selection.isEmpty())
        co_return;
    const QPointer<ProductListScreen> alive(this);
    productkit::Question question;
    question.objectName = QStringLiteral("productBulkDialog");
    question.title = QStringLiteral("ยืนยันการปิดใช้งานสินค้า");
    question.text = QStringLiteral("คุณต้องการปิดใช้งานสินค้าที่เลือก ") + QString::number(m_selection.size())
        + QStringLiteral(" รายการ หรือไม่?");
    question.notice = QStringLiteral("สินค้าที่ปิดใช้งานจะไม่แสดงในหน้า POS");
    question.confirmLabel = QStringLiteral("ปิดใช้งาน");
    question.confirmVariant = QStringLiteral("warning");
    const bool yes = co_await productkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    m_bulkProcessing = true;
    refreshSelectionViews();
    try {
        const QJsonObject answer = co_await m_service.bulkUpdateStatus(m_selection.ids());
        if (!alive)
            co_return;
        showSnack(this, productlist::bulkDeactivateMessage(answer), Kind::Success);
        m_selection.clear();
        run(loadProducts());
    } catch (...) {
        if (!alive)
            co_return;
        showSnack(
            this, QStringLiteral("เกิดข้อผิดพลาดในการปิดใช้งานสินค้า: ") + failure(std::current_exception()), Kind::Error);
    }
    m_bulkProcessing = false;
    refreshSelectionViews();
}

QCoro::Task<void> ProductListScreen::toggleProductActive(Product product)
{
    const QPointer<ProductListScreen> alive(this);
    const QString action = product.isActive ? QStringLiteral("ปิดใช้งาน") : QStringLiteral("เปิดใช้งาน");
    productkit::Question question;
    question.objectName = QStringLiteral("productToggleDialog");
    question.title = QStringLiteral("ยืนยันการ") + action;
    question.text
        = QStringLiteral("คุณต้องการ") + action + QStringLiteral("สินค้า \"") + product.name + QStringLiteral("\" หรือไม่?");
    question.confirmLabel = action;
    question.confirmVariant = product.isActive ? QStringLiteral("warning") : QStringLiteral("success");
    const bool yes = co_await productkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    try {
        co_await m_productProvider.updateProduct(product.id, product.copyWith(!product.isActive, core::Clock::now()));
        if (!alive)
            co_return;
        showSnack(this, action + QStringLiteral("สินค้าเรียบร้อยแล้ว"), Kind::Success);
        co_await loadProducts();
    } catch (...) {
        if (alive)
            showSnack(this,
                QStringLiteral("เกิดข้อผิดพลาดในการ") + action + QStringLiteral("สินค้า: ")
                    + failure(std::current_exception()),
                Kind::Error);
    }
}

QCoro::Task<void> ProductListScreen::downloadProductsExcel()
{
    const QPointer<ProductListScreen> alive(this);
    m_downloading = true;
    refreshContent();
    try {
        const ProductWorkbook workbook = co_await m_service.downloadProductsExcel();
        const QString path
            = downloadfiles::saveToDownloads(workbook.bytes, workbook.fileName, QStringLiteral("products_export.xlsx"));
        kLog.success(QStringLiteral("Products Excel downloaded: ") + path);
        if (alive)
            showSnack(this, QStringLiteral("ดาวน์โหลดไฟล์สำเร็จ: ") + QFileInfo(path).fileName(), Kind::Success);
    } catch (...) {
        const QString text = failure(std::current_exception());
        kLog.failure(QStringLiteral("Download failed: ") + text);
        if (alive)
            showSnack(this, QStringLiteral("เกิดข้อผิดพลาดในการดาวน์โหลด: ") + text, Kind::Error);
    }
    if (!alive)
        co_return;
    m_downloading = false;
    refreshContent();
}

QCoro::Task<void> ProductListScreen::openForm(std::optional<Product> product)
{
    const QPointer<ProductListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const QVariant saved = co_await nav->pushForResult(new ProductFormScreen(m_scope, product));
    if (alive && saved.toBool())
        co_await loadProducts();
}
