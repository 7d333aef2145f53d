// SaleService's two sales-tax report calls.
#include "services/answer_shape.h"
#include "services/api_exceptions.h"
#include "services/sale_service.h"

// Fetches the sales tax report for a date range from one endpoint in two forms, chosen by the
// "format" parameter: "json" here, whose "data" object is checked and returned, and "excel" below,
// whose answer is returned as it came for the caller to use. Both log their start and success, and
// pass failures through handleError under their own operation name.
QCoro::Task<QJsonObject> SaleService::getTaxReport(QString startDate, QString endDate) const
{
    const QString op = QStringLiteral("ดึงรายงานภาษีขาย");
    try {
        logOperation(QStringLiteral("กำลังดึงรายงานภาษีขาย"),
            QString(QStringLiteral("start: ") + startDate + QStringLiteral(", end: ") + endDate));
        const ApiQuery query { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate },
            { QStringLiteral("format"), QStringLiteral("json") } };
        const ApiResponse answer = co_await get(QStringLiteral("/sales/reports/tax-report"), query);
        const QJsonObject data = AnswerShape::dataObject(answer, op);
        // Going through QVariant prints the count whether the server sends it as a number or as
        // text; without a summary it prints nothing, and the report is returned all the same.
        logSuccess(QStringLiteral("ดึงรายงานภาษีขายสำเร็จ"),
            QString(QStringLiteral("transactions: ")
                + data.value(u"summary").toObject().value(u"total_transactions").toVariant().toString()));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ApiResponse> SaleService::downloadTaxReportExcel(QString startDate, QString endDate) const
{
    const QString op = QStringLiteral("ดาวน์โหลด Excel รายงานภาษีขาย");
    try {
        logOperation(QStringLiteral("กำลังดาวน์โหลด Excel รายงานภาษีขาย"),
            QString(QStringLiteral("start: ") + startDate + QStringLiteral(", end: ") + endDate));
        const ApiQuery query { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate },
            { QStringLiteral("format"), QStringLiteral("excel") } };
        RequestOptions options;
        // A workbook is binary, so the body is asked for as bytes and not as JSON. For the same
        // reason no "data" object is looked for in this answer.
        options.rawBytes = true;
        const ApiResponse answer = co_await get(QStringLiteral("/sales/reports/tax-report"), query, options);
        logSuccess(QStringLiteral("ดาวน์โหลด Excel รายงานภาษีขายสำเร็จ"));
        co_return answer;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
