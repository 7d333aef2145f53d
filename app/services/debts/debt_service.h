#pragma once
// The REST client of the shop server's debts: sales made on credit ("/sales/debts") and the
// payments made against them ("/debt-payments").
#include "models/sales/sale.h"
#include "services/api/api_exceptions.h"
#include "services/api/base_api_service.h"
#include "services/api/write_failure.h"

#include <QJsonObject>
#include <QList>
#include <optional>

// The filters of a debt list request; each one left out of the query when none.
struct DebtQuery final
{
    std::optional<QString> status;
    std::optional<QString> startDate; // "yyyy-MM-dd"
    std::optional<QString> endDate;
    std::optional<qint64> customerId;
    bool overdue = false;
    std::optional<int> dueSoonDays;
};

class DebtService final : public BaseApiService
{
public:
    DebtService();

    // The debts: GET "/sales/debts" with "page", "per_page" 20 and the filters given; overdue wins
    // over dueSoonDays (sent only above 0). {"debts": the sales of "data"."data", "pagination",
    // "summary": "data"'s objects as they came (absent ones left out)}.
    QCoro::Task<QJsonObject> getDebts(int page, DebtQuery filters = {}) const;
    // The records of "data"."debts" of a getDebts answer.
    static QList<Sale> debtsOf(const QJsonObject &answer);
    // GET "/sales/debts/{id}"; the "data" map.
    QCoro::Task<QJsonObject> getDebtSaleById(qint64 saleId) const;
    // POST "/debt-payments" with debtPaymentBody, under an "Idempotency-Key" (the one given, else
    // a new one); the "data" map. No sale id fails before any request.
    QCoro::Task<QJsonObject> createDebtPayment(int paymentType, double amount, double totalAmount,
        std::optional<qint64> saleId = std::nullopt, std::optional<QList<qint64>> saleIds = std::nullopt,
        QString idempotencyKey = {}) const;
    // The same for a body already built (a kept payment sent again exactly as first sent).
    QCoro::Task<QJsonObject> recordDebtPayment(QJsonObject body, QString idempotencyKey) const;
    // GET "/debt-payments" with "page", "limit" 50 and the filters given:
    // {"payments": "data"."data" (empty when absent), "pagination": "data"."pagination" ({} when
    // absent)}.
    QCoro::Task<QJsonObject> getDebtPayments(int page, std::optional<int> paymentType = std::nullopt,
        std::optional<QString> startDate = std::nullopt, std::optional<QString> endDate = std::nullopt) const;
    // GET "/debt-payments/{id}"; the "data" map.
    QCoro::Task<QJsonObject> getDebtPaymentById(qint64 paymentId) const;

    // The query getDebts sends.
    static ApiQuery debtQuery(int page, const DebtQuery &filters);
    // The body createDebtPayment posts: {"sale_ids", "amount", "payment_type"}, and with exactly one
    // sale "sale_id", "sale_paid_amount" (the amount) and "total_amount". Throws AppError
    // "ต้องระบุ saleId หรือ saleIds" without a sale id, and for an amount that is not finite or
    // not above 0.
    static QJsonObject debtPaymentBody(int paymentType, double amount, double totalAmount,
        const std::optional<qint64> &saleId, const std::optional<QList<qint64>> &saleIds);
};
