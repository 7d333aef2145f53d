#pragma once
// The REST client of the shop server's "/pricelists" resource: the lists (served from the device
// cache when one exists), one list with its prices, and the changes. Several instances exist at
// once; they share the one "pricelists" cache and keep no state of their own.
#include "models/pricelists/pricelist.h"
#include "services/api/base_api_service.h"

#include <QJsonObject>
#include <QList>

class PricelistService final : public BaseApiService
{
public:
    PricelistService();

    // Without includeInactive: the cache's active lists when the cache exists (whatever its age,
    // an empty list included), otherwise GET "/pricelists". With includeInactive the server is
    // always asked (GET "/pricelists?include_inactive=true"): the cache holds what a login saw
    // and may lack a list switched off earlier. The answer is not saved here.
    QCoro::Task<QList<Pricelist>> getPricelists(bool includeInactive = false) const;
    QCoro::Task<Pricelist> getPricelist(qint64 id) const; // with its prices
    QCoro::Task<Pricelist> createPricelist(Pricelist pricelist) const;
    QCoro::Task<Pricelist> updatePricelist(qint64 id, Pricelist pricelist) const;
    QCoro::Task<Pricelist> togglePricelistStatus(qint64 id, bool isActive) const;
    QCoro::Task<void> deletePricelist(qint64 id) const;
    // The active lists; empty when the failure mapping returns (an ended login).
    QCoro::Task<QList<Pricelist>> getActivePricelists() const;
    // The cart's choices: "ราคาปกติ" (id null) first, then each active list.
    QCoro::Task<QList<QJsonObject>> getPricelistOptions() const;

    // The cache's lists, only the active ones unless includeInactive; none without a cache.
    static std::optional<QList<Pricelist>> cachedPricelists(bool includeInactive);

private:
    QCoro::Task<Pricelist> sendForOne(QString method, QString path, QJsonObject body) const;
};
