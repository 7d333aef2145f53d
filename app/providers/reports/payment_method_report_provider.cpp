/*
 * Fetches the payment-method report for a grouping and date range and prepares it for chart, table
 * and workbook. The setters change only stored filters; loadReport sends them, and the ticket it
 * takes at its start decides whether its answer still counts. A successful load stores the report
 * together with the dates it was asked for, so an export matches its data even after the filters
 * have moved on. A failed load leaves the earlier report in place beside the error text.
 */
#include "providers/reports/payment_method_report_provider.h"

#include "core/clock.h"
#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/reports/payment_method_report_service.h"
#include "services/reports/report_workbooks.h"
#include "utils/chart_scale.h"

PaymentMethodReportProvider::PaymentMethodReportProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_service(std::make_unique<PaymentMethodReportService>())
{
    m_endDate = core::Clock::now();
    m_startDate = m_endDate.addSecs(-604'800);
}

// Defined here because the unique_ptr needs the complete service type to delete it, and the header
// only forward-declares that type.
PaymentMethodReportProvider::~PaymentMethodReportProvider() = default;

QStringList PaymentMethodReportProvider::groupings()
{
    return { QStringLiteral("date"), QStringLiteral("month"), QStringLiteral("year"), QStringLiteral("terminal") };
}

QString PaymentMethodReportProvider::groupingLabel(const QString &groupBy)
{
    if (groupBy == u"month")
        return QStringLiteral("เดือน");
    if (groupBy == u"year")
        return QStringLiteral("ปี");
    if (groupBy == u"terminal")
        return QStringLiteral("จุดขาย");
    return QStringLiteral("วัน");
}

QString PaymentMethodReportProvider::periodLabel(const QString &key, const QString &groupBy)
{
    if (groupBy == u"date") {
        // Only the first ten characters are parsed, so a key with a time after the day works too:
        // "2024-03-05T00:00:00" gives "05/03". A key that is no date is shown as it came.
        const QDate day = QDate::fromString(key.left(10), Qt::ISODate);
        return day.isValid() ? day.toString(QStringLiteral("dd/MM")) : key;
    }
    if (groupBy == u"month") {
        const QStringList parts = key.split(u'-');
        // Guards the at(1) and mid(2) below: "2024-03" becomes "03/24", while a key without a dash
        // is returned unchanged.
        if (parts.size() < 2 || parts.at(0).size() < 2)
            return key;
        return parts.at(1) + u'/' + parts.at(0).mid(2);
    }
    return key;
}

int PaymentMethodReportProvider::colorSlot(qint64 methodId)
{
    // In C++ the remainder keeps the sign, so 8 is added and the remainder taken again: -1 gives
    // -1, then 7; 9 gives 1, then 9, then 1.
    return int(((methodId % 8) + 8) % 8);
}

QString PaymentMethodReportProvider::compactAmount(double amount)
{
    return QChar(0x0E3F) + chartscale::oneDecimalCompact(amount);
}

double PaymentMethodReportProvider::axisMax() const
{
    // Whole period totals are used, whatever is hidden, so toggling a method does not rescale the
    // axis.
    QList<double> totals;
    if (m_report)
        for (const PaymentMethodPeriodData &period : m_report->data)
            totals.append(period.periodTotalAmount);
    return chartscale::barAxisMax(totals);
}

QString PaymentMethodReportProvider::_formatDate(const QDateTime &date)
{
    return datetime::toDateParam(date.date());
}

QCoro::Task<void> PaymentMethodReportProvider::loadReport()
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = m_latest.begin();
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    // Read before the wait, since setDateRange may change the filters while the request is under
    // way.
    const QDate start = m_startDate.date();
    const QDate end = m_endDate.date();
    std::optional<PaymentMethodReport> answer;
    QString failure;
    try {
        QCoro::Task<PaymentMethodReport> call
            = m_service->getPaymentMethodReport(m_groupBy, _formatDate(m_startDate), _formatDate(m_endDate));
        answer = co_await std::move(call);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // If a second load starts before the first is answered, the first leaves here without clearing
    // the loading flag, which now belongs to the second.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_isLoading = false;
    if (answer) {
        m_report = std::move(answer);
        m_hiddenPaymentMethods.clear();
        m_loadedStart = start;
        m_loadedEnd = end;
    } else {
        m_error = failure;
    }
    notifyListeners();
}

QCoro::Task<void> PaymentMethodReportProvider::refresh()
{
    co_await loadReport();
}

void PaymentMethodReportProvider::resetToDefault()
{
    m_groupBy = QStringLiteral("date");
    m_endDate = core::Clock::now();
    // The report held and its loaded dates stay, so an export after a reset still covers the old
    // range.
    m_startDate = m_endDate.addSecs(-604'800);
    m_hiddenPaymentMethods.clear();
    notifyListeners();
}

void PaymentMethodReportProvider::setDateRange(const QDateTime &start, const QDateTime &end)
{
    m_startDate = start;
    m_endDate = end;
    notifyListeners();
}

void PaymentMethodReportProvider::setGroupBy(const QString &value)
{
    if (value == m_groupBy)
        return;
    m_groupBy = value;
    notifyListeners();
}

void PaymentMethodReportProvider::toggleViewMode()
{
    m_isChartView = !m_isChartView;
    notifyListeners();
}

bool PaymentMethodReportProvider::isPaymentMethodHidden(qint64 methodId) const
{
    // A method without an entry counts as visible, so clearing the hash shows all of them again.
    return m_hiddenPaymentMethods.value(methodId, false);
}

void PaymentMethodReportProvider::togglePaymentMethodVisibility(qint64 methodId)
{
    m_hiddenPaymentMethods.insert(methodId, !isPaymentMethodHidden(methodId));
    notifyListeners();
}

QCoro::Task<FileOutcome> PaymentMethodReportProvider::exportWorkbook(const QString &shopName) const
{
    if (!m_report)
        return ReportFilters::refusedExport(QStringLiteral("ไม่มีข้อมูลรายงาน"));
    return ReportFilters::saveWorkbookAside(
        [report = *m_report, shopName, start = m_loadedStart, end = m_loadedEnd] {
            return reportworkbooks::paymentMethodSheet(report, shopName, start, end);
        },
        reportworkbooks::paymentMethodFileName(m_loadedStart, m_loadedEnd));
}
