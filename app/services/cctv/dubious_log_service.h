#pragma once
// The REST client of "/dubious-logs": a query of the logged counter operations with their per-type
// totals, and the writing of one record. Holds no state besides its client.
#include "models/cctv/dubious_log.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

// One answer of the query: the records in the server's order, the totals and the page object.
struct DubiousLogPage final
{
    QList<DubiousLog> logs;
    QList<DubiousLogSummary> summary;
    Pagination pagination;
};

class DubiousLogService final : public BaseApiService
{
public:
    DubiousLogService();

    // GET "/dubious-logs" with "page" (`page`, from 1) and "limit" 100, then "user_id", "operation_type",
    // "start_date" and "end_date" each when given (dates passed on as given, "yyyy-MM-dd").
    // "data" must hold "logs", "summary" (lists) and "pagination" (object); one record that does
    // not read fails the whole answer. Failures go through handleError ("ดึงรายการ dubious logs").
    QCoro::Task<DubiousLogPage> getDubiousLogs(std::optional<QString> startDate = std::nullopt,
        std::optional<QString> endDate = std::nullopt, std::optional<QString> operationType = std::nullopt,
        std::optional<qint64> userId = std::nullopt, int page = 1) const;
    static constexpr int kPageSize = 100;

    // POST "/dubious-logs" with "operation_type", then "amount", "shift_id", "related_id" each only
    // when given, then "notes"; the answer's "data" as the stored record. The server fills the
    // user, the time and the terminal. Failures go through handleError ("บันทึก dubious log").
    QCoro::Task<DubiousLog> createDubiousLog(QString notes, QString operationType,
        std::optional<double> amount = std::nullopt, std::optional<qint64> relatedId = std::nullopt,
        std::optional<qint64> shiftId = std::nullopt) const;
};
