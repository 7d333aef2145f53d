/*
 * Shows the sales figures held by a DashboardState as six tabs, whose index in the tab widget
 * doubles as the Tab value and as the index into m_pages. A tab gets its widgets in buildTab on
 * its first turn in view, and refresh then picks one of four faces for it from the state. Every
 * change signal from the state ends in refresh, which rebuilds a tab's content only while that tab
 * is in front and its answer differs from the one last built. Loading starts with the first show
 * event, not in the constructor. The low-stock settings dialog writes to the same state and asks
 * for a new load when it is confirmed.
 */
#include "screens/reports/dashboard_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/chart_scale.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/charts/pie_chart.h"
#include "widgets/charts/report_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using Tab = DashboardState::Tab;

namespace {

// The owner name handed to core::runDetached with each task this screen starts.
const QString kOwner = QStringLiteral("DashboardScreen");

// These values are the page indexes of each tab's QStackedWidget, so buildTab has to insert the
// faces in this order and refresh can pass a value straight to setCurrentIndex.
enum Face { spinner, noData, empty, content };

// The low-stock tab does not come through here, since buildTab gives it a panel of its own. The
// default text serves the summary, the hours and the weekdays.
QString emptyTextOf(Tab tab)
{
    switch (tab) {
    case Tab::bestSellers:
        return QStringLiteral("ไม่มีข้อมูลสินค้า");
    case Tab::byStaff:
        return QStringLiteral("ไม่มีข้อมูลพนักงาน");
    default:
        return QStringLiteral("ไม่มีข้อมูลยอดขาย");
    }
}

// Called by barContent and pieContent alone, so the default case stands for the staff tab. The
// summary and low-stock tabs have no such card heading.
QString headingOf(Tab tab)
{
    switch (tab) {
    case Tab::byHour:
        return QStringLiteral("ยอดขายแยกตามชั่วโมง");
    case Tab::byWeekday:
        return QStringLiteral("ยอดขายแยกตามวันในสัปดาห์");
    case Tab::bestSellers:
        return QStringLiteral("สินค้าขายดี 10 อันดับ + อื่นๆ");
    default:
        return QStringLiteral("ยอดขายแยกตามพนักงาน");
    }
}

// Two lines: the bar's title, then the amount with the baht sign and two decimals.
QString amountTip(const QString &first, double value)
{
    return first + u'\n' + QStringLiteral("฿") + numfmt::formatGrouped(value, 2);
}

// The shared look of the dashboard's bar charts: 1.2 × the largest value, compact left labels.
BarChart *dashboardBars(
    const QList<DashboardState::Bar> &bars, const QColor &color, int barWidth, int bottomBand, int leftBand, int radius)
{
    // The chart is made without a parent; the layout that receives it in the caller's card takes
    // it over. Each bar becomes a group of a single value with a single tip, which is why one
    // series colour is enough.
    auto *chart = new BarChart;
    BarChart::Options options;
    options.barWidth = barWidth;
    options.bottomBand = bottomBand;
    options.leftBand = leftBand;
    options.cornerRadius = radius;
    options.leftLabel = &chartscale::compactLabel;
    chart->setOptions(options);
    chart->setSeriesColors({ color });
    QList<BarChart::Group> groups;
    // Filled in the same pass as the groups, because the axis maximum needs the bare numbers.
    QList<double> values;
    for (const DashboardState::Bar &bar : bars) {
        groups.append({ bar.axisLabel, { bar.value }, { amountTip(bar.tipTitle, bar.value) } });
        values.append(bar.value);
    }
    // The grid step is derived from the same top that is given to the chart, so the grid lines and
    // the axis belong to one scale. Computing either from another number would pull them apart.
    const double top = chartscale::barAxisMax(values);
    chart->setData(groups, top, chartscale::gridStep(top));
    chart->setFixedHeight(300);
    chart->setObjectName(QStringLiteral("dashboardBarChart"));
    return chart;
}

} // namespace

// Adds the six empty pages, builds the one in front, and only then connects the signals. The scope
// is not used here, as the state is a plain member. No loading starts at this point; showEvent
// does that.
DashboardScreen::DashboardScreen(core::AppScope &, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DashboardScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("Dashboard รายงานยอดขาย"));
    listpage::addMenus(scaffold, this);
    m_tabs = new QTabWidget(scaffold->body());
    m_tabs->setObjectName(QStringLiteral("dashboardTabs"));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    scaffold->bodyLayout()->addWidget(m_tabs);
    // The order of these calls must follow the Tab values, since the code casts between tab index
    // and Tab in both directions. A tab added out of order would show another tab's figures under
    // its title.
    addTab(Tab::summary, QStringLiteral("สรุปยอดขาย"));
    addTab(Tab::lowStock, QStringLiteral("สินค้าใกล้หมด"));
    addTab(Tab::byHour, QStringLiteral("ตามชั่วโมง"));
    addTab(Tab::byWeekday, QStringLiteral("ตามวันในสัปดาห์"));
    addTab(Tab::bestSellers, QStringLiteral("สินค้าขายดี"));
    addTab(Tab::byStaff, QStringLiteral("ตามพนักงาน"));
    // QTabWidget already made the first page current when it was added, before the currentChanged
    // handler below was connected, so the page in front has to be built by hand.
    buildTab(Tab(m_tabs->currentIndex()));
    connect(&m_state, &DashboardState::changed, this, &DashboardScreen::refresh);
    connect(&m_state, &DashboardState::loadFailed, this,
        [this](int, const QString &message) { core::showSnack(this, message); });
    // buildTab comes first because refresh skips a tab without faces. The refresh then builds
    // content that was put off while the tab was out of view. The state hears of the turn only
    // once the first show has started loadAll.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        buildTab(Tab(index));
        refresh();
        if (m_started)
            m_state.tabSelected(index);
    });
    // Puts the right face and chip marks on the first tab before any signal has come from the
    // state.
    refresh();
}

// Qt sends a show event each time the widget is shown again, so m_started limits loadAll to the
// first one.
void DashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Set before the task starts, so a show event that arrives while it is running does not start
    // a second loadAll.
    m_started = true;
    core::runDetached(m_state.loadAll(), kOwner);
}

// The page is left without a layout, because buildTab installs one on it later. The object name
// carries the number of the tab, for example dashboardTab0 for the tab with value 0.
void DashboardScreen::addTab(Tab tab, const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dashboardTab%1").arg(int(tab)));
    m_tabs->addTab(page, title);
}

// Builds the fixed parts of a tab once: a header or a chip strip on top, and the stack of faces
// below. The figures themselves are left to refresh. A set faces pointer marks the tab as built.
void DashboardScreen::buildTab(Tab tab)
{
    QWidget *page = m_tabs->widget(int(tab));
    // The page is tested before m_pages is read. For an index of -1, which QTabWidget reports when
    // it has no current tab, widget() returns null and the array is not touched.
    if (!page || m_pages[tab].faces)
        return;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, AppTheme::kGap, 0, 0);
    TabPage &parts = m_pages[tab];
    // This tab has no periods, so it gets a caption and a settings button instead. Its chips
    // pointer stays null, and refreshChips relies on that to leave the tab alone.
    if (tab == Tab::lowStock) {
        auto *lowStockHeader = new QWidget(page);
        auto *row = new QHBoxLayout(lowStockHeader);
        row->setContentsMargins(AppTheme::kPageMargin, 0, AppTheme::kPageMargin, 0);
        // Starts out empty; refresh finds the label by its object name and writes the current
        // threshold into it.
        QLabel *caption = reportkit::label(QString(), QStringLiteral("muted"), lowStockHeader);
        caption->setObjectName(QStringLiteral("lowStockCaption"));
        row->addWidget(caption, 1);
        auto *settings = new QPushButton(QStringLiteral("ตั้งค่า"), lowStockHeader);
        settings->setObjectName(QStringLiteral("lowStockSettingsButton"));
        settings->setIcon(
            CustomIcons::materialIcon(QStringLiteral("tune"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        AppTheme::setVariant(settings, QStringLiteral("secondary"));
        connect(settings, &QPushButton::clicked, this, [this] { core::runDetached(_openLowStockSettings(), kOwner); });
        row->addWidget(settings);
        column->addWidget(lowStockHeader);
    } else {
        // A scroll area lets the row of chips be moved sideways when the window is narrower than
        // the chips. The height is fixed to one control plus a gap, so the strip does not take
        // room from the faces.
        auto *strip = new QScrollArea(page);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setWidgetResizable(true);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setFixedHeight(AppTheme::kControlHeight + AppTheme::kGap);
        // Created without a parent; setWidget below passes it to the scroll area.
        parts.chips = new QWidget;
        auto *row = new QHBoxLayout(parts.chips);
        row->setContentsMargins(AppTheme::kPageMargin, 0, AppTheme::kPageMargin, 0);
        for (const QString &period : DashboardState::periodChoices(tab)) {
            auto *chip = new QPushButton(DashboardState::periodLabel(period), parts.chips);
            // The period's key is part of the object name, and refreshChips compares that name to
            // tell which chip is the chosen one.
            chip->setObjectName(QStringLiteral("periodChip_") + period);
            chip->setCheckable(true);
            // A checkable button flips its own mark on a click, so clicking the chosen chip would
            // leave it unmarked. refreshChips sets the marks again from the period the state
            // holds.
            connect(chip, &QPushButton::clicked, this, [this, tab, period] {
                m_state.choosePeriod(tab, period);
                refreshChips(tab);
            });
            row->addWidget(chip);
        }
        row->addStretch();
        strip->setWidget(parts.chips);
        column->addWidget(strip);
    }
    parts.faces = new QStackedWidget(page);
    auto *spin = new QWidget;
    auto *spinColumn = new QVBoxLayout(spin);
    spinColumn->addStretch();
    auto *indicator = new BusyIndicator(QColor(AppTheme::kPrimary), 36, spin);
    indicator->setObjectName(QStringLiteral("dashboardSpinner"));
    spinColumn->addWidget(indicator, 0, Qt::AlignCenter);
    spinColumn->addStretch();
    // insertWidget appends when the index is past the end, so the four faces land on their Face
    // values only if they go in from spinner to content without a gap.
    parts.faces->insertWidget(spinner, spin);
    parts.faces->insertWidget(noData, reportkit::centredText(QStringLiteral("ไม่มีข้อมูล"), QStringLiteral("noDataText")));
    if (tab == Tab::lowStock) {
        auto *allGood = new QWidget;
        auto *goodColumn = new QVBoxLayout(allGood);
        goodColumn->addStretch();
        auto *icon = new QLabel(allGood);
        icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("check_circle"), 64, QColor(AppTheme::kSuccess)));
        goodColumn->addWidget(icon, 0, Qt::AlignCenter);
        QLabel *title = reportkit::label(QStringLiteral("ไม่มีสินค้าใกล้หมด"), QStringLiteral("title"), allGood);
        title->setObjectName(QStringLiteral("emptyText"));
        goodColumn->addWidget(title, 0, Qt::AlignCenter);
        goodColumn->addWidget(reportkit::label(QStringLiteral("สต็อกสินค้าทั้งหมดเพียงพอ"), QStringLiteral("muted"), allGood),
            0, Qt::AlignCenter);
        goodColumn->addStretch();
        parts.faces->insertWidget(empty, allGood);
    } else {
        parts.faces->insertWidget(empty, reportkit::centredText(emptyTextOf(tab), QStringLiteral("emptyText")));
    }
    // A blank placeholder that keeps the content index filled until refresh has an answer to build
    // from. builtFor stays unset meanwhile.
    parts.content = new QWidget;
    parts.faces->insertWidget(content, parts.content);
    column->addWidget(parts.faces, 1);
    refreshChips(tab);
}

// Brings the chip marks in line with the state. It does nothing for a tab that is not built yet or
// has no chips. The chosen chip gets the default look, the others the secondary one.
void DashboardScreen::refreshChips(Tab tab)
{
    if (!m_pages.at(tab).chips)
        return;
    for (auto *chip : m_pages.at(tab).chips->findChildren<QPushButton *>()) {
        const bool selected = chip->objectName() == QStringLiteral("periodChip_") + m_state.period(tab);
        chip->setChecked(selected);
        AppTheme::setVariant(chip, selected ? QString() : QStringLiteral("secondary"));
    }
}

// Brings all built tabs in line with the state. It is cheap to call often, because content is made
// again only when the answer has changed.
void DashboardScreen::refresh()
{
    // The caption exists only after the low-stock tab has been built, so the search may find
    // nothing.
    if (auto *caption = findChild<QLabel *>(QStringLiteral("lowStockCaption")))
        caption->setText(
            QStringLiteral("แสดงสินค้าที่มีสต็อก ≤ ") + QString::number(m_state.lowStockThreshold()) + QStringLiteral(" ชิ้น"));
    for (int index = 0; index < DashboardState::kTabCount; ++index) {
        const Tab tab = Tab(index);
        refreshChips(tab);
        TabPage &parts = m_pages[tab];
        // Not turned to yet; the currentChanged handler builds it and calls refresh again.
        if (!parts.faces)
            continue;
        switch (m_state.body(tab)) {
        case DashboardState::Body::loading:
            parts.faces->setCurrentIndex(spinner);
            break;
        case DashboardState::Body::noData:
            parts.faces->setCurrentIndex(noData);
            break;
        case DashboardState::Body::empty:
            parts.faces->setCurrentIndex(empty);
            break;
        case DashboardState::Body::content: {
            // Built again only for a new answer, and only on the tab in view: the others are
            // built when the cashier turns to them, so the page's opening builds one tab's
            // charts, not six.
            if (parts.builtFor == m_state.answer(tab)) {
                // The content already fits this answer, but another face may be in front, for
                // instance the spinner of a load that brought back an equal answer.
                parts.faces->setCurrentIndex(content);
                break;
            }
            // This leaves only the switch, not the loop. The tab keeps its present face and its
            // old builtFor, so the next refresh with this tab in front still sees a difference and
            // builds the content.
            if (index != m_tabs->currentIndex())
                break;
            parts.builtFor = m_state.answer(tab);
            QWidget *fresh = contentOf(tab);
            // The new widget takes the content index and pushes the old one a place further, from
            // 3 to 4. Removing the old one afterwards brings the stack back to four pages with the
            // new one at 3.
            parts.faces->insertWidget(content, fresh);
            parts.faces->removeWidget(parts.content);
            // removeWidget takes the page out of the stack but does not delete it. Without this
            // line each new answer would leave an old page behind as a child of the stack.
            parts.content->deleteLater();
            parts.content = fresh;
            parts.faces->setCurrentIndex(content);
            break;
        }
        }
    }
}

// Returns a new widget without placing it; refresh puts it into the stack, which becomes its
// parent. The two pie tabs leave the switch and share the return at the end.
QWidget *DashboardScreen::contentOf(Tab tab)
{
    switch (tab) {
    case Tab::summary:
        return summaryContent();
    case Tab::lowStock:
        return lowStockContent();
    case Tab::byHour:
    case Tab::byStaff:
        return barContent(tab);
    case Tab::byWeekday:
    case Tab::bestSellers:
        break;
    }
    return pieContent(tab);
}

// scrollingColumn returns the outer scroll area and gives the column to fill through the pointer
// argument. The other content methods start the same way, and return the area, not the column.
QWidget *DashboardScreen::summaryContent()
{
    QVBoxLayout *column = nullptr;
    QScrollArea *area = reportkit::scrollingColumn(&column);
    const DashboardState::SummaryFigures figures = m_state.summaryFigures();
    const struct
    {
        QString title;
        QString value;
        QString icon;
        QRgb color;
    } cards[] = {
        { QStringLiteral("จำนวนบิลทั้งหมด"), figures.bills, QStringLiteral("receipt"), AppTheme::kChartBlue },
        { QStringLiteral("ยอดขายรวม"), figures.total, QStringLiteral("payments"), AppTheme::kChartGreen },
        { QStringLiteral("ยอดขายเฉลี่ย/บิล"), figures.average, QStringLiteral("trending_up"), AppTheme::kChartOrange },
        { QStringLiteral("จำนวนลูกค้า"), figures.customers, QStringLiteral("people"), AppTheme::kChartPurple },
    };
    int order = 0;
    for (const auto &card : cards) {
        QVBoxLayout *inside = reportkit::addCard(column, QString());
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(CustomIcons::materialIcon(card.icon, 28, QColor(card.color)));
        row->addWidget(icon);
        row->addWidget(reportkit::label(card.title, QStringLiteral("subtitle")), 1);
        QLabel *value = reportkit::colouredLabel(card.value, QColor(card.color), 18, true);
        // The number follows the order of the array above, so the bill count is summaryValue0 and
        // the customer count summaryValue3. Reordering the cards changes these names.
        value->setObjectName(QStringLiteral("summaryValue%1").arg(order++));
        row->addWidget(value);
        inside->addLayout(row);
    }
    // Without daily figures the card is left out altogether, so no empty chart is drawn below the
    // four cards.
    if (!figures.daily.isEmpty()) {
        column->addSpacing(AppTheme::kGapMedium);
        QVBoxLayout *inside = reportkit::addCard(column, QStringLiteral("ยอดขายรายวัน"), 16);
        inside->addWidget(dashboardBars(figures.daily, QColor(AppTheme::kChartBlue), 20, 30, 60, 6));
    }
    column->addStretch();
    return area;
}

QWidget *DashboardScreen::lowStockContent()
{
    QVBoxLayout *column = nullptr;
    QScrollArea *area = reportkit::scrollingColumn(&column);
    const DashboardState::LowStockFigures figures = m_state.lowStockFigures();
    auto *line = new QHBoxLayout;
    // The two counts have different sources: this one is the total given by the state, while the
    // chip beside it counts the rows listed below. The total can therefore be the larger one.
    QLabel *found = reportkit::label(
        QStringLiteral("พบสินค้าใกล้หมด ") + figures.total + QStringLiteral(" รายการ"), QStringLiteral("strong"));
    found->setObjectName(QStringLiteral("lowStockFound"));
    line->addWidget(found, 1);
    QLabel *shown
        = reportkit::label(QStringLiteral("แสดง ") + QString::number(figures.rows.size()) + QStringLiteral(" รายการ"),
            QStringLiteral("chip"));
    AppTheme::setVariant(shown, QStringLiteral("chip"), QStringLiteral("warning"));
    line->addWidget(shown);
    column->addLayout(line);
    for (const DashboardState::LowStockRow &row : figures.rows) {
        // One flag, outOfStock, decides the number's colour, both chip looks and the tag's
        // wording, so they have to change together. A row that is not out of stock gets the orange
        // warning look.
        const QColor status(row.outOfStock ? AppTheme::kChartRed : AppTheme::kChartOrange);
        QVBoxLayout *inside = reportkit::addCard(column, QString());
        auto *cells = new QHBoxLayout;
        QLabel *stock = reportkit::colouredLabel(row.stock, status, 18, true);
        stock->setFixedSize(50, 50);
        stock->setAlignment(Qt::AlignCenter);
        AppTheme::setVariant(
            stock, QStringLiteral("chip"), row.outOfStock ? QStringLiteral("error") : QStringLiteral("warning"));
        cells->addWidget(stock);
        auto *middle = new QVBoxLayout;
        QLabel *name = reportkit::label(row.name, QStringLiteral("strong"));
        name->setObjectName(QStringLiteral("lowStockName"));
        middle->addWidget(name);
        middle->addWidget(reportkit::label(QStringLiteral("คงเหลือ: ") + row.stock + QStringLiteral(" ชิ้น")));
        cells->addLayout(middle, 1);
        auto *right = new QVBoxLayout;
        QLabel *tag = reportkit::label(row.outOfStock ? QStringLiteral("หมดสต็อก") : QStringLiteral("ใกล้หมด"));
        tag->setObjectName(QStringLiteral("lowStockTag"));
        AppTheme::setVariant(
            tag, QStringLiteral("chip"), row.outOfStock ? QStringLiteral("error") : QStringLiteral("warning"));
        right->addWidget(tag, 0, Qt::AlignRight);
        right->addWidget(reportkit::label(row.price, QStringLiteral("strong")), 0, Qt::AlignRight);
        cells->addLayout(right);
        inside->addLayout(cells);
    }
    column->addStretch();
    return area;
}

QWidget *DashboardScreen::barContent(Tab tab)
{
    QVBoxLayout *column = nullptr;
    QScrollArea *area = reportkit::scrollingColumn(&column);
    QVBoxLayout *inside = reportkit::addCard(column, headingOf(tab), 18);
    // Hours get narrow bars of 12 and staff get bars of 30. The numbers after the colour are bar
    // width, bottom band, left band and corner radius.
    if (tab == Tab::byHour)
        inside->addWidget(dashboardBars(m_state.hourBars(), QColor(AppTheme::kChartBlue), 12, 22, 50, 4));
    else
        inside->addWidget(dashboardBars(m_state.staffBars(), QColor(AppTheme::kChartGreen), 30, 22, 50, 4));
    column->addStretch();
    return area;
}

// Draws one pie for either tab. Each slice gives a section and a legend row in the same pass, so
// both carry the same colour.
QWidget *DashboardScreen::pieContent(Tab tab)
{
    QVBoxLayout *column = nullptr;
    QScrollArea *area = reportkit::scrollingColumn(&column);
    QVBoxLayout *inside = reportkit::addCard(column, headingOf(tab), 18);
    const bool weekday = tab == Tab::byWeekday;
    const QList<DashboardState::Slice> slices = weekday ? m_state.weekdaySlices() : m_state.bestSellerSlices();
    auto *pie = new PieChart;
    pie->setObjectName(QStringLiteral("dashboardPie"));
    pie->setFixedHeight(300);
    QList<PieChart::Section> sections;
    for (const DashboardState::Slice &slice : slices) {
        // The remainder keeps the index inside the palette when there are more slices than
        // colours. With a palette of 5, position 6 would take the entry at index 1, so colours
        // start to repeat.
        const QColor color = weekday
            ? QColor(AppTheme::kWeekdayColors[slice.position % std::size(AppTheme::kWeekdayColors)])
            : QColor(AppTheme::kBestSellerColors[slice.position % std::size(AppTheme::kBestSellerColors)]);
        sections.append({ slice.value, color, slice.share });
        const QString amount = QStringLiteral("฿") + numfmt::formatGrouped(slice.value, 2);
        inside->addWidget(weekday ? reportkit::legendRow(color, slice.name + QStringLiteral(": "), amount)
                                  : reportkit::legendRow(color, slice.name, amount, true));
    }
    pie->setSections(sections);
    // The legend rows are already in the card by now, so appending the pie would put it under
    // them. Index 1 places it ahead of the legend.
    inside->insertWidget(1, pie);
    column->addStretch();
    return area;
}

// Suspends while the dialog is open, so the screen may be gone when it resumes. Nothing of the
// screen may be touched after the wait until the guard has been checked.
QCoro::Task<void> DashboardScreen::_openLowStockSettings()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("lowStockSettingsDialog"));
    dialog->setWindowTitle(QStringLiteral("ตั้งค่าเกณฑ์"));
    auto *form = new QFormLayout(dialog);
    auto *threshold = new QLineEdit(QString::number(m_state.lowStockThreshold()), dialog);
    threshold->setObjectName(QStringLiteral("lowStockThresholdField"));
    threshold->setPlaceholderText(QStringLiteral("10"));
    auto *limit = new QLineEdit(QString::number(m_state.lowStockLimit()), dialog);
    limit->setObjectName(QStringLiteral("lowStockLimitField"));
    limit->setPlaceholderText(QStringLiteral("20"));
    form->addRow(QStringLiteral("เกณฑ์จำนวนสต็อก"), threshold);
    form->addRow(QStringLiteral("จำนวนสินค้าที่แสดง"), limit);
    // Each edit that reads as a whole number takes effect at once, even when the dialog is cancelled.
    connect(threshold, &QLineEdit::textEdited, &m_state, &DashboardState::editThreshold);
    // textEdited reports only what the user types, so the starting text of a field does not count
    // as an edit.
    connect(limit, &QLineEdit::textEdited, &m_state, &DashboardState::editLimit);
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("ยกเลิก"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("ตกลง"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("lowStockOk"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    auto alive = core::aliveGuard(this);
    // The value for a confirmed dialog. It is always true, as the fields have already passed their
    // numbers to the state and only the fact of confirming matters.
    const std::function<std::optional<bool>()> confirmed = [] { return std::optional<bool>(true); };
    const std::optional<bool> ok = co_await core::askDialog<bool>(dialog, confirmed);
    if (!alive)
        co_return;
    // Runs after a cancel too, because the threshold may have been edited by then and the caption
    // has to show it. Only a confirmed dialog goes on to load the low-stock list.
    refresh();
    if (ok)
        co_await m_state.load(Tab::lowStock);
}
