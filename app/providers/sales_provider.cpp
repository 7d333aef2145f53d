#include "providers/sales_provider.h"

SalesProvider::SalesProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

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
