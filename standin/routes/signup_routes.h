#pragma once
// The central service's sign-up and staff routes: a one-time code sent "by SMS" (printed on the
// stand-in's console instead) for a new shop, its verification, which adds the shop to the
// directory, and the check of the maker's staff code. Owned by a DirectoryServer.
#include "request_context.h"

#include <QDateTime>
#include <QHash>
#include <QHttpServerResponse>
#include <QString>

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

    // New shops join `shops` with `shopServerIp` as their server's address.
    SignupRoutes(ShopDirectory &shops, QString shopServerIp, QString staffCode);

    // Adds the public routes POST "/api/public/otp/request", "/api/public/otp/verify" and
    // "/api/staff/verify-password".
    void install(Router &router);

    // The code most recently sent to a phone number (as the SMS would carry it); none if none.
    std::optional<QString> lastCodeFor(const QString &phoneNumber) const;
    QString staffCode() const { return m_staffCode; }
    void setStaffCode(QString code) { m_staffCode = std::move(code); }

    QHttpServerResponse handleRequest(const RequestContext &context);
    QHttpServerResponse handleVerify(const RequestContext &context);
    QHttpServerResponse handleStaffCheck(const RequestContext &context) const;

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

    ShopDirectory &m_shops;
    QString m_shopServerIp;
    QString m_staffCode;
    QHash<QString, Pending> m_pending;
    QHash<QString, QString> m_lastCodeByPhone;
};

} // namespace standin
