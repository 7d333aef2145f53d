/*
 * Builds the modal stock browser and keeps it in step with a StockViewState and the shared
 * providers behind it. Taps and typing go one way, into the view state, mostly as detached
 * coroutines. Change signals come back the other way, and the rebuild methods then refill the
 * widgets from the current provider data, so the widgets keep no stock figures of their own. A
 * tapped product takes a separate path: its levels are awaited behind a small progress dialog and
 * then shown in an alert. Because the dialog deletes itself on close, code that resumes after a
 * wait must first check that it still exists.
 */
#include "screens/selling/stock_view_dialog.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "models/stock/stock_location.h"
#include "providers/products/category_provider.h"
#include "providers/selling/stock_view_state.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/stock_view_texts.h"
#include "widgets/busy_indicator.h"
#include "widgets/shift_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Item data role holding the group id on a group's heading row. Rows without it, such as variant
// lines and the placeholder, are ignored when tapped.
constexpr int kGroupRole = Qt::UserRole + 1;

QString context()
{
    return QStringLiteral("StockViewDialog");
}

// The layout's addWidget moves the field from its former parent into the new box, so the box owns
// it from then on and a caller places the box, not the field.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGapSmall);
    column->addWidget(shiftui::label(label, QStringLiteral("fieldLabel"), box));
    column->addWidget(field);
    return box;
}

// A small modal with a centred progress indicator, which a tap outside does not close.
QDialog *progressDialog(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("stockLevelsProgress"));
    dialog->setModal(true);
    // The dialog is freed once closed, so whoever keeps the pointer needs a guarded one. The
    // caller also has to open it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 32, dialog), 0, Qt::AlignCenter);
    return dialog;
}

} // namespace

// The view state is a child of the dialog and dies with it, while the three providers belong to
// the scope and are only borrowed.
StockViewDialog::StockViewDialog(core::AppScope &scope, QWidget *parent)
    : QDialog(parent)
    , m_viewState(new StockViewState(
          scope.get<StockLocationProvider>(), scope.get<StockReportProvider>(), scope.get<CategoryProvider>(), this))
{
    setObjectName(QStringLiteral("StockViewDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("ดูสต็อกสินค้า"));
    // The size follows the parent's window, then the primary screen, then a fixed 1280 by 800 when
    // there is neither. That last case gives a dialog of 1152 by 680 and the wide layout, since
    // 1280 is greater than 800.
    const QWidget *window = parent ? parent->window() : nullptr;
    const QSize area = window
        ? window->size()
        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableSize() : QSize(1280, 800));
    resize(int(area.width() * 0.9), int(area.height() * 0.85));
    const bool wide = area.width() > area.height();

    core::DialogFrame frame(this, QStringLiteral("ดูสต็อกสินค้า"));
    frame.setIcon(QStringLiteral("inventory_2"), QColor(AppTheme::kPrimary), AppTheme::kBarIconSize);
    frame.addCloseButton(QStringLiteral("closeButton"), AppTheme::kIconSize, true);
    QVBoxLayout *column = frame.column();

    m_locations = new QComboBox(this);
    m_locations->setObjectName(QStringLiteral("stockLocationBox"));
    m_categories = new QComboBox(this);
    m_categories->setObjectName(QStringLiteral("stockCategoryBox"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("stockSearchField"));
    m_search->setClearButtonEnabled(true);
    m_searchStatus = shiftui::label(QString(), QStringLiteral("caption"), this);
    m_searchStatus->setObjectName(QStringLiteral("stockSearchStatus"));
    QWidget *locationBox = labelled(QStringLiteral("Stock Location"), m_locations, this);
    QWidget *categoryBox = labelled(QStringLiteral("หมวดหมู่"), m_categories, this);
    QWidget *searchBox
        = labelled(wide ? QStringLiteral("ค้นหา") : QStringLiteral("ค้นหา (ชื่อสินค้าหรือบาร์โค้ด)"), m_search, this);
    // A landscape area puts the three filters side by side, with stretch 2, 2 and 3: of 700 pixels
    // the search gets about 300 and each box about 200. A portrait or square area stacks them.
    if (wide) {
        auto *row = new QHBoxLayout;
        row->addWidget(locationBox, 2);
        row->addWidget(categoryBox, 2);
        row->addWidget(searchBox, 3);
        column->addLayout(row);
    } else {
        column->addWidget(locationBox);
        column->addWidget(categoryBox);
        column->addWidget(searchBox);
    }
    column->addWidget(m_searchStatus);

    // Tab 0 is single products and tab 1 is product groups. chooseTab and rebuildTabs both work
    // with these positions, so the order matters.
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("stockTabs"));
    m_tabs->addTab(QStringLiteral("สินค้าธรรมดา"));
    m_tabs->addTab(QStringLiteral("กลุ่มสินค้า"));
    m_tabs->setExpanding(true);
    column->addWidget(m_tabs);

    m_area = new QStackedWidget(this);
    auto *busyPage = new QWidget(m_area);
    auto *busyColumn = new QVBoxLayout(busyPage);
    busyColumn->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 32, busyPage), 0, Qt::AlignCenter);
    m_state = shiftui::label(QString(), QStringLiteral("error"), m_area);
    m_state->setObjectName(QStringLiteral("stockState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_products = new QListWidget(m_area);
    m_products->setObjectName(QStringLiteral("stockProductList"));
    m_products->setSpacing(2);
    m_groups = new QListWidget(m_area);
    m_groups->setObjectName(QStringLiteral("stockGroupList"));
    m_groups->setSpacing(2);
    // rebuildTabs picks pages by number, so this order is fixed: 0 busy, 1 error text, 2 products,
    // 3 groups.
    m_area->addWidget(busyPage);
    m_area->addWidget(m_state);
    m_area->addWidget(m_products);
    m_area->addWidget(m_groups);
    column->addWidget(m_area, 1);

    // Connected after the tabs are added, because a tab bar already reports a current change when
    // it gets its first tab, and that must not count as a choice by the user.
    connect(m_tabs, &QTabBar::currentChanged, this,
        [this](int index) { core::runDetached(m_viewState->chooseTab(index), context()); });
    // The activated signal comes from a user's choice only, not from setCurrentIndex, so refilling
    // the box in rebuildLocations does not choose a location again.
    connect(m_locations, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_locations->itemData(index);
        core::runDetached(
            m_viewState->chooseLocation(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt),
            context());
    });
    connect(m_categories, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_categories->itemData(index);
        // The first row carries no data and so stands for no category filter. The validity test is
        // needed because an invalid variant would convert to 0 and pass for a real id.
        core::runDetached(
            m_viewState->chooseCategory(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt),
            context());
    });
    connect(m_search, &QLineEdit::textChanged, m_viewState, &StockViewState::search);
    // Rows are matched to products by position, which holds because rebuildTabs adds them in the
    // order of filteredProducts. With no products, the placeholder sits at row 0 while the list
    // size is 0, so the range test drops the tap.
    connect(m_products, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_products->row(item);
        const QList<StockLocationProduct> &list = m_viewState->report().filteredProducts();
        if (row >= 0 && row < list.size())
            core::runDetached(_onProductTap(list.at(row)), context());
    });
    connect(m_groups, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QVariant id = item->data(kGroupRole);
        if (id.isValid())
            m_viewState->tapGroup(id.toLongLong());
    });
    // Each source of change is tied to the rebuild that reads it. A location or category can
    // change through the provider's list or through the view state's selection, so both signals
    // lead to the same method.
    connect(&m_viewState->report(), &core::ChangeNotifier::changed, this, &StockViewDialog::rebuildTabs);
    connect(&m_viewState->locations(), &core::ChangeNotifier::changed, this, &StockViewDialog::rebuildLocations);
    connect(&m_viewState->categories(), &core::ChangeNotifier::changed, this, &StockViewDialog::rebuildCategories);
    connect(m_viewState, &StockViewState::locationChosen, this, &StockViewDialog::rebuildLocations);
    connect(m_viewState, &StockViewState::categoryCleared, this, &StockViewDialog::rebuildCategories);
    connect(m_viewState, &StockViewState::expansionChanged, this, &StockViewDialog::rebuildTabs);
    // The providers may already hold data from earlier use, and the connections report later
    // changes only, so the widgets are filled once by hand.
    rebuildLocations();
    rebuildCategories();
    rebuildTabs();
    // Loading waits for the next turn of the event loop, when the constructor has returned. With
    // the dialog as context object, the call is dropped if the dialog is destroyed before that.
    QTimer::singleShot(0, this, [this] {
        core::runDetached(m_viewState->loadInitialData(), context());
        core::runDetached(m_viewState->categories().loadCategories(), context());
    });
}

// Returns at once, since open does not block. The dialog frees itself on close, so a caller that
// keeps the pointer should guard it.
StockViewDialog *StockViewDialog::show(core::AppScope &scope, QWidget *parent)
{
    auto *dialog = new StockViewDialog(scope, parent);
    dialog->open();
    return dialog;
}

int StockViewDialog::currentTab() const
{
    return m_tabs->currentIndex();
}

std::optional<qint64> StockViewDialog::selectedLocationId() const
{
    return m_viewState->selectedLocationId();
}

std::optional<qint64> StockViewDialog::selectedCategoryId() const
{
    return m_viewState->selectedCategoryId();
}

std::optional<qint64> StockViewDialog::expandedGroupId() const
{
    return m_viewState->expandedGroupId();
}

// The product is taken by value, so the coroutine keeps its own copy while suspended, even if the
// report's list is replaced in the meantime.
QCoro::Task<void> StockViewDialog::_onProductTap(StockLocationProduct product)
{
    // Both dialogs can vanish during the wait: this one when the user closes it, the progress one
    // on its own through Escape. The guarded pointers turn null in that case.
    const QPointer<StockViewDialog> self(this);
    QPointer<QDialog> progress = progressDialog(this);
    progress->open();
    try {
        const QJsonObject levels = co_await StockReportProvider::productStockLevels(product);
        // Nothing is left to close here, because the progress dialog is a child and was destroyed
        // together with this one.
        if (!self)
            co_return;
        if (progress)
            progress->close();
        _showStockLevelsDialog(levels);
    } catch (...) {
        // The call gets no exception as an argument, so it has to run inside the handler, while
        // the failure is still the current one. The try block also covers building the levels
        // dialog.
        const QString failure = describeCurrentFailure();
        if (!self)
            co_return;
        if (progress)
            progress->close();
        auto *alert = new QDialog(this);
        alert->setObjectName(QStringLiteral("stockLevelsError"));
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowTitle(QStringLiteral("เกิดข้อผิดพลาด"));
        core::DialogFrame frame(alert, QStringLiteral("เกิดข้อผิดพลาด"));
        frame.column()->addWidget(shiftui::label(QStringLiteral("ไม่สามารถดึงข้อมูลได้: ") + failure, QString(), alert));
        QPushButton *ok = frame.addAction(QStringLiteral("ปิด"), QStringLiteral("closeButton"));
        connect(ok, &QPushButton::clicked, alert, &QDialog::accept);
        alert->open();
    }
}

// Builds the alert from the JSON alone, through the stockview helpers, and opens it without
// blocking. It is a child of this dialog, so closing the browser takes it along.
void StockViewDialog::_showStockLevelsDialog(const QJsonObject &levels)
{
    auto *alert = new QDialog(this);
    alert->setObjectName(QStringLiteral("stockLevelsAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowTitle(stockview::productName(levels));
    core::DialogFrame frame(alert, stockview::productName(levels));
    frame.title()->setObjectName(QStringLiteral("stockLevelsTitle"));
    QVBoxLayout *column = frame.column();
    auto *scroll = new QScrollArea(alert);
    // Lets the inner widget follow the width of the scroll area. The stretch added after the last
    // line keeps the text at the top when there is spare height.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *lines = new QVBoxLayout(inner);
    for (const stockview::Line &line : stockview::alertLines(levels)) {
        auto *label = shiftui::label(line.label + line.value, line.bold ? QStringLiteral("strong") : QString(), inner);
        label->setObjectName(QStringLiteral("stockLevelsLine"));
        lines->addWidget(label);
    }
    auto *rule = new QFrame(inner);
    rule->setFrameShape(QFrame::HLine);
    lines->addWidget(rule);
    auto *where = shiftui::label(stockview::alertLocationText(stockview::stockLevels(levels)), QString(), inner);
    where->setObjectName(QStringLiteral("stockLevelsLocations"));
    lines->addWidget(where);
    lines->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    QPushButton *ok = frame.addAction(QStringLiteral("ปิด"), QStringLiteral("closeButton"));
    connect(ok, &QPushButton::clicked, alert, &QDialog::accept);
    alert->resize(420, 360);
    alert->open();
}

// Clears and refills the box, then restores the selection from the view state, since clearing
// loses it. With no selected location, or an id missing from the list, the index is -1 and the box
// shows no choice.
void StockViewDialog::rebuildLocations()
{
    m_filling = true;
    m_locations->clear();
    for (const StockLocation &location : m_viewState->locations().stockLocations())
        m_locations->addItem(location.name, location.id);
    const std::optional<qint64> locationId = m_viewState->selectedLocationId();
    m_locations->setCurrentIndex(locationId ? m_locations->findData(*locationId) : -1);
    m_filling = false;
}

void StockViewDialog::rebuildCategories()
{
    m_categories->clear();
    // The row for all categories is added first and without an id. The category handler reads that
    // missing id as no filter.
    m_categories->addItem(QStringLiteral("ทั้งหมด"));
    for (const Category &category : m_viewState->categories().categories())
        m_categories->addItem(category.name, category.id);
    const std::optional<qint64> categoryId = m_viewState->selectedCategoryId();
    // findData gives -1 for an id that is no longer listed, and max turns that into row 0. With
    // categories 5 and 8 loaded, a selected 8 gives row 2, after the row for all and category 5.
    m_categories->setCurrentIndex(categoryId ? std::max(0, m_categories->findData(*categoryId)) : 0);
}

// Redraws everything that depends on the report: the search line, then one of the four pages.
// Loading is tested before the error, and both return early, leaving the old rows in the hidden
// lists.
void StockViewDialog::rebuildTabs()
{
    const StockReportProvider &report = m_viewState->report();
    const QString keyword = report.searchKeyword();
    // Updated before the early returns, so the search line is also right while loading or after a
    // failure. The keyword cola with three matches reads as the keyword in quotes followed by 3 in
    // brackets.
    m_searchStatus->setVisible(!keyword.isEmpty());
    m_searchStatus->setText(QStringLiteral("กำลังค้นหา: \"") + keyword + QStringLiteral("\" (")
        + QString::number(report.filteredProducts().size()) + QStringLiteral(" รายการ)"));
    if (report.isLoading()) {
        m_area->setCurrentIndex(0);
        return;
    }
    if (report.error()) {
        m_state->setText(*report.error());
        m_area->setCurrentIndex(1);
        return;
    }
    // Both lists are rebuilt whichever tab is current, and the last line only chooses which one is
    // seen. The rows must keep the order of filteredProducts, because the tap handler looks
    // products up by row.
    m_products->clear();
    for (const StockLocationProduct &product : report.filteredProducts())
        new QListWidgetItem(
            CustomIcons::materialIcon(QStringLiteral("info"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)),
            product.productName + QStringLiteral("\nจำนวน: ")
                + numfmt::formatQuantity(product.currentQuantity, product.isWeight),
            m_products);
    if (m_products->count() == 0)
        new QListWidgetItem(QStringLiteral("ไม่พบสินค้า"), m_products);
    m_groups->clear();
    for (const ProductGroupStockItem &group : report.filteredProductGroups()) {
        // An empty optional equals no id, so with nothing expanded each group is drawn closed. At
        // most one id can be held, so opening another group closes the first.
        const bool expanded = m_viewState->expandedGroupId() == group.groupId;
        auto *item = new QListWidgetItem(
            CustomIcons::materialIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                AppTheme::kIconSize, QColor(AppTheme::kTextMedium)),
            group.groupName + QStringLiteral("\nสินค้า: ") + QString::number(group.products.size())
                + QStringLiteral(" | สต็อก: ") + numfmt::formatQuantity(group.totalStock),
            m_groups);
        item->setData(kGroupRole, group.groupId);
        if (!expanded)
            continue;
        for (const ProductGroupVariantStock &variant : group.products) {
            auto *line = new QListWidgetItem(QStringLiteral("    ") + variant.productName + QStringLiteral("    ")
                    + numfmt::formatQuantity(variant.stockQuantity),
                m_groups);
            // A variant line is enabled but not selectable. It carries no group id, so tapping it
            // neither opens nor closes anything.
            line->setFlags(Qt::ItemIsEnabled);
            line->setBackground(QColor(AppTheme::kSurfaceMuted));
        }
    }
    if (m_groups->count() == 0)
        new QListWidgetItem(QStringLiteral("ไม่พบกลุ่มสินค้า"), m_groups);
    // Tab 1 leads to page 3, the groups; any other value leads to page 2, the products.
    m_area->setCurrentIndex(currentTab() == 1 ? 3 : 2);
}
