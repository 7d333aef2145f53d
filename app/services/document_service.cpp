/*
 * Fetches the goods document of a sale and sorts failures into two kinds. A 404 that names the
 * document as missing becomes an empty optional and is logged as a success; other failures are
 * reported and thrown on to the caller.
 */
#include "services/document_service.h"

#include "services/answer_shape.h"
#include "services/api_failure.h"

namespace {

// The server's answer that the sale has no goods document: a 404 whose body says so.
bool isMissingDocument(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &api) {
        // The status alone is not enough: a 404 with other words, or without a body, stays an
        // error.
        if (api.statusCode() != 404 || !api.response())
            return false;
        const QJsonObject body = api.response()->object();
        return AnswerShape::refusalText(body, QString()).contains(u"Document not found");
    } catch (...) {
        // A failure that is not an ApiFailure is never taken for a missing document.
        return false;
    }
}

} // namespace

DocumentService::DocumentService()
    : BaseApiService(QStringLiteral("DocumentService"))
{
}

QCoro::Task<std::optional<QJsonObject>> DocumentService::getDocumentBySale(qint64 saleId) const
{
    const QString op = QStringLiteral("ดึงเอกสารจาก Sale ID ") + QString::number(saleId);
    std::exception_ptr failure;
    try {
        logOperation(
            QStringLiteral("กำลังดึงเอกสารจาก Sale"), QString(QStringLiteral("Sale ID: ") + QString::number(saleId)));
        const QString path = QStringLiteral("/documents/by-sale/") + QString::number(saleId);
        const ApiResponse answer = co_await get(path);
        const QJsonObject document = AnswerShape::dataObject(answer, path);
        logSuccess(QStringLiteral("ดึงเอกสารจาก Sale สำเร็จ"),
            QString(QStringLiteral("Document ID: ") + document.value(u"id").toVariant().toString()));
        co_return document;
    } catch (...) {
        // Comes first, so that what it throws leaves at once, without a log line or handleError.
        rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    if (isMissingDocument(failure)) {
        logSuccess(
            QStringLiteral("ไม่พบเอกสารสำหรับ Sale"), QString(QStringLiteral("Sale ID: ") + QString::number(saleId)));
        co_return std::nullopt;
    }
    // Reports only; the caller still gets the original exception from the next line.
    handleError(failure, op);
    std::rethrow_exception(failure);
}
