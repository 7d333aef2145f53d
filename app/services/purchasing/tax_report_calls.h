#pragma once
// The two calls of a tax report that the sales and the purchase orders share: the report for a
// date range as the answer's "data" map, and the same as the server's workbook. Each names its
// console lines and its failure after the report ("ภาษีขาย", "ภาษีซื้อ") and runs as an operation
// of the service given (its client, its console lines, its failure mapping).
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

namespace taxreport {

// GET `path` with "start_date", "end_date" ("yyyy-MM-dd") and "format" "json": the "data" map.
QCoro::Task<QJsonObject> fetch(
    const BaseApiService &service, QString path, QString report, QString startDate, QString endDate);
// The same with "format" "excel": the whole answer, its body the workbook's bytes.
QCoro::Task<ApiResponse> download(
    const BaseApiService &service, QString path, QString report, QString startDate, QString endDate);

} // namespace taxreport
