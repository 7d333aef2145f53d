#pragma once
// The stand-in central directory: a loopback HTTP server of its own that answers which server a
// shop name lives on, signs new shops up and checks the maker's staff code. It starts knowing the
// demo shop.
#include "router.h"
#include "routes/shop_directory.h"
#include "routes/signup_routes.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace standin {

class RoutedHttpServer;

// Where a DirectoryServer listens and what it answers for the demo shop.
struct DirectoryOptions
{
    QHostAddress host = QHostAddress(QHostAddress::LocalHost); // loopback addresses only
    quint16 port = 0; // 0: any free port
    QString shopName = QStringLiteral("demo");
    // The demo shop's server address as the program will call it (port 8080, path "/api"): a
    // second loopback address, since the directory itself takes 127.0.0.1:8080.
    QString shopServerIp = QStringLiteral("127.0.0.2");
    QString createdDate = QStringLiteral("2024-01-01T00:00:00Z");
    // The maker's staff code that "/api/staff/verify-password" accepts.
    QString staffCode = SignupRoutes::kDefaultStaffCode;
    // "Now" for sign-up codes and their limits; empty: the system clock.
    SignupRoutes::Clock clock;
};

class DirectoryServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DirectoryServer)

public:
    explicit DirectoryServer(DirectoryOptions options = {}, QObject *parent = nullptr);
    ~DirectoryServer() override;

    // Listens; false with errorString() on failure.
    bool start();
    void stop();
    bool isRunning() const;

    quint16 port() const; // the bound port; 0 when not running
    QUrl baseUrl() const; // "http://<host>:<port>"
    QUrl apiUrl() const; // baseUrl() + "/api"
    QString errorString() const;
    const DirectoryOptions &options() const { return m_options; }

    // Shops and routes may be added before or after start().
    ShopDirectory &shops() { return m_shops; }
    Router &router() { return m_router; }
    // Shop sign-up with a one-time code, and the staff code check.
    SignupRoutes &signup() { return m_signup; }
    // The sign-up code last sent to a phone number (what the SMS would carry); none if none.
    std::optional<QString> lastOtpCode(const QString &phoneNumber) const { return m_signup.lastCodeFor(phoneNumber); }

private:
    DirectoryOptions m_options;
    ShopDirectory m_shops;
    SignupRoutes m_signup;
    Router m_router;
    std::unique_ptr<RoutedHttpServer> m_http;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace standin
