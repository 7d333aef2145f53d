#pragma once
// The REST client of the shop server's "/sales" family: the server's calculation of a cart
// (asked when the device cannot calculate), recording a sale, and reading sales back.
#include "models/cart_calculation.h"
#include "models/pagination.h"
#include "models/sale_request.h"
#include "services/base_api_service.h"

#include <QJsonObject>
#include <QList>

class SaleService final : public BaseApiService
{
public:
    SaleService();

    // POST "/sales/calculate" with {"items": lines}; the reply's "data" read as a calculation.
    // Failures go through handleError ("คำนวณ Cart") and are thrown on.
    QCoro::Task<CartCalculation> calculateCart(QList<QJsonObject> items) const;

    // POST "/sales"; the recorded sale from the reply's "data". A reply without lines is fetched
    // again by its id, else by its bill number; a failure of that fetch yields the sale as first
    // answered. A failed post goes through handleError ("สร้างการขาย") and is thrown on.
    QCoro::Task<Sale> createSale(SaleRequest request) const;
    // GET "/sales" with "page", "per_page" and the filters given.
    QCoro::Task<PaginationResponse<Sale>> getSales(std::optional<QString> billNumber, int page, int pageSize,
        std::optional<QString> startDate = std::nullopt, std::optional<QString> endDate = std::nullopt,
        std::optional<qint64> userId = std::nullopt) const;
    QCoro::Task<Sale> getSale(qint64 id) const;
};
