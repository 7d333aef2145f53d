/*
 * Downloads the sales transaction and discount reports for a period and returns the server's
 * answer unread. Both public methods only supply a path and three log texts to download, which
 * sends the request, logs its start and success, and reports a failure before rethrowing it.
 */
#include "services/reports/special_report_service.h"

SpecialReportService::SpecialReportService()
    : BaseApiService(QStringLiteral("SpecialReportService"))
{
}

QCoro::Task<ApiResponse> SpecialReportService::downloadSalesTransactions(QString startDate, QString endDate) const
{
    // The texts follow in the order start, success, operation name; all are QString, so swapped
    // ones would still compile.
    return download(QStringLiteral("/sales/download/transactions"),
        QStringLiteral("กำลังดาวน์โหลดรายงาน Transaction การขาย"),
        QStringLiteral("ดาวน์โหลดรายงาน Transaction การขายสำเร็จ"), QStringLiteral("ดาวน์โหลดรายงาน Transaction การขาย"),
        std::move(startDate), std::move(endDate));
}

QCoro::Task<ApiResponse> SpecialReportService::downloadDiscountReport(QString startDate, QString endDate) const
{
    return download(QStringLiteral("/sales/download/discounts"), QStringLiteral("กำลังดาวน์โหลดรายงานการใช้ส่วนลด"),
        QStringLiteral("ดาวน์โหลดรายงานการใช้ส่วนลดสำเร็จ"), QStringLiteral("ดาวน์โหลดรายงานการใช้ส่วนลด"),
        std::move(startDate), std::move(endDate));
}

QCoro::Task<ApiResponse> SpecialReportService::download(
    QString path, QString before, QString after, QString operation, QString startDate, QString endDate) const
{
    try {
        logOperation(before, QString(QStringLiteral("start: ") + startDate + QStringLiteral(", end: ") + endDate));
        const ApiQuery query { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate } };
        RequestOptions options;
        // Must be set before the call, as the options go along with the request; no JSON is read
        // from the answer here.
        options.rawBytes = true;
        const ApiResponse answer = co_await get(path, query, options);
        logSuccess(after);
        co_return answer;
    } catch (...) {
        // Runs before handleError, so a failure it rethrows is not reported.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}
