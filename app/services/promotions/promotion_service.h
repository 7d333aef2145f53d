#pragma once
// The REST client of the shop server's "/promotions" resource and keeper of the device's copy
// of the promotion list ("promotions"), which the selling side reads. It never throws to its
// caller: every operation answers a result whose `success` says how it went.
#include "models/promotions/promotion.h"
#include "services/api/base_api_service.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <optional>

struct PromotionListResult final
{
    bool success = false;
    QList<Promotion> promotions;
    QJsonObject pagination;
    QString error; // set when success is false
};

// What create, update, toggle and delete answer.
struct PromotionResult final
{
    bool success = false;
    std::optional<Promotion> promotion; // create and update
    QString message;
    QJsonObject data; // the toggle's "data" as received
    QString error; // set when success is false
};

// What a create or update sends; the body never carries "id", "is_enable" or "status".
struct PromotionDraft final
{
    QString name;
    qint64 type = 1;
    QDateTime start;
    QDateTime end;
    QJsonObject conditions; // "json_promo_text", sent as an object
    std::optional<QJsonObject> timeFilter; // "second_filter_json_text"
    std::optional<qint64> sellProductId;
    QJsonObject toBody() const;
};

class PromotionService final : public BaseApiService
{
public:
    PromotionService();

    // Without forceRefresh and a non-empty search, an existing cache (a stored "[]" included) is
    // answered as one page without a request. Otherwise GET "/promotions" with "page" 1,
    // "per_page" and "search" when not empty; a fetch without a search (even an empty one)
    // replaces the cache with the whole list (asked for again in one page of 1000 when the page
    // does not hold it all, so the counter keeps applying promotions past the first 20), and a
    // failed cache write or whole-list fetch fails the fetch.
    QCoro::Task<PromotionListResult> getPromotions(
        int perPage, bool forceRefresh = false, std::optional<QString> search = std::nullopt) const;
    QCoro::Task<PromotionResult> createPromotion(PromotionDraft draft) const;
    QCoro::Task<PromotionResult> updatePromotion(qint64 id, PromotionDraft draft) const;
    // On success the cached copies of that id get the new flag (a missing cache stays missing);
    // a failed cache update is only logged.
    QCoro::Task<PromotionResult> togglePromotionStatus(qint64 id) const;
    QCoro::Task<PromotionResult> deletePromotion(qint64 id) const;

private:
    QCoro::Task<PromotionResult> _save(std::optional<qint64> id, PromotionDraft draft) const;
};
