/*
 * Shows the stock report in two tabs, products and product groups, under a card of filters. The
 * controls only pass the user's choices to m_state or to the report provider it holds. The answers
 * come back by two signals: the page state's changed refills the pickers through refreshPickers(),
 * and the provider's changed redraws both tabs through refresh(). Each tab is a stack of faces, of
 * which the refresh methods show one: loading, failed, empty or report. Product details and the
 * download run as coroutines that check, after their wait, that the page still exists.
 */
#include "screens/stock/stock_report_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/category_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "screens/selling/product_stock_levels_dialog.h"
#include "screens/stock/stock_look.h"
#include "screens/stock/stock_page_look.h"
#include "screens/stock/stock_report_table_model.h"
#include "screens/stock/stock_report_texts.h"
#include "screens/stock/stock_report_views.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/stock_widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;

namespace {

const QString kOwner = QStringLiteral("StockReportScreen");

// The values are page indexes in both face stacks, so buildProductsTab() and buildGroupsTab() must
// add their pages in this order: spinner, failure, notice, report.
enum Face { kLoading, kFailed, kEmpty, kReport };
// Every location's lines (up to the whole catalogue) scroll inside a table this high.
constexpr int kGroupedTableHeight = 560;

QWidget *labelled(const QString &label, QWidget *control, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGapSmall);
    if (!label.isEmpty())
        column->addWidget(detailkit::line(label, QStringLiteral("fieldLabel"), box));
    column->addWidget(control);
    return box;
}

} // namespace

StockReportScreen::StockReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<StockReportProvider>(), scope.get<StockLocationProvider>(), scope.get<CategoryProvider>())
{
    setObjectName(QStringLiteral("StockReportScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("รายงานสต็อก"));
    listpage::addMenus(m_scaffold, this);
    m_download = m_scaffold->addAction(QStringLiteral("file_download"), QStringLiteral("ดาวน์โหลดรายงาน Excel"));
    m_download->setObjectName(QStringLiteral("stockReportDownload"));
    connect(m_download, &QToolButton::clicked, this, [this] { run(_downloadReport()); });
    QToolButton *reload = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรชข้อมูล"));
    reload->setObjectName(QStringLiteral("stockReportRefresh"));
    connect(reload, &QToolButton::clicked, this, [this] { run(m_state.refresh()); });

    QVBoxLayout *body = m_scaffold->bodyLayout();
    // The builders hang their widgets on the scaffold's body and read m_state, so the scaffold has
    // to be set before they are called.
    body->addWidget(buildFilterCard());
    m_tabs = new QTabBar(m_scaffold->body());
    m_tabs->setObjectName(QStringLiteral("stockReportTabs"));
    m_tabs->addTab(QStringLiteral("สินค้าธรรมดา"));
    m_tabs->addTab(QStringLiteral("กลุ่มสินค้า"));
    m_tabs->setExpanding(true);
    body->addWidget(m_tabs);
    m_tabPages = new QStackedWidget(m_scaffold->body());
    m_tabPages->addWidget(buildProductsTab());
    m_tabPages->addWidget(buildGroupsTab());
    body->addWidget(m_tabPages, 1);
    // The tab's index serves both as page index and as StockReportPageState::Tab, so the tabs, the
    // pages and that enum must keep one order. Connecting after the tabs are added matters as
    // well: QTabBar emits currentChanged for its first tab, which would otherwise call changeTab()
    // during construction.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        m_tabPages->setCurrentIndex(tab);
        run(m_state.changeTab(StockReportPageState::Tab(tab)));
    });

    // The two signals are kept apart so that a change in the report, such as a typed letter, does
    // not refill the combo boxes.
    connect(&m_state, &StockReportPageState::changed, this, &StockReportScreen::refreshPickers);
    connect(&m_state.report(), &StockReportProvider::changed, this, &StockReportScreen::refresh);
    // Draws both halves once from the state as it stands; the first loading starts after a frame.
    refreshPickers();
    refresh();
    core::afterFrame(this, [this] { run(m_state.open()); });
}

StockReportScreen::~StockReportScreen() = default;

void StockReportScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Creates the filter controls once and stores them for arrangeFilters(), which alone decides where
// they stand in the grid.
QWidget *StockReportScreen::buildFilterCard()
{
    auto *card = new QFrame(m_scaffold->body());
    card->setObjectName(QStringLiteral("stockReportFilters"));
    QVBoxLayout *column = cardkit::column(card, AppTheme::kGap);
    auto *head = new QHBoxLayout;
    head->addWidget(detailkit::line(QStringLiteral("ตัวกรองข้อมูล"), QStringLiteral("subtitle"), card), 1);
    auto *clear = new QPushButton(QStringLiteral("ล้างตัวกรอง"), card);
    clear->setObjectName(QStringLiteral("stockReportClearFilters"));
    AppTheme::setVariant(clear, QStringLiteral("text"));
    connect(clear, &QPushButton::clicked, this, [this] {
        // Neither refresh method writes to the search box, so it is emptied here. clear() does not
        // emit textEdited and so does not reach setSearchKeyword(); the filters themselves are
        // left to clearFilters().
        m_search->clear();
        run(m_state.clearFilters());
    });
    head->addWidget(clear);
    m_filterArrow = new QToolButton(card);
    AppTheme::setVariant(m_filterArrow, QStringLiteral("icon"));
    m_filterArrow->setObjectName(QStringLiteral("stockReportFilterToggle"));
    m_filterArrow->setAutoRaise(true);
    // Only the flag changes here. refreshPickers() reads it to show or hide the filter body and to
    // turn the arrow.
    connect(m_filterArrow, &QToolButton::clicked, this, [this] { m_state.setFilterOpen(!m_state.isFilterOpen()); });
    head->addWidget(m_filterArrow);
    column->addLayout(head);

    m_filterBody = new QWidget(card);
    m_filterGrid = new QGridLayout(m_filterBody);
    m_filterGrid->setContentsMargins(0, 0, 0, 0);
    m_filterGrid->setColumnStretch(0, 1);
    m_filterGrid->setColumnStretch(1, 1);
    m_location = new QComboBox(m_filterBody);
    m_location->setObjectName(QStringLiteral("stockReportLocation"));
    m_location->setPlaceholderText(QStringLiteral("เลือก Stock Location"));
    // `activated` is sent for the user's picks only, so refreshPickers() can clear and refill the
    // box without choosing a location.
    connect(m_location, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_location->itemData(index);
        run(m_state.chooseLocation(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt));
    });
    m_category = new QComboBox(m_filterBody);
    m_category->setObjectName(QStringLiteral("stockReportCategory"));
    m_category->setPlaceholderText(QStringLiteral("เลือกหมวดหมู่ (ทั้งหมด)"));
    // The entry for all categories has no data, which becomes an empty value here.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_category->itemData(index);
        run(m_state.chooseCategory(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt));
    });
    m_search = stocklook::searchEntry(m_state.report().searchKeyword(), QStringLiteral("ค้นหาชื่อสินค้าหรือ Barcode"),
        QStringLiteral("stockReportSearch"), m_filterBody);
    // Reacts to typing alone, not to text set by code.
    connect(m_search, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_state.report().setSearchKeyword(text); });
    m_status = new QComboBox(m_filterBody);
    m_status->setObjectName(QStringLiteral("stockReportStatus"));
    // Has no data and has to stay first: refresh() selects index 0 when no status filter is set.
    m_status->addItem(QStringLiteral("ทั้งหมด"));
    // The status key is stored as item data while its label is shown, so the provider gets the key
    // and refresh() can find the entry by it.
    for (const QString &status : { QStringLiteral("normal"), QStringLiteral("low_stock"),
             QStringLiteral("out_of_stock"), QStringLiteral("over_stock") })
        m_status->addItem(stockreport::statusLook(status).label, status);
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QVariant status = m_status->itemData(index);
        run(m_state.report().setStockStatusFilter(
            status.isValid() ? std::optional<QString>(status.toString()) : std::nullopt));
    });
    // The position in this array sets the place in the grid: when wide, 0 and 1 share the first
    // row and 2 and 3 the second; when narrow, they stand one under another.
    m_filterControls[0] = labelled(QStringLiteral("Stock Location"), m_location, m_filterBody);
    m_filterControls[1] = labelled(QStringLiteral("หมวดหมู่"), m_category, m_filterBody);
    m_filterControls[2] = labelled(QString(), m_search, m_filterBody);
    m_filterControls[3] = labelled(QStringLiteral("สถานะสต็อก"), m_status, m_filterBody);
    m_wideFilters = false;
    arrangeFilters();
    column->addWidget(m_filterBody);
    return card;
}

// Places the four controls in two columns or in one, depending on the filter body's width. A body
// that is not visible counts as wide, so the arrangement made during construction uses two
// columns.
void StockReportScreen::arrangeFilters()
{
    const bool wide = m_filterBody->width() >= 600 || !m_filterBody->isVisible();
    // Resizing calls this often, so nothing moves while the form stays the same. The count forces
    // the first arrangement, when the grid is still empty.
    if (wide == m_wideFilters && m_filterGrid->count() == 4)
        return;
    m_wideFilters = wide;
    // Takes the controls out of the grid without deleting them; they remain children of the filter
    // body.
    for (QWidget *control : m_filterControls)
        m_filterGrid->removeWidget(control);
    for (int i = 0; i < 4; ++i) {
        // For i = 2 this gives row 1, column 0, and for i = 3 row 1, column 1.
        if (wide)
            m_filterGrid->addWidget(m_filterControls[i], i / 2, i % 2);
        else
            m_filterGrid->addWidget(m_filterControls[i], i, 0);
    }
}

void StockReportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeFilters();
}

// Builds the products tab empty. refreshProducts() later fills the head, the table and the paging
// bar, and picks the face to show.
QWidget *StockReportScreen::buildProductsTab()
{
    m_productFaces = new QStackedWidget(m_scaffold->body());
    m_productFaces->setObjectName(QStringLiteral("stockReportProducts"));
    listpage::addSpinnerPage(m_productFaces);
    QPushButton *retry = nullptr;
    m_productError = stockpage::addFailureFace(
        m_productFaces, QString(), QStringLiteral("stockReportError"), QStringLiteral("ลองใหม่"), &retry);
    connect(retry, &QPushButton::clicked, this, [this] { run(m_state.refresh()); });
    // The text is left empty because it depends on whether a location is chosen; refreshProducts()
    // sets it.
    m_productEmpty = stockpage::addNoticeFace(m_productFaces, QStringLiteral("inventory"), AppTheme::kTextHint,
        QString(), QStringLiteral("stockReportEmpty"));

    // The report scrolls as one page; a location's page of lines stands whole in it, every
    // location's lines scroll in their own table.
    auto *scroll = new QScrollArea(m_productFaces);
    scroll->setObjectName(QStringLiteral("stockReportScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *report = new QWidget(scroll);
    scroll->setWidget(report);
    auto *column = new QVBoxLayout(report);
    column->setContentsMargins(0, AppTheme::kGap, 0, 0);
    // Holds the summary cards, which are thrown away and rebuilt at each refresh, while the table
    // beneath them stays.
    m_reportHead = new QVBoxLayout;
    column->addLayout(m_reportHead);
    m_tableEmpty = detailkit::plain(QString(), QStringLiteral("empty"), report);
    m_tableEmpty->setObjectName(QStringLiteral("stockReportTableEmpty"));
    m_tableEmpty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_tableEmpty);
    // setModel() does not take ownership, so the model gets the page as its parent.
    m_model = new StockReportTableModel(this);
    m_table = new QTableView(report);
    m_table->setObjectName(QStringLiteral("stockReportTable"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->hide();
    // Rows of one fixed height let refreshProducts() work out the table's height from the number
    // of rows alone.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(52);
    QHeaderView *columns = m_table->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Stretch);
    // A row for which the model returns no product opens nothing.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (const std::optional<StockLocationProduct> product = m_model->productAt(index.row()))
            run(_showProductDetails(*product));
    });
    column->addWidget(m_table);

    m_pageControls = new QFrame(report);
    m_pageControls->setObjectName(QStringLiteral("stockReportPaging"));
    AppTheme::setVariant(m_pageControls, QStringLiteral("card"));
    auto *paging = new QHBoxLayout(m_pageControls);
    m_previous = new QToolButton(m_pageControls);
    AppTheme::setVariant(m_previous, QStringLiteral("icon"));
    m_previous->setObjectName(QStringLiteral("stockReportPrevious"));
    m_previous->setIcon(QIcon(
        CustomIcons::materialIcon(QStringLiteral("chevron_left"), AppTheme::kBarIconSize, QColor(AppTheme::kText))));
    connect(m_previous, &QToolButton::clicked, this, [this] { run(m_state.report().previousPage()); });
    m_pageText = detailkit::line(QString(), QString(), m_pageControls);
    m_pageText->setObjectName(QStringLiteral("stockReportPageText"));
    m_next = new QToolButton(m_pageControls);
    AppTheme::setVariant(m_next, QStringLiteral("icon"));
    m_next->setObjectName(QStringLiteral("stockReportNext"));
    m_next->setIcon(QIcon(
        CustomIcons::materialIcon(QStringLiteral("chevron_right"), AppTheme::kBarIconSize, QColor(AppTheme::kText))));
    connect(m_next, &QToolButton::clicked, this, [this] { run(m_state.report().nextPage()); });
    paging->addWidget(m_previous);
    paging->addStretch(1);
    paging->addWidget(m_pageText);
    paging->addStretch(1);
    paging->addWidget(m_next);
    column->addWidget(m_pageControls);
    column->addStretch(1);
    // Added last, which makes it page kReport.
    m_productFaces->addWidget(scroll);
    return m_productFaces;
}

// Follows the same order of faces as the products tab. Its failure face asks for no retry button,
// and its notice has no icon, so the colour 0 is not used.
QWidget *StockReportScreen::buildGroupsTab()
{
    m_groupFaces = new QStackedWidget(m_scaffold->body());
    m_groupFaces->setObjectName(QStringLiteral("stockReportGroups"));
    listpage::addSpinnerPage(m_groupFaces);
    m_groupError = stockpage::addFailureFace(m_groupFaces, QString(), QStringLiteral("stockGroupError"));
    stockpage::addNoticeFace(
        m_groupFaces, QString(), 0, QStringLiteral("ไม่พบข้อมูล กลุ่มสินค้า"), QStringLiteral("stockGroupEmpty"));
    listpage::RowsArea rows = listpage::makeRowsArea(m_groupFaces);
    m_groupList = rows.rows;
    m_groupList->setObjectName(QStringLiteral("groupsList"));
    m_groupLayout = rows.layout;
    m_groupFaces->addWidget(rows.scroll);
    return m_groupFaces;
}

// Rebuilds both boxes from the state on each change. Clearing a box loses its selection, so the
// chosen entry is looked up again by id afterwards.
void StockReportScreen::refreshPickers()
{
    m_location->clear();
    for (const SimpleStockLocation &location : m_state.locationOptions())
        m_location->addItem(StockReportPageState::optionText(location), QVariant::fromValue<qint64>(location.id));
    const std::optional<qint64> chosen = m_state.selectedLocation();
    // Index -1 shows the placeholder, both when no location is chosen and when the chosen id is
    // not among the entries, since findData() then returns -1.
    m_location->setCurrentIndex(chosen ? m_location->findData(QVariant::fromValue<qint64>(*chosen)) : -1);
    m_category->clear();
    m_category->addItem(QStringLiteral("ทั้งหมด"));
    for (const Category &category : m_state.categories())
        m_category->addItem(category.name, QVariant::fromValue<qint64>(category.id));
    const std::optional<qint64> category = m_state.selectedCategory();
    // Without a category the placeholder is shown, not the first entry, although both stand for
    // all categories.
    m_category->setCurrentIndex(category ? m_category->findData(QVariant::fromValue<qint64>(*category)) : -1);
    // The report is downloaded for one location, so the button waits for a choice;
    // _downloadReport() tests the same condition.
    m_download->setEnabled(chosen.has_value());
    const bool open = m_state.isFilterOpen();
    m_filterBody->setVisible(open);
    m_filterArrow->setIcon(
        QIcon(CustomIcons::materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
            AppTheme::kBarIconSize, QColor(AppTheme::kTextMedium))));
}

// Setting the status here does not emit activated, so the provider's own notification does not
// lead back to setStockStatusFilter().
void StockReportScreen::refresh()
{
    const StockReportProvider &report = m_state.report();
    const std::optional<QString> status = report.stockStatusFilter();
    m_status->setCurrentIndex(status ? m_status->findData(*status) : 0);
    refreshProducts();
    refreshGroups();
}

// Picks one face for the products tab. Loading is tested before the error and the error before the
// data, so an error is not shown while a load is running.
void StockReportScreen::refreshProducts()
{
    const StockReportProvider &report = m_state.report();
    const bool located = m_state.selectedLocation().has_value();
    if (report.isLoading()) {
        m_productFaces->setCurrentIndex(kLoading);
        return;
    }
    if (report.error()) {
        m_productError->setText(*report.error());
        m_productFaces->setCurrentIndex(kFailed);
        return;
    }
    // Each form needs its own report. With a location chosen but only the report for all locations
    // at hand, neither form applies and the notice face is shown.
    const bool locationForm = located && report.stockLocationReport();
    const bool allForm = !located && report.allStockReport();
    if (!locationForm && !allForm) {
        m_productEmpty->setText(
            located ? QStringLiteral("กรุณาเลือก Stock Location") : QStringLiteral("ไม่พบข้อมูลรายงานสต็อก"));
        m_productFaces->setCurrentIndex(kEmpty);
        return;
    }
    listpage::clearLayout(m_reportHead);
    // The table keeps its spans when the rows change. Spans left from the grouped form would merge
    // cells of ordinary product rows in the location form.
    m_table->clearSpans();
    if (locationForm) {
        const StockLocationReport &location = *report.stockLocationReport();
        auto *card = new QFrame(m_productFaces);
        card->setObjectName(QStringLiteral("stockReportLocationCard"));
        QVBoxLayout *column = cardkit::column(card, AppTheme::kGapSmall);
        QLabel *name = detailkit::plain(location.locationName, QStringLiteral("title"), card);
        name->setObjectName(QStringLiteral("stockReportLocationName"));
        column->addWidget(name);
        if (!location.locationDescription.isEmpty())
            column->addWidget(detailkit::plain(location.locationDescription, QStringLiteral("muted"), card));
        m_reportHead->addWidget(card);
        m_reportHead->addWidget(new StockSummaryCard(QStringLiteral("สรุปข้อมูล ") + location.locationName,
            stockreport::locationSummary(location), StockSummaryCard::QuantityForm::real, m_productFaces));
        m_model->setProducts(report.filteredProducts());
        // The model no longer holds the grouped lines, so their generation is forgotten.
        // Otherwise, leaving generation 7 for a location and returning while it is still 7 would
        // skip setGrouped() and show the location's products as the grouped report.
        m_groupedGeneration.reset();
        m_tableEmpty->setText(QStringLiteral("ไม่พบสินค้าตามเงื่อนไขที่เลือก"));
        // A location report without pagination hides the paging bar, and its buttons and text are
        // then left untouched.
        m_pageControls->setVisible(location.pagination.has_value());
        if (location.pagination) {
            const Pagination &page = *location.pagination;
            m_previous->setEnabled(page.hasPrevious());
            m_next->setEnabled(page.hasNext());
            m_pageText->setText(stockreport::pageLine(page.currentPage(), page.totalPages(), page.total()));
        }
    } else {
        m_reportHead->addWidget(new StockSummaryCard(QStringLiteral("สรุปข้อมูลทั้งหมด"), report.filteredSummary(),
            StockSummaryCard::QuantityForm::integerWhenEmpty, m_productFaces));
        // Set again only when the filtered lines changed: the provider notifies for every letter
        // typed and every load step, and two locations may hold a million lines each.
        if (m_groupedGeneration != report.filteredGeneration()) {
            m_model->setGrouped(
                report.allStockReport()->locations, report.filteredByLocation(), report.filteredTotals());
            m_groupedGeneration = report.filteredGeneration();
        }
        // Runs even when the model was not refilled, because the spans were cleared above. Each
        // group row becomes one cell across all columns.
        for (const int row : m_model->groupRows())
            m_table->setSpan(row, 0, 1, m_model->columnCount());
        m_tableEmpty->setText(QStringLiteral("ไม่พบข้อมูลสินค้า"));
        m_pageControls->setVisible(false);
    }
    // Counts products, not rows, so group rows alone do not keep an empty table on screen.
    const bool empty = m_model->productCount() == 0;
    m_tableEmpty->setVisible(empty);
    m_table->setVisible(!empty);
    if (locationForm) {
        m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Makes the table exactly as high as its content, so that only the outer page scrolls.
        // With a header of 30, 10 rows of 52 and a frame of 1, that is 30 + 520 + 2 = 552.
        m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height()
            + m_table->verticalHeader()->defaultSectionSize() * m_model->rowCount() + 2 * m_table->frameWidth());
    } else {
        m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The grouped form can be very long. At a fixed height the view scrolls by itself and
        // draws only the rows in sight.
        m_table->setFixedHeight(kGroupedTableHeight);
    }
    // Switches last, once the head, the table and the paging bar all match the new data.
    m_productFaces->setCurrentIndex(kReport);
}

// Tests loading, error and emptiness in the same order as refreshProducts(), but looks only at the
// filtered groups. The old cards stay in the hidden face until there are new ones to replace them.
void StockReportScreen::refreshGroups()
{
    const StockReportProvider &report = m_state.report();
    if (report.isLoading()) {
        m_groupFaces->setCurrentIndex(kLoading);
        return;
    }
    if (report.error()) {
        m_groupError->setText(*report.error());
        m_groupFaces->setCurrentIndex(kFailed);
        return;
    }
    if (report.filteredProductGroups().isEmpty()) {
        m_groupFaces->setCurrentIndex(kEmpty);
        return;
    }
    listpage::clearLayout(m_groupLayout);
    m_groupLayout->addWidget(stockreportviews::groupSummaryCard(report.filteredProductGroupSummary(), m_groupList));
    for (const ProductGroupStockItem &group : report.filteredProductGroups())
        m_groupLayout->addWidget(stockreportviews::groupCard(group, m_groupList));
    // Keeps the cards at the top when they do not fill the area.
    m_groupLayout->addStretch(1);
    m_groupFaces->setCurrentIndex(kReport);
}

// Shows what is known about a product: its stock levels, the failure to fetch them, or its own
// data from the report. The product is taken by value because the model may be refilled during the
// wait.
QCoro::Task<void> StockReportScreen::_showProductDetails(StockLocationProduct product)
{
    const QPointer<StockReportScreen> alive(this);
    QPointer<QDialog> progress;
    // A QCoro task starts running when it is created, so an answer that needs no wait is ready
    // here already and no progress dialog flashes up.
    QCoro::Task<StockReportPageState::Details> asking = m_state.productDetails(product);
    if (!asking.isReady())
        progress = detailkit::openProgress(this, QStringLiteral("stockReportDetailsProgress"));
    const StockReportPageState::Details details = co_await std::move(asking);
    if (!alive || details.dropped)
        co_return;
    // The QPointer is null when no dialog was opened, or when it has been destroyed in the
    // meantime.
    if (progress)
        progress->deleteLater();
    if (details.stockLevels) {
        auto *levels = new ProductStockLevelsDialog(*details.stockLevels, this);
        // open() returns at once and nothing here keeps the pointer, so the dialog has to delete
        // itself when closed.
        levels->setAttribute(Qt::WA_DeleteOnClose);
        levels->open();
    } else if (details.failure) {
        questionkit::Question alert;
        alert.objectName = QStringLiteral("stockReportDetailsFailure");
        alert.title = QStringLiteral("เกิดข้อผิดพลาด");
        alert.text = QStringLiteral("ไม่สามารถดึงข้อมูลสินค้าได้: ") + *details.failure;
        // Nothing is being asked: the cancel label is emptied and the answer is not used.
        alert.cancelLabel.clear();
        alert.confirmLabel = QStringLiteral("ปิด");
        alert.confirmVariant.clear();
        co_await questionkit::ask(this, alert);
    } else {
        // Neither levels nor a failure came back, so the dialog is built from the product that was
        // clicked.
        detailkit::showCentred(stockreportviews::productDetailsDialog(product, this));
    }
}

// Saves the chosen location's report and tells the user how it ended.
QCoro::Task<void> StockReportScreen::_downloadReport()
{
    using Ending = StockReportPageState::Download::Ending;
    if (!m_state.selectedLocation())
        co_return;
    const QPointer<StockReportScreen> alive(this);
    QPointer<QDialog> progress = detailkit::openProgress(
        this, QStringLiteral("stockReportDownloading"), QStringLiteral("กำลังดาวน์โหลดรายงาน..."));
    const StockReportPageState::Download outcome = co_await m_state.download();
    if (!alive || outcome.ending == Ending::dropped)
        co_return;
    if (progress)
        progress->deleteLater();
    // On success outcome.text goes on the line under the success message; with any other ending it
    // is the whole message.
    if (outcome.ending == Ending::saved)
        core::showSnack(this, QStringLiteral("บันทึกไฟล์สำเร็จ\n") + outcome.text, Kind::Success);
    else
        core::showSnack(this, outcome.text, Kind::Error);
}
