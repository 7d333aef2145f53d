// SaleService's two sales-tax report calls.
#include "services/purchasing/tax_report_calls.h"
#include "services/sales/sale_service.h"

QCoro::Task<QJsonObject> SaleService::getTaxReport(QString startDate, QString endDate) const
{
    // Not a coroutine itself: it hands back the helper's task and moves the dates on as given,
    // with no check of their form here.
    return taxreport::fetch(*this, QStringLiteral("/sales/reports/tax-report"), QStringLiteral("ภาษีขาย"),
        std::move(startDate), std::move(endDate));
}

QCoro::Task<ApiResponse> SaleService::downloadTaxReportExcel(QString startDate, QString endDate) const
{
    // Path and label match getTaxReport's, so change them together.
    return taxreport::download(*this, QStringLiteral("/sales/reports/tax-report"), QStringLiteral("ภาษีขาย"),
        std::move(startDate), std::move(endDate));
}
