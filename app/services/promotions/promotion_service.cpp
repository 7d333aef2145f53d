/*
 * Reads, writes, switches and deletes promotions on the server, and keeps the stored list that the
 * counter works from. Each operation tells two kinds of failure apart: a refusal by the server
 * returns the reply's own error text, while an exception is caught, described, logged and returned
 * with a Thai prefix. The stored list is written in two places only, a plain load and a status
 * toggle; creating, updating and deleting leave it as it is.
 */
#include "services/promotions/promotion_service.h"

#include "core/console_log.h"
#include "models/shared/record_json.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"
#include "utils/date_time.h"

#include <QJsonDocument>

namespace {

const core::Logger kLog { QStringLiteral("PromotionService") };

void logStep(const QString &text)
{
    kLog.line(core::mark::package, text);
}

void logFailure(const QString &text)
{
    kLog.failure(QStringLiteral("Error: ") + text);
}

// The reply's "error" text, else the operation's own default.
QString replyError(const QJsonObject &body, const QString &fallback)
{
    const QJsonValue error = body.value(u"error");
    return error.isString() ? error.toString() : fallback;
}

// Like replyError for the success text: a message that is missing or not a string gives way to the
// default.
QString replyMessage(const QJsonObject &body, const QString &fallback)
{
    const QJsonValue message = body.value(u"message");
    return message.isString() ? message.toString() : fallback;
}

// Strict on purpose of the flag's type: 1, "true" or a missing flag all count as a refusal.
bool succeeded(const QJsonObject &body)
{
    const QJsonValue flag = body.value(u"success");
    return flag.isBool() && flag.toBool();
}

QString instantText(const QDateTime &time)
{
    return recordjson::dateTimeText(time);
}

} // namespace

// Builds the JSON body for both creation and update. The two optional fields are left out when
// unset and are not sent as null.
QJsonObject PromotionDraft::toBody() const
{
    QJsonObject body { { QStringLiteral("promotion_name"), name }, { QStringLiteral("promotion_type"), type },
        { QStringLiteral("start_date"), instantText(start) }, { QStringLiteral("end_date"), instantText(end) },
        { QStringLiteral("json_promo_text"), conditions } };
    if (timeFilter)
        body.insert(QStringLiteral("second_filter_json_text"), *timeFilter);
    // Tests whether an id is present, not its value, so an id of 0 would be sent.
    if (sellProductId)
        body.insert(QStringLiteral("sell_product_id"), *sellProductId);
    return body;
}

namespace {

// The condition documents' reals, sent with their decimal point (10.0, 2.0).
const QSet<QString> kPromotionReals { QStringLiteral("purchase_amount"), QStringLiteral("discount"),
    QStringLiteral("discount_amount"), QStringLiteral("qty") };

// What the login warm-up asks for: the whole list in one page.
constexpr int kWholeList = 1000;

// The promotions of a good list answer; a failure otherwise.
QList<Promotion> wholeList(const QJsonObject &body)
{
    // Throws where getPromotions returns a refusal as a result, because this runs in the middle of
    // that method, whose catch block turns the exception into a failed result.
    if (!succeeded(body))
        throw core::JsonError(replyError(body, QStringLiteral("Failed to load promotions")));
    const QJsonValue data = body.value(u"data");
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("JSON field \"data\": not an object"));
    return recordjson::listOf<Promotion>(data.toObject().value(u"data"), QStringLiteral("data.data"));
}

} // namespace

PromotionService::PromotionService()
    : BaseApiService(QStringLiteral("PromotionService"))
{
}

// Returns the requested first page and, on a plain load from the server, renews the stored list as
// well. The page handed back and the list stored can differ in length.
QCoro::Task<PromotionListResult> PromotionService::getPromotions(
    int perPage, bool forceRefresh, std::optional<QString> search) const
{
    const bool searching = search && !search->isEmpty();
    PromotionListResult result;
    // Keeps the caught exception so that the failed result is built after the catch block, in one
    // place for every kind of exception.
    std::exception_ptr failure;
    try {
        // The cache is used only when no search was passed at all. A search that is present but
        // empty goes to the server without a search parameter, and its answer is not stored.
        if (!forceRefresh && !search && StorageService::hasPromotionsCache()) {
            logStep(QStringLiteral("Loading from cache..."));
            result.success = true;
            result.promotions = StorageService::loadList<Promotion>(StorageService::Family::Promotions);
            const qint64 count = result.promotions.size();
            // Makes the stored list look like an ordinary single page, so callers read its paging
            // fields as they do for a server answer.
            result.pagination
                = QJsonObject { { QStringLiteral("current_page"), 1 }, { QStringLiteral("per_page"), count },
                      { QStringLiteral("total"), count }, { QStringLiteral("total_pages"), 1 } };
            co_return result;
        }
        logStep(QStringLiteral("GET /promotions"));
        ApiQuery query { { QStringLiteral("page"), QStringLiteral("1") }, { QStringLiteral("per_page"), perPage } };
        if (searching)
            query.append({ QStringLiteral("search"), *search });
        const ApiResponse answer = co_await get(QStringLiteral("/promotions"), query);
        logStep(QStringLiteral("Response received"));
        const QJsonObject body = answer.object();
        // A refusal is an ordinary outcome here and leaves early, before the stored list could be
        // touched.
        if (!succeeded(body)) {
            result.error = replyError(body, QStringLiteral("Failed to load promotions"));
            co_return result;
        }
        const QJsonValue data = body.value(u"data");
        if (!data.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"data\": not an object"));
        result.promotions = recordjson::listOf<Promotion>(data.toObject().value(u"data"), QStringLiteral("data.data"));
        const QJsonValue pagination = data.toObject().value(u"pagination");
        // Checked before the cache is written, because the total that decides on the second
        // request comes from this object.
        if (!pagination.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"data.pagination\": not an object"));
        result.pagination = pagination.toObject();
        if (!search) {
            // The counter applies what the cache holds: a page that is not the whole list (the
            // back office asks for 20) is not stored; the whole list is asked for in its place.
            const qint64 total = result.pagination.value(u"total").toInteger(result.promotions.size());
            // Starts as the page itself. With a page of 20 and a total of 45 a second request
            // replaces it; with a total of 20, or none given, the page is stored as it is.
            QList<Promotion> whole = result.promotions;
            if (total > result.promotions.size()) {
                logStep(QStringLiteral("GET /promotions (whole list for the cache)"));
                const ApiQuery all { { QStringLiteral("page"), QStringLiteral("1") },
                    { QStringLiteral("per_page"), kWholeList } };
                const ApiResponse wholeAnswer = co_await get(QStringLiteral("/promotions"), all);
                // The larger list goes into the cache only; `result` keeps the page the caller
                // asked for. If this request fails, the whole load is reported as failed and the
                // old cache stays.
                whole = wholeList(wholeAnswer.object());
            }
            StorageService::saveList(StorageService::Family::Promotions, whole);
        }
        // Set last, after the cache has been written, so a failure in saving is reported as a
        // failed load too.
        result.success = true;
        co_return result;
    } catch (...) {
        // Comes first in the catch block so that an exception it throws leaves the method instead
        // of becoming an error text. The other operations do the same.
        rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    // Replaces whatever was filled in before the failure, so a failed result never carries
    // promotions from a half-finished load.
    result = PromotionListResult {};
    result.error = QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(failure);
    logFailure(result.error);
    co_return result;
}

QCoro::Task<PromotionResult> PromotionService::createPromotion(PromotionDraft draft) const
{
    // Hands back the task of _save directly, with no coroutine of its own. The draft is moved into
    // _save's parameter and lives as long as that task.
    return _save(std::nullopt, std::move(draft));
}

QCoro::Task<PromotionResult> PromotionService::updatePromotion(qint64 id, PromotionDraft draft) const
{
    return _save(id, std::move(draft));
}

// Does the work of both creation and update. Whether an id is present decides the path, the verb
// and the default texts, so a change here affects both operations.
QCoro::Task<PromotionResult> PromotionService::_save(std::optional<qint64> id, PromotionDraft draft) const
{
    PromotionResult result;
    std::exception_ptr failure;
    try {
        const QJsonObject body = draft.toBody();
        const QString path = id ? QStringLiteral("/promotions/") + QString::number(*id) : QStringLiteral("/promotions");
        logStep((id ? QStringLiteral("PUT ") : QStringLiteral("POST ")) + path);
        // Prepares the body as ready-made text in which the listed fields keep their decimal
        // point. The log line below shows that same text.
        const RequestOptions written = withReals(body, kPromotionReals);
        logStep(QStringLiteral("Body: ") + QString::fromUtf8(written.rawBody));
        ApiResponse answer;
        // The JSON argument stays empty because the prepared options already carry the body;
        // passing the object as well would give the request two sources for it.
        if (id)
            answer = co_await put(path, {}, written);
        else
            answer = co_await post(path, {}, written);
        const QJsonObject reply = answer.object();
        if (!succeeded(reply)) {
            result.error = replyError(reply,
                id ? QStringLiteral("Failed to update promotion") : QStringLiteral("Failed to create promotion"));
            co_return result;
        }
        const QJsonValue data = reply.value(u"data");
        // A success flag alone is not enough: without a record there is nothing to return, so the
        // answer counts as a failure even though the server reported success.
        if (!data.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"data\": not an object"));
        result.promotion = Promotion::fromJson(data.toObject());
        result.message
            = replyMessage(reply, id ? QStringLiteral("อัปเดตโปรโมชั่นสำเร็จ") : QStringLiteral("สร้างโปรโมชั่นสำเร็จ"));
        result.success = true;
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    result = PromotionResult {};
    result.error = QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(failure);
    logFailure(result.error);
    co_return result;
}

// Asks the server to flip the status, then copies the state it reports into the stored list, so
// that the counter sees the change without loading the list again.
QCoro::Task<PromotionResult> PromotionService::togglePromotionStatus(qint64 id) const
{
    PromotionResult result;
    std::exception_ptr failure;
    try {
        const QString path = QStringLiteral("/promotions/") + QString::number(id) + QStringLiteral("/toggle-status");
        logStep(QStringLiteral("PATCH ") + path);
        const ApiResponse answer = co_await patch(path);
        const QJsonObject reply = answer.object();
        if (!succeeded(reply)) {
            result.error = replyError(reply, QStringLiteral("Failed to toggle promotion status"));
            co_return result;
        }
        const QJsonValue dataValue = reply.value(u"data");
        if (!dataValue.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"data\": not an object"));
        const core::JsonReader data(dataValue.toObject(), QStringLiteral("data"));
        // The id and the new state are taken from the reply, not from the argument or a guess at
        // the opposite state. The id is required; a missing "is_enable" counts as on.
        const qint64 toggledId = data.requireInt(QStringLiteral("id"));
        const bool enabled = data.optBool(QStringLiteral("is_enable"), true);
        logStep(QStringLiteral("Updating cache after toggle status..."));
        // Has its own try block because the server has already made the change: trouble with the
        // stored copy is only logged, and the toggle is still reported as successful.
        try {
            // Without a cache there is nothing to change: an empty list stored here would be
            // served as the whole list and switch every promotion off at the counter.
            if (StorageService::hasPromotionsCache()) {
                QList<Promotion> cached = StorageService::loadList<Promotion>(StorageService::Family::Promotions);
                for (Promotion &promotion : cached) {
                    // Only the matching entry is replaced, by a copy with the new state. If no
                    // entry matches, the list is saved back with its contents unchanged.
                    if (promotion.id == toggledId)
                        promotion = promotion.copyWith(enabled);
                }
                StorageService::saveList(StorageService::Family::Promotions, cached);
            }
            logStep(QStringLiteral("Cache updated successfully"));
        } catch (const std::exception &e) {
            kLog.warning(QStringLiteral("Failed to update cache: ") + describeFailure(e));
        }
        result.success = true;
        result.message = replyMessage(reply, QStringLiteral("เปลี่ยนสถานะโปรโมชั่นสำเร็จ"));
        // Gives the caller the reply's data object as it came, in place of a parsed promotion.
        result.data = data.object();
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    result = PromotionResult {};
    result.error = QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(failure);
    logFailure(result.error);
    co_return result;
}

// Removes a promotion on the server. The reply is read for its flag and message only, so no "data"
// is required as it is for saving and toggling.
QCoro::Task<PromotionResult> PromotionService::deletePromotion(qint64 id) const
{
    PromotionResult result;
    std::exception_ptr failure;
    try {
        const QString path = QStringLiteral("/promotions/") + QString::number(id);
        logStep(QStringLiteral("DELETE ") + path);
        const ApiResponse answer = co_await del(path);
        const QJsonObject reply = answer.object();
        if (!succeeded(reply)) {
            result.error = replyError(reply, QStringLiteral("Failed to delete promotion"));
            co_return result;
        }
        result.success = true;
        // The server's message wins over the built-in Thai text, which serves only when the reply
        // has none.
        result.message = replyMessage(reply, QStringLiteral("ลบโปรโมชั่นสำเร็จ"));
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    result = PromotionResult {};
    result.error = QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(failure);
    logFailure(result.error);
    co_return result;
}
