/*
 * Draws the terminal sales report from m_state, which belongs to this screen, so the chosen
 * filters and terminals last only as long as the screen does. Controls write to the state, its
 * changed signal calls refresh(), and that rebuilds the filter card, the summary, the terminal
 * chips and then either the chart or the table. The builders dereference m_state.report() and so
 * depend on the check that refresh() makes first. The chart and the table both begin with
 * addNotice(), which takes their place when there is nothing to draw.
 */
#include "screens/reports/pos_terminal_sales_report_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "theme/app_theme.h"
#include "utils/chart_scale.h"
#include "utils/number_format.h"
#include "widgets/charts/line_chart.h"
#include "widgets/charts/report_filter_kit.h"
#include "widgets/charts/report_kit.h"
#include "widgets/charts/report_table_model.h"
#include "widgets/dialogs/date_range_picker_dialog.h"
#include "widgets/page_scaffold.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("PosTerminalSalesReportScreen");

// The eight colours repeat, so slots 0 and 8 look the same and slot 11 takes colour 3. The slot
// must not be negative, as the remainder would be negative too and index before the table.
QColor terminalColor(int slot)
{
    return QColor(AppTheme::kMethodColors[slot % 8]);
}

// One table row: a terminal's total or one of its periods.
struct TableRow
{
    // Empty on the period rows, so a terminal's name appears once, at the head of its block.
    QString terminal;
    QString period;
    double sales = 0;
    qint64 bills = 0;
    double average = 0;
    bool total = false;
};

} // namespace

// The bar's scaffold is needed to build m_body, and refresh() uses both, so the first drawing
// comes last in the setup. The load is left to the first showing and does not start for a screen
// that is only constructed.
PosTerminalSalesReportScreen::PosTerminalSalesReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("PosTerminalSalesReportScreen"));
    m_bar = reportkit::makeViewBar(this, QStringLiteral("รายงานยอดขายจุดขาย"));
    connect(m_bar.download, &QToolButton::clicked, this, &PosTerminalSalesReportScreen::_downloadExcel);
    connect(m_bar.toggle, &QToolButton::clicked, &m_state, &PosTerminalReportState::toggleView);

    m_bar.scaffold->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    m_body = std::make_unique<ReportBody>(m_bar.scaffold, QStringLiteral("terminalReport"));
    connect(m_body->retry(), &QPushButton::clicked, this, [this] { core::runDetached(m_state.load(), kOwner); });
    connect(&m_state, &PosTerminalReportState::changed, this, &PosTerminalSalesReportScreen::refresh);
    refresh();
    reportkit::onFirstShow(this, [this] { core::runDetached(m_state.load(), kOwner); });
}

void PosTerminalSalesReportScreen::refresh()
{
    const bool chart = m_state.showChart();
    m_bar.show(chart, QStringLiteral("show_chart"));
    // The state reports success as an empty text. It is turned into an absent value here, since
    // the prefix alone would otherwise count as an error.
    const std::optional<QString> error = m_state.errorText().isEmpty()
        ? std::nullopt
        : std::optional<QString>(QStringLiteral("เกิดข้อผิดพลาด: ") + m_state.errorText());
    // Past this point the report is taken to exist; the builders below do not test for it again.
    if (!m_body->show(m_state.isLoading(), error, !m_state.report()))
        return;
    reportkit::buildPage(*m_body, [this, chart](QVBoxLayout *column) {
        column->addWidget(filterCard());
        addSummary(column);
        addTerminalChips(column);
        if (chart)
            addChart(column);
        else
            addTable(column);
    });
}

QWidget *PosTerminalSalesReportScreen::filterCard()
{
    return reportkit::makeFilterCard(
        PosTerminalReportState::groupings(), &PosTerminalReportState::groupingLabel, m_state.groupBy(),
        m_state.periodText(), &m_state, [state = &m_state](const QString &value) { state->setGroupBy(value); },
        [this] { core::runDetached(_selectDateRange(), kOwner); })
        .holder;
}

// The figures are those of the report's own summary, so selecting or clearing terminal chips does
// not change them.
void PosTerminalSalesReportScreen::addSummary(QVBoxLayout *column)
{
    const PosTerminalReportSummary &s = m_state.report()->summary;
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("สรุปภาพรวม"));
    reportkit::addSummaryGrid(card,
        {
            { QStringLiteral("ยอดขายรวม:"),
                reportkit::colouredLabel(numfmt::formatBaht(s.totalSales), QColor(AppTheme::kChartBlue), 20, true),
                QStringLiteral("terminalTotalText") },
            { QStringLiteral("จำนวนบิล:"),
                reportkit::label(QString::number(s.totalTransactions) + QStringLiteral(" บิล")),
                QStringLiteral("terminalBillsText") },
            { QStringLiteral("จำนวน Terminal:"),
                reportkit::label(QString::number(s.totalTerminals) + QStringLiteral(" เครื่อง")),
                QStringLiteral("terminalCountText") },
            { QStringLiteral("ยอดเฉลี่ยต่อ Terminal:"), reportkit::label(numfmt::formatBaht(s.averagePerTerminal)),
                QStringLiteral("terminalAverageText") },
        });
}

// Every terminal of the report gets a chip, selected or not, so a cleared one can be chosen again.
// Without terminals the card is left out and the notice in the next card explains why.
void PosTerminalSalesReportScreen::addTerminalChips(QVBoxLayout *column)
{
    const PosTerminalSalesReport &report = *m_state.report();
    if (report.data.isEmpty())
        return;
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("เลือก Terminal"), 16);
    auto *chips = new QHBoxLayout;
    for (const TerminalSalesData &terminal : report.data) {
        auto *chip = new QCheckBox(terminal.terminalName);
        chip->setObjectName(QStringLiteral("terminalChip_") + QString::number(terminal.terminalId));
        // Set before the signal is connected: setChecked() emits toggled too, and in the other
        // order each rebuild would send the selection back to the state.
        chip->setChecked(m_state.isSelected(terminal.terminalId));
        const qint64 id = terminal.terminalId;
        connect(chip, &QCheckBox::toggled, this, [this, id](bool on) {
            // Queued so that the chip finishes its own click first; a changed state can rebuild
            // the page and replace the chip that sent the signal. The new check value travels with
            // the call, so the chip is not needed any more.
            QMetaObject::invokeMethod(
                &m_state, [state = &m_state, id, on] { state->setSelected(id, on); }, Qt::QueuedConnection);
        });
        chips->addWidget(chip);
    }
    chips->addStretch();
    card->addLayout(chips);
}

// Missing data is tested first, because asking the user to choose a terminal makes no sense when
// there are no chips to choose from.
bool PosTerminalSalesReportScreen::addNotice(QVBoxLayout *column)
{
    if (m_state.report()->data.isEmpty()) {
        reportkit::addNoticeCard(column, QStringLiteral("ไม่มีข้อมูลในช่วงเวลานี้"));
        return true;
    }
    if (!m_state.anySelected()) {
        reportkit::addNoticeCard(column, QStringLiteral("กรุณาเลือก Terminal อย่างน้อย 1 เครื่อง"));
        return true;
    }
    return false;
}

// The state supplies the lines, the axis labels and the width; this method turns them into
// drawable points and builds the legend in the same pass, so the two agree in names, order and
// colours.
void PosTerminalSalesReportScreen::addChart(QVBoxLayout *column)
{
    if (addNotice(column))
        return;
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("กราฟยอดขาย"));
    auto *chart = new LineChart;
    chart->setObjectName(QStringLiteral("reportChart"));
    chart->setLeftLabel(&chartscale::thousandsBahtLabel);
    QList<LineChart::Line> lines;
    auto *legend = new QHBoxLayout;
    for (const PosTerminalReportState::Line &line : m_state.lines()) {
        // The colour comes from the slot stored with the line and not from its place in this loop.
        LineChart::Line drawn { line.terminal->terminalName, terminalColor(line.colorSlot), {} };
        // The horizontal position comes with each point and is not counted here, so it has to
        // match the state's axis labels. The tip has three lines: terminal, period and amount.
        for (const auto &[position, period] : line.points)
            drawn.points.append({ position, period->totalSales,
                line.terminal->terminalName + u'\n' + period->timeLabel + u'\n'
                    + numfmt::formatBaht(period->totalSales) });
        lines.append(drawn);
        legend->addWidget(reportkit::legendRow(drawn.color, drawn.name));
    }
    legend->addStretch();
    const double top = m_state.axisMax();
    chart->setData(m_state.axisLabels(), lines, top, chartscale::thousandsStep(top));
    chart->setFixedSize(m_state.chartWidth(), 400 - 20);
    card->addWidget(reportkit::sidewaysStrip(chart, 400));
    card->addLayout(legend);
}

// Flattens the selected terminals into one list, each with a total row followed by its periods.
// Two selected terminals with 3 and 2 periods give 4 + 3 = 7 rows.
void PosTerminalSalesReportScreen::addTable(QVBoxLayout *column)
{
    if (addNotice(column))
        return;
    QList<TableRow> rows;
    for (const TerminalSalesData &terminal : m_state.report()->data) {
        if (!m_state.isSelected(terminal.terminalId))
            continue;
        // A terminal without bills averages ฿0.00.
        const double average
            = terminal.totalTransactions > 0 ? terminal.totalSales / double(terminal.totalTransactions) : 0.0;
        rows.append({ terminal.terminalName, QStringLiteral("รวม"), terminal.totalSales, terminal.totalTransactions,
            average, true });
        for (const TerminalPeriodData &period : terminal.periods)
            rows.append(
                { QString(), period.timeLabel, period.totalSales, period.transactionCount, period.averageSale, false });
    }
    QVBoxLayout *card = reportkit::addCard(column, QString());
    // The rows are captured by value because the cells are read after this method has returned.
    // The explicit reference return type avoids copying a row for each cell.
    const auto at = [rows](int r) -> const TableRow & { return rows.at(r); };
    const auto accent = [](int) { return std::optional<QColor>(QColor(AppTheme::kChartBlue)); };
    QList<ReportTableModel::Column> columns {
        { QStringLiteral("Terminal"), false, [at](int r) -> QString { return at(r).terminal; }, {}, false },
        { QStringLiteral("ช่วงเวลา"), false, [at](int r) -> QString { return at(r).period; }, {}, false },
        { QStringLiteral("ยอดขาย"), true, [at](int r) -> QString { return numfmt::formatBaht(at(r).sales); }, accent,
            false },
        { QStringLiteral("จำนวนบิล"), true, [at](int r) -> QString { return QString::number(at(r).bills); }, {}, false },
        { QStringLiteral("ยอดเฉลี่ย"), true, [at](int r) -> QString { return numfmt::formatBaht(at(r).average); }, {},
            false },
    };
    reportkit::addTable(card, columns, int(rows.size()));
}

// Both ends are picked in one dialog, from the earliest reportable day to today. The state
// receives plain days here, with no time of day.
QCoro::Task<void> PosTerminalSalesReportScreen::_selectDateRange()
{
    auto alive = core::aliveGuard(this);
    const DateRange initial { m_state.startDate().date(), m_state.endDate().date() };
    const std::optional<DateRange> picked
        = co_await DateRangePickerDialog::pick(this, initial, ReportFilters::earliestDay(), core::Clock::now().date());
    // The guard comes first, since the screen may have gone while the dialog was open; a dialog
    // closed without a range leaves the period unchanged.
    if (!alive || !picked)
        co_return;
    m_state.setPeriod(picked->first, picked->second);
}

void PosTerminalSalesReportScreen::_downloadExcel()
{
    reportkit::exportAside(
        this, m_bar.download, [this] { return m_state.exportWorkbook(reportkit::workbookShopName(m_scope)); });
}
