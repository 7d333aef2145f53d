/*
 * Shows the expense report as a column of cards drawn from the ExpenseReportState it owns. Buttons
 * and pickers do not touch the cards: they call the state, whose changed signal leads to refresh,
 * which sets the toolbar and the loading, error or empty face and then has rebuild lay the column
 * out anew. Widgets in the column therefore live only until the next refresh, and nothing may hold
 * on to them longer. Loading and choosing a period run as detached coroutines, while the export
 * runs directly and answers in the snack bar.
 */
#include "screens/expenses/expense_report_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/expenses/expense_provider.h"
#include "screens/expenses/expense_look.h"
#include "theme/app_theme.h"
#include "utils/chart_scale.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/charts/report_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_range_picker_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ExpenseReportScreen");

// A heading row: a coloured icon and a bold title, then a divider.
QHBoxLayout *headingOf(QVBoxLayout *card, const QString &icon, QRgb color, const QString &title)
{
    // The card is passed as its layout, so the widgets take the layout's owner as parent. No rule
    // is added here: the summary and the table call addDivider next, while the chart uses the
    // returned row to put its grouping picker beside the title.
    QWidget *parent = card->parentWidget();
    auto *row = new QHBoxLayout;
    row->addWidget(detailkit::iconLabel(icon, AppTheme::kBarIconSize, color, parent));
    row->addWidget(reportkit::colouredLabel(title, QColor(AppTheme::kText), AppTheme::kTitlePx, true, parent), 1);
    card->addLayout(row);
    return row;
}

void addDivider(QVBoxLayout *card)
{
    auto *rule = new QFrame(card->parentWidget());
    AppTheme::setVariant(rule, QStringLiteral("divider"));
    card->addWidget(rule);
}

// The card is created without a parent and gets one when the caller adds it to a layout, so the
// result must be placed at once. Only the figure carries the object name, which lets the value be
// found apart from its caption.
QWidget *totalCard(QRgb color, const QString &icon, const QString &caption, const QString &value, const QString &name)
{
    auto *card = new expenselook::ColourBand(color, 1.0, AppTheme::kCardRadius, nullptr);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(
        AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding);
    auto *top = new QHBoxLayout;
    top->addWidget(detailkit::iconLabel(icon, AppTheme::kBarIconSize, AppTheme::kOnPrimary, card));
    top->addWidget(expenselook::whiteText(caption, AppTheme::kBodyPx, false, card), 1);
    column->addLayout(top);
    QLabel *figure = expenselook::whiteText(value, AppTheme::kHeadlinePx, true, card);
    figure->setObjectName(name);
    column->addWidget(figure);
    return card;
}

} // namespace

// The order matters: the toolbar button, the column and the faces must exist before the first
// refresh, which uses all three.
ExpenseReportScreen::ExpenseReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<ExpenseProvider>())
{
    setObjectName(QStringLiteral("ExpenseReportScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายงานรายจ่าย"));
    listpage::addMenus(scaffold, this);
    m_view = scaffold->addAction(QStringLiteral("table_chart"), QStringLiteral("แสดงตาราง"));
    m_view->setObjectName(QStringLiteral("expenseReportView"));
    connect(m_view, &QToolButton::clicked, this, [this] { m_state.toggleView(); });
    m_export = scaffold->addAction(QStringLiteral("download"), QStringLiteral("Export Excel"));
    m_export->setObjectName(QStringLiteral("expenseReportExport"));
    connect(m_export, &QToolButton::clicked, this, &ExpenseReportScreen::exportToExcel);
    QToolButton *reload = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("expenseReportRefresh"));
    connect(reload, &QToolButton::clicked, this, [this] { run(m_state.load()); });

    QWidget *body = scaffold->body();
    QScrollArea *scroll = reportkit::scrollingColumn(&m_column, body);
    // The retry button of the error face starts the same load as the toolbar's refresh button.
    m_faces = std::make_unique<listpage::StateFaces>(listpage::addStateFaces(scaffold, scroll,
        listpage::StateTexts {
            QStringLiteral("expenseReport"), {}, QStringLiteral("ลองอีกครั้ง"), {}, QStringLiteral("ไม่มีข้อมูลรายงาน") },
        this, [this] { run(m_state.load()); }));

    connect(&m_state, &ExpenseReportState::changed, this, &ExpenseReportScreen::refresh);
    // Draws the state as it stands before any load, so the page is not left unset until the first
    // signal.
    refresh();
    // The first load waits for the event loop, after construction has finished. With the page as
    // context, the timer is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { run(m_state.load()); });
}

// Defined here because the header only forward-declares StateFaces, and the unique_ptr needs the
// complete type to delete it.
ExpenseReportScreen::~ExpenseReportScreen() = default;

// Lets signal handlers, which cannot await, start a coroutine; the task is moved in and its result
// goes to nobody.
void ExpenseReportScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void ExpenseReportScreen::refresh()
{
    using Face = ExpenseReportState::Face;
    // The button shows where a press leads, not what is on view: the table icon while the chart is
    // up, the chart icon otherwise.
    const bool chart = m_state.showChart();
    m_view->setIcon(CustomIcons::materialIcon(chart ? QStringLiteral("table_chart") : QStringLiteral("bar_chart"),
        AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    m_view->setToolTip(chart ? QStringLiteral("แสดงตาราง") : QStringLiteral("แสดงกราฟ"));
    const Face face = m_state.face();
    // An error text is passed only for the failed face. For the shown face all three arguments are
    // off, which leaves the column visible.
    m_faces->show(face == Face::loading,
        face == Face::failed ? std::optional<QString>(m_state.errorText()) : std::nullopt, face == Face::none);
    rebuild();
}

void ExpenseReportScreen::rebuild()
{
    // Both pointers refer to widgets inside the column about to be cleared. They are reset first
    // and stay null unless addChart makes new ones.
    m_chart = nullptr;
    m_grouping = nullptr;
    listpage::clearLayout(m_column);
    // Any other face leaves the column empty. This check also comes before addCategorySummary and
    // addExpenseTable, which read through m_state.report() without testing it themselves.
    if (m_state.face() != ExpenseReportState::Face::shown)
        return;
    QWidget *parent = m_column->parentWidget();

    QFrame *periodCard = cardkit::card(parent);
    auto *periodRow = new QHBoxLayout;
    // Relies on cardkit::card giving its frame a QVBoxLayout; a change of layout type there has to
    // be followed here.
    qobject_cast<QVBoxLayout *>(periodCard->layout())->addLayout(periodRow);
    periodRow->addWidget(
        detailkit::iconLabel(QStringLiteral("date_range"), AppTheme::kBarIconSize, AppTheme::kPrimary, periodCard));
    auto *periodColumn = new QVBoxLayout;
    periodColumn->addWidget(detailkit::plain(QStringLiteral("ช่วงเวลา"), QStringLiteral("muted"), periodCard));
    QLabel *period = detailkit::plain(m_state.periodText(), QStringLiteral("strong"), periodCard);
    period->setObjectName(QStringLiteral("expenseReportPeriod"));
    periodColumn->addWidget(period);
    periodRow->addLayout(periodColumn, 1);
    auto *change = new QPushButton(QStringLiteral("เปลี่ยน"), periodCard);
    change->setObjectName(QStringLiteral("expenseReportChangePeriod"));
    AppTheme::setVariant(change, QStringLiteral("secondary"));
    change->setIcon(
        CustomIcons::materialIcon(QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(change, &QPushButton::clicked, this, [this] { run(selectDateRange()); });
    periodRow->addWidget(change);
    m_column->addWidget(periodCard);

    // In a widget of its own, so that the page's next build takes it away whole.
    auto *totalRow = new QWidget(parent);
    auto *totals = new QHBoxLayout(totalRow);
    totals->setContentsMargins(0, 0, 0, 0);
    // Both cards have a stretch of 1, so they share the row's spare width evenly.
    totals->addWidget(
        totalCard(AppTheme::kAccentRed, QStringLiteral("account_balance_wallet"), QStringLiteral("รายจ่ายทั้งหมด"),
            numfmt::formatBaht(m_state.totalAmount()), QStringLiteral("expenseReportTotal")),
        1);
    totals->addWidget(totalCard(AppTheme::kPrimary, QStringLiteral("receipt"), QStringLiteral("จำนวนรายการ"),
                          QString::number(m_state.count()), QStringLiteral("expenseReportCount")),
        1);
    m_column->addWidget(totalRow);

    // The toggle swaps only this one section; the expense table follows in both views.
    if (m_state.showChart())
        addChart(m_column);
    else
        addCategorySummary(m_column);
    addExpenseTable(m_column);
    m_column->addSpacing(80);
    // Takes up the spare height, so that a short report stays at the top instead of spreading its
    // cards apart.
    m_column->addStretch(1);
}

void ExpenseReportScreen::addChart(QVBoxLayout *column)
{
    const ExpenseReportState::Bars bars = m_state.groupedData();
    // Without bars a centred text replaces the whole card, the grouping picker included, so
    // m_chart and m_grouping both stay null.
    if (bars.isEmpty()) {
        column->addWidget(
            reportkit::centredText(QStringLiteral("ไม่มีข้อมูลสำหรับแสดงกราฟ"), QStringLiteral("expenseChartEmpty")));
        return;
    }
    QVBoxLayout *card = reportkit::addCard(column, QString());
    QHBoxLayout *title
        = headingOf(card, QStringLiteral("bar_chart"), AppTheme::kPrimary, QStringLiteral("กราฟแสดงรายจ่าย"));
    m_grouping = new QComboBox(card->parentWidget());
    m_grouping->setObjectName(QStringLiteral("expenseChartGrouping"));
    // The label is what the user reads and the grouping key travels as item data; the selection
    // and the handler below go by the key, so labels can be reworded freely.
    for (const QString &grouping : ExpenseReportState::groupings())
        m_grouping->addItem(ExpenseReportState::groupingLabel(grouping), grouping);
    m_grouping->setCurrentIndex(m_grouping->findData(m_state.grouping()));
    // The activated signal comes from the user's choice only, never from setCurrentIndex, so
    // building the picker cannot set off another rebuild.
    connect(m_grouping, &QComboBox::activated, this, [this](int index) {
        // The key is read now and captured by value, because by the time the timer fires the
        // picker may already have been replaced.
        const QString chosen = m_grouping->itemData(index).toString();
        // After the picker's own signal has run: the chart (and the picker) are built again.
        QTimer::singleShot(0, this, [this, chosen] { m_state.setGrouping(chosen); });
    });
    title->addWidget(m_grouping);
    card->addSpacing(24);
    m_chart = new BarChart(card->parentWidget());
    m_chart->setObjectName(QStringLiteral("expenseChart"));
    BarChart::Options options;
    options.barWidth = 20;
    options.cornerRadius = 4;
    options.leftBand = 50;
    options.bottomBand = 40;
    // The axis uses the compact form to fit its narrow band, while each bar carries its sum in
    // full with digit grouping.
    options.leftLabel = [](double value) { return QStringLiteral("฿") + chartscale::compactLabel(value); };
    m_chart->setOptions(options);
    m_chart->setSeriesColors({ QColor(AppTheme::kChartBlue) });
    QList<BarChart::Group> groups;
    QList<double> values;
    // Every bar is a group of its own with a single value, which is why one series colour is
    // enough.
    for (const auto &[label, sum] : bars) {
        groups.append({ label, { sum }, { QStringLiteral("฿") + numfmt::formatGrouped(sum) } });
        values.append(sum);
    }
    // The axis top comes from the largest needs of all the sums together, and the grid step from
    // that top, so both must be worked out after the loop.
    const double top = chartscale::barAxisMax(values);
    m_chart->setData(groups, top, chartscale::gridStep(top));
    m_chart->setFixedHeight(300);
    card->addWidget(m_chart);
}

void ExpenseReportScreen::addCategorySummary(QVBoxLayout *column)
{
    QVBoxLayout *card = reportkit::addCard(column, QString());
    QWidget *parent = card->parentWidget();
    parent->setObjectName(QStringLiteral("expenseCategorySummary"));
    headingOf(card, QStringLiteral("pie_chart"), AppTheme::kAccentOrange, QStringLiteral("สรุปตามหมวดหมู่"));
    addDivider(card);
    // One row for each category in the report, in the report's order. The stretch on the names
    // pushes the amount to the right edge, where it takes the same colour as the tile.
    for (const ExpenseCategorySummary &summary : m_state.report()->categorySummary) {
        auto *row = new QHBoxLayout;
        row->addWidget(expenselook::categoryTile(summary.category, parent));
        auto *names = new QVBoxLayout;
        names->addWidget(detailkit::plain(summary.categoryDisplayName(), QStringLiteral("strong"), parent));
        names->addWidget(detailkit::plain(
            QString::number(summary.count) + QStringLiteral(" รายการ"), QStringLiteral("muted"), parent));
        row->addLayout(names, 1);
        row->addWidget(reportkit::colouredLabel(numfmt::formatBaht(summary.totalAmount),
            QColor(expenselook::categoryColor(summary.category)), AppTheme::kSubtitlePx, true, parent));
        card->addLayout(row);
    }
}

void ExpenseReportScreen::addExpenseTable(QVBoxLayout *column)
{
    QVBoxLayout *card = reportkit::addCard(column, QString());
    headingOf(card, QStringLiteral("table_chart"), AppTheme::kAccentGreen, QStringLiteral("รายละเอียดรายจ่าย"));
    addDivider(card);
    // Each column function captures this list by value. QList shares its data, so the copies are
    // cheap, and the table keeps reading the rows it was built for even after the state has loaded
    // another report.
    const QList<Expense> expenses = m_state.report()->expenses;
    // The row number indexes the list directly, so the count given to addTable must be this list's
    // size. An empty colour function leaves a column without a colour of its own, and an expense
    // with no payment method shows "-".
    QList<ReportTableModel::Column> columns {
        { QStringLiteral("วันที่"), false,
            [expenses](int row) { return datetime::formatDate(expenses.at(row).expenseDay()); }, {}, false },
        { QStringLiteral("หมวดหมู่"), false, [expenses](int row) { return expenses.at(row).categoryDisplayName(); },
            [expenses](int row) -> std::optional<QColor> {
                return QColor(expenselook::categoryColor(expenses.at(row).category));
            },
            false },
        { QStringLiteral("รายละเอียด"), false, [expenses](int row) { return expenses.at(row).description; }, {}, false },
        { QStringLiteral("จำนวนเงิน"), true, [expenses](int row) { return numfmt::formatBaht(expenses.at(row).amount); },
            [](int) -> std::optional<QColor> { return QColor(AppTheme::kDanger); }, true },
        { QStringLiteral("วิธีชำระ"), false,
            [expenses](int row) { return expenses.at(row).paymentMethodName.value_or(QStringLiteral("-")); }, {},
            false },
    };
    QTableView *table = reportkit::addTable(card, std::move(columns), int(expenses.size()));
    table->setObjectName(QStringLiteral("expenseReportTable"));
    // The description takes the free width.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Sections are addressed by position: 0 is the date and 2 the description in the list above.
    // Reordering the columns means changing these numbers too.
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

QCoro::Task<void> ExpenseReportScreen::selectDateRange()
{
    // The page can be destroyed while the dialog is open, so the pointer is tested before m_state
    // is touched again.
    const QPointer<ExpenseReportScreen> alive(this);
    const QDate today = core::Clock::today();
    // The dialog starts from the current period, with 1 January 2020 and today as its other dates.
    // Today is read once beforehand, so a dialog left open past midnight keeps the earlier day.
    const std::optional<DateRange> picked = co_await DateRangePickerDialog::pick(
        this, DateRange { m_state.startDate().date(), m_state.endDate().date() }, QDate(2020, 1, 1), today);
    // A dismissed dialog yields no range and leaves the period as it was.
    if (alive && picked)
        co_await m_state.setPeriod(picked->first, picked->second);
}

void ExpenseReportScreen::exportToExcel()
{
    using Kind = ExpenseReportState::ExportEnding;
    // The export is made before the snack bar is looked up, so a page without a bar loses only the
    // message, not the workbook.
    const ExpenseReportState::ExportOutcome outcome = m_state.exportWorkbook(ExpenseReportState::documentsFolder());
    core::SnackBarHost *bar = core::SnackBarHost::of(this);
    if (!bar)
        return;
    // A missing report is a warning and a failed export an error; any other ending is shown as a
    // success.
    if (outcome.ending == Kind::noReport)
        bar->show(outcome.message, core::SnackBarHost::Kind::Warning);
    else if (outcome.ending == Kind::failed)
        bar->show(outcome.message, core::SnackBarHost::Kind::Error);
    else
        bar->show(outcome.message, core::SnackBarHost::Kind::Success, 5000, QStringLiteral("เปิด"), [] {});
}
