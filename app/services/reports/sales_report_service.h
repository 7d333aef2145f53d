#pragma once
// The REST client of the server-computed sales report (GET "/sales/reports/summary"). Each sales
// report screen's state makes its own.
#include "models/reports/sales_report.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>

#include <optional>

class SalesReportService final : public BaseApiService
{
public:
    SalesReportService();

    // groupBy one of the six groupings; the days "yyyy-MM-dd", each sent only when given, before
    // "group_by". Failures pass through handleError ("ดึงรายงานยอดขาย").
    QCoro::Task<SalesReport> getSalesSummary(
        QString groupBy, std::optional<QString> startDate, std::optional<QString> endDate) const;
};
