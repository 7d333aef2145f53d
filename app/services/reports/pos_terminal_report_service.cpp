/*
 * Fetches the POS-terminal sales report and reads it into a PosTerminalSalesReport. It borrows
 * CostProfitReportService::reportData to log the answer and take out its "data" object, so a
 * change to that check changes this report too.
 */
#include "services/reports/pos_terminal_report_service.h"

#include "services/api/api_exceptions.h"
#include "services/reports/cost_profit_report_service.h"

PosTerminalReportService::PosTerminalReportService()
    : BaseApiService(QStringLiteral("PosTerminalReportService"))
{
}

QCoro::Task<PosTerminalSalesReport> PosTerminalReportService::getPosTerminalsSalesReport(
    QString startDate, QString endDate, QString groupBy) const
{
    const QString path = QStringLiteral("/sales/reports/pos-terminals");
    const ApiQuery query { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate },
        { QStringLiteral("group_by"), groupBy } };
    const ApiResponse answer = co_await get(path, query);
    // Covers the reading alone; a failed request has already left through the co_await above.
    try {
        co_return PosTerminalSalesReport::fromJson(CostProfitReportService::reportData(path, answer.data));
    } catch (const core::JsonError &error) {
        throw AppError(error.message());
    }
}
