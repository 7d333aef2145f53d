/*
 * Signs a user in and out of the shop server and keeps the stored session and the three cached
 * lists in step with it. A login checks the answer, stores the token and user, then starts three
 * loaders side by side and waits for them; a loader logs its own failure and ends normally, so the
 * login still succeeds. Logout asks the server first and then empties the same storage. In the
 * catch blocks that call handleError, rethrowIfOwnerGone comes first, so the failure that says the
 * service is gone passes through untouched.
 */
#include "services/login/auth_service.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/pricelists/pricelist_service.h"
#include "services/products/category_service.h"
#include "services/promotions/promotion_service.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"

namespace {

const core::Logger kLog { QStringLiteral("AuthService") };

const QString kClass = QStringLiteral("AuthService");
constexpr int kPromotionsPerPage = 1000;

} // namespace

AuthService::AuthService()
    : BaseApiService(kClass)
{
}

QString AuthService::currentFailureText()
{
    // The bare throw raises the exception in flight again so that its type can be tested here;
    // with none in flight the program would terminate.
    try {
        throw;
    } catch (const std::exception &e) {
        if (const auto *store = dynamic_cast<const StoreError *>(&e))
            return store->message();
        if (const auto *json = dynamic_cast<const core::JsonError *>(&e))
            return json->message();
        if (const auto *app = dynamic_cast<const AppError *>(&e))
            return app->message();
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QCoro::Task<QJsonObject> AuthService::login(QString shopName, QString username, QString password) const
{
    const QString op = QStringLiteral("เข้าสู่ระบบ");
    try {
        logOperation(QStringLiteral("กำลังเข้าสู่ระบบ"), QString(shopName + u'/' + username));
        const QString path = QStringLiteral("/auth/login");
        const QJsonObject credentials { { QStringLiteral("shop_name"), shopName },
            { QStringLiteral("username"), username }, { QStringLiteral("password"), password } };
        const ApiResponse answer = co_await post(path, credentials);
        const QJsonObject body = answer.object();
        // toBool() gives false for a missing or non-boolean value, so {"success": 1} is refused
        // just like false.
        if (body.value(u"success").toBool() != true) {
            const QJsonValue error = body.value(u"error");
            throw AppError(
                error.isString() && !error.toString().isEmpty() ? error.toString() : QStringLiteral("Login failed"));
        }
        const QJsonValue data = body.value(u"data");
        if (data.isNull() || data.isUndefined())
            throw AppError(QStringLiteral("Missing data section in response"));
        // A "data" of another type, say a list, passes the check above; toObject() turns it into
        // an empty object, and the check below refuses it for want of a token.
        const QJsonValue token = data.toObject().value(u"token");
        const QJsonValue user = data.toObject().value(u"user");
        if (!token.isString() || token.toString().isEmpty() || !user.isObject())
            throw AppError(QStringLiteral("Missing token or user data in response"));

        // Nothing is stored until both parts have passed, so a refused or incomplete answer leaves
        // the earlier session as it was. Storing comes before the loaders start, so that they run
        // with the new session in place.
        storeToken(token.toString());
        storeUserData(user.toObject());

        // Eager tasks: all three are under way before the first is awaited.
        QCoro::Task<void> pricelists = _loadAndCachePricelists();
        QCoro::Task<void> categories = _loadAndCacheCategories();
        QCoro::Task<void> promotions = _loadAndCachePromotions();
        // A local of the coroutine, so it can still be asked after the awaits, when the service
        // may have been destroyed in the meantime.
        const QPointer<QObject> alive = lifetime(); // the caches load through services of their own
        // As the loaders already run, the order of waiting costs nothing: loads of 1, 3 and 2
        // seconds take about 3 together.
        co_await std::move(pricelists);
        co_await std::move(categories);
        co_await std::move(promotions);
        throwIfGone(alive);

        logSuccess(QStringLiteral("เข้าสู่ระบบสำเร็จ"), user.toObject().value(u"username").toString());
        co_return body;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        // Reached when handleError returns instead of throwing; the caller then gets the original
        // exception.
        throw;
    }
}

QCoro::Task<std::optional<User>> AuthService::fetchUserProfile() const
{
    const QString op = QStringLiteral("ดึงข้อมูล profile");
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูล profile"));
        const QString path = QStringLiteral("/auth/profile");
        const ApiResponse answer = co_await get(path);
        // A refusal means "no user"; an answer that is no JSON object (a portal page) is a failure.
        if (!answer.isJsonObject())
            throw core::JsonError(QStringLiteral("The answer of ") + path + QStringLiteral(" is not a JSON object"));
        const QJsonObject body = answer.object();
        if (body.value(u"success").toBool() != true)
            co_return std::nullopt;
        const QJsonObject data = body.value(u"data").toObject();
        // Parsed before it is stored, so data that makes fromJson throw leaves the stored user
        // unchanged. A missing "data" arrives here as an empty object.
        User user = User::fromJson(data);
        storeUserData(data);
        logSuccess(QStringLiteral("ดึงข้อมูล profile สำเร็จ"), user.username());
        co_return user;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

std::optional<User> AuthService::getCurrentUser() const
{
    try {
        const std::optional<QJsonObject> stored = getStoredUserData();
        if (!stored)
            return std::nullopt;
        return User::fromJson(*stored);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงข้อมูลผู้ใช้จาก storage"));
    }
    // An unreadable stored user ends here when handleError returns, and then looks to the caller
    // like no user at all.
    return std::nullopt;
}

QCoro::Task<void> AuthService::logout() const
{
    logOperation(QStringLiteral("กำลังออกจากระบบ"));
    // Holds the owner-gone failure back until the local data is deleted; other failures of the
    // request are just logged.
    std::exception_ptr gone;
    try {
        const QString path = QStringLiteral("/auth/logout");
        // Sent before the clearing below, while the token is still stored.
        co_await post(path);
    } catch (...) {
        // The device's session ends whether or not the server heard of it, or the service is still there.
        if (isOwnerGone(std::current_exception()))
            gone = std::current_exception();
        else
            kLog.line(core::mark::warning, QStringLiteral("Server logout failed (ignored): ") + currentFailureText());
    }
    try {
        clearStoredData();
        StorageService::clearPricelists();
        StorageService::clearCategories();
        StorageService::clearPromotions();
        // Raised inside the try so that rethrowIfOwnerGone in the handler passes it on, without an
        // error report or the success line.
        if (gone)
            std::rethrow_exception(gone);
        logSuccess(QStringLiteral("ออกจากระบบสำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ออกจากระบบ"));
        throw;
    }
}

// Static, with its service as a local of the coroutine, so it needs nothing of the AuthService
// that started it. The list is saved after the whole fetch has succeeded; a failed fetch leaves
// the cached one in place.
QCoro::Task<void> AuthService::_loadAndCachePricelists()
{
    try {
        kLog.line(core::mark::clipboard, QStringLiteral("Caching pricelists..."));
        PricelistService service;
        const QList<Pricelist> lists = co_await service.getPricelists();
        StorageService::saveList(StorageService::Family::Pricelists, lists);
        kLog.line(core::mark::check,
            QStringLiteral("Cached ") + QString::number(lists.size()) + QStringLiteral(" pricelists"));
    } catch (...) {
        kLog.line(core::mark::warning, QStringLiteral("Failed to cache pricelists: ") + currentFailureText());
    }
}

QCoro::Task<void> AuthService::_loadAndCacheCategories()
{
    try {
        kLog.line(core::mark::clipboard, QStringLiteral("Caching categories..."));
        CategoryService service;
        const QList<Category> categories = co_await service.getAllCategories();
        StorageService::saveList(StorageService::Family::Categories, categories);
        kLog.line(core::mark::check,
            QStringLiteral("Cached ") + QString::number(categories.size()) + QStringLiteral(" categories"));
    } catch (...) {
        kLog.line(core::mark::warning, QStringLiteral("Failed to cache categories: ") + currentFailureText());
    }
}

QCoro::Task<void> AuthService::_loadAndCachePromotions()
{
    try {
        kLog.line(core::mark::clipboard, QStringLiteral("Caching promotions..."));
        PromotionService service;
        const PromotionListResult result = co_await service.getPromotions(kPromotionsPerPage);
        // This service can report a failure in its result as well as by throwing; leaving here
        // keeps the cached promotions instead of replacing them with the failed result's list.
        if (!result.success) {
            kLog.line(core::mark::warning, QStringLiteral("Failed to cache promotions: ") + result.error);
            co_return;
        }
        StorageService::saveList(StorageService::Family::Promotions, result.promotions);
        kLog.line(core::mark::check,
            QStringLiteral("Cached ") + QString::number(result.promotions.size()) + QStringLiteral(" promotions"));
    } catch (...) {
        kLog.line(core::mark::warning, QStringLiteral("Failed to cache promotions: ") + currentFailureText());
    }
}
