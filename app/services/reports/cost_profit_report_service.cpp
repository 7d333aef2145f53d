/*
 * Fetches the cost and profit report with one GET and reads the answer's "data" object into a
 * CostProfitReport. The answer first passes reportData, which logs its shape and rejects a wrong
 * one. That method is static because the POS terminal and purchase expense clients send their own
 * answers through it as well.
 */
#include "services/reports/cost_profit_report_service.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"

namespace {

const core::Logger kLog { QStringLiteral("CostProfitReportService") };

QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Array:
        return QStringLiteral("list");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Null:
        return QStringLiteral("null");
    default:
        return QStringLiteral("nothing");
    }
}

} // namespace

CostProfitReportService::CostProfitReportService()
    : BaseApiService(QStringLiteral("CostProfitReportService"))
{
}

QJsonObject CostProfitReportService::reportData(const QString &path, const QJsonValue &body)
{
    const QString keys
        = body.isObject() ? body.toObject().keys().join(QStringLiteral(", ")) : QStringLiteral("not a map");
    // Logged before the check below, so a rejected body still shows its shape: {"data": [],
    // "success": true} gives "object [data, success]" and then fails because "data" is a list.
    kLog.line(core::mark::magnifier, path + QStringLiteral(": ") + kindOf(body) + QStringLiteral(" [") + keys + u']');
    const QJsonValue data = body.toObject().value(QStringLiteral("data"));
    if (!body.isObject() || !data.isObject())
        throw AppError(QStringLiteral("\"data\" is not an object"));
    return data.toObject();
}

QCoro::Task<CostProfitReport> CostProfitReportService::getCostProfitReport(
    QString startDate, QString endDate, QString groupBy) const
{
    const QString path = QStringLiteral("/sales/reports/cost-profit");
    const ApiQuery query { { QStringLiteral("start_date"), startDate }, { QStringLiteral("end_date"), endDate },
        { QStringLiteral("group_by"), groupBy }, { QStringLiteral("include_costs"), QStringLiteral("true") } };
    const ApiResponse answer = co_await get(path, query);
    // The request stays outside this try, so transport failures pass unchanged and just the
    // reading errors are turned into AppError.
    try {
        co_return CostProfitReport::fromJson(reportData(path, answer.data));
    } catch (const core::JsonError &error) {
        throw AppError(error.message());
    }
}
