#pragma once
// The REST client of the purchase orders' reports: the purchase-tax report, as a map and as the
// server's workbook. Each purchase-tax report screen's state makes its own.
#include "services/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>

class PurchaseOrderService final : public BaseApiService
{
public:
    PurchaseOrderService();

    // GET "/purchase-orders/reports/purchase-tax-report" with "start_date", "end_date"
    // ("yyyy-MM-dd") and "format" "json": the answer's "data" map ("summary" and the "data"
    // rows), which must hold a "summary" map.
    QCoro::Task<QJsonObject> getPurchaseTaxReport(QString startDate, QString endDate) const;
    // The same with "format" "excel": the whole answer, its body the workbook's bytes.
    QCoro::Task<ApiResponse> downloadPurchaseTaxReportExcel(QString startDate, QString endDate) const;
};
