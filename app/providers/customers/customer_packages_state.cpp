/*
 * Keeps the outcome of the last package load for one customer and tells listeners when it changes.
 * A reload clears the old error but leaves the earlier list in place, so a failed one shows its
 * error beside packages already held; detail() touches none of that state.
 */
#include "providers/customers/customer_packages_state.h"

#include "core/clock.h"
#include "services/api/api_exceptions.h"
#include "services/customers/customer_package_service.h"

#include <QPointer>

CustomerPackagesState::CustomerPackagesState(qint64 customerId, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_customerId(customerId)
    , m_service(std::make_unique<CustomerPackageService>())
{
}

CustomerPackagesState::~CustomerPackagesState() = default;

QString CustomerPackagesState::packageDate(const QDateTime &date)
{
    return date.toString(QStringLiteral("d/M/yyyy"));
}

bool CustomerPackagesState::isExpired(const CustomerPackage &package)
{
    // Both times are compared in UTC; a package expiring exactly now is not expired yet.
    return package.expireDate.toUTC() < core::Clock::now().toUTC();
}

QCoro::Task<void> CustomerPackagesState::load()
{
    if (m_loading)
        co_return;
    // The request can outlast this object, so members are touched after the await only once this
    // guard has been checked.
    const QPointer<CustomerPackagesState> alive(this);
    m_loading = true;
    m_error.reset();
    notifyListeners();
    try {
        QList<CustomerPackage> packages = co_await m_service->getCustomerPackages(m_customerId);
        if (!alive)
            co_return;
        m_packages = std::move(packages);
    } catch (...) {
        if (!alive)
            co_return;
        m_error = describeCurrentFailure();
    }
    m_loading = false;
    notifyListeners();
}

QCoro::Task<CustomerPackage> CustomerPackagesState::detail(qint64 packageId)
{
    co_return co_await m_service->getCustomerPackageDetail(packageId);
}
