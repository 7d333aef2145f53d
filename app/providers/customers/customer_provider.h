#pragma once
// The application-wide holder of the customer screens: the first page of customers (the filter
// dialogs offer it), the customer on the detail screen and that customer's points ledger. The
// other customer calls pass straight through its CustomerService. Failures land in error().
#include "core/change_notifier.h"
#include "services/customers/customer_service.h"
#include "services/storage/pending_write_store.h"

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
    // A manual points adjustment as one kept write of the device (per customer): its key and body
    // kept from here until a definite answer, so a dialog closed and opened again, or a restart,
    // never applies it twice. The same body again is the same write (sent with its key); another
    // one is refused while a kept one of the customer waits (PendingWriteStore::keptFirstText()).
    QCoro::Task<void> adjustPointsKept(qint64 id, QString description, double points);
    // Sends the customer's kept adjustment again as it was kept; refused when none is kept.
    QCoro::Task<void> resendKeptPoints(qint64 id);
    // The customer's adjustment kept awaiting the server's answer, if any.
    static std::optional<PendingWrite> keptPoints(qint64 id);
    QCoro::Task<QJsonObject> getCreditTransactions(qint64 id, int page);
    void clearError();

private:
    QCoro::Task<void> sendKeptPoints(PendingWrite write);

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
