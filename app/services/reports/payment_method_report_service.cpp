/*
 * Fetches the payment-method report and reads it into a PaymentMethodReport, logging the start and
 * the arrival of the answer. Every failure within the try, from the request to the reading, ends
 * in one catch that reports it under the same operation name and rethrows it.
 */
#include "services/reports/payment_method_report_service.h"

#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"

#include <QJsonArray>

PaymentMethodReportService::PaymentMethodReportService()
    : BaseApiService(QStringLiteral("PaymentMethodReportService"))
{
}

QCoro::Task<PaymentMethodReport> PaymentMethodReportService::getPaymentMethodReport(
    QString groupBy, QString startDate, QString endDate) const
{
    const QString op = QStringLiteral("ดึงรายงานการชำระเงิน");
    try {
        ApiQuery query { { QStringLiteral("group_by"), groupBy } };
        // An empty day is left out of the query, not sent as an empty value.
        if (!startDate.isEmpty())
            query.append({ QStringLiteral("start_date"), startDate });
        if (!endDate.isEmpty())
            query.append({ QStringLiteral("end_date"), endDate });
        logOperation(QStringLiteral("กำลังดึงรายงานการชำระเงิน"),
            QString(QStringLiteral("group_by: ") + groupBy + QStringLiteral(", start: ") + startDate
                + QStringLiteral(", end: ") + endDate));
        const ApiResponse answer = co_await get(QStringLiteral("/sales/reports/payment-methods"), query);
        const QJsonObject data = AnswerShape::dataObject(answer, op);
        // Counts the "data" list inside the data object; a value that is no list counts as 0.
        logSuccess(QStringLiteral("ดึงรายงานการชำระเงินสำเร็จ"),
            QString(QStringLiteral("periods: ") + QString::number(data.value(u"data").toArray().size())));
        // The inner try turns a JsonError into an AppError first, so handleError receives the
        // converted error.
        try {
            co_return PaymentMethodReport::fromJson(data);
        } catch (const core::JsonError &error) {
            throw AppError(error.message());
        }
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
