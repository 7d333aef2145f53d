// The stand-in's sign-in and shop directory over real HTTP: directory look-ups and their refusals,
// login, the bearer-token check on every "/api" call (unknown paths included), token expiry,
// sessions of switched-off accounts, logout and the profile; the throttles on guessing (a user
// name across addresses, sign-up codes, the staff code).
#include "access_rules.h"
#include "directory_server.h"
#include "json_reply.h"
#include "login_throttle.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

// Drives servers built inside the test process through one StandinClient and checks status codes
// and JSON fields of their replies. Tests that only read, or only open and end sessions, share one
// shop server and one directory server made in initTestCase; tests that change users, add routes
// or count failures build a server of their own. Time never has to pass: servers take a clock
// function, and a test moves the QDateTime behind it. The shared clock is moved by tokenExpires
// and stays moved, so each test logs in anew instead of keeping a token. The 60 seconds below are
// the token lifetime of the shared shop server only.
constexpr qint64 kLifetimeSecs = 60;

// Always writes all three fields, so a body with a field left out has to be spelled by hand, as
// the "no password" row of login_data does.
QByteArray loginBody(const QString &shop, const QString &user, const QString &password)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("shop_name"), shop }, { QStringLiteral("username"), user },
                             { QStringLiteral("password"), password } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last. A slot whose name ends in _data fills the table for the slot of the same
// name without the ending, which then runs once per row. A failed QCOMPARE or QVERIFY returns from
// the function it stands in, which is why the lambdas in the tests return a status and leave the
// comparing to the slot.
class TstStandinAuth final : public QObject
{
    Q_OBJECT

private:
    // Reaches only the shared shop server. Tests with a server of their own call m_client directly
    // and pass the header themselves.
    StandinClient::Result shopCall(
        const QByteArray &verb, const QString &path, const QString &token, const QByteArray &body = {})
    {
        return m_client.call(m_shop->baseUrl(), verb, path, body,
            { { QByteArrayLiteral("Authorization"), StandinClient::bearer(token) } });
    }
    // Serves as the probe for "does this token still work": the tests expect 200 for a live
    // session of any role they try and 401 for an ended or expired one.
    int categoriesStatus(const QString &token)
    {
        return shopCall("GET", QStringLiteral("/api/categories"), token).status;
    }

    StandinClient m_client;
    // Read through a lambda that captures this, so moving it takes effect on the running server at
    // once. It is only ever moved forward, and no test sets it back.
    QDateTime m_now = QDateTime::currentDateTimeUtc(); // the shop server's clock
    // Held by pointer because the server takes its options when it is constructed, and those are
    // put together only in initTestCase.
    std::unique_ptr<StandinServer> m_shop;
    std::unique_ptr<DirectoryServer> m_directory;

private slots:
    void initTestCase();
    void cleanupTestCase();

    void directoryLookup_data();
    void directoryLookup();
    void directoryRoutesCanShareTheShopServer();

    void login_data();
    void login();
    void inactiveUsersCannotLogIn();
    void wrongPasswordsPauseTheUser_data();
    void wrongPasswordsPauseTheUser();
    void guessesOfOneNameArePausedEverywhere();
    void aFloodOfOtherNamesKeepsTheCount();
    void signUpCodesAreLimited();
    void signUpCodesEnd_data();
    void signUpCodesEnd();
    void staffCodeGuessesArePaused();
    void switchedOffAccounts_data();
    void switchedOffAccounts();
    void tokenRequired_data();
    void tokenRequired();
    void unknownPathsNeedAToken_data();
    void unknownPathsNeedAToken();
    void tokenExpires();
    void logoutEndsOnlyItsSession();
    void aPasswordSetByTheAdministratorEndsThatUsersSessions();
    void profileHasNoSecrets();
    void sessionsKeepNoTokens();
    void routesSeeTheSignedInUser();
};

void TstStandinAuth::initTestCase()
{
    StandinOptions options;
    options.tokenLifetimeSecs = kLifetimeSecs;
    // Returns the member as it is at the moment of the call, not a copy taken here; tokenExpires
    // depends on that.
    options.clock = [this] { return m_now; };
    // The login table tries many wrong passwords on this one server; wrongPasswordsPauseTheUser
    // checks the pause on a server of its own.
    options.loginThrottle.failures = 0;
    m_shop = std::make_unique<StandinServer>(options);
    QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));

    m_directory = std::make_unique<DirectoryServer>();
    // Given another address than the "demo" shop, which the directory knows without being told, so
    // a look-up that returned the wrong shop would show in server_ip.
    m_directory->shops().addShop(DirectoryShop { QStringLiteral("ร้านกาแฟ"), QStringLiteral("127.0.0.3"), {} });
    QVERIFY2(m_directory->start(), qPrintable(m_directory->errorString()));
    // Both servers run at the same time in this process, so each must have found a port of its
    // own.
    QVERIFY(m_directory->port() != m_shop->port());
}

void TstStandinAuth::cleanupTestCase()
{
    m_directory.reset();
    m_shop.reset();
}

// The status tells at which step a name fails: 400 means the name itself is refused, 404 means it
// is well formed but not listed. Rows such as "every allowed sign" therefore expect 404 as proof
// that the name got past the check.
void TstStandinAuth::directoryLookup_data()
{
    QTest::addColumn<QString>("segment"); // as sent, already percent-encoded
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QString>("serverIp");
    // Each of the 8 Thai characters becomes three UTF-8 bytes and each byte "%XX", which makes 72
    // characters on the wire. The row still expects 200, so the limit of 64 has to count the
    // decoded name, not the encoded text.
    const QString thai = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("ร้านกาแฟ")));
    const QString notFound = QStringLiteral("SHOP_NOT_FOUND");
    const QString invalid = QStringLiteral("INVALID_SHOP_NAME");

    QTest::newRow("demo shop") << QStringLiteral("demo") << 200 << QString() << QStringLiteral("demo")
                               << QStringLiteral("127.0.0.2");
    QTest::newRow("letter case ignored") << QStringLiteral("DeMo") << 200 << QString() << QStringLiteral("demo")
                                         << QStringLiteral("127.0.0.2");
    QTest::newRow("percent-encoded Thai")
        << thai << 200 << QString() << QStringLiteral("ร้านกาแฟ") << QStringLiteral("127.0.0.3");
    QTest::newRow("unknown shop") << QStringLiteral("shop1") << 404 << notFound << QString() << QString();
    QTest::newRow("unknown Thai shop") << QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("ร้านข้าว"))) << 404
                                       << notFound << QString() << QString();
    QTest::newRow("every allowed sign") << QStringLiteral("a.b-c_9") << 404 << notFound << QString() << QString();
    // Together with the next row this pins the limit: 64 characters are still a valid name, 65 are
    // not.
    QTest::newRow("64 characters") << QString(64, u'a') << 404 << notFound << QString() << QString();
    QTest::newRow("65 characters") << QString(65, u'a') << 400 << invalid << QString() << QString();
    // The path then ends in a slash with nothing after it. The look-up route has to answer this
    // itself with 400, not leave it as an unknown path.
    QTest::newRow("no name") << QString() << 400 << invalid << QString() << QString();
    QTest::newRow("blank") << QStringLiteral("my%20shop") << 400 << invalid << QString() << QString();
    // Decodes to "demo/x". The encoded slash must stay part of the name and be refused there, not
    // split the path into two segments.
    QTest::newRow("encoded slash") << QStringLiteral("demo%2Fx") << 400 << invalid << QString() << QString();
    QTest::newRow("quote") << QStringLiteral("demo%27--") << 400 << invalid << QString() << QString();
    QTest::newRow("NUL byte") << QStringLiteral("demo%00") << 400 << invalid << QString() << QString();
}

void TstStandinAuth::directoryLookup()
{
    QFETCH(QString, segment);
    QFETCH(int, status);
    QFETCH(QString, errorCode);
    QFETCH(QString, shopName);
    QFETCH(QString, serverIp);

    // The segment is appended untouched, since encoding it here would turn the "%" of the prepared
    // rows into "%25".
    const StandinClient::Result result
        = m_client.call(m_directory->baseUrl(), "GET", QStringLiteral("/api/public/shops/info/") + segment);
    QCOMPARE(result.status, status);
    QCOMPARE(result.body.value(u"success").toBool(), status == 200);
    if (status != 200) {
        QCOMPARE(result.body.value(u"error_code").toString(), errorCode);
        QCOMPARE(result.body.value(u"error").toString(),
            status == 404 ? QStringLiteral("Shop not found") : QStringLiteral("Invalid shop name"));
        return;
    }
    const QJsonObject data = result.body.value(u"data").toObject();
    QCOMPARE(data.value(u"shop_name").toString(), shopName);
    QCOMPARE(data.value(u"server_ip").toString(), serverIp);
    // Only the presence of the date is checked; its value is left open.
    QVERIFY(data.contains(u"created_date"));
}

void TstStandinAuth::directoryRoutesCanShareTheShopServer()
{
    // Installed on the shop server, the look-up stays public: no token needed.
    StandinServer shop;
    // Never started: only its shop table is used, so the answer below has to come from the shop
    // server's port.
    DirectoryServer directory;
    // Adds the look-up route to the shop server's router, beside the routes the shop has already.
    directory.shops().install(shop.router());
    QVERIFY(shop.start());
    const StandinClient::Result result
        = m_client.call(shop.baseUrl(), "GET", QStringLiteral("/api/public/shops/info/demo"));
    QCOMPARE(result.status, 200);
    QCOMPARE(result.body.value(u"data").toObject().value(u"server_ip").toString(), QStringLiteral("127.0.0.2"));
    // The public route must not open the rest: the same server still refuses a call without a
    // token elsewhere.
    QCOMPARE(m_client.call(shop.baseUrl(), "GET", QStringLiteral("/api/categories")).status, 401);
}

// Shop names are matched whatever their case, while user names and passwords must match exactly. A
// missing password counts as a failed login (401); only a body that is not JSON gives 400.
void TstStandinAuth::login_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("role");
    QTest::newRow("admin") << loginBody(u"demo"_s, u"admin"_s, u"admin1234"_s) << 200 << u"admin"_s;
    QTest::newRow("cashier") << loginBody(u"demo"_s, u"cashier"_s, u"cashier1234"_s) << 200 << u"cashier"_s;
    QTest::newRow("shop name in capitals")
        << loginBody(u"DEMO"_s, u"manager"_s, u"manager1234"_s) << 200 << u"manager"_s;
    // This is the cashier's valid password, so the row also shows that a password counts only for
    // its own user.
    QTest::newRow("wrong password") << loginBody(u"demo"_s, u"admin"_s, u"cashier1234"_s) << 401 << QString();
    QTest::newRow("password in other case") << loginBody(u"demo"_s, u"admin"_s, u"ADMIN1234"_s) << 401 << QString();
    QTest::newRow("user name in other case") << loginBody(u"demo"_s, u"Admin"_s, u"admin1234"_s) << 401 << QString();
    QTest::newRow("unknown user") << loginBody(u"demo"_s, u"nobody"_s, u"admin1234"_s) << 401 << QString();
    QTest::newRow("other shop") << loginBody(u"shop1"_s, u"admin"_s, u"admin1234"_s) << 401 << QString();
    QTest::newRow("no password") << QByteArray(R"({"shop_name":"demo","username":"admin"})") << 401 << QString();
    QTest::newRow("quote in user name") << loginBody(u"demo"_s, u"admin' --"_s, u"x"_s) << 401 << QString();
    QTest::newRow("body not JSON") << QByteArray("username=admin") << 400 << QString();
}

void TstStandinAuth::login()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, role);

    const StandinClient::Result result
        = m_client.call(m_shop->baseUrl(), "POST", QStringLiteral("/api/auth/login"), body);
    // Every 401 row must carry the same text, whether the shop, the user or the password was
    // wrong, so the reply does not tell which of them it was.
    QCOMPARE(result.status, status);
    QCOMPARE(result.body.value(u"success").toBool(), status == 200);
    if (status == 401)
        QCOMPARE(result.body.value(u"error").toString(), QStringLiteral("ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง"));
    if (status != 200)
        return;

    const QJsonObject data = result.body.value(u"data").toObject();
    const QString token = data.value(u"token").toString();
    // 64 lower-case hex digits, which is 32 bytes written out. The anchors make a longer or
    // shorter token fail.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch(), qPrintable(token));
    QCOMPARE(data.value(u"user").toObject().value(u"role").toString(), role);
    // A well-formed token is not enough; it must also be accepted by a route that asks for one.
    QCOMPARE(categoriesStatus(token), 200);
    // Every login opens a session of its own.
    const QString second = m_client.call(m_shop->baseUrl(), "POST", QStringLiteral("/api/auth/login"), body)
                               .body.value(u"data")
                               .toObject()
                               .value(u"token")
                               .toString();
    QVERIFY(!second.isEmpty());
    QVERIFY(second != token);
}

// Uses the right password throughout, so a refusal can come only from the state of the account.
// The server is the test's own because profileHasNoSecrets later logs in as the cashier on the
// shared one.
void TstStandinAuth::inactiveUsersCannotLogIn()
{
    StandinServer shop;
    QVERIFY(shop.start());
    // Declared after the server, so the query is destroyed before the server whose database it
    // uses.
    QSqlQuery query(shop.database());
    QVERIFY(query.exec(QStringLiteral("UPDATE users SET is_active = 0 WHERE username = 'cashier'")));
    const StandinClient::Result refused = m_client.call(shop.baseUrl(), "POST", QStringLiteral("/api/auth/login"),
        loginBody(u"demo"_s, u"cashier"_s, u"cashier1234"_s));
    QCOMPARE(refused.status, 401);
    QCOMPARE(refused.body.value(u"error").toString(), QStringLiteral("ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง"));

    // Switches the account on again while marking it deleted, so that the second refusal is owed
    // to deleted_at alone.
    QVERIFY(query.exec(QStringLiteral("UPDATE users SET is_active = 1, deleted_at = '2024-05-01T00:00:00Z'"
                                      " WHERE username = 'cashier'")));
    // An empty token is how the client's login helper reports a refusal.
    QVERIFY(m_client.login(shop, QStringLiteral("cashier"), QStringLiteral("cashier1234")).isEmpty());
}

// The value goes into loginThrottle.failures. Zero turns the pause off, which the shared server
// relies on for its table of wrong passwords.
void TstStandinAuth::wrongPasswordsPauseTheUser_data()
{
    QTest::addColumn<int>("failuresAllowed");
    QTest::newRow("five, as a server does") << 5;
    QTest::newRow("never paused (scripted runs)") << 0;
}

// Five wrong passwords for one user from one address pause that user there for 30 s, the right
// password included; other users go on signing in, and the pause ends on time.
void TstStandinAuth::wrongPasswordsPauseTheUser()
{
    QFETCH(int, failuresAllowed);
    // Must be declared before the server: the clock lambda holds a reference to it, and locals are
    // destroyed in reverse order.
    QDateTime now = QDateTime::currentDateTimeUtc();
    StandinOptions options;
    options.clock = [&now] { return now; };
    options.loginThrottle.failures = failuresAllowed;
    StandinServer shop(options);
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    const auto login = [&](const QString &user, const QString &password) {
        return m_client.call(
            shop.baseUrl(), "POST", QStringLiteral("/api/auth/login"), loginBody(u"demo"_s, user, password));
    };
    // Makes five wrong tries in both rows. Each of them, the fifth included, still answers 401;
    // the pause shows only from the sixth call on, even though that one has the right password.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(login(u"cashier"_s, u"guess"_s + QString::number(i)).status, 401);
    const StandinClient::Result paused = login(u"cashier"_s, u"cashier1234"_s);
    if (failuresAllowed == 0) {
        QCOMPARE(paused.status, 200);
        return;
    }
    QCOMPARE(paused.status, 429);
    // The default is true, so a reply without the field fails here instead of passing as false.
    QCOMPARE(paused.body.value(u"success").toBool(true), false);
    QVERIFY2(paused.body.value(u"message").toString().contains(u"กรุณารอ"_s),
        qPrintable(paused.body.value(u"message").toString()));
    QCOMPARE(login(u"manager"_s, u"manager1234"_s).status, 200);
    // The clock stood still during the five failures, so the pause runs from second 0 to second
    // 30. The two steps probe second 29 (still 429) and second 31 (200), which also shows that a
    // try refused at second 29 does not start the pause over.
    now = now.addSecs(29);
    QCOMPARE(login(u"cashier"_s, u"cashier1234"_s).status, 429);
    now = now.addSecs(2);
    QCOMPARE(login(u"cashier"_s, u"cashier1234"_s).status, 200);
    // A good login starts the count afresh.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(login(u"cashier"_s, u"guess"_s).status, 401);
    // Four failures stay below the limit of five only if the earlier five are gone; were they
    // still counted, this right password would be refused.
    QCOMPARE(login(u"cashier"_s, u"cashier1234"_s).status, 200);
}

// Guesses spread over many addresses, one each, still pause the name (whatever its case and
// blanks) on every address for 60 s; failures older than the window do not add up.
void TstStandinAuth::guessesOfOneNameArePausedEverywhere()
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    LoginThrottle throttle;
    const auto address = [](int i) { return u"10.0.%1.%2"_s.arg(i / 200).arg(i % 200); };
    // Nineteen failures, one second and one address apart, alternating between "admin" and " Admin
    // ". No address fails twice, so the count per user and address cannot be what pauses the name.
    for (int i = 0; i < 19; ++i)
        throttle.failed(i % 2 ? u"admin"_s : u" Admin "_s, address(i), now.addSecs(i));
    // Address 500 never made a guess, so any wait it gets comes from the name's count. At nineteen
    // there is none yet.
    QCOMPARE(throttle.waitSecs(u"admin"_s, address(500), now.addSecs(20)), 0);
    now = now.addSecs(20);
    // The twentieth failure, in a third spelling. If the spellings were counted apart, each would
    // have ten at most and the next line would see no wait.
    throttle.failed(u"ADMIN"_s, address(19), now);
    QCOMPARE(throttle.waitSecs(u"admin"_s, address(500), now), 60);
    QCOMPARE(throttle.waitSecs(u"cashier"_s, address(500), now), 0);
    // The end is exclusive: at exactly 60 seconds the wait is already 0.
    QCOMPARE(throttle.waitSecs(u"admin"_s, address(500), now.addSecs(60)), 0);

    // Nineteen, then one more after the ten minutes: no pause.
    LoginThrottle slow;
    for (int i = 0; i < 19; ++i)
        slow.failed(u"manager"_s, address(i), now);
    // Exactly 600 seconds after the others, which is the edge of the window: the nineteen no
    // longer count, and this one stands alone.
    slow.failed(u"manager"_s, address(19), now.addSecs(600));
    QCOMPARE(slow.waitSecs(u"manager"_s, address(0), now.addSecs(600)), 0);

    // Over HTTP, the login answers the pause for the name in any spelling.
    StandinOptions options;
    options.clock = [&now] { return now; };
    options.loginThrottle.failures = 1000; // only the name's count, not the pair's
    StandinServer shop(options);
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    // Twenty wrong passwords from the client's one address. The twentieth still answers 401, and
    // the twenty-first call below is the first to be paused.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(m_client.call(shop.baseUrl(), "POST", u"/api/auth/login"_s, loginBody(u"demo"_s, u"admin"_s, u"x"_s))
                     .status,
            401);
    const StandinClient::Result paused
        = m_client.call(shop.baseUrl(), "POST", u"/api/auth/login"_s, loginBody(u"demo"_s, u"admin"_s, u"admin1234"_s));
    QCOMPARE(paused.status, 429);
    // The message names the seconds left. The clock has not moved since the last failure, so that
    // is the full 60.
    QVERIFY(paused.body.value(u"message").toString().contains(u"60"_s));
    now = now.addSecs(60);
    QCOMPARE(
        m_client.call(shop.baseUrl(), "POST", u"/api/auth/login"_s, loginBody(u"demo"_s, u"admin"_s, u"admin1234"_s))
            .status,
        200);
}

// 10,001 made-up names between two guesses once emptied the table, the guessed name's count
// with it; the table stays bounded.
void TstStandinAuth::aFloodOfOtherNamesKeepsTheCount()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    LoginThrottle throttle;
    // Four failures from the address that matters later, then fifteen from fifteen other
    // addresses. The pair of name and address stands at 4 of 5, the name at 19 of 20.
    for (int i = 0; i < 4; ++i)
        throttle.failed(u"cashier"_s, u"10.0.0.1"_s, now);
    for (int i = 0; i < 15; ++i)
        throttle.failed(u"cashier"_s, u"10.0.1.%1"_s.arg(i), now);
    // Each made-up name fails once only, so none of them reaches a limit; they merely fill the
    // table, from the same address as the guesses.
    for (int i = 0; i < 10001; ++i)
        throttle.failed(u"nobody%1"_s.arg(i), u"10.0.0.1"_s, now);
    // A failure counts both for the name with its address and for the name alone, hence twice the
    // limit on entries.
    QVERIFY(throttle.entries() <= 2 * LoginThrottleRule {}.maxEntries);
    // The fifth failure of the pair pauses it 30 s; the name's twentieth pauses it everywhere.
    throttle.failed(u"cashier"_s, u"10.0.0.1"_s, now);
    // Both pauses apply at this address, 30 seconds for the pair and 60 for the name; the longer
    // one must be reported.
    QCOMPARE(throttle.waitSecs(u"cashier"_s, u"10.0.0.1"_s, now), 60);
    QCOMPARE(throttle.waitSecs(u"cashier"_s, u"10.0.9.9"_s, now), 60);
    // One second before the end: 60 minus 59 leaves 1.
    QCOMPARE(throttle.waitSecs(u"cashier"_s, u"10.0.0.1"_s, now.addSecs(59)), 1);
}

namespace {

// The default shop name is the one codeCheck writes, so a code asked for here can be verified
// there.
QByteArray codeRequest(const QString &phone, const QString &shop = u"new_shop"_s)
{
    return QJsonDocument(QJsonObject { { u"phone_number"_s, phone }, { u"shop_name"_s, shop } }).toJson();
}

// Takes the reply to the code request and copies the token from its "data" into the check. The
// code has to be passed in separately; the tests read it from the server object. A reply without a
// token yields an empty one here.
QByteArray codeCheck(const QJsonObject &sent, const QString &phone, const QString &code)
{
    return QJsonDocument(QJsonObject { { u"token"_s, sent.value(u"data").toObject().value(u"token").toString() },
                             { u"shop_name"_s, u"new_shop"_s }, { u"phone_number"_s, phone }, { u"otp_code"_s, code },
                             { u"email"_s, u"owner@example.com"_s } })
        .toJson();
}

} // namespace

// Three codes per phone and ten per address in ten minutes (a resend included), then 429.
void TstStandinAuth::signUpCodesAreLimited()
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    DirectoryOptions options;
    options.clock = [&now] { return now; };
    DirectoryServer central(options);
    QVERIFY(central.start());
    const auto ask = [&](const QString &phone) {
        return m_client.call(central.baseUrl(), "POST", u"/api/public/otp/request"_s, codeRequest(phone)).status;
    };
    // Uses up the phone's three codes and, at the same time, three of the address's ten.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ask(u"0812345678"_s), 200);
    const StandinClient::Result refused
        = m_client.call(central.baseUrl(), "POST", u"/api/public/otp/request"_s, codeRequest(u"0812345678"_s));
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.body.value(u"error_code").toString(), u"TOO_MANY_REQUESTS"_s);
    // Phones 0810000000 to 0810000006, one code each, bring the address to 3 + 7 = 10. That all
    // seven succeed also shows that the refused request above was not counted; otherwise the last
    // of them would be the eleventh.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(ask(u"08100000%1"_s.arg(i, 2, 10, QChar(u'0'))), 200);
    QCOMPARE(ask(u"0899999999"_s), 429); // the address's eleventh
    // Ten minutes to the second, after which both the phone and the address may ask again.
    now = now.addSecs(600);
    QCOMPARE(ask(u"0812345678"_s), 200);
}

// The first two rows sit on either side of the five-minute limit: at 299 seconds the code is good,
// at 300 it has expired. After five wrong tries or a resend the error is INVALID_TOKEN, because
// the token no longer leads to a pending code.
void TstStandinAuth::signUpCodesEnd_data()
{
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<int>("wrongTries");
    QTest::addColumn<bool>("resent");
    QTest::addColumn<QString>("errorCode"); // of the right code afterwards; empty: accepted
    QTest::newRow("in time") << 299 << 0 << false << QString();
    QTest::newRow("after five minutes") << 300 << 0 << false << u"OTP_EXPIRED"_s;
    QTest::newRow("four wrong tries") << 0 << 4 << false << QString();
    QTest::newRow("five wrong tries") << 0 << 5 << false << u"INVALID_TOKEN"_s;
    QTest::newRow("a newer code was sent") << 0 << 0 << true << u"INVALID_TOKEN"_s;
}

void TstStandinAuth::signUpCodesEnd()
{
    QFETCH(int, secondsLater);
    QFETCH(int, wrongTries);
    QFETCH(bool, resent);
    QFETCH(QString, errorCode);
    QDateTime now = QDateTime::currentDateTimeUtc();
    DirectoryOptions options;
    options.clock = [&now] { return now; };
    DirectoryServer central(options);
    QVERIFY(central.start());
    const QString phone = u"0812345678"_s;
    const QJsonObject sent
        = m_client.call(central.baseUrl(), "POST", u"/api/public/otp/request"_s, codeRequest(phone)).body;
    // Read before any resend, so that code and token both belong to the first message; otherwise
    // the "newer code" row would mix an old token with a new code.
    const QString code = central.lastOtpCode(phone).value_or(QString());
    QVERIFY(!code.isEmpty());
    if (resent)
        QCOMPARE(
            m_client.call(central.baseUrl(), "POST", u"/api/public/otp/request"_s, codeRequest(phone)).status, 200);
    // Picks a code that is sure to differ from the real one, even if the server happened to draw
    // 000000.
    const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
    // The fifth wrong try still answers INVALID_OTP like those before it. Only the next call, with
    // the right code, finds that the code has ended.
    for (int i = 0; i < wrongTries; ++i)
        QCOMPARE(m_client.call(central.baseUrl(), "POST", u"/api/public/otp/verify"_s, codeCheck(sent, phone, wrong))
                     .body.value(u"error_code")
                     .toString(),
            i < 5 ? u"INVALID_OTP"_s : QString());
    now = now.addSecs(secondsLater);
    const StandinClient::Result checked
        = m_client.call(central.baseUrl(), "POST", u"/api/public/otp/verify"_s, codeCheck(sent, phone, code));
    QCOMPARE(checked.status, errorCode.isEmpty() ? 200 : 400);
    // An accepted check has no error_code, which reads as an empty string and so equals the empty
    // value in the table.
    QCOMPARE(checked.body.value(u"error_code").toString(), errorCode);
    // Ended codes are dropped, not kept for ever.
    if (!errorCode.isEmpty() && !resent)
        QCOMPARE(central.signup().pendingCodes(), 0);
}

// The maker's staff code is one for everybody: five wrong tries from an address pause it there.
void TstStandinAuth::staffCodeGuessesArePaused()
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    DirectoryOptions options;
    options.clock = [&now] { return now; };
    DirectoryServer central(options);
    QVERIFY(central.start());
    // Sends nothing but the code, with no user name, so failures can be told apart only by the
    // address they come from.
    const auto check = [&](const QString &code) {
        return m_client.call(central.baseUrl(), "POST", u"/api/staff/verify-password"_s,
            QJsonDocument(QJsonObject { { u"password"_s, code } }).toJson());
    };
    // The code is asked from the server object, so the test does not depend on its value. This
    // first call shows that it works before any failure.
    QCOMPARE(check(central.signup().staffCode()).status, 200);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(check(u"12345"_s + QString::number(i)).status, 401);
    const StandinClient::Result paused = check(central.signup().staffCode());
    QCOMPARE(paused.status, 429);
    QVERIFY(paused.body.value(u"error").toString().contains(u"กรุณารอ"_s));
    // Exactly the length of the pause, so the wait must be over at second 30 and not one later.
    now = now.addSecs(30);
    QCOMPARE(check(central.signup().staffCode()).status, 200);
}

// The text is put straight into the SET part of an UPDATE, so each row must be a valid SQL
// assignment.
void TstStandinAuth::switchedOffAccounts_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("switched off") << QStringLiteral("is_active = 0");
    QTest::newRow("deleted") << QStringLiteral("deleted_at = '2024-05-01T00:00:00Z'");
}

// A session opened before its account was switched off is not an expired one: its profile
// answers, with the account's state, so the client can say the account is suspended; every other
// call is refused as suspended, and the logout still ends it.
void TstStandinAuth::switchedOffAccounts()
{
    QFETCH(QString, change);
    StandinServer shop;
    QVERIFY(shop.start());
    // The login has to come before the UPDATE, since a switched-off or deleted account can no
    // longer sign in.
    const QString token = m_client.login(shop, QStringLiteral("cashier"), QStringLiteral("cashier1234"));
    QVERIFY(!token.isEmpty());
    QSqlQuery query(shop.database());
    QVERIFY(query.exec(QStringLiteral("UPDATE users SET ") + change + QStringLiteral(" WHERE username = 'cashier'")));
    const StandinClient::Headers auth { { QByteArrayLiteral("Authorization"), StandinClient::bearer(token) } };

    const StandinClient::Result profile
        = m_client.call(shop.baseUrl(), "GET", QStringLiteral("/api/auth/profile"), {}, auth);
    QCOMPARE(profile.status, 200);
    QCOMPARE(profile.body.value(u"success").toBool(), true);
    const QJsonObject user = profile.body.value(u"data").toObject();
    QCOMPARE(user.value(u"username").toString(), QStringLiteral("cashier"));
    // Either field will do, because each row of the table changes only one of the two columns.
    QVERIFY(!user.value(u"is_active").toBool(true) || !user.value(u"deleted_at").isNull());

    // std::pair turns the string literals into const char pointers, so paths of different length
    // still give one element type for the list.
    for (const auto &[verb, path] : { std::pair { "GET", "/api/categories" }, std::pair { "GET", "/api/users/all" },
             std::pair { "POST", "/api/shifts/open" } }) {
        const StandinClient::Result refused
            = m_client.call(shop.baseUrl(), verb, QString::fromLatin1(path), "{}", auth);
        // 403 and not 401: the token is still known, only the account is refused. A client that
        // took this for an expired session would send the user to a login that cannot succeed.
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.body.value(u"error_code").toString(), AccessRules::suspendedCode());
        QCOMPARE(refused.body.value(u"message").toString(), AccessRules::suspendedMessage());
    }

    QCOMPARE(m_client.call(shop.baseUrl(), "POST", QStringLiteral("/api/auth/logout"), {}, auth).status, 200);
    // Before the logout this same call answered 200, so the 401 shows that the session is really
    // gone.
    QCOMPARE(m_client.call(shop.baseUrl(), "GET", QStringLiteral("/api/auth/profile"), {}, auth).status, 401);
}

// The scheme is matched whatever its case, but it has to be "Bearer" and the token has to match
// whole; one extra character after it is enough for a 401.
void TstStandinAuth::tokenRequired_data()
{
    QTest::addColumn<QByteArray>("authorization"); // "<token>" stands for a live token
    QTest::addColumn<int>("status");
    QTest::newRow("no header") << QByteArray() << 401;
    QTest::newRow("scheme without token") << QByteArray("Bearer ") << 401;
    QTest::newRow("unknown token") << QByteArray("Bearer 0123456789abcdef") << 401;
    QTest::newRow("token without scheme") << QByteArray("<token>") << 401;
    QTest::newRow("other scheme") << QByteArray("Basic <token>") << 401;
    QTest::newRow("token with a tail") << QByteArray("Bearer <token>x") << 401;
    QTest::newRow("live token") << QByteArray("Bearer <token>") << 200;
    QTest::newRow("scheme in lower case") << QByteArray("bearer <token>") << 200;
}

void TstStandinAuth::tokenRequired()
{
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    // A fresh token for every row, because a row with a valid header ends its session in the
    // logout below.
    const QString token = m_client.login(*m_shop);
    QVERIFY(!token.isEmpty());
    StandinClient::Headers headers;
    // An empty entry sends no header at all, rather than a header with an empty value. The replace
    // works on the row's local copy, so the table keeps its placeholder.
    if (!authorization.isEmpty())
        headers.append({ QByteArrayLiteral("Authorization"), authorization.replace("<token>", token.toLatin1()) });

    for (const char *path : { "/api/categories", "/api/products/1", "/api/auth/profile" }) {
        const StandinClient::Result result
            = m_client.call(m_shop->baseUrl(), "GET", QString::fromLatin1(path), {}, headers);
        QCOMPARE(result.status, status);
        if (status == 401) {
            QCOMPARE(result.body.value(u"success").toBool(true), false);
            QCOMPARE(result.body.value(u"error").toString(), QStringLiteral("Invalid or expired token"));
        }
    }
    // Has to stay last: with a live token it succeeds and ends the session that the calls above
    // need. It goes by the same token rule, hence the same expected status.
    const StandinClient::Result logout
        = m_client.call(m_shop->baseUrl(), "POST", QStringLiteral("/api/auth/logout"), {}, headers);
    QCOMPARE(logout.status, status);
}

// Without a token the answer is 401 before the path is even looked at; only a signed-in caller
// learns whether it is unknown (404) or known with another method (405).
void TstStandinAuth::unknownPathsNeedAToken_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("withoutToken");
    QTest::addColumn<int>("withToken");
    QTest::newRow("unknown resource") << QByteArray("GET") << QStringLiteral("/api/nothing-here") << 401 << 404;
    QTest::newRow("below a known one") << QByteArray("GET") << QStringLiteral("/api/products/1/nothing") << 401 << 404;
    // The bare prefix without a slash belongs to the API too, so it needs a token like everything
    // below it.
    QTest::newRow("the root") << QByteArray("GET") << QStringLiteral("/api") << 401 << 404;
    QTest::newRow("known path, other method") << QByteArray("DELETE") << QStringLiteral("/api/products") << 401 << 405;
    // The login's path is public, so its other methods need no token either.
    QTest::newRow("login, other method") << QByteArray("GET") << QStringLiteral("/api/auth/login") << 405 << 405;
    QTest::newRow("outside the API") << QByteArray("GET") << QStringLiteral("/nothing-here") << 404 << 404;
}

void TstStandinAuth::unknownPathsNeedAToken()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(int, withoutToken);
    QFETCH(int, withToken);
    // Signs in as a cashier, so the 404 and 405 answers hold for an ordinary role and are not
    // replaced by a refusal for lack of rights.
    const QString token = m_client.login(*m_shop, QStringLiteral("cashier"), QStringLiteral("cashier1234"));
    const StandinClient::Result anonymous = m_client.call(m_shop->baseUrl(), verb, path);
    QCOMPARE(anonymous.status, withoutToken);
    if (withoutToken == 401)
        QCOMPARE(anonymous.body.value(u"error").toString(), QStringLiteral("Invalid or expired token"));
    const StandinClient::Result signedIn = m_client.call(
        m_shop->baseUrl(), verb, path, {}, { { QByteArrayLiteral("Authorization"), StandinClient::bearer(token) } });
    QCOMPARE(signedIn.status, withToken);
    // Even with a valid token no row ends in success, and the default of true makes a missing
    // field fail.
    QCOMPARE(signedIn.body.value(u"success").toBool(true), false);
}

void TstStandinAuth::tokenExpires()
{
    const QString token = m_client.login(*m_shop);
    QVERIFY(!token.isEmpty());
    // One second before the end, at 59 of 60, the token is still good. The next step reaches 60
    // exactly, where it has ended. Had the call at second 59 renewed it, that step would still
    // give 200.
    m_now = m_now.addSecs(kLifetimeSecs - 1);
    QCOMPARE(categoriesStatus(token), 200);
    m_now = m_now.addSecs(1);
    QCOMPARE(categoriesStatus(token), 401);
    QCOMPARE(shopCall("GET", QStringLiteral("/api/auth/profile"), token).body.value(u"error").toString(),
        QStringLiteral("Invalid or expired token"));
    // Using a token does not lengthen it; a new login gives a full lifetime again.
    const QString fresh = m_client.login(*m_shop);
    QCOMPARE(categoriesStatus(fresh), 200);
    // Half of the 60 seconds, so the new token is well within its life. The old one must stay
    // refused: a later login by the same user does not revive it.
    m_now = m_now.addSecs(kLifetimeSecs / 2);
    QCOMPARE(categoriesStatus(fresh), 200);
    QCOMPARE(categoriesStatus(token), 401);
}

void TstStandinAuth::logoutEndsOnlyItsSession()
{
    // Two sessions of the same user, so a logout that worked by user instead of by token would end
    // both and fail the last check.
    const QString first = m_client.login(*m_shop);
    const QString second = m_client.login(*m_shop);
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    const StandinClient::Result logout = shopCall("POST", QStringLiteral("/api/auth/logout"), first);
    QCOMPARE(logout.status, 200);
    QCOMPARE(logout.body.value(u"success").toBool(), true);
    QCOMPARE(categoriesStatus(first), 401);
    QCOMPARE(shopCall("GET", QStringLiteral("/api/auth/profile"), first).status, 401);
    // A second logout with the same token is refused like any other call with an ended session; it
    // does not answer 200 again.
    QCOMPARE(shopCall("POST", QStringLiteral("/api/auth/logout"), first).status, 401);
    QCOMPARE(categoriesStatus(second), 200);
}

// A leaked password replaced by the administrator must not leave the thief's session open.
void TstStandinAuth::aPasswordSetByTheAdministratorEndsThatUsersSessions()
{
    // A server of its own, because the new password would break later logins as the cashier on the
    // shared one.
    StandinServer shop;
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    const QString admin = m_client.login(shop);
    const QString cashierHere = m_client.login(shop, u"cashier"_s, u"cashier1234"_s);
    const QString cashierThere = m_client.login(shop, u"cashier"_s, u"cashier1234"_s);
    const QString manager = m_client.login(shop, u"manager"_s, u"manager1234"_s);
    // Asks for the profile, which every role may read, so a 401 can only mean that the session has
    // ended.
    const auto status = [&](const QString &token) {
        return m_client
            .call(shop.baseUrl(), "GET", u"/api/auth/profile"_s, {},
                { { "Authorization", StandinClient::bearer(token) } })
            .status;
    };
    // User 3 has to be the cashier in the server's starting data. The checks below would fail if
    // the id belonged to somebody else.
    const StandinClient::Result changed = m_client.call(shop.baseUrl(), "PUT", u"/api/users/3/password"_s,
        R"({"new_password":"fresh-secret-1"})", { { "Authorization", StandinClient::bearer(admin) } });
    QCOMPARE(changed.status, 200);
    QCOMPARE(status(cashierHere), 401);
    QCOMPARE(status(cashierThere), 401);
    // The administrator who made the change keeps the session used for it, and other users'
    // sessions stay open too.
    QCOMPARE(status(admin), 200);
    QCOMPARE(status(manager), 200);
    QVERIFY(!m_client.login(shop, u"cashier"_s, u"fresh-secret-1"_s).isEmpty());
}

void TstStandinAuth::profileHasNoSecrets()
{
    // Calls the route directly instead of using the login helper, because the user object in the
    // reply is needed as well as the token.
    const StandinClient::Result login = m_client.call(m_shop->baseUrl(), "POST", QStringLiteral("/api/auth/login"),
        loginBody(u"demo"_s, u"cashier"_s, u"cashier1234"_s));
    QCOMPARE(login.status, 200);
    const QString token = login.body.value(u"data").toObject().value(u"token").toString();
    const StandinClient::Result profile = shopCall("GET", QStringLiteral("/api/auth/profile"), token);
    QCOMPARE(profile.status, 200);
    QCOMPARE(profile.body.value(u"success").toBool(), true);
    const QJsonObject user = profile.body.value(u"data").toObject();
    // Login and profile must describe the user with the same fields and values, so the checks
    // below hold for both replies.
    QCOMPARE(user, login.body.value(u"data").toObject().value(u"user").toObject());

    // A missing or non-numeric id reads as 0 and fails here.
    QVERIFY(user.value(u"id").toInteger() > 0);
    QCOMPARE(user.value(u"username").toString(), QStringLiteral("cashier"));
    QCOMPARE(user.value(u"role").toString(), QStringLiteral("cashier"));
    QCOMPARE(user.value(u"shop_name").toString(), QStringLiteral("demo"));
    QCOMPARE(user.value(u"default_pos_terminal_id").toInteger(), 1);
    QVERIFY(!user.value(u"terminal_name").toString().isEmpty());
    QCOMPARE(user.value(u"is_active").toBool(false), true);
    QVERIFY(user.value(u"deleted_at").isNull());
    QVERIFY(QDateTime::fromString(user.value(u"created_at").toString(), Qt::ISODateWithMs).isValid());
    QVERIFY(QDateTime::fromString(user.value(u"updated_at").toString(), Qt::ISODateWithMs).isValid());

    // The whole reply is searched as text, so field names and values at any depth are covered.
    // Ignoring case also catches a name such as "passwordHash".
    const QString text = QString::fromUtf8(QJsonDocument(profile.body).toJson());
    for (const char *secret : { "password", "hash", "salt", "cashier1234" })
        QVERIFY2(!text.contains(QLatin1String(secret), Qt::CaseInsensitive), secret);
    QVERIFY(!text.contains(token));
}

void TstStandinAuth::sessionsKeepNoTokens()
{
    const QString token = m_client.login(*m_shop);
    QVERIFY(!token.isEmpty());
    QSqlQuery query(m_shop->database());
    // Selects every column without naming them, so a column added to the table later is checked as
    // well.
    QVERIFY(query.exec(QStringLiteral("SELECT * FROM sessions")));
    int rows = 0;
    while (query.next()) {
        ++rows;
        // Looks for the token inside each value, not only as the whole value, so a token stored
        // within a longer text is found too.
        for (int i = 0; i < query.record().count(); ++i)
            QVERIFY(!query.value(i).toString().contains(token));
    }
    // With an empty table the loop would check nothing and pass; the login above guarantees a row
    // if sessions are stored there at all.
    QVERIFY(rows > 0);
}

void TstStandinAuth::routesSeeTheSignedInUser()
{
    StandinServer shop;
    QVERIFY(shop.start());
    // Echoes what a route handler can see of its caller. Without a user it answers a JSON null,
    // which is how the public route below is told apart.
    const auto whoAmI = [](const RequestContext &context) -> QHttpServerResponse {
        if (!context.user())
            return JsonReply::success(QJsonValue::Null);
        return JsonReply::success(QJsonObject {
            { QStringLiteral("id"), context.user()->id },
            { QStringLiteral("username"), context.user()->username },
            { QStringLiteral("role"), context.user()->role },
            { QStringLiteral("shop_name"), context.user()->shopName },
            { QStringLiteral("management"),
                context.hasAnyRole({ QStringLiteral("admin"), QStringLiteral("manager") }) },
        });
    };
    // Under "/api/auth", which the access table opens to every role.
    shop.router().addRoute(HttpMethod::Get, QStringLiteral("/api/auth/who"), whoAmI);
    // The same handler on a second path, so that only the access setting differs. Both routes are
    // added after the server has started and must still be served.
    shop.router().addRoute(HttpMethod::Get, QStringLiteral("/api/open-who"), whoAmI, RouteAccess::Public);

    const QString token = m_client.login(shop, QStringLiteral("supervisor"), QStringLiteral("supervisor1234"));
    const StandinClient::Headers auth { { QByteArrayLiteral("Authorization"), StandinClient::bearer(token) } };
    const QJsonObject who = m_client.call(shop.baseUrl(), "GET", QStringLiteral("/api/auth/who"), {}, auth)
                                .body.value(u"data")
                                .toObject();
    QCOMPARE(who.value(u"username").toString(), QStringLiteral("supervisor"));
    QCOMPARE(who.value(u"role").toString(), QStringLiteral("supervisor"));
    QCOMPARE(who.value(u"shop_name").toString(), QStringLiteral("demo"));
    QVERIFY(who.value(u"id").toInteger() > 0);
    // A supervisor is neither admin nor manager, so hasAnyRole must say no; the default of true
    // makes a missing field fail.
    QCOMPARE(who.value(u"management").toBool(true), false);
    // A public route runs no token check, so it has no user even when a token is sent.
    QVERIFY(
        m_client.call(shop.baseUrl(), "GET", QStringLiteral("/api/open-who"), {}, auth).body.value(u"data").isNull());
}

// Creates a QCoreApplication, which the network calls need, but no window system. The .moc include
// that follows is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstStandinAuth)
#include "tst_standin_auth.moc"
