/*
 * Lists logged operations page by page and records new ones through the "/dubious-logs" endpoint.
 * Both methods build their request from the values that are present, await it, and take the
 * answer's data object through AnswerShape before parsing. Failures from any of these steps go
 * through rethrowIfOwnerGone and handleError and then on to the caller.
 */
#include "services/cctv/dubious_log_service.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"

DubiousLogService::DubiousLogService()
    : BaseApiService(QStringLiteral("DubiousLogService"))
{
}

// Returns the logs, their summary and the pagination from a single answer. The caller chooses the
// page, but its size is fixed at kPageSize.
QCoro::Task<DubiousLogPage> DubiousLogService::getDubiousLogs(std::optional<QString> startDate,
    std::optional<QString> endDate, std::optional<QString> operationType, std::optional<qint64> userId, int page) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ dubious logs"),
            QStringLiteral("page: %1, limit: %2").arg(page).arg(kPageSize));
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("limit"), kPageSize } };
        // Only absent filters are left out; an empty text that is present is still sent as an
        // empty parameter.
        if (userId)
            query.append({ QStringLiteral("user_id"), *userId });
        if (operationType)
            query.append({ QStringLiteral("operation_type"), *operationType });
        if (startDate)
            query.append({ QStringLiteral("start_date"), *startDate });
        if (endDate)
            query.append({ QStringLiteral("end_date"), *endDate });
        const ApiResponse answer = co_await get(QStringLiteral("/dubious-logs"), query);
        // The reader is given a name for the data beside the object itself. The three parts below
        // are each required, so an answer lacking one fails as a whole.
        const core::JsonReader data(
            AnswerShape::dataObject(answer, QStringLiteral("dubious logs")), QStringLiteral("dubious logs"));
        DubiousLogPage answerPage;
        answerPage.logs
            = recordjson::listOf<DubiousLog>(data.requireArray(QStringLiteral("logs")), QStringLiteral("logs"));
        answerPage.summary = recordjson::listOf<DubiousLogSummary>(
            data.requireArray(QStringLiteral("summary")), QStringLiteral("summary"));
        answerPage.pagination = Pagination::fromJson(data.requireObject(QStringLiteral("pagination")));
        logSuccess(QStringLiteral("ดึงรายการ dubious logs สำเร็จ"),
            QString(QStringLiteral("total: ") + QString::number(answerPage.pagination.total())));
        co_return answerPage;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการ dubious logs"));
        throw;
    }
}

// Sends one entry and returns it as the server answers it, including its id.
QCoro::Task<DubiousLog> DubiousLogService::createDubiousLog(QString notes, QString operationType,
    std::optional<double> amount, std::optional<qint64> relatedId, std::optional<qint64> shiftId) const
{
    try {
        logOperation(QStringLiteral("กำลังบันทึก dubious log"), QString(QStringLiteral("type: ") + operationType));
        // Absent optional values leave their keys out instead of sending null, so an amount of 0
        // stays distinct from no amount.
        QJsonObject body { { QStringLiteral("operation_type"), operationType } };
        if (amount)
            body.insert(QStringLiteral("amount"), *amount);
        if (shiftId)
            body.insert(QStringLiteral("shift_id"), *shiftId);
        if (relatedId)
            body.insert(QStringLiteral("related_id"), *relatedId);
        // Always sent, even when empty, unlike the optional values above.
        body.insert(QStringLiteral("notes"), notes);
        const ApiResponse answer = co_await post(QStringLiteral("/dubious-logs"), body);
        DubiousLog log = DubiousLog::fromJson(AnswerShape::dataObject(answer, QStringLiteral("dubious log")));
        logSuccess(QStringLiteral("บันทึก dubious log สำเร็จ"), QString(QStringLiteral("ID: ") + QString::number(log.id)));
        co_return log;
    } catch (...) {
        // Must precede handleError, which is skipped when this throws.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("บันทึก dubious log"));
        throw;
    }
}
