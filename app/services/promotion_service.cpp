/*
 * Loads the first page of promotions, either from the stored list or from the server, and reports
 * the outcome in a result object. Exceptions raised while loading are turned into a failed result
 * with a text, so callers test the flag and need no try block.
 */
#include "services/promotion_service.h"

#include "core/console_log.h"
#include "models/record_json.h"
#include "services/storage_service.h"

namespace {

// A JsonError carries its own message text; other exceptions offer only what().
QString textOf(const std::exception &e)
{
    if (const auto *json = dynamic_cast<const core::JsonError *>(&e))
        return json->message();
    return QString::fromUtf8(e.what());
}

} // namespace

PromotionService::PromotionService()
    : BaseApiService(QStringLiteral("PromotionService"))
{
}

QCoro::Task<PromotionListResult> PromotionService::getPromotions(
    int perPage, bool forceRefresh, std::optional<QString> search) const
{
    const bool searching = search && !search->isEmpty();
    PromotionListResult result;
    try {
        if (!forceRefresh && !searching && StorageService::hasPromotionsCache()) {
            result.success = true;
            result.promotions = StorageService::loadList<Promotion>(StorageService::Family::Promotions);
            // The stored list is presented as a single page, so 12 promotions give per_page and
            // total 12.
            const qint64 count = result.promotions.size();
            result.pagination
                = QJsonObject { { QStringLiteral("current_page"), 1 }, { QStringLiteral("per_page"), count },
                      { QStringLiteral("total"), count }, { QStringLiteral("total_pages"), 1 } };
            co_return result;
        }
        logOperation(QStringLiteral("กำลังดึงรายการโปรโมชั่น"));
        ApiQuery query { { QStringLiteral("page"), QStringLiteral("1") }, { QStringLiteral("per_page"), perPage } };
        if (searching)
            query.append({ QStringLiteral("search"), *search });
        const QString path = QStringLiteral("/promotions");
        const ApiResponse answer = co_await get(path, query);
        const QJsonObject body = answer.object();
        // A refusal by the server returns its own text, without the prefix that exceptions get
        // below.
        if (body.value(u"success").toBool() != true) {
            const QJsonValue error = body.value(u"error");
            result.error = error.isString() ? error.toString() : QStringLiteral("Failed to load promotions");
            co_return result;
        }
        const QJsonObject data = body.value(u"data").toObject();
        result.promotions = recordjson::listOf<Promotion>(data.value(u"data"), QStringLiteral("data.data"));
        result.pagination = data.value(u"pagination").toObject();
        result.success = true;
        // A search result is not stored, since a later plain load would serve it as the list.
        if (!searching)
            StorageService::saveList(StorageService::Family::Promotions, result.promotions);
        logSuccess(QStringLiteral("ดึงรายการโปรโมชั่นสำเร็จ"), result.promotions.size());
    } catch (const std::exception &e) {
        // Starts afresh because the result may already be filled and marked successful when saving
        // throws.
        result = PromotionListResult {};
        result.error = QStringLiteral("เกิดข้อผิดพลาด: ") + textOf(e);
    } catch (...) {
        result = PromotionListResult {};
        result.error = QStringLiteral("เกิดข้อผิดพลาด: unknown failure");
    }
    co_return result;
}
