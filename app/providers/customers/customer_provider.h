#pragma once
// The application-wide holder of the customer screens: the first page of customers (the filter
// dialogs offer it), the customer on the detail screen and that customer's points ledger. The
// other customer calls pass straight through its CustomerService. Failures land in error().
#include "core/change_notifier.h"
#include "services/customers/customer_service.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>

class CustomerProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerProvider)

public:
    explicit CustomerProvider(QObject *parent = nullptr);

    const QList<Customer> &customers() const { return m_customers; }
    const std::optional<Customer> &selectedCustomer() const { return m_selectedCustomer; }
    const QList<CustomerPoint> &pointsHistory() const { return m_pointsHistory; }
    const std::optional<Pagination> &pointsPagination() const { return m_pointsPagination; }
    bool isLoadingPoints() const { return m_isLoadingPoints; }
    const std::optional<QString> &error() const { return m_error; }

    QCoro::Task<void> loadCustomers();
    QCoro::Task<PaginationResponse<Customer>> getCustomersWithPagination(
        int page, int perPage, std::optional<QString> search);
    QCoro::Task<void> loadCustomer(qint64 id);
    void setSelectedCustomer(std::optional<Customer> customer);
    QCoro::Task<void> loadCustomerPoints(qint64 id, int page = 1);
    QCoro::Task<void> refreshCustomerPoints(qint64 id);
    QCoro::Task<Customer> createCustomerStateless(Customer customer);
    QCoro::Task<Customer> updateCustomerStateless(qint64 id, Customer customer);
    QCoro::Task<void> adjustPointsManuallyStateless(
        qint64 id, QString description, double points, QString idempotencyKey = {});
    QCoro::Task<QJsonObject> getCreditTransactions(qint64 id, int page);
    void clearError();

private:
    void _setLoadingPoints(bool loading);
    void _setError(const QString &text);

    std::shared_ptr<CustomerService> m_service;
    QList<Customer> m_customers;
    std::optional<Customer> m_selectedCustomer;
    QList<CustomerPoint> m_pointsHistory;
    std::optional<Pagination> m_pointsPagination;
    bool m_isLoadingPoints = false;
    std::optional<QString> m_error;
};
