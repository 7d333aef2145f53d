/*
 * Shows the sales report held by the state as a filter card above a body that is rebuilt on
 * refresh. Clicks go to the state's setters or start a detached coroutine, and the state's changed
 * signal brings control back to refresh, which sets the bar, the filters and the body from the
 * state. The widgets therefore keep no report data that must be kept in step by hand. The
 * coroutines take a guard before they wait, because the screen may be destroyed in the meantime.
 */
#include "screens/reports/sales_report_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "theme/app_theme.h"
#include "utils/chart_scale.h"
#include "utils/number_format.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/charts/report_filter_kit.h"
#include "widgets/charts/report_kit.h"
#include "widgets/charts/report_table_model.h"
#include "widgets/dialogs/date_range_picker_dialog.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("SalesReportScreen");

} // namespace

SalesReportScreen::SalesReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("SalesReportScreen"));
    // The bar comes first: its scaffold supplies the layout for the filter card and the place for
    // the body.
    m_bar = reportkit::makeViewBar(this, QStringLiteral("รายงานยอดขาย"));
    connect(m_bar.download, &QToolButton::clicked, this, &SalesReportScreen::_downloadExcel);
    connect(m_bar.toggle, &QToolButton::clicked, &m_state, &SalesReportState::toggleView);
    QToolButton *reload = m_bar.scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("reportRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { core::runDetached(m_state.load(), kOwner); });

    QVBoxLayout *body = m_bar.scaffold->bodyLayout();
    QVBoxLayout *filters = reportkit::addCard(body, QString());
    auto *row = new QHBoxLayout;
    row->addWidget(reportkit::label(QStringLiteral("แสดงตาม: ")));
    m_grouping = new QComboBox;
    m_grouping->setObjectName(QStringLiteral("reportGroupingBox"));
    // Each item carries the raw grouping value as its data and shows only the label, so the click
    // handler never has to translate a label back.
    for (const QString &value : salesreport::groupings())
        m_grouping->addItem(salesreport::groupingLabel(value), value);
    // QComboBox emits activated only for a choice by the user. The setCurrentIndex in refresh
    // therefore does not call setGroupBy again, as it would with currentIndexChanged.
    connect(m_grouping, &QComboBox::activated, this,
        [this](int index) { m_state.setGroupBy(m_grouping->itemData(index).toString()); });
    row->addWidget(m_grouping);
    // Starts without text; refresh writes the period on it.
    m_period = reportkit::makePeriodButton(QString());
    connect(m_period, &QPushButton::clicked, this, [this] { core::runDetached(_selectDateRange(), kOwner); });
    row->addWidget(m_period);
    row->addStretch();
    filters->addLayout(row);

    // Owned by the screen and not by the widget tree. Members are destroyed before QWidget deletes
    // its children, so the body goes while the scaffold still exists.
    m_body = std::make_unique<ReportBody>(m_bar.scaffold, QStringLiteral("salesReport"));
    connect(m_body->retry(), &QPushButton::clicked, this, [this] { core::runDetached(m_state.load(), kOwner); });

    connect(&m_state, &SalesReportState::changed, this, &SalesReportScreen::refresh);
    // Must follow the creation of the bar, both filters and the body, since refresh uses them all
    // without a null check.
    refresh();
    // The first load waits until the screen is shown, so constructing the screen alone requests
    // nothing.
    reportkit::onFirstShow(this, [this] { core::runDetached(m_state.load(), kOwner); });
}

void SalesReportScreen::refresh()
{
    const bool chart = m_state.showChart();
    m_bar.show(chart, QStringLiteral("bar_chart"));
    // The items were added in the order of groupings(), so a position there is also the box's
    // index. A value not in the list gives -1, which leaves the box with no selection.
    m_grouping->setCurrentIndex(int(salesreport::groupings().indexOf(m_state.groupBy())));
    m_period->setText(m_state.periodText());
    // The state marks "no error" with an empty text, while the body expects an absent value.
    const std::optional<QString> error
        = m_state.errorText().isEmpty() ? std::nullopt : std::optional<QString>(m_state.errorText());
    // The last argument tells the body that there is no report yet. fillPage dereferences the
    // report unchecked, so it relies on show returning false in that case.
    if (!m_body->show(m_state.isLoading(), error, !m_state.report()))
        return;
    reportkit::buildPage(*m_body, [this](QVBoxLayout *column) { fillPage(column); });
}

void SalesReportScreen::fillPage(QVBoxLayout *column)
{
    // The summary is drawn even for a period without groups; the notice then takes the place of
    // the chart or table.
    addSummary(column);
    const SalesReport &report = *m_state.report();
    if (report.data.isEmpty()) {
        reportkit::addNoticeCard(column, QStringLiteral("ไม่มีข้อมูลในช่วงเวลานี้"));
        return;
    }
    if (m_state.showChart())
        addChart(column);
    else
        addTable(column);
}

void SalesReportScreen::addSummary(QVBoxLayout *column)
{
    const SalesReportSummary &s = m_state.report()->summary;
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("สรุปยอดขาย"));
    // Each entry is a caption, the widget with the value, and an object name by which the value
    // can be found.
    reportkit::addSummaryGrid(card,
        {
            { QStringLiteral("ยอดขายรวม:"),
                reportkit::colouredLabel(numfmt::formatBaht(s.totalSales), QColor(AppTheme::kPrimary), 20, true),
                QStringLiteral("salesTotalText") },
            { QStringLiteral("จำนวนบิล:"),
                reportkit::label(QString::number(s.totalTransactions) + QStringLiteral(" บิล")),
                QStringLiteral("salesBillsText") },
            { QStringLiteral("ยอดเฉลี่ย:"), reportkit::label(numfmt::formatBaht(s.averagePerGroup)),
                QStringLiteral("salesAverageText") },
        });
}

void SalesReportScreen::addChart(QVBoxLayout *column)
{
    const SalesReport &report = *m_state.report();
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("กราฟยอดขาย"));
    auto *chart = new BarChart;
    chart->setObjectName(QStringLiteral("reportChart"));
    BarChart::Options options;
    options.barWidth = 20;
    options.cornerRadius = 6;
    options.leftBand = 60;
    options.bottomBand = 22;
    options.leftLabel = &chartscale::thousandsBahtLabel;
    chart->setOptions(options);
    chart->setSeriesColors({ QColor(AppTheme::kChartBlue) });
    QList<BarChart::Group> groups;
    groups.reserve(report.data.size());
    // A group has a label, one value and one text, matching the single series colour set above.
    // The text puts the label and the amount on two lines.
    for (const SalesReportDataItem &item : report.data)
        groups.append(
            { item.label, { item.totalSales }, { item.label + u'\n' + numfmt::formatBaht(item.totalSales) } });
    // The axis top and its step come from the same number, so the scale's divisions fit the height
    // drawn.
    const double top = m_state.axisMax();
    chart->setData(groups, top, chartscale::thousandsStep(top));
    // The state decides the width and the fixed size keeps the layout from squeezing the bars. The
    // height is 300 - 20 = 280, which is 20 less than the strip is given.
    chart->setFixedSize(m_state.chartWidth(), 300 - 20);
    card->addWidget(reportkit::sidewaysStrip(chart, 300));
}

void SalesReportScreen::addTable(QVBoxLayout *column)
{
    const SalesReport &report = *m_state.report();
    QVBoxLayout *card = reportkit::addCard(column, QString());
    // A copy, because the column functions below outlive this call and must not refer to a report
    // that a later load replaces. QList shares its data, so copying it is cheap.
    const QList<SalesReportDataItem> items = report.data;
    // Columns and headings both follow reportGroupBy, not the groupBy that the filter box shows.
    const QString groupBy = m_state.reportGroupBy();
    QList<ReportTableModel::Column> columns;
    for (const SalesReportColumn kind : salesreport::columnsFor(groupBy)) {
        ReportTableModel::Column c;
        c.heading = salesreport::heading(kind, groupBy);
        c.numeric = salesreport::isNumeric(kind);
        // Called with a row number, which must lie within the captured list. The row count given
        // to addTable is the size of that same list: three items allow rows 0 to 2.
        c.text
            = [items, kind](int r) -> QString { return salesreport::cellText(items.at(r), kind, &numfmt::formatBaht); };
        if (kind == SalesReportColumn::sales) {
            c.bold = true;
            c.color = [](int) { return std::optional<QColor>(QColor(AppTheme::kPrimary)); };
        }
        columns.append(c);
    }
    reportkit::addTable(card, columns, int(items.size()));
}

QCoro::Task<void> SalesReportScreen::_selectDateRange()
{
    auto alive = core::aliveGuard(this);
    const QDate today = core::Clock::now().date();
    const SalesReportState::Period period = m_state.period();
    // An open bound starts at today, so with no period set the dialog opens on today to today.
    const DateRange initial { period.start.value_or(today), period.end.value_or(today) };
    const std::optional<DateRange> picked
        = co_await DateRangePickerDialog::pick(this, initial, ReportFilters::earliestDay(), today);
    // The guard is tested first, since m_state belongs to the screen. A cancelled dialog leaves
    // the period as it was.
    if (!alive || !picked)
        co_return;
    m_state.setPeriod(picked->first, picked->second);
}

QCoro::Task<void> SalesReportScreen::_exportExcel()
{
    auto alive = core::aliveGuard(this);
    // The button refuses a second start while the workbook is written.
    m_bar.download->setEnabled(false);
    QCoro::Task<FileOutcome> exporting = m_state.exportWorkbook(reportkit::workbookShopName(m_scope));
    const FileOutcome outcome = co_await std::move(exporting);
    if (!alive)
        co_return;
    // Reached only while the screen exists; the button is a child of it.
    m_bar.download->setEnabled(true);
    reportkit::tellExport(this, outcome, QStringLiteral("เปิด"));
}

void SalesReportScreen::_downloadExcel()
{
    core::runDetached(_exportExcel(), kOwner);
}
