#pragma once
// The REST client of the dashboard figures the server computes ("/dashboard/..."): the sales
// summary, the products at or below a stock level, and the sales by hour, weekday, product and
// member of staff. Holds no state; each caller makes its own (the dashboard keeps one for its
// life, the close of a shift makes one per stock alert).
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>

class DashboardService final : public BaseApiService
{
public:
    DashboardService();

    // Each completes with the answer's "data" object, unchanged, when "success" is exactly true.
    // Otherwise it fails with AppError "<default text>: " followed by the server's "message" (or
    // the default text when it sends none), or by the transport failure's own text.

    // GET "/dashboard/summary" with "period" ("Failed to get summary").
    QCoro::Task<QJsonObject> getSummary(QString period) const;
    // GET "/dashboard/low-stock" with "threshold" then "limit", sent unchanged.
    QCoro::Task<QJsonObject> getLowStockProducts(int threshold, int limit) const;
    // GET "/dashboard/sales-by-hour" with "period".
    QCoro::Task<QJsonObject> getSalesByHour(QString period) const;
    // GET "/dashboard/sales-by-weekday" with "period", which must be "7days" or "28days": any other
    // fails at once, unwrapped and without a request.
    QCoro::Task<QJsonObject> getSalesByWeekday(QString period) const;
    // GET "/dashboard/top-products" with "period".
    QCoro::Task<QJsonObject> getTopProducts(QString period) const;
    // GET "/dashboard/sales-by-staff" with "period".
    QCoro::Task<QJsonObject> getSalesByStaff(QString period) const;

private:
    QCoro::Task<QJsonObject> fetch(QString path, ApiQuery query, QString defaultText) const;
};
