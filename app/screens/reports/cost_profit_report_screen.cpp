/*
 * Fills the cost and profit report page from m_state: a summary card, two chips that switch the
 * cost and profit series, and then either a chart or a table. The chips write their flags to
 * m_state, and the chart and the table read them back to decide which series or columns to build.
 * When there is a failure to show, failurePanel() builds a separate panel with the error text and
 * a retry button.
 */
#include "screens/reports/cost_profit_report_screen.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/chart_scale.h"
#include "utils/number_format.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/charts/report_kit.h"
#include "widgets/charts/report_table_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The value is already in percent and is not multiplied by 100: 12.5 becomes "12.5%".
QString margin(double value)
{
    return numfmt::formatFixed(value, 1) + u'%';
}

// Zero counts as a gain and is green; only values below zero are red.
QColor signColour(double value)
{
    return QColor(value >= 0 ? AppTheme::kChartGreen : AppTheme::kChartRed);
}

} // namespace

// refresh() waits until the base is built: a virtual call made during the base constructor would
// not reach this class's own functions.
CostProfitReportScreen::CostProfitReportScreen(core::AppScope &scope, QWidget *parent)
    : GroupedReportPageOf(scope, QStringLiteral("รายงานต้นทุนและกำไร"), parent)
{
    setObjectName(QStringLiteral("CostProfitReportScreen"));
    refresh();
}

QWidget *CostProfitReportScreen::failurePanel(const QString &errorText)
{
    QVBoxLayout *column = nullptr;
    // startFailurePanel() hands back the panel and, through the last argument, the layout that the
    // rows below are added to.
    QWidget *panel = reportkit::startFailurePanel(
        QStringLiteral("info"), QColor(AppTheme::kPrimary), QStringLiteral("ต้องการ API Backend"), &column);
    column->addWidget(reportkit::label(QStringLiteral("รายงานนี้ต้องการ API endpoint ใหม่จาก backend:"), QString(), panel),
        0, Qt::AlignCenter);
    column->addWidget(
        reportkit::label(QStringLiteral("GET /api/sales/reports/cost-profit"), QStringLiteral("code"), panel), 0,
        Qt::AlignCenter);
    QLabel *explain
        = reportkit::label(QStringLiteral("API ควรคืนข้อมูล:\n• ยอดขาย (revenue)\n• ต้นทุน (cost) จาก product cost\n"
                                          "• กำไร (profit = revenue - cost)\n• กำไรเปอร์เซ็นต์ (profit_margin)\n"
                                          "• รองรับ group_by: date, month, year, product"),
            QString(), panel);
    // This centres the lines inside the label; the alignment given to addWidget() centres the
    // label itself in the column.
    explain->setAlignment(Qt::AlignCenter);
    column->addWidget(explain, 0, Qt::AlignCenter);
    column->addWidget(retryButton(panel), 0, Qt::AlignCenter);
    column->addWidget(reportkit::failureText(errorText, QStringLiteral("hint"), panel));
    column->addStretch();
    return panel;
}

// Needs a loaded report, since the functions it calls dereference m_state.report() without
// checking it. The summary and the chips stay in place whichever view follows.
void CostProfitReportScreen::fillPage(QVBoxLayout *column)
{
    addSummary(column);
    addSeriesCard(column);
    if (m_state.showChart())
        addChart(column);
    else
        addTable(column);
}

// The figures are the report's own totals and do not depend on the chips: hiding the cost series
// leaves the cost total here.
void CostProfitReportScreen::addSummary(QVBoxLayout *column)
{
    const CostProfitSummary &s = m_state.report()->summary;
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("สรุปภาพรวม"));
    auto *grid = new QGridLayout;
    grid->addWidget(
        reportkit::figure(QStringLiteral("ยอดขาย"), numfmt::formatBaht(s.totalRevenue), QColor(AppTheme::kChartBlue)),
        0, 0);
    grid->addWidget(
        reportkit::figure(QStringLiteral("ส่วนลด"), numfmt::formatBaht(s.totalDiscount), QColor(AppTheme::kChartRed)), 0,
        1);
    grid->addWidget(
        reportkit::figure(QStringLiteral("ต้นทุน"), numfmt::formatBaht(s.totalCost), QColor(AppTheme::kChartOrange)), 1,
        0);
    grid->addWidget(
        reportkit::figure(QStringLiteral("กำไร"), numfmt::formatBaht(s.totalProfit), QColor(AppTheme::kChartGreen)), 1,
        1);
    grid->addWidget(
        reportkit::figure(QStringLiteral("กำไร %"), margin(s.profitMargin), QColor(AppTheme::kChartPurple)), 2, 0);
    card->addLayout(grid);
    auto *bills = new QHBoxLayout;
    bills->addWidget(reportkit::label(QStringLiteral("จำนวนบิล:")), 1);
    QLabel *count
        = reportkit::label(QString::number(s.totalTransactions) + QStringLiteral(" บิล"), QStringLiteral("strong"));
    count->setObjectName(QStringLiteral("costProfitBills"));
    bills->addWidget(count);
    card->addLayout(bills);
}

// The chips are built from the current flags, so their look matches the state at the time the card
// is made.
void CostProfitReportScreen::addSeriesCard(QVBoxLayout *column)
{
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("เลือกข้อมูลที่แสดง"));
    auto *row = new QHBoxLayout;
    // The member pointer names the setter to call, which lets one lambda build both chips.
    const auto chip = [this, row](const QString &text, const QString &name, const QString &icon, bool on, QRgb color,
                          void (CostProfitReportState::*set)(bool)) {
        auto *button = new QPushButton(text);
        button->setObjectName(name);
        button->setCheckable(true);
        // Must come after setCheckable(), as a button that is not checkable ignores it, and before
        // the connect, so that setting the first state does not call the setter.
        button->setChecked(on);
        button->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(on ? color : AppTheme::kTextHint)));
        AppTheme::setVariant(button, on ? QString() : QStringLiteral("secondary"));
        // The setter is queued so that it runs after the button's signal has returned. If the
        // change leads to the page being rebuilt, the button is not destroyed in the middle of its
        // own signal. With m_state as the context, Qt drops the call if the state is destroyed
        // first.
        connect(button, &QPushButton::toggled, this, [this, set](bool checked) {
            QMetaObject::invokeMethod(
                &m_state, [state = &m_state, set, checked] { (state->*set)(checked); }, Qt::QueuedConnection);
        });
        row->addWidget(button);
    };
    chip(QStringLiteral("ต้นทุน"), QStringLiteral("costSeriesChip"), QStringLiteral("payments"), m_state.showCost(),
        AppTheme::kChartOrange, &CostProfitReportState::setShowCost);
    chip(QStringLiteral("กำไร"), QStringLiteral("profitSeriesChip"), QStringLiteral("trending_up"),
        m_state.showProfit(), AppTheme::kChartGreen, &CostProfitReportState::setShowProfit);
    row->addStretch();
    card->addLayout(row);
}

// Two notices can replace the chart: one for a report without rows, and one for both series being
// off. Missing data is tested first, so it is the notice shown when both apply.
void CostProfitReportScreen::addChart(QVBoxLayout *column)
{
    const CostProfitReport &report = *m_state.report();
    if (report.data.isEmpty()) {
        reportkit::addNoticeCard(column, QStringLiteral("ไม่มีข้อมูลในช่วงเวลานี้"));
        return;
    }
    if (!m_state.showCost() && !m_state.showProfit()) {
        reportkit::addNoticeCard(column, QStringLiteral("กรุณาเลือกข้อมูลอย่างน้อย 1 รายการ"));
        return;
    }
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("กราฟต้นทุนและกำไร"));
    auto *chart = new BarChart;
    chart->setObjectName(QStringLiteral("reportChart"));
    const bool both = m_state.showCost() && m_state.showProfit();
    BarChart::Options options;
    // Two bars share each group when both series are on, so each is narrower: 15 instead of 20.
    options.barWidth = both ? 15 : 20;
    options.cornerRadius = 6;
    options.bottomBand = 22;
    options.leftLabel = &chartscale::thousandsBahtLabel;
    chart->setOptions(options);
    // Colours and values are matched by position, so cost must come before profit both here and in
    // the loop below. With cost 60 and profit 40, both on gives orange, green and 60, 40; profit
    // alone gives green and 40.
    QList<QColor> colors;
    if (m_state.showCost())
        colors.append(QColor(AppTheme::kChartOrange));
    if (m_state.showProfit())
        colors.append(QColor(AppTheme::kChartGreen));
    chart->setSeriesColors(colors);
    QList<BarChart::Group> groups;
    groups.reserve(report.data.size());
    for (const CostProfitDataItem &item : report.data) {
        BarChart::Group group;
        group.label = item.label;
        if (m_state.showCost()) {
            group.values.append(item.cost);
            // One tip is added for each value, which keeps the two lists the same length.
            group.tips.append(item.label + QStringLiteral("\nต้นทุน\n") + numfmt::formatBaht(item.cost));
        }
        if (m_state.showProfit()) {
            group.values.append(item.profit);
            group.tips.append(item.label + QStringLiteral("\nกำไร\n") + numfmt::formatBaht(item.profit));
        }
        groups.append(group);
    }
    // The axis top and the step between its marks come from the same number, so they fit each
    // other.
    const double top = m_state.axisMax();
    chart->setData(groups, top, chartscale::thousandsStep(top));
    // The chart is 330 high, 20 less than the 350 passed to the strip. Its width comes from the
    // state.
    chart->setFixedSize(m_state.chartWidth(), 350 - 20);
    card->addWidget(reportkit::sidewaysStrip(chart, 350));
    // The legend follows the same flags and order as the bars.
    auto *legend = new QHBoxLayout;
    legend->addStretch();
    if (m_state.showCost())
        legend->addWidget(reportkit::legendRow(QColor(AppTheme::kChartOrange), QStringLiteral("ต้นทุน")));
    if (m_state.showProfit())
        legend->addWidget(reportkit::legendRow(QColor(AppTheme::kChartGreen), QStringLiteral("กำไร")));
    legend->addStretch();
    card->addLayout(legend);
}

// Unlike the chart, the table is still useful with both series off, because the other columns
// remain; only an empty report gives a notice.
void CostProfitReportScreen::addTable(QVBoxLayout *column)
{
    const CostProfitReport &report = *m_state.report();
    if (report.data.isEmpty()) {
        reportkit::addNoticeCard(column, QStringLiteral("ไม่มีข้อมูลในช่วงเวลานี้"));
        return;
    }
    QVBoxLayout *card = reportkit::addCard(column, QString());
    // The column functions are handed to the table and run after this function returns, so they
    // need their own list. Copying a QList shares its data until one side changes, which makes
    // this cheap.
    const QList<CostProfitDataItem> items = report.data;
    // Returns a reference into the captured list, so reading a cell does not copy a whole row.
    const auto at = [items](int row) -> const CostProfitDataItem & { return items.at(row); };
    QList<ReportTableModel::Column> columns;
    columns.append({ QStringLiteral("รายการ"), false, [at](int r) -> QString { return at(r).label; }, {}, false });
    columns.append(
        { QStringLiteral("ยอดขาย"), true, [at](int r) -> QString { return numfmt::formatBaht(at(r).revenue); },
            [](int) { return std::optional<QColor>(QColor(AppTheme::kChartBlue)); }, false });
    // A series that is off has no column at all, so later positions shift: the margin is column 4
    // with both on and column 2 with both off.
    if (m_state.showCost())
        columns.append(
            { QStringLiteral("ต้นทุน"), true, [at](int r) -> QString { return numfmt::formatBaht(at(r).cost); },
                [](int) { return std::optional<QColor>(QColor(AppTheme::kChartOrange)); }, false });
    if (m_state.showProfit())
        columns.append(
            { QStringLiteral("กำไร"), true, [at](int r) -> QString { return numfmt::formatBaht(at(r).profit); },
                [at](int r) { return std::optional<QColor>(signColour(at(r).profit)); }, true });
    // The margin column does not depend on the profit chip.
    columns.append({ QStringLiteral("กำไร %"), true, [at](int r) { return margin(at(r).profitMargin); },
        [at](int r) { return std::optional<QColor>(signColour(at(r).profitMargin)); }, false });
    columns.append({ QStringLiteral("จำนวนบิล"), true,
        [at](int r) -> QString { return QString::number(at(r).transactionCount); }, {}, false });
    // The row count comes from the same copy that the column functions index, so rows 0 to size -
    // 1 all exist.
    reportkit::addTable(card, columns, int(items.size()));
}
