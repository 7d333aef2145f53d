/*
 * Forwards each sales and debt request to the one service member and returns its answer, with no
 * state, retry or error handling in between, so an exception from the service reaches whoever
 * awaits the task.
 */
#include "providers/sales_provider.h"

SalesProvider::SalesProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

// The optional texts are taken by value because the coroutine may be suspended while the request
// runs; its own copies outlive the caller's variables, which references would not guarantee.
QCoro::Task<PaginationResponse<Sale>> SalesProvider::getSales(std::optional<QString> billNumber, int page, int pageSize,
    std::optional<QString> startDate, std::optional<QString> endDate, std::optional<qint64> userId)
{
    co_return co_await m_service.getSales(billNumber, page, pageSize, startDate, endDate, userId);
}

QCoro::Task<Sale> SalesProvider::getSaleById(qint64 id)
{
    co_return co_await m_service.getSale(id);
}

QCoro::Task<Sale> SalesProvider::assignCustomerToSale(qint64 customerId, qint64 saleId)
{
    co_return co_await m_service.assignCustomerToSale(customerId, saleId);
}

QCoro::Task<QJsonObject> SalesProvider::getDebts(int page, DebtQuery filters)
{
    co_return co_await m_service.getDebts(page, filters);
}

QCoro::Task<QJsonObject> SalesProvider::getDebtSaleById(qint64 saleId)
{
    co_return co_await m_service.getDebtSaleById(saleId);
}

QCoro::Task<QJsonObject> SalesProvider::createDebtPayment(int paymentType, double amount, double totalAmount,
    std::optional<qint64> saleId, std::optional<QList<qint64>> saleIds)
{
    // The payment goes to the service just as given, with no key made or record kept here, so
    // calling this twice makes two service calls.
    co_return co_await m_service.createDebtPayment(paymentType, amount, totalAmount, saleId, saleIds);
}

QCoro::Task<QJsonObject> SalesProvider::getDebtPayments(
    int page, std::optional<int> paymentType, std::optional<QString> startDate, std::optional<QString> endDate)
{
    co_return co_await m_service.getDebtPayments(page, paymentType, startDate, endDate);
}

QCoro::Task<QJsonObject> SalesProvider::getDebtPaymentById(qint64 paymentId)
{
    co_return co_await m_service.getDebtPaymentById(paymentId);
}
