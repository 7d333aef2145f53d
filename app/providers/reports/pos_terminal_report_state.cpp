/*
 * Holds the filters, the loaded report and the ticked terminals, and derives the chart's axis,
 * lines and size from them on demand. A change of grouping or period is stored, announced and
 * followed by a detached load, while a tick or a change of view only notifies. An accepted answer
 * replaces the report, ticks its terminals again and records the dates it was asked for. axisKeys
 * fixes the positions that axisLabels, lines and chartWidth build on, and axisMax takes its values
 * from lines.
 */
#include "providers/reports/pos_terminal_report_state.h"

#include "core/clock.h"
#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/reports/pos_terminal_report_service.h"
#include "services/reports/report_workbooks.h"
#include "utils/date_time.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

const QString kOwner = QStringLiteral("PosTerminalReportState");

} // namespace

PosTerminalReportState::PosTerminalReportState(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_service(std::make_unique<PosTerminalReportService>())
{
    m_end = core::Clock::now();
    // 604,800 seconds are seven days: an end on the 15th gives a start on the 8th, and both dates
    // go into the request.
    m_start = m_end.addSecs(-604'800);
}

// Defined here because the header only forward-declares the service, and unique_ptr needs the
// complete type to delete it.
PosTerminalReportState::~PosTerminalReportState() = default;

QStringList PosTerminalReportState::groupings()
{
    return { QStringLiteral("day"), QStringLiteral("month"), QStringLiteral("year") };
}

QString PosTerminalReportState::groupingLabel(const QString &groupBy)
{
    if (groupBy == u"month")
        return QStringLiteral("เดือน");
    if (groupBy == u"year")
        return QStringLiteral("ปี");
    return QStringLiteral("วัน");
}

QString PosTerminalReportState::periodText() const
{
    return datetime::formatDate(m_start) + QStringLiteral(" - ") + datetime::formatDate(m_end);
}

bool PosTerminalReportState::anySelected() const
{
    if (m_report)
        for (const TerminalSalesData &terminal : m_report->data)
            if (isSelected(terminal.terminalId))
                return true;
    return false;
}

// The map merges keys that several terminals share and sorts them as strings. Unticked terminals
// count too, so unticking one moves no point along the axis.
QStringList PosTerminalReportState::axisKeys() const
{
    QMap<QString, bool> keys;
    if (m_report)
        for (const TerminalSalesData &terminal : m_report->data)
            for (const TerminalPeriodData &period : terminal.periods)
                keys.insert(period.timeGroup, true);
    return keys.keys();
}

// Looks up one label per axis key, so both lists match in length and order. Where terminals label
// a key differently, the last one read wins.
QStringList PosTerminalReportState::axisLabels() const
{
    QHash<QString, QString> labels;
    if (m_report)
        for (const TerminalSalesData &terminal : m_report->data)
            for (const TerminalPeriodData &period : terminal.periods)
                labels.insert(period.timeGroup, period.timeLabel);
    QStringList out;
    for (const QString &key : axisKeys())
        out.append(labels.value(key));
    return out;
}

// The lines point into the rows of m_report, so they must not be kept past a load that replaces
// it.
QList<PosTerminalReportState::Line> PosTerminalReportState::lines() const
{
    QList<Line> out;
    if (!m_report)
        return out;
    const QStringList keys = axisKeys();
    for (const TerminalSalesData &terminal : m_report->data) {
        if (!isSelected(terminal.terminalId))
            continue;
        Line line;
        line.terminal = &terminal;
        // out holds only the lines already added, so unticked terminals use up no slot; the ninth
        // ticked terminal wraps round to slot 0.
        line.colorSlot = int(out.size() % 8);
        for (const TerminalPeriodData &period : terminal.periods)
            line.points.append({ int(keys.indexOf(period.timeGroup)), &period });
        std::stable_sort(
            line.points.begin(), line.points.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        out.append(line);
    }
    return out;
}

// Starting from 0 keeps negative sales from lowering the axis, and NaN or infinite values are
// skipped. A largest value of 12,340 rounds up to 13,000 and gives 14,300.
double PosTerminalReportState::axisMax() const
{
    double largest = 0;
    for (const Line &line : lines())
        for (const auto &point : line.points)
            if (std::isfinite(point.second->totalSales))
                largest = std::max(largest, point.second->totalSales);
    if (largest <= 0)
        return 100.0;
    return std::ceil(largest / 1000.0) * 1000.0 * 1.1;
}

int PosTerminalReportState::chartWidth() const
{
    return int(std::max<qsizetype>(800, 80 * axisKeys().size()));
}

void PosTerminalReportState::setGroupBy(const QString &groupBy)
{
    if (groupBy == m_groupBy || !groupings().contains(groupBy))
        return;
    // Stored before load() is called, because load() reads m_groupBy for its request.
    m_groupBy = groupBy;
    notifyListeners();
    core::runDetached(load(), kOwner);
}

void PosTerminalReportState::setPeriod(QDate first, QDate last)
{
    if (!first.isValid() || !last.isValid() || first > last)
        return;
    m_start = core::Clock::at(first, QTime(0, 0));
    m_end = core::Clock::at(last, QTime(0, 0));
    notifyListeners();
    core::runDetached(load(), kOwner);
}

void PosTerminalReportState::toggleView()
{
    m_showChart = !m_showChart;
    notifyListeners();
}

void PosTerminalReportState::setSelected(qint64 terminalId, bool selected)
{
    m_selection.insert(terminalId, selected);
    notifyListeners();
}

QCoro::Task<void> PosTerminalReportState::load()
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = m_latest.begin();
    // The period may change while the request waits; these copies keep the dates that were really
    // asked for.
    const QDate start = m_start.date();
    const QDate end = m_end.date();
    m_loading = true;
    m_error.clear();
    notifyListeners();
    std::optional<PosTerminalSalesReport> answer;
    QString failure;
    try {
        QCoro::Task<PosTerminalSalesReport> call = m_service->getPosTerminalsSalesReport(
            datetime::toDateParam(start), datetime::toDateParam(end), m_groupBy);
        answer = co_await std::move(call);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // alive is tested first because m_latest belongs to the object that may be gone. An overtaken
    // load leaves m_loading set for the newer one to clear.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_loading = false;
    if (answer) {
        m_report = std::move(answer);
        m_selection.clear();
        for (const TerminalSalesData &terminal : m_report->data)
            m_selection.insert(terminal.terminalId, true);
        m_loadedStart = start;
        m_loadedEnd = end;
    } else {
        // The previous report stays with its ticks and loaded dates, so it can still be exported.
        m_error = failure;
    }
    notifyListeners();
}

QCoro::Task<FileOutcome> PosTerminalReportState::exportWorkbook(const QString &shopName) const
{
    if (!m_report)
        return ReportFilters::refusedExport(QStringLiteral("ไม่มีข้อมูลรายงาน"));
    // The report and dates are copied into the task during this call, so a later load cannot
    // change what is written.
    return ReportFilters::saveWorkbookAside(
        [report = *m_report, shopName, start = m_loadedStart, end = m_loadedEnd] {
            return reportworkbooks::posTerminalSheet(report, shopName, start, end);
        },
        reportworkbooks::posTerminalFileName(m_loadedStart, m_loadedEnd));
}
