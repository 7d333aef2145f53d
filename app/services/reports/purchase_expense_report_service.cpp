/*
 * Fetches the purchase expense report and reads it into a PurchaseExpenseReport. The shape check
 * and the console line come from CostProfitReportService::reportData, whose AppError passes
 * through the catch below untouched.
 */
#include "services/reports/purchase_expense_report_service.h"

#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/reports/cost_profit_report_service.h"

PurchaseExpenseReportService::PurchaseExpenseReportService()
    : BaseApiService(QStringLiteral("PurchaseExpenseReportService"))
{
}

QCoro::Task<PurchaseExpenseReport> PurchaseExpenseReportService::getPurchaseExpenseReport(
    QString startDate, QString endDate, QString groupBy) const
{
    const QString path = QStringLiteral("/sales/reports/purchase-expense");
    const ApiQuery query { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate },
        { QStringLiteral("group_by"), groupBy } };
    const ApiResponse answer = co_await get(path, query);
    // A JsonError from fromJson becomes an AppError with the same message, so callers need not
    // know the JSON reader.
    try {
        co_return PurchaseExpenseReport::fromJson(CostProfitReportService::reportData(path, answer.data));
    } catch (const core::JsonError &error) {
        throw AppError(error.message());
    }
}
