/*
 * Makes a single GET and turns failures of the request, a refusal by the server or a wrongly
 * shaped answer into one AppError with a common prefix, once rethrowIfOwnerGone has had its turn.
 */
#include "services/dashboard_service.h"

#include "services/api_exceptions.h"

namespace {

QString lowStockDefault()
{
    return QStringLiteral("Failed to get low stock products");
}

QString wrapped(const QString &defaultText, const QString &inner)
{
    return defaultText + QStringLiteral(": ") + inner;
}

} // namespace

DashboardService::DashboardService()
    : BaseApiService(QStringLiteral("DashboardService"))
{
}

QCoro::Task<QJsonObject> DashboardService::getLowStockProducts(int threshold, int limit) const
{
    const QString defaultText = lowStockDefault();
    try {
        ApiQuery query { { QStringLiteral("threshold"), threshold }, { QStringLiteral("limit"), limit } };
        const ApiResponse answer = co_await get(QStringLiteral("/dashboard/low-stock"), query);
        const QJsonObject body = answer.object();
        // Strict comparison: a missing "success", the number 1 or the text "true" all count as
        // refusal.
        if (body.value(QStringLiteral("success")) != QJsonValue(true)) {
            const QJsonValue message = body.value(QStringLiteral("message"));
            throw AppError(message.isString() ? message.toString() : defaultText);
        }
        const QJsonValue data = body.value(QStringLiteral("data"));
        if (!data.isObject())
            throw AppError(wrapped(QStringLiteral("data"), QStringLiteral("not an object")));
        co_return data.toObject();
    } catch (...) {
        // The AppErrors thrown above land here too, so they gain the prefix as well; handleError
        // takes no part.
        rethrowIfOwnerGone();
        throw AppError(wrapped(defaultText, describeCurrentFailure()));
    }
}
