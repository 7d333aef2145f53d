#pragma once
// The REST client of the shop server's "/quotations": a page of quotations with filters, one
// quotation with its lines, and the creation of a draft from the cart's lines. Each screen or
// dialog makes its own; nothing is cached and nothing is retried. Every failure passes through
// handleError and reaches the caller, so one unreadable record fails the whole page.
#include "models/quotations/quotation.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <optional>

class QuotationService final : public BaseApiService
{
public:
    QuotationService();

    static constexpr int kPageSize = 50;

    // GET "/quotations" with "page", "limit" (50) and each filter given; dates as date texts.
    QCoro::Task<PaginationResponse<Quotation>> getQuotations(int page, std::optional<QString> status = std::nullopt,
        std::optional<qint64> customerId = std::nullopt, std::optional<QDateTime> startDate = std::nullopt,
        std::optional<QDateTime> endDate = std::nullopt) const;
    // GET "/quotations/<id>": the answer's "data" → "quotation".
    QCoro::Task<Quotation> getQuotation(qint64 id) const;
    // POST "/quotations" with "items", "has_discount", "status": "draft", then "customer_id",
    // "worker_id", "shift_id" when given, "notes" when not empty, "valid_until" as a date text.
    QCoro::Task<Quotation> createQuotation(std::optional<qint64> customerId, bool hasDiscount, QList<QJsonObject> items,
        QString notes, std::optional<qint64> shiftId, std::optional<QDateTime> validUntil,
        std::optional<qint64> workerId) const;

    // The request body createQuotation sends.
    static QJsonObject createBody(std::optional<qint64> customerId, bool hasDiscount, const QList<QJsonObject> &items,
        const QString &notes, std::optional<qint64> shiftId, std::optional<QDateTime> validUntil,
        std::optional<qint64> workerId);
    // A list answer's body read: its "data" object (the body itself without one) holding
    // "quotations" and "pagination", each optional.
    static PaginationResponse<Quotation> readPage(const QJsonObject &body);
};
