#pragma once
// Which roles may use each resource family of the shop server: one table, read by one guard over
// "/api" that runs after the token check, so no route repeats a role test of its own. A family's
// readers are the roles admitted to every screen that opens it, its writers the roles admitted to
// the screens that change it. A session whose account was switched off after its login may only
// use the routes marked for it (its own profile, which tells the client that the account is
// suspended, and the logout); every other call answers 403 "ACCOUNT_SUSPENDED".
#include "request_context.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace standin {

class Router;

struct AccessRule
{
    QString prefix; // a route pattern prefix, by whole segments ("/api/users/all")
    QStringList readers; // roles admitted to GET and HEAD
    QStringList writers; // roles admitted to every other method
    bool openToInactive = false; // a switched-off account's session may still use it
    std::optional<QStringList> removers = std::nullopt; // when set, the roles admitted to DELETE
};

class AccessRules final
{
public:
    AccessRules() = delete;

    static const QList<AccessRule> &table();
    // The rule with the longest prefix that covers the route pattern; none when no rule does.
    static const AccessRule *ruleFor(const QString &routePattern);
    // The roles admitted to the method on the route; empty for a route no rule covers, which is
    // refused to everybody.
    static QStringList rolesFor(HttpMethod method, const QString &routePattern);

    // Settings whose value decides where the customers' money goes (the PromptPay account, the
    // notification receiver, the gateway's keys, the QR mode, the merchant apps' accounts): only
    // the administrators' payment pages write them, whichever settings route is used.
    static bool isPaymentSetting(const QString &name);
    // The roles that may read a setting through the settings routes: the camera address carries
    // the camera's password, so only the roles of the camera page get it.
    static QStringList settingReaders(const QString &name);
    static QStringList settingWriters(const QString &name);

    // Adds the guard over "/api". Install it after the token check, which sets the user.
    static void install(Router &router);

    static QString forbiddenCode() { return QStringLiteral("FORBIDDEN"); }
    static QString suspendedCode() { return QStringLiteral("ACCOUNT_SUSPENDED"); }
    static QString suspendedMessage() { return QStringLiteral("บัญชีผู้ใช้ถูกระงับ กรุณาติดต่อผู้ดูแลระบบ"); }
};

} // namespace standin
