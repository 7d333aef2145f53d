#pragma once
// The stand-in shop server: a loopback HTTP server over a SQLite database seeded with the demo
// shop. Tests start it in-process on a free port; ordelo-standin runs it as a program.
#include "idempotent_writes.h"
#include "resource_registry.h"
#include "routed_http_server.h"
#include "router.h"
#include "routes/telegram_routes.h"
#include "shop_auth.h"

#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace standin {

// How a StandinServer listens, where it keeps its database and what it seeds.
struct StandinOptions
{
    QHostAddress host = QHostAddress(QHostAddress::LocalHost); // loopback addresses only
    quint16 port = 0; // 0: any free port
    QString databasePath; // SQLite file; empty: a private in-memory database
    bool freshDatabase = true; // delete an existing file first; false keeps its data
    int extraProducts = 0; // generated products added to the demo catalogue
    QString shopName = QStringLiteral("demo"); // the shop a login must name
    qint64 tokenLifetimeSecs = 12 * 60 * 60; // a login's token stays valid this long
    // "Now" for issuing and checking tokens; empty: the system clock. Tests move it on to expire them.
    std::function<QDateTime()> clock;
    // Failed logins that pause a user name from one address, and for how long. Tests of many wrong
    // passwords on one server set failures to 0 (never paused).
    LoginThrottleRule loginThrottle;
    // Play the older settings server: only "/api/settings/shop"; the per-setting routes answer 404.
    bool legacySettingsOnly = false;
    // Folder for files the server keeps (uploaded pictures); empty: a private temporary folder.
    QString dataFolder;
    // A restore upload or a product import whose body is larger is answered 413 (--max-body-mib);
    // other requests are bounded lower (RoutedHttpServer). Room for a restore of a large shop's
    // backup.
    qsizetype maxRequestBodyBytes = RoutedHttpServer::kDefaultMaxBodyBytes;
    // Seed the pay-later method and credit sales with their payments into a new database (the
    // program does; tests that count sales or payment methods leave it off).
    bool demoDebts = false;
    // Days of demo sales and received purchases added to a freshly seeded shop (0: none).
    int demoSalesDays = 0;
    // Seed two raw materials and a produced product whose bill of materials uses them, a product
    // group with its variants made, every position of the favourites board (1 to 300, the
    // unpinned ones empty) and a weighed product under a five-digit code into a new database (the
    // program does; tests that count products or want EAN-13 barcodes only leave it off).
    bool demoProduction = false;
    // Seed a second stock location with stock, expiry lots and serial numbers of one product into a new
    // database (the program does; tests that count locations or products leave it off).
    bool demoInventory = false;
    // Seed a draft and a confirmed counting, and a pending goods receipt and delivery note of the
    // demo products, into a new database (the program does; tests of counting turn it on).
    bool demoCounting = false;
    // Seed three suppliers, a serial-tracked product, the confirmed purchase orders 1 and 3 and the
    // draft 2 into a new database (the program does; tests of purchasing turn it on).
    bool demoPurchasing = false;
};

class StandinServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StandinServer)

public:
    explicit StandinServer(StandinOptions options = {}, QObject *parent = nullptr);
    ~StandinServer() override;

    // Opens (and when empty seeds) the database, then listens. False with errorString() on failure.
    bool start();
    void stop();
    bool isRunning() const;

    quint16 port() const; // the bound port; 0 when not running
    QUrl baseUrl() const; // "http://127.0.0.1:<port>"
    QUrl apiUrl() const; // baseUrl() + "/api"
    QString errorString() const;
    const StandinOptions &options() const { return m_options; }
    QString shopName() const { return m_options.shopName; }

    // Routes and resources may be added or replaced before or after start().
    Router &router() { return m_router; }
    ResourceRegistry &resources() { return m_resources; }
    // Sessions and the token check (routes under "/api/auth", the "/api" guard).
    ShopAuth &auth() { return m_auth; }
    // The messages the stand-in Telegram Bot API has received.
    TelegramInbox &telegram() { return m_telegram; }
    // The "Idempotency-Key" of the writes that move money or stock (tests switch it off).
    IdempotentWrites &idempotentWrites() { return m_writes; }
    // The server's own connection; valid while running, on the server's thread only.
    QSqlDatabase database() const;
    QString connectionName() const { return m_connectionName; }

private:
    bool openDatabase();
    // How many body bytes the request may send, decided on its head (see RoutedHttpServer).
    qint64 bodyLimitFor(const RequestHead &head);
    // The demo-only data of StandinOptions::demoProduction.
    bool seedProduction(QSqlDatabase &db);
    // The demo-only data of StandinOptions::demoPurchasing.
    bool seedPurchasing(QSqlDatabase &db);
    void closeDatabase();

    StandinOptions m_options;
    QString m_connectionName;
    Router m_router;
    ResourceRegistry m_resources;
    ShopAuth m_auth;
    TelegramInbox m_telegram;
    IdempotentWrites m_writes;
    std::unique_ptr<RoutedHttpServer> m_http;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace standin
