/*
 * Runs the two tax report requests as free functions on a service supplied by the caller, so
 * different services can share them. Both build the same query apart from its format, log through
 * the service and map failures with its handleError. They part at the answer: fetch unwraps the
 * JSON data, while download hands back the whole answer.
 */
#include "services/purchasing/tax_report_calls.h"

#include "services/api/answer_shape.h"

namespace taxreport {

namespace {

ApiQuery reportQuery(const QString &startDate, const QString &endDate, const QString &format)
{
    return { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate },
        { QStringLiteral("format"), format } };
}

QString rangeText(const QString &startDate, const QString &endDate)
{
    return QStringLiteral("start: ") + startDate + QStringLiteral(", end: ") + endDate;
}

} // namespace

// The service is held by reference across the await, so it must outlive the task; the texts are
// copied into the coroutine.
QCoro::Task<QJsonObject> fetch(
    const BaseApiService &service, QString path, QString report, QString startDate, QString endDate)
{
    const QString op = QStringLiteral("ดึงรายงาน") + report;
    try {
        service.logOperation(QStringLiteral("กำลังดึงรายงาน") + report, rangeText(startDate, endDate));
        const ApiQuery query = reportQuery(startDate, endDate, QStringLiteral("json"));
        const ApiResponse answer = co_await service.get(path, query);
        // The operation name, not the path, is the context given to AnswerShape here.
        const QJsonObject data = AnswerShape::dataObject(answer, op);
        // A missing "summary" or "total_transactions" does not fail here; the log line just ends
        // after "transactions: ".
        service.logSuccess(op + QStringLiteral("สำเร็จ"),
            QString(QStringLiteral("transactions: ")
                + data.value(u"summary").toObject().value(u"total_transactions").toVariant().toString()));
        co_return data;
    } catch (...) {
        BaseApiService::rethrowIfOwnerGone();
        service.handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ApiResponse> download(
    const BaseApiService &service, QString path, QString report, QString startDate, QString endDate)
{
    const QString op = QStringLiteral("ดาวน์โหลด Excel รายงาน") + report;
    try {
        service.logOperation(QStringLiteral("กำลังดาวน์โหลด Excel รายงาน") + report, rangeText(startDate, endDate));
        const ApiQuery query = reportQuery(startDate, endDate, QStringLiteral("excel"));
        RequestOptions options;
        // The body is a workbook rather than JSON, so it is requested as raw bytes and not passed
        // through AnswerShape.
        options.rawBytes = true;
        const ApiResponse answer = co_await service.get(path, query, options);
        service.logSuccess(op + QStringLiteral("สำเร็จ"));
        co_return answer;
    } catch (...) {
        BaseApiService::rethrowIfOwnerGone();
        service.handleError(std::current_exception(), op);
        throw;
    }
}

} // namespace taxreport
