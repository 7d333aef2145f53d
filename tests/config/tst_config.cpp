// Server addressing (shop server, local mode, image addresses) and the connection-error holder.
#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/console_log.h"
#include "core/event_bus.h"
#include "models/shared/app_events.h"
#include "providers/shared/connection_error_provider.h"
#include "services/storage/config_store.h"
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_error.h"
#include "temp_data_folder.h"
#include "utils/image_url_helper.h"
#include "wait_for.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

using OptText = std::optional<QString>;
// Cells of a test table travel through Qt's meta-type system, so the optional string is declared
// to it for the OptText columns. Those columns need the optional because an absent value and an
// empty text are different results in several tests.
Q_DECLARE_METATYPE(OptText)

namespace {

// The same server at three lengths: host, root with port, and REST base. Tests hand only the host
// to the program, through the environment, and expect it to build the other two, so the three have
// to be changed together.
const QString kCentralHost = QStringLiteral("central.test");
const QString kCentralRoot = QStringLiteral("http://central.test:8080");
const QString kCentralBase = QStringLiteral("http://central.test:8080/api");

// What the program logged during the running test, in order. It sits at namespace scope because
// the sink that fills it is a free function; init() empties it so that lines of one test cannot
// satisfy another.
QStringList g_lines;
void captureLine(const QString &line)
{
    g_lines.append(line);
}

// Matches a whole line, so a changed emoji, space or address fails the test. Use
// loggedContaining() where the end of the line is not fixed by the test.
bool loggedLine(const QString &exact)
{
    return g_lines.contains(exact);
}

// Matches part of a line: for messages that end in an error text the test does not spell out, and
// for proving that no line mentions something.
bool loggedContaining(const QString &part)
{
    return std::any_of(g_lines.cbegin(), g_lines.cend(), [&](const QString &l) { return l.contains(part); });
}

} // namespace

// The configuration classes are used through static calls, so their state would leak from one test
// to the next. init() and cleanup() therefore run around each test, and around each row of a
// table, to give it a new data folder, reset settings and an empty log. A function ending in _data
// fills the rows for the test of the same name.
class TstConfig final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first init(), so that no test works with the built-in host unless it
    // removes the variable itself.
    void initTestCase() { qputenv("ORDELO_CENTRAL_HOST", kCentralHost.toUtf8()); }

    // The sink is installed last, after the resets, so nothing printed while preparing reaches the
    // list. A test that compares the complete log, such as printConfigurationOnce(), relies on
    // this.
    void init()
    {
        m_folder = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_folder->isValid());
        ApiConfig::resetForTests();
        LocalModeConfig::resetForTests();
        g_lines.clear();
        core::ConsoleLog::setSink(captureLine);
    }

    // Also runs when a check has failed and left the test early, which is why hooks and
    // environment are restored here and not at the end of the tests that change them. The database
    // is reset while the data folder still exists, and the folder goes last; keep that order.
    void cleanup()
    {
        core::ConsoleLog::setSink(nullptr);
        // An empty function takes the hook out. A throwing hook left in place would make store
        // calls of the following tests fail.
        SecureStore::setFailureHook({});
        PreferenceStore::setFailureHook({});
        // Set again each time because centralHostDefaultsAndOverride() removes the variable.
        qputenv("ORDELO_CENTRAL_HOST", kCentralHost.toUtf8());
        LocalDatabase::resetForTests();
        m_folder.reset();
    }

    void centralHostDefaultsAndOverride()
    {
        QCOMPARE(ApiConfig::centralBaseUrl(), kCentralBase);
        QCOMPARE(ApiConfig::centralRootUrl(), kCentralRoot);
        // No reset follows the removal, so the next calls pass only if the variable is read at
        // each call and not remembered from the calls above.
        qunsetenv("ORDELO_CENTRAL_HOST");
        QCOMPARE(ApiConfig::centralHost(), QStringLiteral("directory.ordelo.co.th"));
        QCOMPARE(ApiConfig::centralBaseUrl(), QStringLiteral("http://directory.ordelo.co.th:8080/api"));
    }

    void normalizeApiBaseUrl_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const char *in, const char *out) {
            QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(out);
        };
        row("bare address, default 80 stands", "10.0.0.20", "http://10.0.0.20/api");
        row("localhost gets 8080", "localhost", "http://localhost:8080/api");
        row("loopback IP gets 8080", "127.0.0.1", "http://127.0.0.1:8080/api");
        row("localhost in capitals", "LOCALHOST", "http://localhost:8080/api");
        row("other port kept", "10.0.0.2:3000", "http://10.0.0.2:3000/api");
        row("root path", "http://10.0.0.2:8080/", "http://10.0.0.2:8080/api");
        // A path without /api is kept and extended: /pos and /pos/ both end as /pos/api. Where
        // /api is already in the path, as in /pos/api/orders, the whole path stays and nothing is
        // added.
        row("path gets /api", "http://10.0.0.2:8080/pos", "http://10.0.0.2:8080/pos/api");
        row("path ending in slash", "http://10.0.0.2/pos/", "http://10.0.0.2/pos/api");
        row("path with /api kept", "http://10.0.0.2:8080/pos/api/orders", "http://10.0.0.2:8080/pos/api/orders");
        row("https, default 443 stands", "https://10.0.0.9", "https://10.0.0.9/api");
        row("padded", "  10.0.0.5 ", "http://10.0.0.5/api");
        row("query and fragment dropped", "http://10.0.0.2:3000/x?a=1#top", "http://10.0.0.2:3000/x/api");
        // Port 0 counts as no usable port and gives 8080 on other hosts too, unlike a port left
        // out, which keeps the scheme's default.
        row("port 0 becomes 8080", "http://10.0.0.2:0", "http://10.0.0.2:8080/api");
        // Only the scheme's own default port is left out.
        row("http explicit 80 dropped", "http://10.0.0.2:80", "http://10.0.0.2/api");
        row("https explicit 443 dropped", "https://10.0.0.9:443/api", "https://10.0.0.9/api");
        // Whether a port is a default depends on the scheme: 443 is dropped over https but kept
        // over http, and 80 the other way round.
        row("http on 443 kept", "http://10.0.0.2:443", "http://10.0.0.2:443/api");
        row("https on 80 kept", "https://x:80", "https://x:80/api");
        // Even a typed 80 is treated as the default here, so localhost ends on 8080. The row for
        // 443 over http shows that a port which is not the scheme's default survives on localhost.
        row("localhost explicit 80", "http://localhost:80", "http://localhost:8080/api");
        row("https localhost", "https://localhost", "https://localhost:8080/api");
        row("localhost on 443 over http", "http://localhost:443", "http://localhost:443/api");
        // With no host there is nothing to build on: the text comes back as it is, without /api.
        row("no host", "http://", "http://");
    }
    // The normalizing is reached through setLocalMode() and read back from apiBaseUrl(), so the
    // rows test what the REST client is given. The database name is only a filler here.
    void normalizeApiBaseUrl()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        LocalModeConfig::setLocalMode(input, QStringLiteral("db"));
        QCOMPARE(LocalModeConfig::apiBaseUrl(), std::optional<QString>(expected));
    }

    void normalizeUnparseableUsedAsIs()
    {
        LocalModeConfig::setLocalMode(QStringLiteral(" 10.0.0.2:99999 "), QStringLiteral("db"));
        QCOMPARE(LocalModeConfig::apiBaseUrl(), std::optional<QString>(QStringLiteral("http://10.0.0.2:99999")));
        QVERIFY(loggedLine(QStringLiteral("⚠️ Warning: Cannot parse API base URL:  10.0.0.2:99999 , using as-is")));
    }

    // Each row gives the typed text, the address kept, the two addresses built from it and the log
    // line. The line tells apart outcomes that end on the same addresses, such as rejected and
    // cleared.
    void shopServerAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<OptText>("stored");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("rootUrl");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringLiteral("10.0.0.5") << OptText(QStringLiteral("10.0.0.5"))
                               << QStringLiteral("http://10.0.0.5:8080/api") << QStringLiteral("http://10.0.0.5:8080")
                               << QStringLiteral("🔧 [ApiConfig] Shop server IP set to: 10.0.0.5");
        QTest::newRow("padded") << QStringLiteral("  10.0.0.5 ") << OptText(QStringLiteral("10.0.0.5"))
                                << QStringLiteral("http://10.0.0.5:8080/api") << QStringLiteral("http://10.0.0.5:8080")
                                << QStringLiteral("🔧 [ApiConfig] Shop server IP set to: 10.0.0.5");
        // The check for localhost is case-sensitive here and the spelling is kept, whereas local
        // mode turns LOCALHOST into lower case.
        QTest::newRow("capitals accepted")
            << QStringLiteral("LOCALHOST") << OptText(QStringLiteral("LOCALHOST"))
            << QStringLiteral("http://LOCALHOST:8080/api") << QStringLiteral("http://LOCALHOST:8080")
            << QStringLiteral("🔧 [ApiConfig] Shop server IP set to: LOCALHOST");
        // Trimming comes before the check, so spaces do not get localhost past it. A rejected
        // address leaves no value at all, and both addresses fall back to the central server.
        QTest::newRow("localhost rejected")
            << QStringLiteral(" localhost ") << OptText() << kCentralBase << kCentralRoot
            << QStringLiteral("⚠️ [ApiConfig] Rejecting localhost/127.0.0.1 - using default server");
        QTest::newRow("loopback rejected")
            << QStringLiteral("127.0.0.1") << OptText() << kCentralBase << kCentralRoot
            << QStringLiteral("⚠️ [ApiConfig] Rejecting localhost/127.0.0.1 - using default server");
        // Clearing stores an empty text, not an absent value as a rejection does. Both lead to the
        // central server, so code that only asks whether a value is present would take a cleared
        // address for a real one.
        QTest::newRow("cleared") << QStringLiteral("  ") << OptText(QString()) << kCentralBase << kCentralRoot
                                 << QStringLiteral("🔧 [ApiConfig] Shop server IP cleared");
    }
    void shopServerAddress()
    {
        QFETCH(QString, typed);
        QFETCH(OptText, stored);
        QFETCH(QString, baseUrl);
        QFETCH(QString, rootUrl);
        QFETCH(QString, line);
        ApiConfig::setShopServerIp(QStringLiteral("10.9.9.9")); // a rejected address must not keep this one
        ApiConfig::setShopServerIp(typed);
        QCOMPARE(ApiConfig::shopServerIp(), stored);
        QCOMPARE(ApiConfig::getDynamicBaseUrl(), baseUrl);
        QCOMPARE(ApiConfig::getDynamicServerBaseUrl(), rootUrl);
        // On a failure the second argument prints the whole captured log, which shows the branch
        // that was really taken.
        QVERIFY2(loggedLine(line), qPrintable(g_lines.join(u'\n')));
        QVERIFY(!SecureStore::read(QStringLiteral("shop_info_server_ip"))); // nothing written here
    }

    void noShopServerUsesCentral()
    {
        QCOMPARE(ApiConfig::shopServerIp(), OptText());
        QCOMPARE(ApiConfig::getDynamicBaseUrl(), kCentralBase);
        QCOMPARE(ApiConfig::getDynamicServerBaseUrl(), kCentralRoot);
    }

    // The columns are the text in the secure store before loading, the address in use afterwards,
    // and the text in the store afterwards. The last one shows which loads also change the store.
    void loadShopServerIp_data()
    {
        QTest::addColumn<OptText>("inStore");
        QTest::addColumn<OptText>("address");
        QTest::addColumn<OptText>("storeAfter");
        QTest::addColumn<QString>("line");
        const OptText none;
        QTest::newRow("loaded, trimmed") << OptText(QStringLiteral(" 10.0.0.7 ")) << OptText(QStringLiteral("10.0.0.7"))
                                         << OptText(QStringLiteral(" 10.0.0.7 "))
                                         << QStringLiteral(
                                                "✅ [ApiConfig] Loaded shop server IP from storage: 10.0.0.7");
        // A loopback address is removed from the store as well as ignored, so the next load finds
        // nothing.
        QTest::newRow("loopback deleted")
            << OptText(QStringLiteral("127.0.0.1")) << none << none
            << QStringLiteral("⚠️ [ApiConfig] Invalid localhost/127.0.0.1 found in storage - clearing...");
        QTest::newRow("padded localhost deleted")
            << OptText(QStringLiteral(" localhost")) << none << none
            << QStringLiteral("⚠️ [ApiConfig] Invalid localhost/127.0.0.1 found in storage - clearing...");
        QTest::newRow("absent") << none << none << none
                                << QStringLiteral("📋 [ApiConfig] No shop server IP found in storage");
        // Blank text is reported like a missing one, but unlike a loopback address it stays in the
        // store.
        QTest::newRow("blank") << OptText(QStringLiteral("  ")) << none << OptText(QStringLiteral("  "))
                               << QStringLiteral("📋 [ApiConfig] No shop server IP found in storage");
    }
    void loadShopServerIp()
    {
        QFETCH(OptText, inStore);
        QFETCH(OptText, address);
        QFETCH(OptText, storeAfter);
        QFETCH(QString, line);
        const QString key = QStringLiteral("shop_info_server_ip");
        // The absent row must not write, because an empty text under the key would be a different
        // case from no key.
        if (inStore)
            SecureStore::write(key, *inStore);
        ConfigStore::loadShopServerIp();
        QCOMPARE(ApiConfig::shopServerIp(), address);
        QCOMPARE(SecureStore::read(key), storeAfter);
        QVERIFY2(loggedLine(line), qPrintable(g_lines.join(u'\n')));
        if (!address)
            QCOMPARE(ApiConfig::getDynamicBaseUrl(), kCentralBase);
    }

    void loadShopServerIpFailure()
    {
        // The address is written before the hook is set, so a usable value exists and only the
        // failing read can explain its absence. The StoreError must stay inside
        // loadShopServerIp(): it is logged, and the program goes on without a shop server.
        SecureStore::write(QStringLiteral("shop_info_server_ip"), QStringLiteral("10.0.0.7"));
        SecureStore::setFailureHook([](SecureStore::Operation op, const QString &) {
            if (op == SecureStore::Operation::Read)
                throw StoreError(QStringLiteral("keychain locked"));
        });
        ConfigStore::loadShopServerIp();
        QCOMPARE(ApiConfig::shopServerIp(), OptText());
        QVERIFY(loggedLine(QStringLiteral("⚠️ [ApiConfig] Failed to load shop server IP: keychain locked")));
    }

    void localModeServerRoot_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("root");
        QTest::newRow("default port named") << QStringLiteral("10.0.0.2/api") << QStringLiteral("http://10.0.0.2:80");
        QTest::newRow("https default") << QStringLiteral("https://10.0.0.9") << QStringLiteral("https://10.0.0.9:443");
        QTest::newRow("own port, path dropped")
            << QStringLiteral("10.0.0.2:3000/pos") << QStringLiteral("http://10.0.0.2:3000");
        QTest::newRow("localhost") << QStringLiteral("localhost") << QStringLiteral("http://localhost:8080");
    }
    void localModeServerRoot()
    {
        QFETCH(QString, typed);
        QFETCH(QString, root);
        // With a shop server set as well, the test shows which source wins: the root follows local
        // mode while it is on, and returns to the shop server after disable() without the address
        // being set again.
        ApiConfig::setShopServerIp(QStringLiteral("10.0.0.5"));
        LocalModeConfig::setLocalMode(typed, QStringLiteral("shop1"));
        QCOMPARE(ApiConfig::getDynamicServerBaseUrl(), root);
        // The REST base of the shop server is not local mode's business.
        QCOMPARE(ApiConfig::getDynamicBaseUrl(), QStringLiteral("http://10.0.0.5:8080/api"));
        QCOMPARE(
            ImageUrlHelper::getFullImageUrl(QStringLiteral("/uploads/a.png")), root + QStringLiteral("/uploads/a.png"));
        LocalModeConfig::disable();
        QCOMPARE(ApiConfig::getDynamicServerBaseUrl(), QStringLiteral("http://10.0.0.5:8080"));
    }

    void localModeUnparseableAddress()
    {
        LocalModeConfig::setLocalMode(QStringLiteral("10.0.0.2:99999"), QStringLiteral("shop1"));
        QCOMPARE(LocalModeConfig::apiBaseUrl(), OptText(QStringLiteral("http://10.0.0.2:99999")));
        // Drops the lines of setLocalMode(), so the warning checked below can only come from
        // asking for the server root. No shop server is set in this test, so the root falls back
        // to the central one.
        g_lines.clear();
        QCOMPARE(ApiConfig::getDynamicServerBaseUrl(), kCentralRoot);
        QVERIFY(loggedContaining(QStringLiteral("⚠️ [ApiConfig] Failed to parse Local Mode API URL: ")));
    }

    void apiConfigFullImageUrl_data()
    {
        QTest::addColumn<OptText>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << OptText() << QString();
        QTest::newRow("empty") << OptText(QString()) << QString();
        QTest::newRow("relative") << OptText(QStringLiteral("uploads/a.png"))
                                  << kCentralRoot + QStringLiteral("/uploads/a.png");
        QTest::newRow("rooted") << OptText(QStringLiteral("/uploads/a.png"))
                                << kCentralRoot + QStringLiteral("/uploads/a.png");
        // For an address on localhost only the path is kept: scheme, port, query and fragment go,
        // and the central root takes their place. Addresses on other hosts keep their query.
        QTest::newRow("localhost with query") << OptText(QStringLiteral("http://localhost:8080/uploads/a.png?v=3#x"))
                                              << kCentralRoot + QStringLiteral("/uploads/a.png");
        QTest::newRow("loopback") << OptText(QStringLiteral("https://127.0.0.1/a.png"))
                                  << kCentralRoot + QStringLiteral("/a.png");
        QTest::newRow("elsewhere unchanged") << OptText(QStringLiteral("https://cdn.example.com/a.png?v=3"))
                                             << QStringLiteral("https://cdn.example.com/a.png?v=3");
    }
    void apiConfigFullImageUrl()
    {
        QFETCH(OptText, path);
        QFETCH(QString, expected);
        ApiConfig::setShopServerIp(QStringLiteral("10.0.0.5")); // this routine always uses the central root
        QCOMPARE(ApiConfig::getFullImageUrl(path), expected);
    }

    void imageUrlHelper_data()
    {
        QTest::addColumn<OptText>("path");
        QTest::addColumn<QString>("expected");
        const QString root = QStringLiteral("http://10.0.0.5:8080");
        QTest::newRow("none") << OptText() << QString();
        QTest::newRow("blank") << OptText(QStringLiteral("   ")) << QString();
        QTest::newRow("rooted") << OptText(QStringLiteral("/uploads/a.png")) << root + QStringLiteral("/uploads/a.png");
        QTest::newRow("relative padded") << OptText(QStringLiteral(" uploads/a.png "))
                                         << root + QStringLiteral("/uploads/a.png");
        // One leading slash is taken off and one is put back when joining with the root, so the
        // second slash of the input remains.
        QTest::newRow("only one slash dropped")
            << OptText(QStringLiteral("//a.png")) << root + QStringLiteral("//a.png");
        QTest::newRow("localhost absolute with query")
            << OptText(QStringLiteral("http://localhost:8080/uploads/a.png?size=2"))
            << root + QStringLiteral("/uploads/a.png");
        QTest::newRow("loopback absolute")
            << OptText(QStringLiteral("http://127.0.0.1/img/b.jpg")) << root + QStringLiteral("/img/b.jpg");
        QTest::newRow("elsewhere unchanged") << OptText(QStringLiteral(" https://cdn.example.com/a.png "))
                                             << QStringLiteral("https://cdn.example.com/a.png");
        // The doubled backslashes are C++ escapes for single ones. They become slashes, everything
        // before the uploads folder is cut, and the space in the file name is not percent-encoded.
        QTest::newRow("file with backslashes")
            << OptText(QStringLiteral("file://C:\\srv\\pos\\uploads\\products\\a b.png"))
            << root + QStringLiteral("/uploads/products/a b.png");
        // The cut is made at the first uploads folder, so a second one further down stays part of
        // the path.
        QTest::newRow("file with slashes") << OptText(QStringLiteral("file:///srv/uploads/x/uploads/y.png"))
                                           << root + QStringLiteral("/uploads/x/uploads/y.png");
        // A file outside an uploads folder, or a path that names no file in it, has no address on
        // the server and gives an empty text.
        QTest::newRow("file without uploads") << OptText(QStringLiteral("file:///srv/images/a.png")) << QString();
        QTest::newRow("file ending at uploads folder") << OptText(QStringLiteral("file:///srv/uploads/")) << QString();
    }
    void imageUrlHelper()
    {
        QFETCH(OptText, path);
        QFETCH(QString, expected);
        // This helper builds on the server root in use, so the rows expect the shop server, where
        // ApiConfig::getFullImageUrl() stays with the central one.
        ApiConfig::setShopServerIp(QStringLiteral("10.0.0.5"));
        QCOMPARE(ImageUrlHelper::getFullImageUrl(path), expected);
    }

    // The record may be a JSON object or the same object as JSON text; both load alike. Other
    // shapes must leave local mode off and log a failure.
    void loadLocalMode_data()
    {
        QTest::addColumn<QJsonValue>("record");
        QTest::addColumn<bool>("localMode");
        QTest::addColumn<QString>("line");
        const QJsonObject good { { QStringLiteral("api_base_url"), QStringLiteral("10.0.0.2:3000") },
            { QStringLiteral("database_name"), QStringLiteral("shop1") } };
        // Only the start of the message: the reason after it differs from row to row, so the test
        // looks for a part of a line.
        const QString failed = QStringLiteral("⚠️ [LocalModeConfig] Failed to load from storage: ");
        QTest::newRow("object") << QJsonValue(good) << true
                                << QStringLiteral("✅ [LocalModeConfig] Loaded from storage");
        QTest::newRow("JSON text") << QJsonValue(QString::fromUtf8(QJsonDocument(good).toJson(QJsonDocument::Compact)))
                                   << true << QStringLiteral("✅ [LocalModeConfig] Loaded from storage");
        QTest::newRow("undecodable text") << QJsonValue(QStringLiteral("{not json")) << false << failed;
        QTest::newRow("JSON list text") << QJsonValue(QStringLiteral("[1]")) << false << failed;
        QTest::newRow("database name missing")
            << QJsonValue(QJsonObject { { QStringLiteral("api_base_url"), QStringLiteral("10.0.0.2") } }) << false
            << failed;
        // A number is not converted to text; an address of the wrong type spoils the whole record,
        // although the database name is fine.
        QTest::newRow("address not text") << QJsonValue(QJsonObject {
            { QStringLiteral("api_base_url"), 8080 }, { QStringLiteral("database_name"), QStringLiteral("x") } })
                                          << false << failed;
        QTest::newRow("a number") << QJsonValue(5) << false << failed;
    }
    void loadLocalMode()
    {
        QFETCH(QJsonValue, record);
        QFETCH(bool, localMode);
        QFETCH(QString, line);
        PreferenceStore::setValue(QStringLiteral("local_mode_data"), record);
        ConfigStore::loadLocalMode();
        QCOMPARE(LocalModeConfig::isLocalMode(), localMode);
        QVERIFY2(loggedContaining(line), qPrintable(g_lines.join(u'\n')));
        if (localMode) {
            QCOMPARE(LocalModeConfig::apiBaseUrl(), OptText(QStringLiteral("http://10.0.0.2:3000/api")));
            QCOMPARE(LocalModeConfig::databaseName(), OptText(QStringLiteral("shop1")));
            QVERIFY(loggedLine(QStringLiteral("=== Local Mode Configuration ===")));
            QVERIFY(loggedLine(QStringLiteral("API Base URL: http://10.0.0.2:3000/api")));
            QVERIFY(loggedLine(QStringLiteral("Database Name: shop1")));
        } else {
            // Nothing of a bad record may be kept: the row without a database name has a usable
            // address, and still neither value is set.
            QCOMPARE(LocalModeConfig::apiBaseUrl(), OptText());
            QCOMPARE(LocalModeConfig::databaseName(), OptText());
        }
    }

    void loadLocalModeWithoutRecord()
    {
        ConfigStore::loadLocalMode();
        QVERIFY(!LocalModeConfig::isLocalMode());
        QVERIFY(loggedLine(QStringLiteral("📋 [LocalModeConfig] No local mode data found in storage")));
        LocalModeConfig::printConfiguration(); // prints nothing outside local mode
        QVERIFY(!loggedContaining(QStringLiteral("Local Mode Configuration")));
    }

    void loadLocalModeStoreFailure()
    {
        // The hook throws for whatever operation is tried, so the test does not depend on how the
        // store is read. loadLocalMode() has to catch the error and leave local mode off.
        PreferenceStore::setFailureHook([](PreferenceStore::Operation, const QString &) {
            throw StoreError(QStringLiteral("database is locked"));
        });
        ConfigStore::loadLocalMode();
        QVERIFY(!LocalModeConfig::isLocalMode());
        QVERIFY(loggedLine(QStringLiteral("⚠️ [LocalModeConfig] Failed to load from storage: database is locked")));
    }

    void printConfigurationOnce()
    {
        ApiConfig::printConfiguration();
        ApiConfig::printConfiguration();
        // Compares the complete log, so a second block printed by the second call would fail the
        // test, as would any additional line.
        QCOMPARE(g_lines,
            QStringList({ QStringLiteral("=== API Configuration ==="), QStringLiteral("Host: central.test"),
                QStringLiteral("Port: 8080"), QStringLiteral("Protocol: http"),
                QStringLiteral("Base URL: http://central.test:8080/api"), QStringLiteral("Connect Timeout: 30s"),
                QStringLiteral("Receive Timeout: 30s"), QStringLiteral("========================") }));
    }

    void providerTakesLaterMessage()
    {
        ConnectionErrorProvider provider;
        // The spy exists before the first event is fired, so its count covers every notification.
        // Both events must notify, in firing order, and the later message replaces the earlier.
        QSignalSpy changed(&provider, &core::ChangeNotifier::changed);
        QVERIFY(!provider.hasError());
        QCOMPARE(provider.errorMessage(), QString());

        core::globalEventBus().fire(ConnectionErrorEvent { QStringLiteral("ไม่สามารถเชื่อมต่อ Server ได้ (1)") });
        core::globalEventBus().fire(ConnectionErrorEvent { QStringLiteral("หมดเวลาเชื่อมต่อ (2)") });
        QCOMPARE(changed.count(), 0); // delivered on a later turn of the event loop
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(provider.hasError());
        QCOMPARE(provider.errorMessage(), QStringLiteral("หมดเวลาเชื่อมต่อ (2)"));
        QVERIFY(loggedLine(QStringLiteral("🔌 [ConnectionErrorProvider] Connection error received: หมดเวลาเชื่อมต่อ (2)")));
        QVERIFY(loggedLine(QStringLiteral("❌ [ConnectionErrorProvider] Error displayed to user")));

        provider.clearError();
        // Checked without waiting: clearError() notifies during the call, while errors from the
        // bus arrive through the event loop.
        QCOMPARE(changed.count(), 3);
        QVERIFY(!provider.hasError());
        QCOMPARE(provider.errorMessage(), QString());
        QVERIFY(loggedLine(QStringLiteral("✅ [ConnectionErrorProvider] Error cleared")));
        provider.clearError(); // notifies even with nothing set
        QCOMPARE(changed.count(), 4);
    }

    void providerSeesOnlyLaterEvents()
    {
        core::globalEventBus().fire(ConnectionErrorEvent { QStringLiteral("before") });
        ConnectionErrorProvider provider;
        QSignalSpy changed(&provider, &core::ChangeNotifier::changed);
        // Without this turn of the event loop the count would be 0 in any case, and the test would
        // prove nothing.
        testsupport::deliverQueued(); // the earlier event's delivery is queued
        QCOMPARE(changed.count(), 0);
        QVERIFY(!provider.hasError());
    }

    // The receivers of an event are settled when it is fired, not when it is delivered: "first" is
    // still queued when the late subscriber joins, yet it must not receive it.
    void lateSubscriberMissesEarlierEvent()
    {
        QObject early;
        QObject late;
        QStringList earlySeen;
        QStringList lateSeen;
        core::globalEventBus().subscribe<TokenExpiredEvent>(
            &early, [&](const TokenExpiredEvent &e) { earlySeen.append(e.reason); });
        core::globalEventBus().fire(TokenExpiredEvent { QStringLiteral("first"), QDateTime::currentDateTime() });
        core::globalEventBus().subscribe<TokenExpiredEvent>(
            &late, [&](const TokenExpiredEvent &e) { lateSeen.append(e.reason); });
        core::globalEventBus().fire(TokenExpiredEvent { QStringLiteral("second"), QDateTime::currentDateTime() });
        QTRY_COMPARE(earlySeen, QStringList({ QStringLiteral("first"), QStringLiteral("second") }));
        QCOMPARE(lateSeen, QStringList({ QStringLiteral("second") }));
    }

private:
    // A pointer, so that init() can make a new folder for each test and cleanup() can remove it at
    // a chosen moment, after the database reset.
    std::unique_ptr<testsupport::TempDataFolder> m_folder;
};

// Runs with a QCoreApplication: the queued events need an event loop, but nothing here needs a
// window or a display.
QTEST_GUILESS_MAIN(TstConfig)
#include "tst_config.moc"
