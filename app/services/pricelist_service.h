#pragma once
// The REST client of the shop server's "/pricelists" resource, as far as the session needs it:
// the price lists, answered from the device cache when one exists.
#include "models/pricelist.h"
#include "services/base_api_service.h"

#include <QList>

class PricelistService final : public BaseApiService
{
public:
    PricelistService();

    // The "pricelists" cache when it exists (only its active lists unless includeInactive);
    // otherwise GET "/pricelists" ("include_inactive" = "true" when asked) and its "data" list.
    // Failures pass through handleError ("ดึงรายการ pricelist") and reach the caller.
    QCoro::Task<QList<Pricelist>> getPricelists(bool includeInactive = false) const;
};
