/*
 * Sends the document requests through BaseApiService and turns the answers into Document records.
 * Each operation logs its start, awaits the request, unwraps the answer and reads it inside one
 * try block, so an unreadable answer takes the same failure path as a failed request. That path
 * calls rethrowIfOwnerGone, then handleError, then throws the failure on. The lookups by sale and
 * by purchase order differ: they keep the failure and decide after the handler whether it only
 * means that no document exists.
 */
#include "services/counting/document_service.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"
#include "services/api/api_failure.h"

#include <QJsonArray>

namespace {

// The server's answer that there is no such document: a 404 whose body says so.
bool isMissingDocument(const std::exception_ptr &failure)
{
    // An exception_ptr can only be examined by rethrowing it, so the checks sit in the handlers.
    // The pointer must not be null; both callers pass one captured in a catch block.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &api) {
        // The status alone is not enough: a 404 for another reason, or one without a body to read,
        // stays a failure and is not taken for "no document".
        if (api.statusCode() != 404 || !api.response())
            return false;
        const QJsonObject body = api.response()->object();
        return AnswerShape::refusalText(body, QString()).contains(u"Document not found");
    } catch (...) {
        // Failures of other types say nothing about whether the document exists, so they count as
        // real failures.
        return false;
    }
}

QString documentIdText(qint64 id)
{
    return QStringLiteral("ID: ") + QString::number(id);
}

QString orNullText(const std::optional<qint64> &value)
{
    // Callers also pass optional<int>; it converts to optional<qint64> and an empty one stays
    // empty.
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

DocumentService::DocumentService()
    : BaseApiService(QStringLiteral("DocumentService"))
{
}

QCoro::Task<DocumentPage> DocumentService::getDocuments(
    std::optional<int> documentType, int limit, std::optional<int> status) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการเอกสาร"),
            QString(QStringLiteral("page: 1, type: ") + orNullText(documentType) + QStringLiteral(", status: ")
                + orNullText(status)));
        ApiQuery query { { QStringLiteral("page"), 1 }, { QStringLiteral("limit"), limit } };
        // The filters are tested for presence, not for value, so a type or status of 0 is still
        // sent.
        if (documentType)
            query.append({ QStringLiteral("document_type"), *documentType });
        if (status)
            query.append({ QStringLiteral("status"), *status });
        const QString path = QStringLiteral("/documents");
        const ApiResponse answer = co_await get(path, query);
        // The record list is asked for with requireArray, while "pagination" is optional and
        // becomes an empty object when absent.
        const core::JsonReader data(AnswerShape::dataObject(answer, path), QStringLiteral("documents"));
        DocumentPage page;
        page.documents
            = recordjson::listOf<Document>(data.requireArray(QStringLiteral("documents")), QStringLiteral("documents"));
        page.pagination = data.maybeObject(QStringLiteral("pagination")).value_or(QJsonObject());
        logSuccess(QStringLiteral("ดึงรายการเอกสารสำเร็จ"),
            QString(QStringLiteral("total: ") + QString::number(page.documents.size())));
        co_return page;
    } catch (...) {
        // Stands first in the handler: when it rethrows, handleError is skipped and nothing is
        // reported.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการเอกสาร"));
        // Passes on the original exception with its type intact, so callers can still tell the
        // kinds of failure apart.
        throw;
    }
}

QCoro::Task<Document> DocumentService::getDocument(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูลเอกสาร"), documentIdText(id));
        const QString path = QStringLiteral("/documents/") + QString::number(id);
        const ApiResponse answer = co_await get(path);
        Document document = Document::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("ดึงข้อมูลเอกสารสำเร็จ"),
            QString(documentIdText(id) + QStringLiteral(", items: ") + QString::number(document.totalItems)));
        co_return document;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงข้อมูลเอกสาร ID ") + QString::number(id));
        throw;
    }
}

QCoro::Task<std::optional<QJsonObject>> DocumentService::getDocumentBySale(qint64 saleId) const
{
    const QString op = QStringLiteral("ดึงเอกสารจาก Sale ID ") + QString::number(saleId);
    // Success leaves through co_return inside the try, so the code after the handler runs only
    // with this set.
    std::exception_ptr failure;
    try {
        logOperation(
            QStringLiteral("กำลังดึงเอกสารจาก Sale"), QString(QStringLiteral("Sale ID: ") + QString::number(saleId)));
        const QString path = QStringLiteral("/documents/by-sale/") + QString::number(saleId);
        const ApiResponse answer = co_await get(path);
        // Handed back as raw JSON, unlike the purchase order lookup, which reads a Document.
        const QJsonObject document = AnswerShape::dataObject(answer, path);
        // Going through QVariant prints an id sent as a number or as a string; a missing id only
        // leaves the log text blank and does not fail the lookup.
        logSuccess(QStringLiteral("ดึงเอกสารจาก Sale สำเร็จ"),
            QString(QStringLiteral("Document ID: ") + document.value(u"id").toVariant().toString()));
        co_return document;
    } catch (...) {
        rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    // A sale without a document is an ordinary result here: it is logged as a success, skips
    // handleError and returns an empty optional.
    if (isMissingDocument(failure)) {
        logSuccess(
            QStringLiteral("ไม่พบเอกสารสำหรับ Sale"), QString(QStringLiteral("Sale ID: ") + QString::number(saleId)));
        co_return std::nullopt;
    }
    handleError(failure, op);
    // The handler has already ended, so a bare `throw;` would have no active exception and would
    // terminate the program; the kept pointer is rethrown instead.
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<Document>> DocumentService::getDocumentByPurchase(qint64 purchaseOrderId) const
{
    const QString op = QStringLiteral("ดึงเอกสารจาก Purchase Order ID ") + QString::number(purchaseOrderId);
    const QString detail = QStringLiteral("PO ID: ") + QString::number(purchaseOrderId);
    std::exception_ptr failure;
    try {
        logOperation(QStringLiteral("กำลังดึงเอกสารจาก Purchase Order"), detail);
        const QString path = QStringLiteral("/documents/by-purchase/") + QString::number(purchaseOrderId);
        const ApiResponse answer = co_await get(path);
        Document document = Document::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("ดึงเอกสารจาก Purchase Order สำเร็จ"),
            QString(QStringLiteral("Document ID: ") + QString::number(document.id)));
        co_return document;
    } catch (...) {
        rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    // Same decision as in getDocumentBySale: only the server's "Document not found" becomes an
    // empty result.
    if (isMissingDocument(failure)) {
        logSuccess(QStringLiteral("ไม่พบเอกสารสำหรับ Purchase Order"), detail);
        co_return std::nullopt;
    }
    handleError(failure, op);
    std::rethrow_exception(failure);
}

QJsonObject DocumentService::updateCountBody(
    std::optional<qint64> countingId, qint64 documentId, int documentType, const QList<CountedQuantity> &items)
{
    // Lines go out in the order given, neither merged nor filtered: product 7 with 2 and again
    // with 3 makes two entries, and an empty list makes an empty array.
    QJsonArray lines;
    for (const CountedQuantity &item : items)
        lines.append(
            QJsonObject { { QStringLiteral("product_id"), item.productId }, { QStringLiteral("qty"), item.qty } });
    QJsonObject body { { QStringLiteral("document_type"), documentType },
        { QStringLiteral("document_id"), documentId } };
    if (countingId)
        body.insert(QStringLiteral("counting_id"), *countingId);
    body.insert(QStringLiteral("item_qty"), lines);
    return body;
}

QCoro::Task<Document> DocumentService::updateCount(std::optional<qint64> countingId, qint64 documentId,
    int documentType, QList<CountedQuantity> items, QString idempotencyKey) const
{
    try {
        logOperation(QStringLiteral("กำลังยืนยันการนับ"),
            QStringLiteral("Type: %1, Document: %2, Counting: %3, Items: %4")
                .arg(documentType)
                .arg(documentId)
                .arg(orNullText(countingId))
                .arg(items.size()));
        // The body travels inside the options, which is why post gets an empty QJsonValue.
        // withReals marks "qty" so that a whole quantity such as 5 is written as 5.0; Qt's own
        // JSON writer would drop the fraction. The key is set afterwards because withReals creates
        // the options.
        RequestOptions options
            = withReals(updateCountBody(countingId, documentId, documentType, items), { QStringLiteral("qty") });
        options.idempotencyKey = idempotencyKey;
        const QString path = QStringLiteral("/documents/update-count");
        const ApiResponse answer = co_await post(path, QJsonValue(), options);
        // This answer is wrapped twice, as {"data": {"data": {…}}}: dataObject takes off the outer
        // layer and requireObject the inner one.
        const core::JsonReader outer(AnswerShape::dataObject(answer, path), QStringLiteral("update-count"));
        Document document = Document::fromJson(outer.requireObject(QStringLiteral("data")));
        logSuccess(
            QStringLiteral("ยืนยันการนับสำเร็จ"), QString(QStringLiteral("Document: ") + QString::number(documentId)));
        co_return document;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ยืนยันการนับเอกสาร ID ") + QString::number(documentId));
        throw;
    }
}
