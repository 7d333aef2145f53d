#pragma once
// The REST client of the server-computed payment-method report (GET
// "/sales/reports/payment-methods"). PaymentMethodReportProvider owns one.
#include "models/reports/payment_method_report.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>

class PaymentMethodReportService final : public BaseApiService
{
public:
    PaymentMethodReportService();

    // Sends "group_by", then "start_date" and "end_date" ("yyyy-MM-dd") when not empty. Failures
    // pass through handleError ("ดึงรายงานการชำระเงิน").
    QCoro::Task<PaymentMethodReport> getPaymentMethodReport(QString groupBy, QString startDate, QString endDate) const;
};
