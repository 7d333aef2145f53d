#pragma once
// The REST client of the dashboard figures the server computes ("/dashboard/..."): here the list of
// products at or below a stock level, which the close of a shift reports. Holds no state; each
// caller makes its own.
#include "services/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>

class DashboardService final : public BaseApiService
{
public:
    DashboardService();

    // GET "/dashboard/low-stock" with "threshold" then "limit", sent unchanged. Completes with the
    // answer's "data" object ("products", "total_products") when "success" is exactly true;
    // otherwise fails with AppError "Failed to get low stock products: " followed by the server's
    // "message" (or "Failed to get low stock products"), or by the failure's own text.
    QCoro::Task<QJsonObject> getLowStockProducts(int threshold, int limit) const;
};
