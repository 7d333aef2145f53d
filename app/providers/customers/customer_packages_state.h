#pragma once
// What the customer detail's package tab holds: the customer's promotion packages as the server
// lists them (loading, the failure's text), the detail of one package on request, and whether a
// package has expired. Owned by the tab; an answer after it is gone touches nothing.
#include "core/change_notifier.h"
#include "models/customers/customer_package.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class CustomerPackageService;

class CustomerPackagesState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerPackagesState)

public:
    explicit CustomerPackagesState(qint64 customerId, QObject *parent = nullptr);
    ~CustomerPackagesState() override;

    const QList<CustomerPackage> &packages() const { return m_packages; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }

    // d/M/yyyy of the date as parsed.
    static QString packageDate(const QDateTime &date);
    static bool isExpired(const CustomerPackage &package);

    // Loads the list (notifying as it starts and ends); a second call while one runs does nothing.
    QCoro::Task<void> load();
    // One package as the server has it now; a failure is thrown.
    QCoro::Task<CustomerPackage> detail(qint64 packageId);

private:
    qint64 m_customerId;
    std::unique_ptr<CustomerPackageService> m_service;
    QList<CustomerPackage> m_packages;
    bool m_loading = false;
    std::optional<QString> m_error;
};
