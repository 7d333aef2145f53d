#pragma once
// The REST client of the shop server's "/promotions" resource, as far as the session needs it:
// the first page of promotions, answered from the device cache when one exists.
#include "models/promotion.h"
#include "services/base_api_service.h"

#include <QJsonObject>
#include <QList>
#include <optional>

// What getPromotions answers: never a thrown failure, a flag and a text instead.
struct PromotionListResult final
{
    bool success = false;
    QList<Promotion> promotions;
    QJsonObject pagination;
    QString error; // set when success is false
};

class PromotionService final : public BaseApiService
{
public:
    PromotionService();

    // Without forceRefresh and search, an existing "promotions" cache is answered (one page of all
    // of it) without a request. Otherwise GET "/promotions" with "page" 1, "per_page" perPage (and
    // "search" when not empty); "data"."data" and "data"."pagination" on success, saved to the
    // cache when there was no search. Never fails: failures come back with success false.
    QCoro::Task<PromotionListResult> getPromotions(
        int perPage, bool forceRefresh = false, std::optional<QString> search = std::nullopt) const;
};
