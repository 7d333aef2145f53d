// The stand-in shop server's access table over real HTTP: each resource family's writes for the
// roles of the screens that change it, its reads for every role of the screens that open it, a
// rule for every guarded route, the payment settings kept by the administrators, the camera
// address kept from the roles that cannot open the camera page, and the size limit of request
// bodies.
#include "access_rules.h"
#include "standin_client.h"
#include "standin_server.h"
#include "wait_for.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

const QStringList kRoles { u"admin"_s, u"manager"_s, u"supervisor"_s, u"cashier"_s };

// A connection that writes raw bytes and collects what comes back.
struct RawConnection
{
    QTcpSocket socket;
    QByteArray answer;

    explicit RawConnection(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { answer += socket.readAll(); });
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }
    bool send(const QByteArray &bytes)
    {
        if (!testsupport::waitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }))
            return false;
        socket.write(bytes);
        return testsupport::waitFor([this] { return socket.bytesToWrite() == 0; });
    }
    bool answered() const { return answer.contains("\r\n\r\n"); }
    int status() const { return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0; }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
};

QByteArray head(const QByteArray &path, const QString &token, const QByteArray &framing)
{
    QByteArray text = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!token.isEmpty())
        text += "Authorization: " + StandinClient::bearer(token) + "\r\n";
    return text + framing + "\r\n\r\n";
}

} // namespace

class TstStandinAccess final : public QObject
{
    Q_OBJECT

private:
    StandinClient::Result as(const StandinServer &shop, const QString &user, const QByteArray &verb,
        const QString &path, const QByteArray &body = {})
    {
        const QString token = m_client.login(shop, user, user + u"1234"_s);
        return m_client.call(shop.baseUrl(), verb, path, body, { { "Authorization", StandinClient::bearer(token) } });
    }

    StandinClient m_client;

private slots:
    void writesNeedTheRolesOfTheirScreens_data();
    void writesNeedTheRolesOfTheirScreens();
    void readsAnswerEveryRoleOfTheirScreens_data();
    void readsAnswerEveryRoleOfTheirScreens();
    void everyGuardedRouteHasARule();
    void everyWriteRouteRefusesTheRolesItDoesNotAdmit();
    void dubiousLogsAreReadByTheCameraViewersRoles();
    void paymentSettingsAreWrittenByAdministratorsOnly_data();
    void paymentSettingsAreWrittenByAdministratorsOnly();
    void theCameraAddressReachesOnlyTheCameraPageRoles();
    void bodiesOverTheLimit_data();
    void bodiesOverTheLimit();
    void bodiesAreBoundedBeforeTheyAreRead_data();
    void bodiesAreBoundedBeforeTheyAreRead();
    void chunksStreamingPastTheLimitAreCutOff();
};

void TstStandinAccess::writesNeedTheRolesOfTheirScreens_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Read back by the admin afterwards: whether the write happened.
    QTest::addColumn<QString>("probe");
    QTest::addColumn<int>("probeStatus");

    const QByteArray terminal = R"({"name":"POS-09","stock_location_id":1})";
    QTest::newRow("cashier creates a terminal") << u"cashier"_s << QByteArray("POST") << u"/api/pos-terminals"_s
                                                << terminal << 403 << u"/api/pos-terminals/2"_s << 404;
    QTest::newRow("manager creates a terminal") << u"manager"_s << QByteArray("POST") << u"/api/pos-terminals"_s
                                                << terminal << 403 << u"/api/pos-terminals/2"_s << 404;
    QTest::newRow("admin creates a terminal") << u"admin"_s << QByteArray("POST") << u"/api/pos-terminals"_s << terminal
                                              << 201 << u"/api/pos-terminals/2"_s << 200;
    QTest::newRow("cashier deletes a payment method")
        << u"cashier"_s << QByteArray("DELETE") << u"/api/payment-methods/1"_s << QByteArray() << 403
        << u"/api/payment-methods/1"_s << 200;
    QTest::newRow("manager deletes a payment method")
        << u"manager"_s << QByteArray("DELETE") << u"/api/payment-methods/1"_s << QByteArray() << 403
        << u"/api/payment-methods/1"_s << 200;
    // An unused method of the shop's own (cash is the system's and stays).
    QTest::newRow("admin deletes a payment method") << u"admin"_s << QByteArray("DELETE") << u"/api/payment-methods/3"_s
                                                    << QByteArray() << 200 << u"/api/payment-methods/3"_s << 404;

    const QByteArray category = R"({"name":"ขนม"})";
    QTest::newRow("supervisor renames a category")
        << u"supervisor"_s << QByteArray("PUT") << u"/api/categories/1"_s << category << 403 << QString() << 0;
    QTest::newRow("manager renames a category")
        << u"manager"_s << QByteArray("PUT") << u"/api/categories/1"_s << category << 200 << QString() << 0;
    QTest::newRow("cashier adds a price list") << u"cashier"_s << QByteArray("POST") << u"/api/pricelists"_s
                                               << QByteArray(R"({"name":"ส่ง"})") << 403 << QString() << 0;
    QTest::newRow("manager adds a price list") << u"manager"_s << QByteArray("POST") << u"/api/pricelists"_s
                                               << QByteArray(R"({"name":"ส่ง"})") << 201 << QString() << 0;
    // The product list and its form are open to every role.
    QTest::newRow("cashier adds a product")
        << u"cashier"_s << QByteArray("POST") << u"/api/products"_s
        << QByteArray(R"({"name":"ไข่ไก่","category_id":1,"price":5})") << 201 << QString() << 0;

    const QByteArray value = R"({"variable_value":"10"})";
    QTest::newRow("manager saves a setting")
        << u"manager"_s << QByteArray("PUT") << u"/api/settings/vat_rate"_s << value << 200 << QString() << 0;
    QTest::newRow("manager saves the service hours")
        << u"manager"_s << QByteArray("PUT") << u"/api/settings/resource_working_hour"_s
        << QByteArray(R"({"variable_value":"{\"start\":\"09:00\",\"end\":\"18:00\"}"})") << 200
        << u"/api/settings/resource_working_hour"_s << 200;
    QTest::newRow("manager saves the older form") << u"manager"_s << QByteArray("PUT") << u"/api/settings/shop"_s
                                                  << QByteArray(R"({"tax_id":"1"})") << 200 << QString() << 0;
    QTest::newRow("supervisor saves a setting")
        << u"supervisor"_s << QByteArray("PUT") << u"/api/settings/vat_rate"_s << value << 403 << QString() << 0;
    QTest::newRow("cashier deletes the logo")
        << u"cashier"_s << QByteArray("DELETE") << u"/api/settings/logo"_s << QByteArray() << 403 << QString() << 0;

    // The database page stays the administrator's.
    QTest::newRow("manager backs up") << u"manager"_s << QByteArray("POST") << u"/api/database/backup"_s << QByteArray()
                                      << 403 << QString() << 0;
    QTest::newRow("admin backs up") << u"admin"_s << QByteArray("POST") << u"/api/database/backup"_s << QByteArray()
                                    << 200 << QString() << 0;
    QTest::newRow("manager resets") << u"manager"_s << QByteArray("POST") << u"/api/database/reset-transactions"_s
                                    << QByteArray(R"({"confirm_token":"x"})") << 403 << QString() << 0;

    const QByteArray account = R"({"username":"cashier2","password":"secret99","role":"cashier"})";
    QTest::newRow("manager creates a cashier")
        << u"manager"_s << QByteArray("POST") << u"/api/users"_s << account << 403 << u"/api/users/5"_s << 404;
    QTest::newRow("admin creates a cashier")
        << u"admin"_s << QByteArray("POST") << u"/api/users"_s << account << 201 << u"/api/users/5"_s << 200;
    QTest::newRow("manager switches a cashier off") << u"manager"_s << QByteArray("PUT") << u"/api/users/3/status"_s
                                                    << QByteArray(R"({"is_active":false})") << 403 << QString() << 0;
    QTest::newRow("cashier sets their own password")
        << u"cashier"_s << QByteArray("PUT") << u"/api/users/3/password"_s
        << QByteArray(R"({"current_password":"cashier1234","new_password":"secret99"})") << 403 << QString() << 0;

    // The counter's own writes stay open to the cashier.
    QTest::newRow("cashier opens a shift") << u"cashier"_s << QByteArray("POST") << u"/api/shifts/open"_s
                                           << QByteArray(R"({"opening_balance":500})") << 201 << QString() << 0;
}

void TstStandinAccess::writesNeedTheRolesOfTheirScreens()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, probe);
    QFETCH(int, probeStatus);

    StandinServer shop;
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    const StandinClient::Result result = as(shop, user, verb, path, body);
    QCOMPARE(result.status, status);
    if (status == 403) {
        QCOMPARE(result.body.value(u"success"_s).toBool(true), false);
        QCOMPARE(result.body.value(u"error_code"_s).toString(), AccessRules::forbiddenCode());
        QVERIFY(!result.body.value(u"message"_s).toString().isEmpty());
    }
    if (!probe.isEmpty())
        QCOMPARE(as(shop, u"admin"_s, "GET", probe).status, probeStatus);
}

void TstStandinAccess::readsAnswerEveryRoleOfTheirScreens_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("readers");
    // What a login, the counter and the shift pages read, for every role.
    for (const char *path : { "/api/auth/profile", "/api/settings", "/api/settings/vat_rate", "/api/settings/shop",
             "/api/products", "/api/products/1", "/api/categories/all", "/api/pricelists", "/api/payment-methods",
             "/api/pos-terminals/all", "/api/pos-terminals/1", "/api/pos-terminals/1/current-shift", "/api/promotions",
             "/api/workers", "/api/product-groups/with-attributes", "/api/product-pins", "/api/product-packaging",
             "/api/stock-locations/1/products", "/api/users/all" })
        QTest::newRow(path) << QString::fromLatin1(path) << kRoles;
    // The user pages are the administrator's.
    QTest::newRow("/api/users") << u"/api/users"_s << QStringList { u"admin"_s };
    QTest::newRow("/api/users/3") << u"/api/users/3"_s << QStringList { u"admin"_s };
    // Count sheets are the management's, transfers the administrator's.
    QTest::newRow("/api/stock-adjustments") << u"/api/stock-adjustments"_s << QStringList { u"admin"_s, u"manager"_s };
    QTest::newRow("/api/stock-transfers") << u"/api/stock-transfers"_s << QStringList { u"admin"_s };
    QTest::newRow("/api/stock-locations/1/products/1") << u"/api/stock-locations/1/products/1"_s << kRoles;
}

void TstStandinAccess::readsAnswerEveryRoleOfTheirScreens()
{
    QFETCH(QString, path);
    QFETCH(QStringList, readers);

    StandinServer shop;
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    for (const QString &role : kRoles) {
        const StandinClient::Result result = as(shop, role, "GET", path);
        QVERIFY2(result.status == (readers.contains(role) ? 200 : 403),
            qPrintable(role + u": "_s + QString::number(result.status)));
    }
}

void TstStandinAccess::everyGuardedRouteHasARule()
{
    // A route added without a rule would be refused to everybody.
    StandinServer shop;
    QStringList missing;
    for (const Router::RouteEntry &route : shop.router().routes()) {
        if (route.access != RouteAccess::Guarded || !route.pattern.startsWith(u"/api/"_s))
            continue;
        if (AccessRules::rolesFor(route.method, route.pattern).isEmpty())
            missing.append(route.pattern);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
}

// Each role against each write route of the server, as the access table gives them: a role the
// route does not admit is refused with 403 before the route runs; an admitted one reaches it (an
// unknown id or an empty body then answers something else than 403).
void TstStandinAccess::everyWriteRouteRefusesTheRolesItDoesNotAdmit()
{
    StandinServer shop;
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    QHash<QString, QString> tokens;
    for (const QString &role : kRoles)
        tokens.insert(role, m_client.login(shop, role, role + u"1234"_s));
    static const QHash<HttpMethod, QByteArray> verbs { { HttpMethod::Post, "POST" }, { HttpMethod::Put, "PUT" },
        { HttpMethod::Patch, "PATCH" }, { HttpMethod::Delete, "DELETE" } };
    QStringList wrong;
    int checked = 0;
    for (const Router::RouteEntry &route : shop.router().routes()) {
        if (route.access != RouteAccess::Guarded || !route.pattern.startsWith(u"/api/"_s)
            || !verbs.contains(route.method))
            continue;
        // Ids no record has, so an admitted role changes nothing.
        QStringList segments = route.pattern.split(u'/');
        for (QString &segment : segments)
            if (segment.startsWith(u':'))
                segment = u"987654"_s;
        const QString path = segments.join(u'/');
        const QStringList admitted = AccessRules::rolesFor(route.method, route.pattern);
        for (const QString &role : kRoles) {
            // Logging out ends the session the rest of this test uses.
            if (route.pattern == u"/api/auth/logout"_s)
                continue;
            const StandinClient::Result result = m_client.call(shop.baseUrl(), verbs.value(route.method), path, "{}",
                { { "Authorization", StandinClient::bearer(tokens.value(role)) } });
            const bool refused
                = result.status == 403 && result.body.value(u"error_code"_s).toString() == AccessRules::forbiddenCode();
            if (refused == admitted.contains(role))
                wrong << role + u" "_s + QString::fromLatin1(verbs.value(route.method)) + u" "_s + route.pattern
                        + u" → "_s + QString::number(result.status);
            ++checked;
        }
    }
    QVERIFY(checked > 100);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"\n"_s)));
}

void TstStandinAccess::dubiousLogsAreReadByTheCameraViewersRoles()
{
    StandinServer shop;
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    for (const QString &role : kRoles)
        QCOMPARE(as(shop, role, "GET", u"/api/dubious-logs"_s).status,
            role == u"admin"_s || role == u"manager"_s ? 200 : 403);
    // Every role's counter still writes it.
    QVERIFY(as(shop, u"cashier"_s, "POST", u"/api/dubious-logs"_s, R"({"operation_type":"open_drawer"})").status / 100
        == 2);
}

void TstStandinAccess::paymentSettingsAreWrittenByAdministratorsOnly_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : { "promptpay_config", "payment_socket_client_id", "beam_payment_config", "qr_code_mode",
             "maemanee_config", "kshop_config", "mungmee_config" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A manager could otherwise send the customers' payments to an account of their own.
void TstStandinAccess::paymentSettingsAreWrittenByAdministratorsOnly()
{
    QFETCH(QString, name);
    StandinServer shop;
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    const QString path = u"/api/settings/"_s + name;
    const QByteArray perSetting = R"({"variable_value":"0899999999"})";
    const QByteArray olderForm = QJsonDocument(QJsonObject { { name, u"0899999999"_s } }).toJson();
    for (const QString &role : { u"manager"_s, u"supervisor"_s, u"cashier"_s }) {
        for (const auto &[target, body] :
            { std::pair { path, perSetting }, std::pair { u"/api/settings/shop"_s, olderForm } }) {
            const StandinClient::Result result = as(shop, role, "PUT", target, body);
            QVERIFY2(
                result.status == 403, qPrintable(role + u" "_s + target + u": "_s + QString::number(result.status)));
            QCOMPARE(result.body.value(u"error_code"_s).toString(), AccessRules::forbiddenCode());
        }
    }
    const StandinClient::Result kept = as(shop, u"admin"_s, "GET", path);
    QVERIFY(kept.body.value(u"data"_s).toObject().value(u"variable_value"_s).toString() != u"0899999999"_s);
    // The administrator's payment page writes it, by either route.
    QCOMPARE(as(shop, u"admin"_s, "PUT", path, perSetting).status, 200);
    QCOMPARE(as(shop, u"admin"_s, "PUT", u"/api/settings/shop"_s, olderForm).status, 200);
    QCOMPARE(as(shop, u"admin"_s, "GET", path).body.value(u"data"_s).toObject().value(u"variable_value"_s).toString(),
        u"0899999999"_s);
    // Every till still reads it to take the payment.
    QCOMPARE(as(shop, u"cashier"_s, "GET", path).status, 200);
}

void TstStandinAccess::theCameraAddressReachesOnlyTheCameraPageRoles()
{
    StandinServer shop;
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    for (const auto &[name, value] :
        { std::pair { "camera_rtsp_url", R"(rtsp://admin:s3cret@192.168.1.20:554/stream1)" },
            std::pair { "telegram_config", R"({"bot_token":"123:abc","chat_id":"42"})" },
            std::pair { "beam_payment_config", R"({"MERCHANT_ID":"m1","API_KEY":"k1"})" } }) {
        const QByteArray body
            = QJsonDocument(QJsonObject { { u"variable_value"_s, QString::fromLatin1(value) } }).toJson();
        QCOMPARE(as(shop, u"admin"_s, "PUT", u"/api/settings/"_s + QString::fromLatin1(name), body).status, 200);
    }
    for (const QString &role : kRoles) {
        const bool camera = role == u"admin"_s || role == u"manager"_s;
        const StandinClient::Result list = as(shop, role, "GET", u"/api/settings"_s);
        QCOMPARE(list.status, 200);
        QStringList names;
        for (const QJsonValue &record : list.body.value(u"data"_s).toArray())
            names << record.toObject().value(u"variable_name"_s).toString();
        QCOMPARE(names.contains(u"camera_rtsp_url"_s), camera);
        QCOMPARE(QJsonDocument(list.body).toJson().contains("s3cret"), camera);
        QCOMPARE(as(shop, role, "GET", u"/api/settings/camera_rtsp_url"_s).status, camera ? 200 : 403);
        // The message sender and the gateway's QR run at every till.
        QVERIFY(names.contains(u"telegram_config"_s) && names.contains(u"beam_payment_config"_s));
        QCOMPARE(as(shop, role, "GET", u"/api/settings/telegram_config"_s).status, 200);
    }
}

void TstStandinAccess::bodiesOverTheLimit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("status");
    QTest::newRow("at the limit") << u"/api/categories"_s << true << 4096 << 201;
    QTest::newRow("one byte over") << u"/api/categories"_s << true << 4097 << 413;
    QTest::newRow("over, before the token check") << u"/api/categories"_s << false << 5000 << 413;
    QTest::newRow("over, on the login") << u"/api/auth/login"_s << false << 5000 << 413;
    QTest::newRow("over, on an unknown path") << u"/api/nothing"_s << true << 5000 << 413;
}

void TstStandinAccess::bodiesOverTheLimit()
{
    QFETCH(QString, path);
    QFETCH(bool, signedIn);
    QFETCH(int, size);
    QFETCH(int, status);

    StandinOptions options;
    options.maxRequestBodyBytes = 4096;
    StandinServer shop(options);
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    // A JSON object of exactly `size` bytes: {"name":"xx…"}.
    const QByteArray prefix = R"({"name":")";
    const QByteArray body = prefix + QByteArray(size - prefix.size() - 2, 'x') + R"("})";
    QCOMPARE(body.size(), size);
    const StandinClient::Result result
        = signedIn ? as(shop, u"admin"_s, "POST", path, body) : m_client.call(shop.baseUrl(), "POST", path, body);
    QCOMPARE(result.status, status);
    if (status == 413) {
        QCOMPARE(result.body.value(u"success"_s).toBool(true), false);
        QVERIFY(!result.body.value(u"message"_s).toString().isEmpty());
    }
    // The server goes on answering.
    QCOMPARE(as(shop, u"cashier"_s, "GET", u"/api/categories"_s).status, 200);
}

void TstStandinAccess::bodiesAreBoundedBeforeTheyAreRead_data()
{
    QTest::addColumn<QString>("user"); // empty: no token; "stale": a token of no session
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("refused"); // 413 at once; otherwise the server waits for the body
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    QTest::newRow("no token, 64 KiB") << QString() << QByteArray("/api/auth/login") << 64 * kKiB << false;
    QTest::newRow("no token, a byte more") << QString() << QByteArray("/api/auth/login") << 64 * kKiB + 1 << true;
    QTest::newRow("no token, 400 MiB on a restore")
        << QString() << QByteArray("/api/database/restore") << 400 * kMiB << true;
    QTest::newRow("a token of no session") << u"stale"_s << QByteArray("/api/categories") << kMiB << true;
    QTest::newRow("signed in, 16 MiB") << u"cashier"_s << QByteArray("/api/sales") << 16 * kMiB << false;
    QTest::newRow("signed in, a byte more") << u"cashier"_s << QByteArray("/api/sales") << 16 * kMiB + 1 << true;
    QTest::newRow("the administrator's restore, 400 MiB")
        << u"admin"_s << QByteArray("/api/database/restore") << 400 * kMiB << false;
    QTest::newRow("the administrator's restore, over --max-body-mib")
        << u"admin"_s << QByteArray("/api/database/restore") << 512 * kMiB + 1 << true;
    QTest::newRow("a cashier's restore, 100 MiB")
        << u"cashier"_s << QByteArray("/api/database/restore") << 100 * kMiB << true;
    QTest::newRow("a manager's product import, 100 MiB")
        << u"manager"_s << QByteArray("/api/product-import/upload") << 100 * kMiB << false;
}

// Only the head is sent: a refused request is answered before its body could be read.
void TstStandinAccess::bodiesAreBoundedBeforeTheyAreRead()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, path);
    QFETCH(qint64, length);
    QFETCH(bool, refused);
    StandinServer shop;
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    const QString token = user == u"stale"_s ? QString(64, u'a')
        : user.isEmpty()                     ? QString()
                                             : m_client.login(shop, user, user + u"1234"_s);
    RawConnection connection(shop.port());
    QVERIFY(connection.send(head(path, token, "Content-Length: " + QByteArray::number(length))));
    if (refused) {
        QVERIFY(testsupport::waitFor([&] { return connection.answered() && connection.closed(); }, 5000));
        QCOMPARE(connection.status(), 413);
        QVERIFY(connection.answer.contains("\"success\":false"));
    } else {
        QVERIFY(testsupport::holdsFor([&] { return connection.answer.isEmpty() && !connection.closed(); }, 300));
    }
    // The server goes on answering.
    QCOMPARE(as(shop, u"cashier"_s, "GET", u"/api/categories"_s).status, 200);
}

void TstStandinAccess::chunksStreamingPastTheLimitAreCutOff()
{
    StandinServer shop;
    QVERIFY2(shop.start(), qPrintable(shop.errorString()));
    // Chunks within the limit reach the route as one body, and the connection serves the next
    // request after it.
    const QByteArray login = R"({"shop_name":"demo","username":"cashier","password":"cashier1234"})";
    RawConnection fits(shop.port());
    QVERIFY(fits.send(head("/api/auth/login", {}, "Transfer-Encoding: chunked") + QByteArray::number(20, 16) + "\r\n"
        + login.left(20) + "\r\n" + QByteArray::number(login.size() - 20, 16) + "\r\n" + login.mid(20)
        + "\r\n0\r\n\r\n"));
    QVERIFY(testsupport::waitFor([&] { return fits.answered(); }));
    QCOMPARE(fits.status(), 200);
    fits.answer.clear();
    QVERIFY(fits.send(head("/api/auth/login", {}, "Content-Length: 999999")));
    QVERIFY(testsupport::waitFor([&] { return fits.answered() && fits.closed(); }, 5000));
    QCOMPARE(fits.status(), 413);

    // Without a token, 16 KiB chunks one after the other: cut off once they pass 64 KiB.
    RawConnection streams(shop.port());
    QVERIFY(streams.send(head("/api/auth/login", {}, "Transfer-Encoding: chunked")));
    const QByteArray chunk = QByteArray::number(16 * 1024, 16) + "\r\n" + QByteArray(16 * 1024, 'x') + "\r\n";
    int sent = 0;
    while (sent < 64 && !streams.closed() && !streams.answered()) {
        streams.socket.write(chunk);
        testsupport::waitFor([&] { return streams.socket.bytesToWrite() == 0 || streams.closed(); });
        ++sent;
    }
    QVERIFY(testsupport::waitFor([&] { return streams.answered() && streams.closed(); }, 5000));
    QCOMPARE(streams.status(), 413);
    QVERIFY2(sent < 16, qPrintable(QString::number(sent)));
}

QTEST_GUILESS_MAIN(TstStandinAccess)
#include "tst_standin_access.moc"
