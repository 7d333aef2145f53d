/*
 * Fetches the sales report and reads it into a SalesReport through an AsideReading, so that
 * parsing a large answer is done by the worker. The reading supplies the request's options before
 * the call and gives up the finished report after it. Failures are reported under one operation
 * name and then rethrown.
 */
#include "services/reports/sales_report_service.h"

#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"
#include "services/api/aside_reading.h"
#include "utils/number_format.h"

SalesReportService::SalesReportService()
    : BaseApiService(QStringLiteral("SalesReportService"))
{
}

QCoro::Task<SalesReport> SalesReportService::getSalesSummary(
    QString groupBy, std::optional<QString> startDate, std::optional<QString> endDate) const
{
    const QString op = QStringLiteral("ดึงรายงานยอดขาย");
    try {
        logOperation(QStringLiteral("กำลังดึงรายงานยอดขาย"),
            QString(QStringLiteral("group_by: ") + groupBy + QStringLiteral(", start: ") + startDate.value_or(QString())
                + QStringLiteral(", end: ") + endDate.value_or(QString())));
        ApiQuery query;
        // Only presence is tested, so a day that is given but empty is still sent.
        if (startDate)
            query.append({ QStringLiteral("start_date"), *startDate });
        if (endDate)
            query.append({ QStringLiteral("end_date"), *endDate });
        query.append({ QStringLiteral("group_by"), groupBy });
        // A report grouped by product can hold 100,000 rows: read on the worker that parses it.
        AsideReading<SalesReport> reading([op](const ApiResponse &answer) {
            // The conversion to AppError happens inside the reader, which holds its own copy of op
            // and so does not depend on this coroutine's variables.
            try {
                return SalesReport::fromJson(AnswerShape::dataObject(answer, op));
            } catch (const core::JsonError &error) {
                throw AppError(error.message());
            }
        });
        // These options tie the request to this reading, so they must be passed to the same get
        // whose answer take receives.
        RequestOptions options = reading.options();
        const ApiResponse answer = co_await get(QStringLiteral("/sales/reports/summary"), query, std::move(options));
        SalesReport report = reading.take(answer);
        logSuccess(QStringLiteral("ดึงรายงานยอดขายสำเร็จ"), numfmt::formatFixed(report.summary.totalSales, 2));
        co_return report;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
