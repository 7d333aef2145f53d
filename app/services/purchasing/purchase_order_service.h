#pragma once
// The REST client of the shop server's "/purchase-orders": the paged list with its filters, one
// order, creating and updating a draft, confirming and cancelling, the goods received on an order
// and their details, the next order number, and the purchase-tax report (as a map and as the
// server's workbook). Every failure but those of the received details and the next number passes
// through handleError with the operation's Thai name and reaches the caller; a record that cannot
// be read fails its operation the same way. PurchaseOrderProvider owns one; each purchase-tax
// report screen's state makes its own.
#include "models/purchasing/purchase_order.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>

// The filters of a list request; dates as "yyyy-MM-dd".
struct PurchaseOrderFilters
{
    std::optional<QString> status; // sent only when not empty
    std::optional<qint64> supplierId;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
};

class PurchaseOrderService final : public BaseApiService
{
public:
    PurchaseOrderService();

    // GET "/purchase-orders" with "page", "per_page", then "status", "supplier_id", "start_date"
    // and "end_date", each only when given.
    QCoro::Task<PaginationResponse<PurchaseOrder>> getPurchaseOrders(
        int page, int perPage, PurchaseOrderFilters filters = {}) const;
    QCoro::Task<PurchaseOrder> getPurchaseOrder(qint64 id) const;
    // POST "/purchase-orders" / PUT "/purchase-orders/<id>" with the body the caller built; its
    // figures ("subtotal", "tax", "total", "quantity", "unit_cost", "price_per_package",
    // "quantity_per_package") go as reals.
    // Under the "Idempotency-Key" of the user's save when one is given.
    QCoro::Task<PurchaseOrder> createPurchaseOrder(QJsonObject body, QString idempotencyKey = {}) const;
    QCoro::Task<PurchaseOrder> updatePurchaseOrder(qint64 id, QJsonObject body) const;
    // POST "/purchase-orders/<id>/confirm": the answer's "data" map as it came.
    // Under the "Idempotency-Key" given, so a confirmation sent again after a lost answer counts once.
    QCoro::Task<QJsonObject> confirmPurchaseOrder(qint64 id, QString idempotencyKey = {}) const;
    QCoro::Task<PurchaseOrder> cancelPurchaseOrder(qint64 id) const;
    // GET "/purchase-orders/<id>/received-details": the entries in the server's order. Maps no
    // failure: a failed request or a "data" that is not a list fails as it came.
    QCoro::Task<QList<QJsonObject>> getPurchaseOrderReceivedDetails(qint64 id) const;
    // POST "/purchase-orders/<id>/confirm-received-with-details" with the receipt payload (its
    // "received_quantity" as reals) under the Idempotency-Key given: the same receipt sent again
    // after an unclear failure is received once. Without a key, one is made for this request.
    QCoro::Task<PurchaseOrder> confirmPurchaseOrderReceivedWithDetails(
        qint64 id, QJsonObject payload, QString idempotencyKey = {}) const;
    // The server's "next_number" text; when the request fails or the answer holds none, a number
    // made from the local clock: "PO" yyyyMMdd "-" and the milliseconds (PO20250309-042). Never fails.
    QCoro::Task<QString> getNextPurchaseOrderNumber() const;
    // The number made on the device at `now`.
    static QString localOrderNumber(const QDateTime &now);

    // GET "/purchase-orders/reports/purchase-tax-report" with "start_date", "end_date"
    // ("yyyy-MM-dd") and "format" "json": the answer's "data" map ("summary" and the "data"
    // rows), which must hold a "summary" map.
    QCoro::Task<QJsonObject> getPurchaseTaxReport(QString startDate, QString endDate) const;
    // The same with "format" "excel": the whole answer, its body the workbook's bytes.
    QCoro::Task<ApiResponse> downloadPurchaseTaxReportExcel(QString startDate, QString endDate) const;
};
