/*
 * Lists, loads and creates quotations, with request building and answer reading kept in static or
 * local helpers. Filters become query pairs and cart lines become a draft body; answers come back
 * through readPage for lists and quotationOf for a single record. The two readers differ in
 * strictness: a list may lack its parts and still give a page, while a single answer must hold its
 * quotation. Reading happens inside each method's try block, so its failures are mapped like those
 * of the request.
 */
#include "services/quotations/quotation_service.h"

#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"

#include <QJsonArray>

namespace {

// For log lines only; in the request itself an absent id is left out, not sent as "null".
QString quotationIdText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

// The "data" → "quotation" object of an answer.
Quotation quotationOf(const ApiResponse &answer, const QString &context)
{
    // Two levels are unwrapped, "data" and then "quotation", and the same context goes to both
    // steps so that either failure names the request.
    const QJsonObject data = AnswerShape::dataObject(answer, context);
    return Quotation::fromJson(core::JsonReader(data, context).requireObject(QStringLiteral("quotation")));
}

} // namespace

QuotationService::QuotationService()
    : BaseApiService(QStringLiteral("QuotationService"))
{
}

PaginationResponse<Quotation> QuotationService::readPage(const QJsonObject &body)
{
    const core::JsonReader outer(body, QStringLiteral("quotations"));
    // Both {"data": {"quotations": [...]}} and a bare {"quotations": [...]} are read: without
    // "data" the body itself becomes the payload.
    const QJsonObject payload = outer.maybeObject(QStringLiteral("data")).value_or(body);
    const core::JsonReader reader(payload, QStringLiteral("quotations"));
    // A missing list counts as an empty page, not as a failure.
    const QList<Quotation> records = recordjson::listOf<Quotation>(
        reader.maybeArray(QStringLiteral("quotations")).value_or(QJsonArray()), QStringLiteral("quotations"));
    const Pagination pagination
        = Pagination::fromJson(reader.maybeObject(QStringLiteral("pagination")).value_or(QJsonObject()));
    return PaginationResponse<Quotation>(records, pagination);
}

QCoro::Task<PaginationResponse<Quotation>> QuotationService::getQuotations(int page, std::optional<QString> status,
    std::optional<qint64> customerId, std::optional<QDateTime> startDate, std::optional<QDateTime> endDate) const
{
    try {
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("limit"), kPageSize } };
        // Only presence is tested, so a status that is given but empty is still sent.
        if (status)
            query.append({ QStringLiteral("status"), *status });
        if (customerId)
            query.append({ QStringLiteral("customer_id"), *customerId });
        if (startDate)
            query.append({ QStringLiteral("start_date"), quotationjson::dateText(*startDate) });
        if (endDate)
            query.append({ QStringLiteral("end_date"), quotationjson::dateText(*endDate) });
        logOperation(QStringLiteral("กำลังโหลดรายการใบเสนอราคา"),
            QString(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", limit: ")
                + QString::number(kPageSize)));
        const QString path = QStringLiteral("/quotations");
        const ApiResponse answer = co_await get(path, query);
        // accepted() is used instead of dataObject() because readPage also takes a body without
        // "data".
        PaginationResponse<Quotation> result = readPage(AnswerShape::accepted(answer, path));
        // This is the number of records on the loaded page, not the total over all pages.
        logSuccess(QStringLiteral("โหลดรายการใบเสนอราคาสำเร็จ"),
            QString(QStringLiteral("จำนวน: ") + QString::number(result.data().size())));
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("โหลดรายการใบเสนอราคา"));
        throw;
    }
}

QCoro::Task<Quotation> QuotationService::getQuotation(qint64 id) const
{
    try {
        logOperation(
            QStringLiteral("กำลังโหลดรายละเอียดใบเสนอราคา"), QString(QStringLiteral("ID: ") + QString::number(id)));
        const QString path = QStringLiteral("/quotations/") + segment(QString::number(id));
        const ApiResponse answer = co_await get(path);
        Quotation quotation = quotationOf(answer, path);
        // A quotation may come without a number; "null" then stands in for it in the log only.
        logSuccess(QStringLiteral("โหลดรายละเอียดสำเร็จ"),
            QString(QStringLiteral("quotation: ") + quotation.quotationNumber.value_or(QStringLiteral("null"))));
        co_return quotation;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("โหลดรายละเอียดใบเสนอราคา"));
        throw;
    }
}

// Builds the body without sending it. With customer 7, empty notes and nothing else given, the
// keys are "items", "has_discount", "status" and "customer_id"; the absent values are omitted
// rather than sent as null.
QJsonObject QuotationService::createBody(std::optional<qint64> customerId, bool hasDiscount,
    const QList<QJsonObject> &items, const QString &notes, std::optional<qint64> shiftId,
    std::optional<QDateTime> validUntil, std::optional<qint64> workerId)
{
    QJsonArray lines;
    // The lines go in unchanged and in the caller's order; an empty list still yields an "items"
    // array.
    for (const QJsonObject &item : items)
        lines.append(item);
    QJsonObject body { { QStringLiteral("items"), lines }, { QStringLiteral("has_discount"), hasDiscount },
        { QStringLiteral("status"), QStringLiteral("draft") } };
    // The ids are tested for presence, not value, so an id of 0 would be sent. The order of these
    // inserts does not matter, since QJsonObject keeps its keys sorted.
    if (customerId)
        body.insert(QStringLiteral("customer_id"), *customerId);
    if (workerId)
        body.insert(QStringLiteral("worker_id"), *workerId);
    if (shiftId)
        body.insert(QStringLiteral("shift_id"), *shiftId);
    if (!notes.isEmpty())
        body.insert(QStringLiteral("notes"), notes);
    if (validUntil)
        body.insert(QStringLiteral("valid_until"), quotationjson::dateText(*validUntil));
    return body;
}

QCoro::Task<Quotation> QuotationService::createQuotation(std::optional<qint64> customerId, bool hasDiscount,
    QList<QJsonObject> items, QString notes, std::optional<qint64> shiftId, std::optional<QDateTime> validUntil,
    std::optional<qint64> workerId) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้างใบเสนอราคา"),
            QString(QStringLiteral("customer: ") + quotationIdText(customerId) + QStringLiteral(", worker: ")
                + quotationIdText(workerId) + QStringLiteral(", items: ") + QString::number(items.size())));
        const QString path = QStringLiteral("/quotations");
        // The temporary body lives until the whole co_await expression ends, so it stays valid
        // while the request is pending.
        const ApiResponse answer
            = co_await post(path, createBody(customerId, hasDiscount, items, notes, shiftId, validUntil, workerId));
        Quotation quotation = quotationOf(answer, path);
        logSuccess(QStringLiteral("สร้างใบเสนอราคาสำเร็จ"),
            QString(QStringLiteral("quotation: ") + quotation.quotationNumber.value_or(QStringLiteral("null"))));
        co_return quotation;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้างใบเสนอราคา"));
        throw;
    }
}
