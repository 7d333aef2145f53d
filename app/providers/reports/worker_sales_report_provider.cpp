/*
 * Loads the worker sales report for a period, derives totals and shares from its rows, and writes
 * them to a workbook. Changing the period just stores it and notifies; loadReport must be called
 * to fetch the new data. The dates of the last successful load are kept beside the report, so an
 * export describes the data held even after the period has moved on. The derived figures are not
 * cached: they are worked out from the report at each call. An export copies what it needs before
 * its worker starts and does not touch the provider afterwards.
 */
#include "providers/reports/worker_sales_report_provider.h"

#include "core/aside.h"
#include "core/clock.h"
#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/reports/report_workbooks.h"
#include "services/reports/worker_sales_report_service.h"
#include "utils/date_time.h"
#include "utils/download_files.h"
#include "utils/number_format.h"
#include "utils/workbook_writer.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Totals and shares both read the amount here, so they agree on what counts as 0: a missing,
// non-numeric or non-finite value.
double workerAmount(const QJsonObject &worker)
{
    const double value = worker.value(u"total_amount").toDouble();
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

WorkerSalesReportProvider::WorkerSalesReportProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_service(std::make_unique<WorkerSalesReportService>())
{
    // The clock is read once and the start derived from the end, so the two are exactly 30 days
    // apart.
    m_end = core::Clock::now();
    m_start = m_end.addSecs(-30 * 86'400);
}

WorkerSalesReportProvider::~WorkerSalesReportProvider() = default;

// Empty before the first successful load. An entry that is not a map becomes an empty object and
// still counts as a worker.
QList<QJsonObject> WorkerSalesReportProvider::workers() const
{
    QList<QJsonObject> rows;
    if (m_report)
        for (const QJsonValue &row : m_report->value(u"data").toArray())
            rows.append(row.toObject());
    return rows;
}

std::optional<WorkerSalesReportProvider::Summary> WorkerSalesReportProvider::summary() const
{
    const QList<QJsonObject> rows = workers();
    // Also keeps the average below from dividing by zero.
    if (rows.isEmpty())
        return std::nullopt;
    Summary s;
    for (const QJsonObject &row : rows) {
        s.totalSales += workerAmount(row);
        s.totalTransactions += row.value(u"sales_count").toInteger();
    }
    // Workers with 300 and 100 give a total of 400 and an average of 200; a worker without sales
    // still lowers the average.
    s.averagePerWorker = s.totalSales / double(rows.size());
    return s;
}

QString WorkerSalesReportProvider::shareOf(const QJsonObject &worker) const
{
    const std::optional<Summary> s = summary();
    // A total of 0 would divide by zero, and a negative one would flip the sign of the shares.
    if (!s || s->totalSales <= 0)
        return QStringLiteral("0.00%");
    // An amount of 50 out of 400 gives 0.125, shown as "12.50%".
    return numfmt::formatFixed(workerAmount(worker) / s->totalSales * 100.0, 2) + u'%';
}

// Stated rather than added up from the rounded shares: three equal workers show 33.33% each, which
// would add up to 99.99%.
QString WorkerSalesReportProvider::totalShare() const
{
    const std::optional<Summary> s = summary();
    return s && s->totalSales > 0 ? QStringLiteral("100.00%") : QStringLiteral("0.00%");
}

QCoro::Task<void> WorkerSalesReportProvider::loadReport()
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = m_latest.begin();
    // Copied before the wait, so that the dates stored with the answer are those it was asked for.
    const QDate start = m_start.date();
    const QDate end = m_end.date();
    m_loading = true;
    m_error.clear();
    notifyListeners();
    std::optional<QJsonObject> answer;
    QString failure;
    try {
        QCoro::Task<QJsonObject> call
            = m_service->getWorkerSalesReport(datetime::toDateParam(start), datetime::toDateParam(end));
        answer = co_await std::move(call);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // The guard is tested first because m_latest belongs to this object. An overtaken load leaves
    // the loading flag to the newer one.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_loading = false;
    if (answer) {
        m_report = std::move(answer);
        // Changed together with the report and left alone on a failure, when the old report stays
        // beside the error.
        m_loadedStart = start;
        m_loadedEnd = end;
    } else {
        m_error = QStringLiteral("ไม่สามารถโหลดรายงานได้: ") + failure;
    }
    notifyListeners();
}

void WorkerSalesReportProvider::setDateRange(const QDateTime &start, const QDateTime &end)
{
    m_start = start;
    m_end = end;
    notifyListeners();
}

void WorkerSalesReportProvider::setLast7Days()
{
    const QDateTime now = core::Clock::now();
    // Seven times 86,400 seconds back. The request carries just the dates, so 15 March at 10:00
    // asks for 8 to 15 March.
    setDateRange(now.addSecs(-7 * 86'400), now);
}

void WorkerSalesReportProvider::setLast30Days()
{
    const QDateTime now = core::Clock::now();
    setDateRange(now.addSecs(-30 * 86'400), now);
}

void WorkerSalesReportProvider::setCurrentMonth()
{
    const QDate today = core::Clock::now().date();
    const QDate first(today.year(), today.month(), 1);
    // Both ends are at midnight, which loses nothing in the request because loadReport sends dates
    // without times. The end is the month's last day even when that is still to come.
    setDateRange(core::Clock::at(first, QTime(0, 0)), core::Clock::at(first.addMonths(1).addDays(-1), QTime(0, 0)));
}

void WorkerSalesReportProvider::setLastMonth()
{
    const QDate today = core::Clock::now().date();
    // Stepping back from the first of the month avoids short-month trouble and crosses the year:
    // 15 January 2024 gives 1 December 2023, and the end becomes 31 December.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    setDateRange(core::Clock::at(first, QTime(0, 0)), core::Clock::at(first.addMonths(1).addDays(-1), QTime(0, 0)));
}

namespace {

// Each worker's share, worked out on the UI thread, for the sheet laid out on a worker.
using WorkerShares = QList<std::pair<QJsonObject, QString>>;

// Works from its arguments alone, as it runs on a worker. Laying out and saving have separate try
// blocks so that the message tells which of them failed.
FileOutcome writeWorkerSalesWorkbook(const QList<QJsonObject> &workers, const WorkerSalesReportProvider::Summary &s,
    const QString &totalShare, const WorkerShares &shares, const QString &shopName, QDate start, QDate end)
{
    QByteArray bytes;
    try {
        // Finds the share by comparing whole rows. Two identical rows have the same amount and so
        // the same share, which makes the first match right for both.
        const auto shareOf = [&shares](const QJsonObject &w) {
            for (const auto &[worker, share] : shares)
                if (worker == w)
                    return share;
            return QString();
        };
        bytes = workbook::writeXlsx(reportworkbooks::workerSalesSheet(
            workers, s.totalSales, s.totalTransactions, s.averagePerWorker, totalShare, shareOf, shopName, start, end));
    } catch (...) {
        return { false, QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure(), {} };
    }
    const QString name = reportworkbooks::workerSalesFileName(start, end);
    try {
        const QString path = downloadfiles::saveToDownloads(bytes, name, name, false);
        return { true, QStringLiteral("บันทึกไฟล์สำเร็จ\n") + path, path };
    } catch (...) {
        return { false, QStringLiteral("ไม่สามารถบันทึกไฟล์ได้: ") + describeCurrentFailure(), {} };
    }
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle once exportWorkbook has returned.
QCoro::Task<FileOutcome> writeWorkerSalesAside(QList<QJsonObject> workers, WorkerSalesReportProvider::Summary s,
    QString totalShare, WorkerShares shares, QString shopName, QDate start, QDate end)
{
    QFuture<core::Aside<FileOutcome>> writing
        = core::runAside([workers = std::move(workers), s, totalShare = std::move(totalShare),
                             shares = std::move(shares), shopName = std::move(shopName), start, end] {
              return writeWorkerSalesWorkbook(workers, s, totalShare, shares, shopName, start, end);
          });
    core::Aside<FileOutcome> written = co_await writing;
    co_return written.take();
}

} // namespace

// Not a coroutine itself: it reads the members and the shop name before it returns, and the task
// it hands back no longer needs the provider.
QCoro::Task<FileOutcome> WorkerSalesReportProvider::exportWorkbook(const QString &shopName) const
{
    const std::optional<Summary> s = summary();
    if (!s)
        return ReportFilters::refusedExport(QStringLiteral("ไม่มีข้อมูลสำหรับ Export"));
    // Checked before the sheet is built, so that a missing folder is reported without that work.
    if (downloadfiles::downloadsFolder(false).isEmpty())
        return ReportFilters::refusedExport(
            QStringLiteral("ไม่สามารถบันทึกไฟล์ได้: Exception: ไม่สามารถเข้าถึงโฟลเดอร์ Downloads ได้"));
    const QList<QJsonObject> shown = workers();
    WorkerShares shares;
    shares.reserve(shown.size());
    for (const QJsonObject &worker : shown)
        shares.append({ worker, shareOf(worker) });
    // The loaded dates, not the chosen period, which may have changed since the load.
    return writeWorkerSalesAside(shown, *s, totalShare(), std::move(shares), shopName, m_loadedStart, m_loadedEnd);
}
