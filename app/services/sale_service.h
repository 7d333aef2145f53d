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
    // POST "/sales/{id}/refund" with the refund lines ({"product_id", "quantity"}, and the sale
    // line's "price" and "packaging_id"), the payments ({"method_id", "amount"}), the selected
    // discounts (sent only when there are any) and the reason "คืนสินค้า". The refund bill from
    // "data"; one without a "bill_number" is still the recorded refund (a console warning).
    QCoro::Task<QJsonObject> createRefund(qint64 saleId, QList<QJsonObject> items, QList<QJsonObject> payments,
        std::optional<QList<Discount>> discounts = std::nullopt) const;
    // PATCH "/sales/{id}/customer" with {"customer_id"}; the updated sale.
    QCoro::Task<Sale> assignCustomerToSale(qint64 customerId, qint64 saleId) const;

    // The body createRefund posts.
    static QJsonObject refundBody(const QList<QJsonObject> &items, const QList<QJsonObject> &payments,
        const std::optional<QList<Discount>> &discounts);
};
