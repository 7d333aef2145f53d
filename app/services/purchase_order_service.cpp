/*
 * Fetches the purchase-tax report of a date range from one endpoint, either as a JSON map or as a
 * workbook. Both calls log the operation, await the GET and log the success. An exception on the
 * way passes the owner check and handleError and is then thrown on, so the caller has to catch it
 * as well.
 */
#include "services/purchase_order_service.h"

#include "services/answer_shape.h"
#include "services/api_exceptions.h"

PurchaseOrderService::PurchaseOrderService()
    : BaseApiService(QStringLiteral("PurchaseOrderService"))
{
}

QCoro::Task<QJsonObject> PurchaseOrderService::getPurchaseTaxReport(QString startDate, QString endDate) const
{
    const QString op = QStringLiteral("ดึงรายงานภาษีซื้อ");
    try {
        logOperation(QStringLiteral("กำลังดึงรายงานภาษีซื้อ"),
            QString(QStringLiteral("start: ") + startDate + QStringLiteral(", end: ") + endDate));
        const ApiQuery query { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate },
            { QStringLiteral("format"), QStringLiteral("json") } };
        const ApiResponse answer = co_await get(QStringLiteral("/purchase-orders/reports/purchase-tax-report"), query);
        const QJsonObject data = AnswerShape::dataObject(answer, op);
        // The count is read for the log alone: a missing one leaves the text after "transactions:
        // " empty and fails nothing.
        logSuccess(QStringLiteral("ดึงรายงานภาษีซื้อสำเร็จ"),
            QString(QStringLiteral("transactions: ")
                + data.value(u"summary").toObject().value(u"total_transactions").toVariant().toString()));
        co_return data;
    } catch (...) {
        // Comes before handleError, so that whatever it throws leaves the coroutine without being
        // handled as a failed report.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ApiResponse> PurchaseOrderService::downloadPurchaseTaxReportExcel(QString startDate, QString endDate) const
{
    const QString op = QStringLiteral("ดาวน์โหลด Excel รายงานภาษีซื้อ");
    try {
        logOperation(QStringLiteral("กำลังดาวน์โหลด Excel รายงานภาษีซื้อ"),
            QString(QStringLiteral("start: ") + startDate + QStringLiteral(", end: ") + endDate));
        const ApiQuery query { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate },
            { QStringLiteral("format"), QStringLiteral("excel") } };
        RequestOptions options;
        // A workbook is not JSON, so the body is asked for as bytes.
        options.rawBytes = true;
        const ApiResponse answer
            = co_await get(QStringLiteral("/purchase-orders/reports/purchase-tax-report"), query, options);
        logSuccess(QStringLiteral("ดาวน์โหลด Excel รายงานภาษีซื้อสำเร็จ"));
        co_return answer;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
