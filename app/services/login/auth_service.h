#pragma once
// The REST client of the shop server's "/auth" resource: login, profile and logout, with the
// session's token and user kept in the encrypted store and the three list caches (price lists,
// categories, promotions) filled right after a login and emptied at logout. Owned by AuthProvider.
#include "models/users/user.h"
#include "services/api/base_api_service.h"

#include <QJsonObject>
#include <optional>

class AuthService final : public BaseApiService
{
public:
    AuthService();

    // POST "/auth/login" with {"shop_name", "username", "password"}. On "success" true the
    // answer must carry "data" with "token" and "user"; both are stored, the three list caches are
    // filled (together; their failures never fail the login) and the whole answer body is
    // returned. Otherwise the failure carries the answer's "error" ("Login failed"). Failures pass
    // through handleError ("เข้าสู่ระบบ"); after a 401 the failure itself reaches the caller.
    // Neither the password nor the token is ever written to the console.
    QCoro::Task<QJsonObject> login(QString shopName, QString username, QString password) const;
    // GET "/auth/profile": the user of "data", also stored as the session's user; none when the
    // answer's "success" is not true (the stored user stays). Failures as for login.
    QCoro::Task<std::optional<User>> fetchUserProfile() const;
    // The stored user; none when there is none. A stored user that cannot be read passes through
    // handleError ("ดึงข้อมูลผู้ใช้จาก storage").
    std::optional<User> getCurrentUser() const;
    // POST "/auth/logout" (its failure ignored), then the stored token and user and the three list
    // caches are deleted. A failure of the deleting passes through handleError ("ออกจากระบบ").
    QCoro::Task<void> logout() const;

    // The message of the exception being handled (the store's, the JSON reader's or the app's own
    // text when it is one of those); call only inside a catch block.
    static QString currentFailureText();

private:
    static QCoro::Task<void> _loadAndCachePricelists();
    static QCoro::Task<void> _loadAndCacheCategories();
    static QCoro::Task<void> _loadAndCachePromotions();
};
