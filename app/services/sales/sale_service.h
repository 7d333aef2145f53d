#pragma once
// The REST client of the shop server's "/sales" family: the server's calculation of a cart
// (asked when the device cannot calculate), recording a sale, and reading sales back.
#include "models/selling/cart_calculation.h"
#include "models/selling/sale_request.h"
#include "models/shared/pagination.h"
#include "services/api/api_exceptions.h"
#include "services/api/base_api_service.h"
#include "services/api/write_failure.h"

#include <QJsonObject>
#include <QList>

// A failed POST "/sales", with what it tells of the sale (WriteFailure's rule): the server
// refused it (nothing was recorded), the answer leaves it open (it may have been recorded), or
// the server was not reached or went silent. The message is the user's text.
class SalePostFailure final : public WriteFailure
{
public:
    using WriteFailure::WriteFailure;
};

class SaleService final : public BaseApiService
{
public:
    SaleService();

    // POST "/sales/calculate" with {"items": lines}; the reply's "data" read as a calculation.
    // Failures go through handleError ("คำนวณ Cart") and are thrown on.
    QCoro::Task<CartCalculation> calculateCart(QList<QJsonObject> items) const;

    // POST "/sales"; the recorded sale from the reply's "data". A reply without lines is fetched
    // again by its id, else by its bill number; a failure of that fetch yields the sale as first
    // answered. A failed post goes through handleError ("สร้างการขาย") and is thrown on as a
    // SalePostFailure (after a 401, the failure as it came). A non-empty key is sent as the
    // "Idempotency-Key", so that the same sale posted again is recorded once.
    QCoro::Task<Sale> createSale(SaleRequest request, QString idempotencyKey = {}) const;
    // The same for a body already built (a pending sale posted again exactly as first sent).
    QCoro::Task<Sale> recordSale(QJsonObject body, QString idempotencyKey) const;
    // GET "/sales" with "page", "per_page" and the filters given.
    QCoro::Task<PaginationResponse<Sale>> getSales(std::optional<QString> billNumber, int page, int pageSize,
        std::optional<QString> startDate = std::nullopt, std::optional<QString> endDate = std::nullopt,
        std::optional<qint64> userId = std::nullopt) const;
    QCoro::Task<Sale> getSale(qint64 id) const;
    // POST "/sales/{id}/refund" with the refund lines ({"product_id", "quantity"}, and the sale
    // line's "price" and "packaging_id"), the payments ({"method_id", "amount"}), the selected
    // discounts (sent only when there are any) and the reason "คืนสินค้า". The refund bill from
    // "data"; one without a "bill_number" is still the recorded refund (a console warning).
    // It carries an "Idempotency-Key": the one given (the same refund sent again after a failure
    // that said nothing definite), else a new one.
    QCoro::Task<QJsonObject> createRefund(qint64 saleId, QList<QJsonObject> items, QList<QJsonObject> payments,
        std::optional<QList<Discount>> discounts = std::nullopt, QString idempotencyKey = {}) const;
    // GET "/sales/reports/tax-report" with "start_date", "end_date" ("yyyy-MM-dd") and "format"
    // "json": the answer's "data" map, which must hold a "summary" map.
    QCoro::Task<QJsonObject> getTaxReport(QString startDate, QString endDate) const;
    // The same with "format" "excel": the whole answer, its body the workbook's bytes.
    QCoro::Task<ApiResponse> downloadTaxReportExcel(QString startDate, QString endDate) const;
    // PATCH "/sales/{id}/customer" with {"customer_id"}; the updated sale.
    QCoro::Task<Sale> assignCustomerToSale(qint64 customerId, qint64 saleId) const;

    // The body createRefund posts.
    static QJsonObject refundBody(const QList<QJsonObject> &items, const QList<QJsonObject> &payments,
        const std::optional<QList<Discount>> &discounts);
};
