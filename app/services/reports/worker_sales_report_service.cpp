/*
 * Fetches the worker sales report for a date range and returns its "data" object whole, reading it
 * only for a count in the log. Failures, a wrongly shaped answer included, go through the one
 * handler at the end and on to the caller.
 */
#include "services/reports/worker_sales_report_service.h"

#include "services/api/answer_shape.h"

#include <QJsonArray>

WorkerSalesReportService::WorkerSalesReportService()
    : BaseApiService(QStringLiteral("WorkerSalesReportService"))
{
}

QCoro::Task<QJsonObject> WorkerSalesReportService::getWorkerSalesReport(QString startDate, QString endDate) const
{
    const QString op = QStringLiteral("ดึงรายงานยอดขายจำแนกตาม Worker");
    try {
        logOperation(op, QString(QStringLiteral("start: ") + startDate + QStringLiteral(", end: ") + endDate));
        const ApiQuery query { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate } };
        const ApiResponse answer = co_await get(QStringLiteral("/reports/worker-sales"), query);
        const QJsonObject data = AnswerShape::dataObject(answer, op);
        // The rows are a second "data" inside the first; if that is missing or not an array, the
        // log says 0 and the report is still returned.
        logSuccess(QStringLiteral("ดึงรายงานสำเร็จ"),
            QString(QStringLiteral("workers: ") + QString::number(data.value(u"data").toArray().size())));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
