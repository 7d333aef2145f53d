#pragma once
// The REST client of the server-computed purchase expense report (GET
// "/sales/reports/purchase-expense"). Each report screen's state makes its own.
#include "models/reports/purchase_expense_report.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>

class PurchaseExpenseReportService final : public BaseApiService
{
public:
    PurchaseExpenseReportService();

    // Dates as "yyyy-MM-dd", groupBy "date", "month", "year" or "product"; sends "start_date",
    // "end_date" and "group_by" in that order. Fails as CostProfitReportService does.
    QCoro::Task<PurchaseExpenseReport> getPurchaseExpenseReport(
        QString startDate, QString endDate, QString groupBy) const;
};
