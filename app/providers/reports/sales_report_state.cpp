/*
 * Keeps the sales report with its grouping and optional period, and exports it. A change of filter
 * is announced and then loaded detached; load() snapshots the filters, and only an accepted answer
 * turns that snapshot into m_shown. The export reads m_shown and not the current filters, so its
 * columns and dates match the rows even after a failed reload.
 */
#include "providers/reports/sales_report_state.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/reports/report_workbooks.h"
#include "services/reports/sales_report_service.h"
#include "utils/date_time.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kOwner = QStringLiteral("SalesReportState");

// An unset day stays nullopt, so the service can tell no day from a chosen one.
std::optional<QString> dayParam(const std::optional<QDate> &day)
{
    return day ? std::optional<QString>(datetime::toDateParam(*day)) : std::nullopt;
}

} // namespace

SalesReportState::SalesReportState(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_service(std::make_unique<SalesReportService>())
{
    // Makes reportGroupBy() agree with the current grouping before a first report arrives.
    m_shown.groupBy = m_groupBy;
}

SalesReportState::~SalesReportState() = default;

QString SalesReportState::periodText() const
{
    if (!m_period.start || !m_period.end)
        return QStringLiteral("เลือกช่วงวันที่");
    return datetime::formatDate(*m_period.start) + QStringLiteral(" - ") + datetime::formatDate(*m_period.end);
}

double SalesReportState::axisMax() const
{
    double largest = 0;
    if (m_report)
        for (const SalesReportDataItem &item : m_report->data)
            if (std::isfinite(item.totalSales))
                largest = std::max(largest, item.totalSales);
    if (largest <= 0)
        return 100.0;
    return std::ceil(largest / 1000.0) * 1000.0 * 1.1;
}

int SalesReportState::chartWidth() const
{
    // Thirteen groups would need 780 and get the minimum of 800; fourteen get 840.
    const qsizetype groups = m_report ? m_report->data.size() : 0;
    return int(std::max<qsizetype>(800, 60 * groups));
}

void SalesReportState::setGroupBy(const QString &groupBy)
{
    if (groupBy == m_groupBy || !salesreport::groupings().contains(groupBy))
        return;
    m_groupBy = groupBy;
    notifyListeners();
    core::runDetached(load(), kOwner);
}

void SalesReportState::setPeriod(QDate first, QDate last)
{
    if (!first.isValid() || !last.isValid() || first > last)
        return;
    m_period = { first, last };
    notifyListeners();
    core::runDetached(load(), kOwner);
}

void SalesReportState::toggleView()
{
    m_showChart = !m_showChart;
    notifyListeners();
}

QCoro::Task<void> SalesReportState::load()
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = m_latest.begin();
    // The filters can change during the await, so the request and m_shown both use this copy.
    const Asked asked { m_groupBy, m_period };
    m_loading = true;
    m_error.clear();
    notifyListeners();
    std::optional<SalesReport> answer;
    QString failure;
    try {
        QCoro::Task<SalesReport> call
            = m_service->getSalesSummary(asked.groupBy, dayParam(asked.period.start), dayParam(asked.period.end));
        answer = co_await std::move(call);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // Nothing of the object may be read before alive is tested. A newer load has set m_loading for
    // itself, so an overtaken one returns without clearing it.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_loading = false;
    if (answer) {
        m_report = std::move(answer);
        m_shown = asked;
    } else {
        m_error = failure;
    }
    notifyListeners();
}

// shopName is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<FileOutcome> SalesReportState::exportWorkbook(QString shopName)
{
    FileOutcome refused;
    if (!m_report) {
        refused.message = QStringLiteral("ไม่มีข้อมูลรายงาน");
        co_return refused;
    }
    if (m_exporting) {
        refused.message = QStringLiteral("กำลังบันทึกไฟล์ กรุณารอสักครู่");
        co_return refused;
    }
    auto alive = core::aliveGuard(this);
    // Set before the await, so a second call made while the worker runs meets the check above.
    m_exporting = true;
    // Copies share the report's rows: the worker lays out what is held now.
    const SalesReport report = *m_report;
    const QString groupBy = m_shown.groupBy;
    const Period period = m_shown.period;
    std::function<workbook::Sheet()> sheet = [report, groupBy, shopName, period] {
        return reportworkbooks::salesSheet(report, groupBy, shopName, period.start, period.end);
    };
    QCoro::Task<FileOutcome> saving
        = ReportFilters::saveWorkbookAside(std::move(sheet), reportworkbooks::salesFileName(period.start, period.end));
    FileOutcome outcome = co_await std::move(saving);
    // The state may have been destroyed during the save, and its flag must not be written then;
    // the outcome is still returned. A failed write comes back as an outcome too, so the flag is
    // also cleared after a failure.
    if (alive)
        m_exporting = false;
    co_return outcome;
}
