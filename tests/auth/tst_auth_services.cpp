// The session's services over real HTTP: the directory look-up and its failures, the login
// answer's checks and its list caches, the profile, the logout with the server down, and the
// warm-up services against the stand-in shop server.
#include "../common/standin_session.h"
#include "auth_test_support.h"

#include "directory_server.h"
#include "routes/promotion_routes.h"
#include "routes/warmup_routes.h"
#include "scripted_http_server.h"
#include "services/api/api_exceptions.h"
#include "services/login/auth_service.h"
#include "services/login/shop_info_service.h"
#include "services/pricelists/pricelist_service.h"
#include "services/products/packaging_cache_service.h"
#include "services/promotions/promotion_service.h"
#include "services/stock/stock_location_service.h"
#include "services/storage/storage_service.h"
#include "services/workers/worker_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

using namespace authtest;
using namespace std::chrono_literals;
using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;

namespace {

// The password and the token are distinctive texts, so a search of the captured console lines
// finds them only if they were really written there.
const QString kPassword = QStringLiteral("pw-SECRET-9");
const QString kToken = QStringLiteral("tok-SECRET-1234");

// Port 0 lets the system choose a free port. The number is read before the probe is destroyed, and
// its destruction closes the socket, so a later connection finds no listener.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString loopback(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

// Call it after DeviceWorld is built, since its constructor resets the local mode. The root must
// come without /api, which is added here and matches the paths the scripted servers answer.
void useShopServer(const QString &root)
{
    LocalModeConfig::setLocalMode(root + QStringLiteral("/api"), QStringLiteral("demo"));
}

// The name doubles as the role, so userMap("cashier") is a user named cashier with the role
// cashier. Only the three fields a user cannot do without are filled.
QJsonObject userMap(const QString &name = QStringLiteral("admin"))
{
    return QJsonObject { { QStringLiteral("id"), 1 }, { QStringLiteral("username"), name },
        { QStringLiteral("role"), name } };
}

// Which failure a look-up gave: "" none, "notfound", "invalid", "other".
QString kindOf(const std::exception_ptr &failure, QString *message)
{
    // The message is left untouched when nothing failed, so a caller's empty string still matches
    // a row that expects success.
    if (!failure)
        return QString();
    // Rethrowing is the way to learn the type behind an exception_ptr. Handlers are tried from top
    // to bottom, so the general AppError has to stay behind the two shop failures.
    try {
        std::rethrow_exception(failure);
    } catch (const ShopNotFoundException &e) {
        *message = e.message();
        return QStringLiteral("notfound");
    } catch (const InvalidShopNameException &e) {
        *message = e.message();
        return QStringLiteral("invalid");
    } catch (const AppError &e) {
        *message = e.message();
        return QStringLiteral("other");
    } catch (...) {
    }
    // No row expects this kind, so an exception of another type makes the comparison fail with a
    // readable word instead of ending the test run.
    return QStringLiteral("foreign");
}

// Searches the lines captured since the current DeviceWorld was built, because its constructor
// clears them. A match therefore belongs to the running test or row.
bool anyLineContains(const QString &text)
{
    return apitest::countLinesContaining(text) > 0;
}

// Being a coroutine keeps the service, the list and the sink in one frame until the awaited call
// has ended. The sink holds the list by reference, so the list must not go before the service is
// done with it. The helpers below keep their service alive in the same way.
QCoro::Task<QList<QJsonObject>> stockOf(qint64 id)
{
    StockLocationService service;
    QList<QJsonObject> records;
    const StockLocationService::RecordSink each = [&records](const QJsonObject &record) { records.append(record); };
    co_await service.getAllProductsInStockLocation(id, each);
    co_return records;
}

QCoro::Task<QList<Worker>> activeWorkers()
{
    WorkerService service;
    co_return co_await service.getActiveWorkers();
}

QCoro::Task<PromotionListResult> promotions(int perPage)
{
    PromotionService service;
    co_return co_await service.getPromotions(perPage);
}

QCoro::Task<QList<Pricelist>> pricelists(bool includeInactive)
{
    PricelistService service;
    co_return co_await service.getPricelists(includeInactive);
}

// Each call uses a new service object, so a second call cannot draw on members filled by the
// first. What it falls back to has to come from the stored preferences.
QCoro::Task<PackagingCacheService::PackagingMap> loadPackagings()
{
    PackagingCacheService cache;
    co_return co_await cache.loadPackagings();
}

} // namespace

class TstAuthServices final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so no token, cache or server address
    // carries over. If the folder check fails, the test body is skipped and does not run without
    // its private folder.
    void init()
    {
        m_world = std::make_unique<DeviceWorld>();
        QVERIFY(m_world->folder.isValid());
    }
    // Runs after a failed test too. The world's destructor closes the database in its body, before
    // its folder member is destroyed.
    void cleanup() { m_world.reset(); }

    // An empty kind means the look-up must succeed. "Demo" must find the shop recorded as "demo",
    // and the two failures are told apart by type as well as by the text shown to the user.
    void directoryLookUp_data()
    {
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("known") << QStringLiteral("demo") << QString() << QString();
        QTest::newRow("known, other case") << QStringLiteral("Demo") << QString() << QString();
        QTest::newRow("unknown") << QStringLiteral("shop1") << QStringLiteral("notfound")
                                 << QStringLiteral("ไม่พบร้านค้า \"shop1\" ในระบบ");
        QTest::newRow("refused name") << QStringLiteral("bad name!") << QStringLiteral("invalid")
                                      << QStringLiteral("ชื่อร้านค้าไม่ถูกต้อง");
    }
    void directoryLookUp()
    {
        QFETCH(QString, shopName);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        standin::DirectoryServer directory;
        QVERIFY2(directory.start(), qPrintable(directory.errorString()));
        // Comes after start, because the base URL has to name the port the directory is listening
        // on.
        ApiConfig::setCentralRootUrlForTests(directory.baseUrl().toString());

        // The temporary service lives until the end of this full expression, hence until run has
        // returned. Keeping the task in a variable and running it in a later statement would
        // destroy the service before the task ends.
        const auto result = run(ShopInfoService().getShopInfo(shopName));
        QString got;
        QCOMPARE(kindOf(result.failure, &got), kind);
        QCOMPARE(got, message);
        // Only a successful look-up has a value to read, so the failing rows must not get past
        // this condition.
        if (kind.isEmpty()) {
            QCOMPARE(result.value->shopName(), QStringLiteral("demo"));
            QCOMPARE(result.value->serverIp(), QStringLiteral("127.0.0.2"));
            QVERIFY(result.value->createdDate());
        }
    }

    // These answers must all end as a general failure, not as an unknown shop or a bad name. The
    // server's own error text is preferred, and a fixed text takes its place when the answer gives
    // none.
    void directoryOtherAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message"); // the start of the failure's text
        // Only the start of the text is compared, since what follows the colon depends on the
        // underlying HTTP failure.
        QTest::newRow("server error") << 500 << QJsonObject { { QStringLiteral("success"), false } }
                                      << QStringLiteral("เกิดข้อผิดพลาดในการเชื่อมต่อ: ");
        QTest::newRow("refused with text") << 200
                                           << QJsonObject { { QStringLiteral("success"), false },
                                                  { QStringLiteral("error"), QStringLiteral("ปิดปรับปรุง") } }
                                           << QStringLiteral("ปิดปรับปรุง");
        QTest::newRow("refused without text")
            << 200 << QJsonObject { { QStringLiteral("success"), false } } << QStringLiteral("Failed to get shop info");
        QTest::newRow("no data") << 200 << QJsonObject { { QStringLiteral("success"), true } }
                                 << QStringLiteral("Missing data section in shop info response");
    }
    void directoryOtherAnswers()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        ScriptedHttpServer directory;
        directory.respondJson("GET", "/api/public/shops/info/demo", status, body);
        ApiConfig::setCentralRootUrlForTests(directory.baseUrl().toString());
        const auto result = run(ShopInfoService().getShopInfo(QStringLiteral("demo")));
        QString got;
        QCOMPARE(kindOf(result.failure, &got), QStringLiteral("other"));
        QVERIFY2(got.startsWith(message), qPrintable(got));
    }

    // The answer may name a bare host only: an IPv4 or IPv6 address or a host name, with blanks
    // around it allowed. Anything that would add or change another part of the URL is refused,
    // such as a scheme, port, path, user, query or fragment.
    void directoryServerAddress_data()
    {
        QTest::addColumn<QString>("serverIp");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("IPv4") << QStringLiteral("10.0.0.5") << true;
        QTest::newRow("IPv4 with blanks") << QStringLiteral(" 10.0.0.5 ") << true;
        QTest::newRow("host name") << QStringLiteral("pos-1.shop.example.co.th") << true;
        QTest::newRow("single label") << QStringLiteral("shopserver") << true;
        QTest::newRow("IPv6") << QStringLiteral("fd00::12") << true;
        QTest::newRow("scheme") << QStringLiteral("http://10.0.0.5") << false;
        QTest::newRow("other scheme") << QStringLiteral("https://evil.example") << false;
        QTest::newRow("port") << QStringLiteral("10.0.0.5:9000") << false;
        QTest::newRow("path") << QStringLiteral("10.0.0.5/api") << false;
        QTest::newRow("user") << QStringLiteral("admin@10.0.0.5") << false;
        QTest::newRow("user and password") << QStringLiteral("admin:pw@evil.example") << false;
        QTest::newRow("query") << QStringLiteral("10.0.0.5?x=1") << false;
        QTest::newRow("fragment") << QStringLiteral("evil.example#") << false;
        QTest::newRow("bracketed IPv6") << QStringLiteral("[fd00::12]") << false;
        QTest::newRow("scoped IPv6") << QStringLiteral("fe80::1%eth0") << false;
        QTest::newRow("inner blank") << QStringLiteral("shop server") << false;
        QTest::newRow("empty label") << QStringLiteral("shop..example") << false;
        QTest::newRow("leading hyphen") << QStringLiteral("-shop.example") << false;
        // Four numbers with dots that form no valid IPv4 address must not slip through as a host
        // name.
        QTest::newRow("malformed IPv4") << QStringLiteral("10.0.0.256") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("Thai") << QStringLiteral("ร้าน.example") << false;
    }
    void directoryServerAddress()
    {
        QFETCH(QString, serverIp);
        QFETCH(bool, accepted);
        ScriptedHttpServer directory;
        directory.respondJson("GET", "/api/public/shops/info/demo", 200,
            QJsonObject { { QStringLiteral("success"), true },
                { QStringLiteral("data"),
                    QJsonObject { { QStringLiteral("shop_name"), QStringLiteral("demo") },
                        { QStringLiteral("server_ip"), serverIp } } } });
        ApiConfig::setCentralRootUrlForTests(directory.baseUrl().toString());
        const auto result = run(ShopInfoService().getShopInfo(QStringLiteral("demo")));
        QString got;
        if (accepted) {
            QVERIFY2(result.value, qPrintable(result.failureText()));
            ApiConfig::setShopServerIp(result.value->serverIp());
            QCOMPARE(QUrl(ApiConfig::getDynamicBaseUrl()).host(), serverIp.trimmed());
            QCOMPARE(QUrl(ApiConfig::getDynamicBaseUrl()).port(), 8080);
            return;
        }
        // A refused address is reported just like an unknown shop, although the directory did
        // answer with a record.
        QCOMPARE(kindOf(result.failure, &got), QStringLiteral("notfound"));
        QCOMPARE(got, QStringLiteral("ไม่พบร้านค้า \"demo\" ในระบบ"));
        // The refused text must not reach the console either. The empty row is left out because an
        // empty string is contained in every line.
        if (!serverIp.isEmpty())
            QVERIFY(!anyLineContains(serverIp));
    }

    // No connection at all must read to the user like the 500 answer above: the same opening text
    // and the same general kind.
    void directoryUnreachable()
    {
        ApiConfig::setCentralRootUrlForTests(loopback(closedPort()));
        const auto result = run(ShopInfoService().getShopInfo(QStringLiteral("demo")));
        QString got;
        QCOMPARE(kindOf(result.failure, &got), QStringLiteral("other"));
        QVERIFY2(got.startsWith(QStringLiteral("เกิดข้อผิดพลาดในการเชื่อมต่อ: ")), qPrintable(got));
    }

    void directoryRequestCarriesNoTokenAndOneSegment()
    {
        // Stored first so that there is a token that could be sent. Without it the check for a
        // missing Authorization header would prove nothing.
        BaseApiService::storeToken(kToken);
        ScriptedHttpServer directory;
        // Answers whatever path is asked for, so a wrongly built path is still recorded and shows
        // up in the comparison below. The look-up's own result does not matter here and is
        // dropped.
        directory.setFallback(ScriptedResponse::json(404, QJsonObject { { QStringLiteral("success"), false } }));
        ApiConfig::setCentralRootUrlForTests(directory.baseUrl().toString());
        run(ShopInfoService().getShopInfo(QStringLiteral("a/b c")));
        QCOMPARE(directory.requestCount(), 1);
        const auto request = directory.lastRequest();
        // The slash and the blank of "a/b c" must be escaped, giving a%2Fb%20c. A bare slash would
        // split the name into two path segments and ask for another resource.
        QCOMPARE(request.rawPath, QByteArray("/api/public/shops/info/a%2Fb%20c"));
        QVERIFY(!request.hasHeader("Authorization"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QVERIFY(!anyLineContains(kToken));
    }

    void loginAnswerIsChecked_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("text");
        // Wraps the inner object in a successful envelope, so these rows fail over what is inside
        // data and not over the success flag.
        const auto data = [](const QJsonObject &inner) {
            return QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), inner } };
        };
        QTest::newRow("no data") << QJsonObject { { QStringLiteral("success"), true } }
                                 << QStringLiteral("Missing data section in response");
        // Token and user are needed together. Either one alone is refused with the same text.
        QTest::newRow("token without user") << data(QJsonObject { { QStringLiteral("token"), kToken } })
                                            << QStringLiteral("Missing token or user data in response");
        QTest::newRow("user without token") << data(QJsonObject { { QStringLiteral("user"), userMap() } })
                                            << QStringLiteral("Missing token or user data in response");
        QTest::newRow("refused with text") << QJsonObject { { QStringLiteral("success"), false },
            { QStringLiteral("error"), QStringLiteral("บัญชีถูกล็อก") } }
                                           << QStringLiteral("บัญชีถูกล็อก");
        QTest::newRow("refused without text")
            << QJsonObject { { QStringLiteral("success"), false } } << QStringLiteral("Login failed");
    }
    void loginAnswerIsChecked()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, text);
        ScriptedHttpServer shop;
        shop.respondJson("POST", "/api/auth/login", 200, body);
        useShopServer(shop.baseUrl().toString());
        const auto result = run(AuthService().login(QStringLiteral("demo"), QStringLiteral("admin"), kPassword));
        QVERIFY(result.failure);
        QVERIFY2(result.failureText().contains(text), qPrintable(result.failureText()));
        // A refused answer must leave no half session behind, neither a token nor a user, even in
        // the rows where one of them was sent.
        QVERIFY(!BaseApiService::getStoredToken());
        QVERIFY(!BaseApiService::getStoredUserData());
        // One request means that the login was not repeated and that no list was fetched after it
        // failed.
        QCOMPARE(shop.requestCount(), 1);
        // The password has to reach the server in the request body, while the console must not
        // show it.
        QCOMPARE(shop.lastRequest().jsonObject().value(u"password").toString(), kPassword);
        QVERIFY(!anyLineContains(kPassword));
    }

    // After the token and the user are stored, the login fetches three lists for the cache. One
    // list failing must neither fail the login nor keep the other two from being stored.
    void loginCachesListsAndSurvivesOneFailing()
    {
        ScriptedHttpServer shop;
        const QJsonObject answer { { QStringLiteral("success"), true },
            { QStringLiteral("data"),
                QJsonObject { { QStringLiteral("token"), kToken }, { QStringLiteral("user"), userMap() } } } };
        shop.respondJson("POST", "/api/auth/login", 200, answer);
        shop.respondJson("GET", "/api/pricelists", 500, QJsonObject { { QStringLiteral("success"), false } });
        shop.respondJson("GET", "/api/categories/all", 200,
            QJsonObject { { QStringLiteral("success"), true },
                { QStringLiteral("data"),
                    QJsonArray { QJsonObject {
                        { QStringLiteral("id"), 4 }, { QStringLiteral("name"), QStringLiteral("ขนม") } } } } });
        // The promotions come as a page, so their list sits one level deeper than the categories,
        // under data.data and beside the pagination.
        shop.respondJson("GET", "/api/promotions", 200,
            QJsonObject { { QStringLiteral("success"), true },
                { QStringLiteral("data"),
                    QJsonObject {
                        { QStringLiteral("data"), QJsonArray { QJsonObject { { QStringLiteral("id"), 9 } } } },
                        { QStringLiteral("pagination"), QJsonObject() } } } });
        useShopServer(shop.baseUrl().toString());

        const auto result = run(AuthService().login(QStringLiteral("demo"), QStringLiteral("admin"), kPassword));
        QVERIFY2(!result.failure, qPrintable(result.failureText()));
        QCOMPARE(result.value->value(u"data").toObject().value(u"token").toString(), kToken);
        QCOMPARE(BaseApiService::getStoredToken().value_or(QString()), kToken);
        QCOMPARE(BaseApiService::getStoredUserData()->value(u"username").toString(), QStringLiteral("admin"));
        QCOMPARE(StorageService::loadListJson(StorageService::Family::Categories).size(), 1);
        QCOMPARE(StorageService::loadListJson(StorageService::Family::Promotions).size(), 1);
        // The failed list must leave no cache at all, since an empty one could be taken for a shop
        // without price lists. The failure is still noted on the console.
        QVERIFY(!StorageService::hasPricelistsCache());
        QVERIFY(anyLineContains(QStringLiteral("Failed to cache pricelists: ")));
        // The promotions are fetched with a single request for page 1 with 1000 entries, not page
        // by page.
        const auto promotions = shop.requests(u"/api/promotions");
        QCOMPARE(promotions.size(), 1);
        QCOMPARE(promotions.first().queryValue(QStringLiteral("per_page")), QStringLiteral("1000"));
        QCOMPARE(promotions.first().queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QVERIFY(!anyLineContains(kToken));
        QVERIFY(!anyLineContains(kPassword));
    }

    void pricelistCacheAnswersActiveLists()
    {
        // Of the two stored lists, the first has no is_active and counts as active, while the
        // second is switched off. Asking without the inactive ones must therefore give one.
        StorageService::saveList(StorageService::Family::Pricelists,
            QJsonArray { QJsonObject { { QStringLiteral("id"), 1 }, { QStringLiteral("name"), QStringLiteral("ปลีก") } },
                QJsonObject { { QStringLiteral("id"), 2 }, { QStringLiteral("name"), QStringLiteral("เก่า") },
                    { QStringLiteral("is_active"), false } } });
        useShopServer(loopback(closedPort())); // no request may be needed
        QCOMPARE(run(pricelists(false)).value->size(), 1);
    }

    void profileWithoutSuccessKeepsStoredUser()
    {
        ScriptedHttpServer shop;
        shop.respondJson("GET", "/api/auth/profile", 200, QJsonObject { { QStringLiteral("success"), false } });
        useShopServer(shop.baseUrl().toString());
        BaseApiService::storeToken(kToken);
        BaseApiService::storeUserData(userMap(QStringLiteral("cashier")));
        const auto result = run(AuthService().fetchUserProfile());
        QVERIFY(!result.failure);
        // Two levels are checked here: the task ended with a result, and that result is an empty
        // optional. An answer without success is no failure, only no new profile.
        QVERIFY(!result.value->has_value());
        // A new service object still finds the cashier, so the user comes from the store and was
        // not wiped by the empty answer.
        QCOMPARE(AuthService().getCurrentUser()->username(), QStringLiteral("cashier"));
        QCOMPARE(shop.lastRequest().header("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
    }

    // Ending the session must not depend on the server: the token, the user and all three list
    // caches go even when nobody answers the logout.
    void logoutWithServerDownStillEndsTheSession()
    {
        BaseApiService::storeToken(kToken);
        BaseApiService::storeUserData(userMap());
        // Fills each cache first, since otherwise the checks for missing caches at the end would
        // pass without the logout doing anything.
        for (const auto family : { StorageService::Family::Pricelists, StorageService::Family::Categories,
                 StorageService::Family::Promotions })
            StorageService::saveList(family, QJsonArray { QJsonObject { { QStringLiteral("id"), 1 } } });
        useShopServer(loopback(closedPort()));
        const auto result = runVoid(AuthService().logout());
        QVERIFY2(!result.failure, qPrintable(result.failureText()));
        QVERIFY(!BaseApiService::getStoredToken());
        QVERIFY(!BaseApiService::getStoredUserData());
        QVERIFY(!StorageService::hasPricelistsCache());
        QVERIFY(!StorageService::hasCategoriesCache());
        QVERIFY(!StorageService::hasPromotionsCache());
    }

    void warmUpServicesAgainstTheStandIn()
    {
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, QStringLiteral("demo")), qPrintable(shop.errorString()));
        // Has to come first: it stores the token for the calls below and fills the promotions
        // cache that the last part of the test reads.
        const auto login
            = run(AuthService().login(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("admin1234")));
        QVERIFY2(!login.failure, qPrintable(login.failureText()));

        const auto workers = run(activeWorkers());
        QVERIFY2(!workers.failure, qPrintable(workers.failureText()));
        QCOMPARE(workers.value->size(), 2);
        for (const Worker &worker : *workers.value)
            QVERIFY(worker.isActive);

        const auto stock = run(stockOf(1));
        QVERIFY2(!stock.failure, qPrintable(stock.failureText()));
        QVERIFY(!stock.value->isEmpty());
        QVERIFY(stock.value->first().contains(u"current_quantity"));
        // An unknown location must come back as a failure and not as an empty stock.
        QVERIFY(run(stockOf(99)).failure);

        // The login already cached the promotions; the cache answers them as one page.
        const auto cached = run(promotions(1000));
        // The answer built from the cache must look like one from the server: marked as a success,
        // and with a pagination whose total equals the number of stored promotions.
        QVERIFY(cached.value->success);
        QCOMPARE(cached.value->promotions.size(), promotionCount());
        QCOMPARE(cached.value->pagination.value(u"total").toInteger(), promotionCount());
    }

    void packagingCacheGroupsActiveUnitsAndFallsBack()
    {
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, QStringLiteral("demo")), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("admin1234")))
                     .failure);

        const auto loaded = run(loadPackagings());
        QCOMPARE(loaded.value->value(1).size(), 2);
        // value() also returns an empty list for an unknown key, so contains() is needed to show
        // that product 2 has an entry of its own. Inactive units are dropped, but their product is
        // kept.
        QVERIFY(loaded.value->contains(2)); // its only unit is inactive
        QVERIFY(loaded.value->value(2).isEmpty());
        QVERIFY(PreferenceStore::contains(StorageService::Keys::productPackagingCacheTimestamp));

        // From here on each load meets a dead server. The first must return the stored map
        // unchanged and say so on the console.
        shop.stop();
        const auto fallback = run(loadPackagings());
        QVERIFY(*fallback.value == *loaded.value);
        QVERIFY(anyLineContains(QStringLiteral("ใช้ cache เก่า")));

        // Removes the map and its timestamp together, so the next load has neither a server nor a
        // cache.
        PackagingCacheService().clearCache();
        QVERIFY(!PreferenceStore::contains(StorageService::Keys::productPackagingCache));
        QVERIFY(!PreferenceStore::contains(StorageService::Keys::productPackagingCacheTimestamp));
        // With nothing to fall back on, the load gives an empty map and does not fail. That map
        // must not be stored either, or it would later pass for a real cache.
        QVERIFY(run(loadPackagings()).value->isEmpty());
        QVERIFY(!PreferenceStore::contains(StorageService::Keys::productPackagingCache));
    }

private:
    static qint64 promotionCount() { return standin::PromotionRoutes::seed().size(); }

    // Held by pointer so that init can build a new world for each row and cleanup can destroy it
    // at a set moment, not when the test object ends.
    std::unique_ptr<DeviceWorld> m_world;
};

QTEST_GUILESS_MAIN(TstAuthServices)
#include "tst_auth_services.moc"
