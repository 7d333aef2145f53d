#pragma once
// The REST client of the server-computed worker sales report (GET "/reports/worker-sales").
// WorkerSalesReportProvider owns one.
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>

class WorkerSalesReportService final : public BaseApiService
{
public:
    WorkerSalesReportService();

    // Days "yyyy-MM-dd", both always sent; answers the body's "data" map. Failures pass through
    // handleError ("ดึงรายงานยอดขายจำแนกตาม Worker").
    QCoro::Task<QJsonObject> getWorkerSalesReport(QString startDate, QString endDate) const;
};
