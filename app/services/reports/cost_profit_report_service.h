#pragma once
// The REST client of the server-computed cost and profit report (GET
// "/sales/reports/cost-profit"). Each report screen's state makes its own.
#include "models/reports/cost_profit_report.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>

class CostProfitReportService final : public BaseApiService
{
public:
    CostProfitReportService();

    // Dates as "yyyy-MM-dd", groupBy "date", "month", "year" or "product"; sends "start_date",
    // "end_date", "group_by" and "include_costs"="true" in that order. Fails with the transport's
    // failure, or an AppError naming the member of the wrong kind.
    QCoro::Task<CostProfitReport> getCostProfitReport(QString startDate, QString endDate, QString groupBy) const;

    // The answer's "data" object, or an AppError when the body or its "data" is no object;
    // the console line names the path, the body's kind and its keys.
    static QJsonObject reportData(const QString &path, const QJsonValue &body);
};
