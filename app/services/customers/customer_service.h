#pragma once
// The REST client of the shop server's "/customers" resource: the list and search, one customer,
// creation and change, the points ledger and manual adjustments, and the credit wallet (history,
// top-up, deduction). Every failure passes through handleError and reaches the caller.
#include "models/customers/customer.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"

#include <QJsonObject>
#include <optional>

class CustomerService final : public BaseApiService
{
public:
    CustomerService();

    // GET "/customers" with "page", "per_page" and "search" only when not empty.
    QCoro::Task<PaginationResponse<Customer>> getCustomers(
        int page, int perPage, std::optional<QString> search = std::nullopt) const;
    QCoro::Task<Customer> getCustomer(qint64 id) const;
    QCoro::Task<Customer> createCustomer(Customer customer) const;
    QCoro::Task<Customer> updateCustomer(qint64 id, Customer customer) const;
    QCoro::Task<PaginationResponse<CustomerPoint>> getCustomerPointsHistory(qint64 id, int page) const;
    // The answer's "data" object as it comes.
    // Under the "Idempotency-Key" of the user's save when one is given.
    QCoro::Task<QJsonObject> manualPointsAdjustment(
        qint64 id, QString description, double points, QString idempotencyKey = {}) const;
    QCoro::Task<QJsonObject> getCreditTransactions(qint64 id, int page) const;
    // The credit moves carry `idempotencyKey` as the "Idempotency-Key" when it is not empty: the
    // same move sent again is applied once.
    QCoro::Task<QJsonObject> topUpCredit(qint64 id, double amount, qint64 paymentMethodId, std::optional<qint64> saleId,
        QString description, QString idempotencyKey = {}) const;
    QCoro::Task<QJsonObject> deductCredit(
        qint64 id, double amount, QString description, std::optional<qint64> saleId, QString idempotencyKey = {}) const;

private:
    // One call whose answer's "data" object is returned unchanged.
    QCoro::Task<QJsonObject> dataCall(QString method, QString path, ApiQuery query, QJsonObject body, QString op,
        QString opLine, QString detail, QString successLine, QString successKey, QString idempotencyKey = {}) const;
};
