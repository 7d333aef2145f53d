#pragma once
// The central service's sign-up and staff routes: a one-time code sent "by SMS" (printed on the
// stand-in's console instead) for a new shop, its verification, which adds the shop to the
// directory, and the check of the maker's staff code. Codes are asked for at most 3 times per
// phone and 10 times per address in 10 minutes; a code lasts 5 minutes or 5 wrong tries, and a
// new code for a phone replaces its earlier one. Wrong staff codes are paused as wrong passwords
// are (LoginThrottle). Owned by a DirectoryServer.
#include "login_throttle.h"
#include "request_context.h"

#include <QDateTime>
#include <QHash>
#include <QHttpServerResponse>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace standin {

class Router;
class ShopDirectory;

class SignupRoutes final
{
public:
    static inline const QString kDefaultStaffCode = QStringLiteral("246813579024680");
    static constexpr qint64 kCodeLifetimeSecs = 300;
    static constexpr int kMaxAttempts = 5;
    static constexpr qint64 kRequestWindowSecs = 600;
    static constexpr int kRequestsPerPhone = 3;
    static constexpr int kRequestsPerAddress = 10;

    using Clock = std::function<QDateTime()>;

    // New shops join `shops` with `shopServerIp` as their server's address; clock gives "now"
    // (the system clock when empty).
    SignupRoutes(ShopDirectory &shops, QString shopServerIp, QString staffCode, Clock clock = {});

    // Adds the public routes POST "/api/public/otp/request", "/api/public/otp/verify" and
    // "/api/staff/verify-password".
    void install(Router &router);

    // The code most recently sent to a phone number (as the SMS would carry it); none if none.
    std::optional<QString> lastCodeFor(const QString &phoneNumber) const;
    QString staffCode() const { return m_staffCode; }
    void setStaffCode(QString code) { m_staffCode = std::move(code); }

    QHttpServerResponse handleRequest(const RequestContext &context);
    QHttpServerResponse handleVerify(const RequestContext &context);
    QHttpServerResponse handleStaffCheck(const RequestContext &context);

    // Sign-up codes waiting for their verification.
    qsizetype pendingCodes() const { return m_pending.size(); }

private:
    // A code request waiting for its code, by sign-up token.
    struct Pending
    {
        QString code;
        QString refCode;
        QString phoneNumber;
        QString shopName;
        QDateTime expires;
        int attempts = 0;
    };

    QDateTime now() const;
    void dropExpired(const QDateTime &now);
    // Whether one more request fits the key's window; counts it when it does.
    bool admitRequest(
        QHash<QString, QList<QDateTime>> &requests, const QString &key, int allowed, const QDateTime &now);

    ShopDirectory &m_shops;
    QString m_shopServerIp;
    QString m_staffCode;
    Clock m_clock;
    QHash<QString, Pending> m_pending;
    QHash<QString, QString> m_lastCodeByPhone;
    QHash<QString, QList<QDateTime>> m_requestsByPhone;
    QHash<QString, QList<QDateTime>> m_requestsByAddress;
    LoginThrottle m_staffThrottle;
};

} // namespace standin
