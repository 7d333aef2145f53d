#pragma once
// The REST client of the special downloads: the workbooks of the sales transactions and of the
// discounts used over a date range, which the server makes. Each special-reports screen's state
// makes its own.
#include "services/api/base_api_service.h"

#include <QCoroTask>

class SpecialReportService final : public BaseApiService
{
public:
    SpecialReportService();

    // GET "/sales/download/transactions" / "/sales/download/discounts" with "start_date" and
    // "end_date" ("yyyy-MM-dd"), the body kept as bytes. Failures pass through handleError.
    QCoro::Task<ApiResponse> downloadSalesTransactions(QString startDate, QString endDate) const;
    QCoro::Task<ApiResponse> downloadDiscountReport(QString startDate, QString endDate) const;

private:
    QCoro::Task<ApiResponse> download(
        QString path, QString before, QString after, QString operation, QString startDate, QString endDate) const;
};
