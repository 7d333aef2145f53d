#pragma once
// The shop server's sign-in: the login, profile and logout routes, the sessions their tokens open,
// and the guard that lets an "/api" request through only with the bearer token of a live session.
// A session whose account was switched off or deleted since its login stays live but marked
// inactive; what it may still do is the access table's decision (AccessRules).
#include "login_throttle.h"
#include "request_context.h"

#include <QDateTime>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace standin {

class Router;

// Owned by StandinServer; its routes and guard point back at it, so it outlives the router's use.
class ShopAuth final
{
public:
    using Clock = std::function<QDateTime()>;

    // Sessions live tokenLifetimeSecs from their login; clock gives "now" (the system clock when
    // empty). shopName is the shop a login must name (compared case-insensitively).
    // Failed logins per user name and address are paused by throttle.
    ShopAuth(QString connectionName, QString shopName, qint64 tokenLifetimeSecs, Clock clock,
        LoginThrottleRule throttle = {});

    // Adds POST "/api/auth/login" (public), GET "/api/auth/profile", POST "/api/auth/logout" and
    // the token guard over "/api", which sets the context's user for every guarded route.
    void install(Router &router);

    // A new session for the user; its token (32 random bytes as 64 hex characters), or none when
    // it cannot be stored. Only a hash of the token is kept.
    std::optional<QString> openSession(qint64 userId);
    // The user of a live session, with AuthUser::active false when the account has since been
    // switched off or deleted; none for an unknown or expired token.
    std::optional<AuthUser> sessionUser(const QString &token);
    // Ends the session of the token; false when there was none.
    bool closeSession(const QString &token);

    // The user map the routes answer (id, username, role, shop_name, default_pos_terminal_id,
    // terminal_name, is_active, deleted_at, created_at, updated_at); never a password field.
    static std::optional<QJsonObject> userRecord(QSqlDatabase &db, qint64 userId);
    // The token of an "Authorization: Bearer <token>" header; empty when there is none.
    static QString bearerToken(const RequestContext &context);

private:
    QHttpServerResponse handleLogin(const RequestContext &context);
    QHttpServerResponse handleProfile(const RequestContext &context) const;
    QHttpServerResponse handleLogout(const RequestContext &context);
    std::optional<QHttpServerResponse> checkToken(RequestContext &context);
    QSqlDatabase database() const;
    QDateTime now() const;

    QString m_connectionName;
    QString m_shopName;
    qint64 m_lifetimeSecs;
    Clock m_clock;
    LoginThrottle m_throttle;
};

} // namespace standin
