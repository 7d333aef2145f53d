#pragma once
// What the package report shows, tab by tab: the packages customers hold (rows as the server
// sends them) and the uses of their rights, each with its filters, page, last page object,
// loading flag and failure text. Owned by the report screen, with the screen's own package
// service; the texts a card or a summary shows are worked out here too.
#include "core/change_notifier.h"
#include "models/customers/customer_package.h"
#include "providers/shared/paged_list.h"
#include "services/customers/customer_package_service.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct PackagesFilter final
{
    static constexpr int kDefaultWindow = 365;
    std::optional<qint64> customerId;
    std::optional<bool> useableStatus;
    int comingExpire = kDefaultWindow;

    bool operator==(const PackagesFilter &) const = default;
};

struct UsageLogsFilter final
{
    std::optional<qint64> customerId;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;

    bool operator==(const UsageLogsFilter &) const = default;
};

// One tab's paging: what the last answer's page object says.
struct ReportPaging final
{
    qint64 total = 0;
    int totalPages = 1;
    // "total" (absent 0) and "total_pages" (absent 1) of the page object.
    static ReportPaging fromJson(const QJsonObject &pagination);
};

// One tab of the report: its rows, the last answer's page object, the loading flag, the failure
// text, the filter, the page asked for and how many loads started. Only the latest load's answer
// or failure is taken.
template <class Row, class Filter> struct ReportTab final
{
    QList<Row> rows;
    std::optional<QJsonObject> pagination;
    bool loading = false;
    std::optional<QString> error;
    Filter filter;
    int page = 1;
    int loads = 0;
    LatestRequest latest;

    // A tab shown with nothing in it and no load under way loads again.
    bool wantsLoad() const { return rows.isEmpty() && !loading; }
};
using PackagesReportTab = ReportTab<QJsonObject, PackagesFilter>;
using UsageLogsReportTab = ReportTab<CustomerPackageUsageLog, UsageLogsFilter>;

class CustomerPackageReportState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerPackageReportState)

public:
    explicit CustomerPackageReportState(QObject *parent = nullptr);
    ~CustomerPackageReportState() override;

    // The packages tab (rows as the server sends them) and the usage-log tab.
    const PackagesReportTab &packagesTab() const { return m_packages; }
    const UsageLogsReportTab &usageLogsTab() const { return m_usageLogs; }

    CustomerPackageService &service() { return m_service; }

    // Loads the tab's present page with its filters. Never fails: a failure becomes the tab's
    // text, and the rows it had stay (not shown while the text is set).
    QCoro::Task<void> _loadPackagesData();
    QCoro::Task<void> _loadUsageLogsData();
    // Page 1 with these filters.
    QCoro::Task<void> applyPackagesFilter(PackagesFilter filter);
    QCoro::Task<void> applyUsageLogsFilter(UsageLogsFilter filter);
    QCoro::Task<void> _clearPackagesFilters();
    QCoro::Task<void> _clearUsageLogsFilters();
    // One page back or on (within 1 .. the page count), then the load.
    QCoro::Task<void> turnPackagesPage(int step);
    QCoro::Task<void> turnUsageLogsPage(int step);

    // "ตัวกรอง: " and the parts set, joined by ", "; empty while no filter is set.
    static QString packagesSummary(const PackagesFilter &filter);
    static QString usageLogsSummary(const UsageLogsFilter &filter);

private:
    // A load's start on a tab: loading, no failure text, one more load; the listeners hear of it.
    // The load's ticket.
    template <class Tab> quint64 beginLoad(Tab &tab);

    CustomerPackageService m_service;
    PackagesReportTab m_packages;
    UsageLogsReportTab m_usageLogs;
};

// How a package row of the report reads on its card.
namespace packagerow {

// A number as the server sent it: whole numbers without decimals; `absent` when unreadable.
QString numberText(const QJsonValue &value, const QString &absent);
// "dd/MM/yyyy" (and "HH:mm") of a server time as its text writes it, without a change of zone;
// the text itself when it holds no date.
QString _formatDate(const QString &serverText);
QString formatTime(const QString &serverText);
// The same for a time already read: shown in the zone it was read in.
QString formatDate(const QDateTime &time);
QString formatTime(const QDateTime &time);
QString formatDateTime(const QDateTime &time);

// "status" is "active" and "useable_status" is true; the expiry plays no part.
bool isUsable(const QJsonObject &row);
QString title(const QJsonObject &row);
QString subtitle(const QJsonObject &row);
// Whether the row's expiry moment lies before `now`.
bool isExpired(const QJsonObject &row, const QDateTime &now);
int daysLeft(const QJsonObject &row);
// "หมดอายุแล้ว" for 0 days or fewer, else "<n> วัน".
QString daysLeftText(int days);
// 30 days or fewer (expired included) are shown as urgent.
bool daysLeftUrgent(int days);
// "สิทธิ์คงเหลือรวม: " and the rights left as a whole number ("0" when unreadable).
QString remainingText(const QJsonObject &row);
// The nearest whole number of a quantity, without decimals.
QString wholeQuantity(double qty);

} // namespace packagerow
