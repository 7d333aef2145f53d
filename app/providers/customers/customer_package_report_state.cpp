/*
 * Loads the two tabs of the package report and words what their cards and summaries show. A filter
 * or page change is written to the tab first and the load then reads it from there. beginLoad
 * marks the tab as loading and hands out a ticket; after the await, the answer or failure is
 * stored if the object still lives and the ticket is the latest. The packagerow functions keep no
 * state and read their values straight from the server's JSON, with a fallback for fields they
 * cannot read.
 */
#include "providers/customers/customer_package_report_state.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// A missing or non-object "pagination" gives none, which pageCount then takes as a single page.
std::optional<QJsonObject> paginationOf(const QJsonObject &answer)
{
    const QJsonValue value = answer.value(u"pagination");
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

int pageCount(const std::optional<QJsonObject> &pagination)
{
    return pagination ? ReportPaging::fromJson(*pagination).totalPages : 1;
}

// Accepts a JSON number without a fraction: 3 and 3.0 give 3, while 3.5, the text "3" and null
// give none, so callers pick their own default.
std::optional<qint64> wholeOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number))
        return std::nullopt;
    return qint64(number);
}

} // namespace

ReportPaging ReportPaging::fromJson(const QJsonObject &pagination)
{
    ReportPaging paging;
    paging.total = wholeOf(pagination.value(u"total")).value_or(0);
    // The default covers an absent or unreadable count; a total_pages of 0 stays 0, which is why
    // the page turns raise their upper bound to 1.
    paging.totalPages = int(wholeOf(pagination.value(u"total_pages")).value_or(1));
    return paging;
}

CustomerPackageReportState::CustomerPackageReportState(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

CustomerPackageReportState::~CustomerPackageReportState() = default;

// Clears the old failure text but leaves rows and pagination alone, so they outlast a load that
// fails. The count of loads includes those later superseded.
template <class Tab> quint64 CustomerPackageReportState::beginLoad(Tab &tab)
{
    tab.loading = true;
    tab.error.reset();
    ++tab.loads;
    notifyListeners();
    return tab.latest.begin();
}

QCoro::Task<void> CustomerPackageReportState::_loadPackagesData()
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = beginLoad(m_packages);
    const PackagesFilter filter = m_packages.filter;
    try {
        const QJsonObject answer = co_await m_service.getCustomerPackagesReport(
            m_packages.page, filter.customerId, filter.useableStatus, filter.comingExpire);
        if (!alive || !m_packages.latest.isLatest(ticket))
            co_return;
        QList<QJsonObject> rows;
        // A missing list reads as an empty array and so empties the tab without a failure; an
        // entry that is no object becomes an empty row.
        for (const QJsonValue &row : answer.value(u"data").toArray())
            rows.append(row.toObject());
        m_packages.rows = rows;
        m_packages.pagination = paginationOf(answer);
    } catch (...) {
        // Kept in a local because the object may be gone by now; members are touched after the
        // guard below has been tested.
        const QString text = describeCurrentFailure();
        if (!alive || !m_packages.latest.isLatest(ticket))
            co_return;
        m_packages.error = text;
    }
    // Success and failure both end here. A superseded load has already returned, leaving the flag
    // to the newer one.
    m_packages.loading = false;
    notifyListeners();
}

QCoro::Task<void> CustomerPackageReportState::_loadUsageLogsData()
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = beginLoad(m_usageLogs);
    const UsageLogsFilter filter = m_usageLogs.filter;
    // An open end of the date range stays none, so the service gets no date for it.
    const auto dateText = [](const std::optional<QDate> &date) {
        return date ? std::optional<QString>(datetime::toDateParam(*date)) : std::nullopt;
    };
    try {
        const QJsonObject answer = co_await m_service.getUsageLogsReport(
            m_usageLogs.page, filter.customerId, dateText(filter.startDate), dateText(filter.endDate));
        if (!alive || !m_usageLogs.latest.isLatest(ticket))
            co_return;
        // Unlike the packages, a missing list or an entry that cannot be read is a failure here.
        const QJsonValue data = answer.value(u"data");
        // The throw lands in this function's own catch, so a malformed answer ends as the tab's
        // failure text and does not reach the caller.
        if (!data.isArray())
            throw AppError(QStringLiteral("ข้อมูลประวัติการใช้สิทธิ์ไม่ถูกต้อง"));
        // The logs are gathered apart from the tab, so an unreadable entry halfway through leaves
        // the earlier rows whole.
        QList<CustomerPackageUsageLog> logs;
        for (const QJsonValue &entry : data.toArray()) {
            if (!entry.isObject())
                throw AppError(QStringLiteral("ข้อมูลประวัติการใช้สิทธิ์ไม่ถูกต้อง"));
            logs.append(CustomerPackageUsageLog::fromJson(entry.toObject()));
        }
        m_usageLogs.rows = logs;
        m_usageLogs.pagination = paginationOf(answer);
    } catch (...) {
        const QString text = describeCurrentFailure();
        if (!alive || !m_usageLogs.latest.isLatest(ticket))
            co_return;
        m_usageLogs.error = text;
    }
    m_usageLogs.loading = false;
    notifyListeners();
}

QCoro::Task<void> CustomerPackageReportState::applyPackagesFilter(PackagesFilter filter)
{
    m_packages.filter = filter;
    // A new filter can have fewer pages than the old one, so the page reached before may not exist
    // in it.
    m_packages.page = 1;
    return _loadPackagesData();
}

QCoro::Task<void> CustomerPackageReportState::applyUsageLogsFilter(UsageLogsFilter filter)
{
    m_usageLogs.filter = filter;
    m_usageLogs.page = 1;
    return _loadUsageLogsData();
}

QCoro::Task<void> CustomerPackageReportState::_clearPackagesFilters()
{
    // A default filter is not an empty one: its expiry window goes back to 365 days and is still
    // sent with the request.
    return applyPackagesFilter(PackagesFilter());
}

QCoro::Task<void> CustomerPackageReportState::_clearUsageLogsFilters()
{
    return applyUsageLogsFilter(UsageLogsFilter());
}

QCoro::Task<void> CustomerPackageReportState::turnPackagesPage(int step)
{
    // The inner maximum keeps the upper bound at 1 or more, as std::clamp needs a low bound not
    // above the high one. On page 3 of 3 a step of 1 gives 4, is held at 3 and loads page 3 again.
    m_packages.page = std::clamp(m_packages.page + step, 1, std::max(1, pageCount(m_packages.pagination)));
    return _loadPackagesData();
}

QCoro::Task<void> CustomerPackageReportState::turnUsageLogsPage(int step)
{
    m_usageLogs.page = std::clamp(m_usageLogs.page + step, 1, std::max(1, pageCount(m_usageLogs.pagination)));
    return _loadUsageLogsData();
}

QString CustomerPackageReportState::packagesSummary(const PackagesFilter &filter)
{
    QStringList parts;
    if (filter.customerId)
        parts << QStringLiteral("ลูกค้า ID: ") + QString::number(*filter.customerId);
    if (filter.useableStatus)
        parts << (*filter.useableStatus ? QStringLiteral("ใช้งานได้") : QStringLiteral("ใช้งานไม่ได้"));
    // The window is named when it differs from the default. Customer 7 with 30 days reads
    // "ตัวกรอง: ลูกค้า ID: 7, หมดอายุภายใน 30 วัน".
    if (filter.comingExpire != PackagesFilter::kDefaultWindow)
        parts << QStringLiteral("หมดอายุภายใน ") + QString::number(filter.comingExpire) + QStringLiteral(" วัน");
    return parts.isEmpty() ? QString() : QStringLiteral("ตัวกรอง: ") + parts.join(QStringLiteral(", "));
}

QString CustomerPackageReportState::usageLogsSummary(const UsageLogsFilter &filter)
{
    QStringList parts;
    if (filter.customerId)
        parts << QStringLiteral("ลูกค้า ID: ") + QString::number(*filter.customerId);
    if (filter.startDate)
        parts << QStringLiteral("จากวันที่: ") + datetime::formatDate(*filter.startDate);
    if (filter.endDate)
        parts << QStringLiteral("ถึงวันที่: ") + datetime::formatDate(*filter.endDate);
    return parts.isEmpty() ? QString() : QStringLiteral("ตัวกรอง: ") + parts.join(QStringLiteral(", "));
}

namespace packagerow {

namespace {

// The date and the time of day as the text writes them: "yyyy-MM-dd" then optionally "T" or a
// blank and "HH:mm".
QRegularExpressionMatch writtenParts(const QString &text)
{
    // Anchored at the start alone, so seconds and a zone suffix are ignored:
    // "2024-03-09T08:30:00Z" captures 2024, 03, 09, 08 and 30. The digits are not checked against
    // the calendar.
    static const QRegularExpression parts(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2}))?"));
    return parts.match(text.trimmed());
}

// A number as it comes, a text holding a number as that number; none otherwise.
std::optional<double> _parseDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

} // namespace

QString numberText(const QJsonValue &value, const QString &absent)
{
    const std::optional<double> number = _parseDouble(value);
    if (!number)
        return absent;
    // Below 1e15 a whole double is exact and fits a qint64, so 12.0 reads "12". Other values get
    // up to 15 significant digits, which hides binary noise: 0.1 + 0.2 reads "0.3".
    if (*number == std::floor(*number) && std::abs(*number) < 1e15)
        return QString::number(qint64(*number));
    return QString::number(*number, 'g', 15);
}

QString _formatDate(const QString &serverText)
{
    const QRegularExpressionMatch m = writtenParts(serverText);
    if (!m.hasMatch())
        return serverText;
    // The captured digits are just reordered, so "2024-03-09" becomes "09/03/2024" with its zeros
    // kept.
    return m.captured(3) + u'/' + m.captured(2) + u'/' + m.captured(1);
}

QString formatTime(const QString &serverText)
{
    const QRegularExpressionMatch m = writtenParts(serverText);
    // The time is optional in the pattern, so a bare date matches with an empty hour and reads as
    // midnight.
    if (!m.hasMatch() || m.captured(4).isEmpty())
        return QStringLiteral("00:00");
    return m.captured(4) + u':' + m.captured(5);
}

QString formatDate(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatTime(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
}

QString formatDateTime(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

bool isUsable(const QJsonObject &row)
{
    // The comparison asks for a JSON boolean: 1, the text "true" or an absent field does not count
    // as usable.
    return row.value(u"status").toString() == u"active" && row.value(u"useable_status") == QJsonValue(true);
}

QString title(const QJsonObject &row)
{
    const QJsonValue name = row.value(u"promotion_name");
    // A null or absent name gets the general word, while an empty text is a string and is shown as
    // it is.
    return name.isString() ? name.toString() : QStringLiteral("แพคเกจ");
}

QString subtitle(const QJsonObject &row)
{
    const QJsonValue name = row.value(u"customer_name");
    if (name.isString())
        return name.toString();
    // The id may come as a number or as text holding one; without either the line ends in "null".
    return QStringLiteral("ลูกค้า ID: ") + numberText(row.value(u"customer_id"), QStringLiteral("null"));
}

bool isExpired(const QJsonObject &row, const QDateTime &now)
{
    const QDateTime expiry = datetime::parseIso(row.value(u"expire_date").toString());
    // A row whose expiry cannot be read counts as not expired, and so does one expiring exactly at
    // now.
    return expiry.isValid() && expiry < now;
}

int daysLeft(const QJsonObject &row)
{
    // An absent count, a fraction such as 2.5 or a number sent as text reads as 0, which
    // daysLeftText words as expired. The row's expiry date is not consulted.
    return int(wholeOf(row.value(u"days_until_expire")).value_or(0));
}

QString daysLeftText(int days)
{
    return days <= 0 ? QStringLiteral("หมดอายุแล้ว") : QString::number(days) + QStringLiteral(" วัน");
}

bool daysLeftUrgent(int days)
{
    return days <= 30;
}

QString remainingText(const QJsonObject &row)
{
    // Unlike the days left, this quantity may also come as text, so "3" counts as 3.
    const std::optional<double> left = _parseDouble(row.value(u"total_qty_remaining"));
    return QStringLiteral("สิทธิ์คงเหลือรวม: ") + (left ? wholeQuantity(*left) : QStringLiteral("0"));
}

QString wholeQuantity(double qty)
{
    return numfmt::formatFixed(qty, 0);
}

} // namespace packagerow
