#pragma once
// The REST client of the shop server's "/requisitions" resource: a page of requisitions with
// their filters, one with its items, the creation, change and removal of a draft, and its
// approval (the server takes the goods from stock) and return (it puts them back). Every failure
// passes through handleError with the operation's Thai name and reaches the caller.
#include "models/requisitions/requisition.h"
#include "models/requisitions/requisition_item.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <optional>

struct RequisitionFilters
{
    std::optional<QString> status;
    std::optional<qint64> type;
    std::optional<qint64> projectId;
    std::optional<QString> createdFrom;
    std::optional<QString> createdTo;
    bool operator==(const RequisitionFilters &) const = default;
};

// What a new or changed requisition is sent with; the items as the form builds them.
struct RequisitionInput
{
    QString createdDatetime;
    std::optional<QString> description;
    QJsonArray items;
    std::optional<qint64> projectId;
    std::optional<qint64> stockLocationId;
    qint64 type = 1;
    std::optional<qint64> workerId;
};

struct RequisitionDetail
{
    Requisition requisition;
    QList<RequisitionItem> items;
};

class RequisitionService final : public BaseApiService
{
public:
    static constexpr int kPageSize = 50;

    RequisitionService();

    QCoro::Task<PaginationResponse<Requisition>> getRequisitions(
        int page, int perPage, RequisitionFilters filters) const;
    QCoro::Task<RequisitionDetail> getRequisitionById(qint64 id) const;
    // A create, an approval and a return go under the "Idempotency-Key" given (none when empty).
    QCoro::Task<Requisition> createRequisition(RequisitionInput input, QString idempotencyKey = {}) const;
    QCoro::Task<Requisition> updateRequisition(qint64 id, RequisitionInput input) const;
    QCoro::Task<void> deleteRequisition(qint64 id) const;
    // The answer's "data" object (it must be one).
    QCoro::Task<QJsonObject> approveRequisition(qint64 id, QString idempotencyKey = {}) const;
    QCoro::Task<QJsonObject> returnRequisition(qint64 id, QString idempotencyKey = {}) const;

    // The body of a create or change: "type", "created_datetime", "items" (their "qty" and
    // "quantity_per_package" sent as reals), then "project_id", "description" (when not empty),
    // "worker_id" and "stock_location_id" when given. Never a "status".
    static QJsonObject requisitionBody(const RequisitionInput &input);
    static QString requisitionPath(qint64 id);
    // The page of a list answer: "data"."requisitions" (missing: none), "data"."pagination" (required).
    static PaginationResponse<Requisition> requisitionPage(const ApiResponse &answer, const QString &path);
    // The records of a list under "data".`key` (missing: none), each read by `read`.
    template <typename Record, typename Reader>
    static QList<Record> listOf(const QJsonObject &data, const QString &key, Reader read);

private:
    QCoro::Task<Requisition> save(QString method, qint64 id, RequisitionInput input, QString idempotencyKey) const;
    QCoro::Task<QJsonObject> move(
        qint64 id, QString action, QString start, QString done, QString name, QString idempotencyKey) const;
};

template <typename Record, typename Reader>
QList<Record> RequisitionService::listOf(const QJsonObject &data, const QString &key, Reader read)
{
    const core::JsonReader reader(data, key);
    QList<Record> records;
    for (const QJsonValue &item : reader.maybeArray(key).value_or(QJsonArray())) {
        if (!item.isObject())
            throw core::JsonError(
                QStringLiteral("JSON field \"") + key + QStringLiteral("\": an entry is not an object"));
        records.append(read(item.toObject()));
    }
    return records;
}
