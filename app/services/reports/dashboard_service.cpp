/*
 * Asks the server for the dashboard figures and hands back each answer's "data" object unread. The
 * public methods choose a path, a query and a default text, and fetch does the rest: it sends the
 * request, checks the envelope and puts the default text before a failure. getSalesByWeekday also
 * checks its period before it calls fetch.
 */
#include "services/reports/dashboard_service.h"

#include "services/api/api_exceptions.h"

namespace {

ApiQuery periodQuery(const QString &period)
{
    return { { QStringLiteral("period"), period } };
}

} // namespace

DashboardService::DashboardService()
    : BaseApiService(QStringLiteral("DashboardService"))
{
}

QCoro::Task<QJsonObject> DashboardService::fetch(QString path, ApiQuery query, QString defaultText) const
{
    try {
        const ApiResponse answer = co_await get(path, query);
        const QJsonObject body = answer.object();
        // Compared as JSON values, so a missing "success", 1 or the text "true" counts as a
        // failure.
        if (body.value(QStringLiteral("success")) != QJsonValue(true)) {
            const QJsonValue message = body.value(QStringLiteral("message"));
            // Thrown inside the try, so the catch below still adds its prefix: a message "No shop"
            // leaves as "Failed to get summary: No shop".
            throw AppError(message.isString() ? message.toString() : defaultText);
        }
        const QJsonValue data = body.value(QStringLiteral("data"));
        if (!data.isObject())
            throw AppError(QStringLiteral("\"data\" is not an object"));
        co_return data.toObject();
    } catch (...) {
        // Comes before the wrapping, so what it rethrows leaves without the default text.
        rethrowIfOwnerGone();
        throw AppError(defaultText + QStringLiteral(": ") + describeCurrentFailure());
    }
}

QCoro::Task<QJsonObject> DashboardService::getSummary(QString period) const
{
    return fetch(QStringLiteral("/dashboard/summary"), periodQuery(period), QStringLiteral("Failed to get summary"));
}

QCoro::Task<QJsonObject> DashboardService::getLowStockProducts(int threshold, int limit) const
{
    ApiQuery query { { QStringLiteral("threshold"), threshold }, { QStringLiteral("limit"), limit } };
    return fetch(QStringLiteral("/dashboard/low-stock"), query, QStringLiteral("Failed to get low stock products"));
}

QCoro::Task<QJsonObject> DashboardService::getSalesByHour(QString period) const
{
    return fetch(
        QStringLiteral("/dashboard/sales-by-hour"), periodQuery(period), QStringLiteral("Failed to get sales by hour"));
}

QCoro::Task<QJsonObject> DashboardService::getSalesByWeekday(QString period) const
{
    // The co_return below makes this method a coroutine, so this error is stored in the task and
    // reaches the caller at its co_await, not at the call.
    if (period != u"7days" && period != u"28days")
        throw AppError(QStringLiteral("Period must be \"7days\" or \"28days\""));
    co_return co_await fetch(QStringLiteral("/dashboard/sales-by-weekday"), periodQuery(period),
        QStringLiteral("Failed to get sales by weekday"));
}

QCoro::Task<QJsonObject> DashboardService::getTopProducts(QString period) const
{
    return fetch(
        QStringLiteral("/dashboard/top-products"), periodQuery(period), QStringLiteral("Failed to get top products"));
}

QCoro::Task<QJsonObject> DashboardService::getSalesByStaff(QString period) const
{
    return fetch(QStringLiteral("/dashboard/sales-by-staff"), periodQuery(period),
        QStringLiteral("Failed to get sales by staff"));
}
