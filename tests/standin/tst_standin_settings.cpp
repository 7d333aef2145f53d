// The stand-in's settings family over real HTTP: the seeded catalogue, reads for any signed-in
// user and writes for admins and managers, the older server's single object and the legacy mode,
// and the picture uploads with the files they are served from.
#include "routes/shop_settings_routes.h"
#include "standin_client.h"
#include "standin_server.h"
#include "wait_for.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

QByteArray jsonBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The value is sent as JSON text even for numbers and switches; a JSON number is refused, as
// putAddsAndValidates() shows.
QByteArray valueBody(const QString &value)
{
    return jsonBody(QJsonObject { { u"variable_value"_s, value } });
}

using Multipart = StandinClient::Multipart;

// A missing field and an empty value both give an empty text, so a check for emptiness cannot tell
// them apart.
QString valueOf(const QJsonObject &answer)
{
    return answer.value(u"data"_s).toObject().value(u"variable_value"_s).toString();
}

} // namespace

// Tests name a user and not a token: as() signs the user in on first use and keeps the token for
// the life of the current server. init() gives each test and data row a new folder and server.
class TstStandinSettings final : public QObject
{
    Q_OBJECT

private:
    // The seeded passwords follow the user name, so cashier signs in with cashier1234.
    StandinClient::Result as(const QString &user, const QByteArray &verb, const QString &path,
        const QByteArray &body = {}, const QByteArray &contentType = {})
    {
        // The index operator adds an empty token for a new user, and the reference lets the login
        // fill it in place. A login that gives no token is tried again at the next call.
        QString &token = m_tokens[user];
        if (token.isEmpty())
            token = m_client.login(*m_shop, user, user + u"1234"_s);
        StandinClient::Headers headers { { "Authorization", StandinClient::bearer(token) } };
        if (!contentType.isEmpty())
            headers.append({ "Content-Type", contentType });
        return m_client.call(m_shop->baseUrl(), verb, path, body, headers);
    }

    StandinClient::Result upload(
        const QString &user, const QByteArray &verb, const QString &path, const Multipart &form)
    {
        return as(user, verb, path, form.body, form.contentType);
    }

    // A plain GET without a token; status, content type and bytes.
    struct Fetched
    {
        // Stays 0 when no HTTP answer arrived, which matches none of the expected statuses.
        int status = 0;
        QByteArray contentType;
        QByteArray bytes;
    };
    Fetched fetch(const QString &path)
    {
        // The path is joined as text, so percent escapes are written in the tests just as they
        // should be requested.
        QNetworkReply *reply = m_network.get(QNetworkRequest(QUrl(m_shop->baseUrl().toString() + path)));
        testsupport::waitFor([reply] { return reply->isFinished(); }, 20000);
        // The values fill the struct by position, so their order must follow its fields.
        Fetched fetched { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll() };
        reply->deleteLater();
        return fetched;
    }

    // Called by init() and again by the legacy test, which swaps the server in mid-test. A failed
    // check returns from this function only; the caller goes on, though the test counts as failed.
    void startShop(bool legacy)
    {
        // Kept tokens belong to the server being replaced; clearing them makes as() sign in again.
        m_tokens.clear();
        StandinOptions options;
        options.legacySettingsOnly = legacy;
        options.dataFolder = m_dataFolder->path();
        // The new server is built first and the old one destroyed by the assignment, so the old
        // one is gone before start() is called.
        m_shop = std::make_unique<StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }

    // Declared before the server so that it is destroyed after it.
    std::unique_ptr<QTemporaryDir> m_dataFolder;
    std::unique_ptr<StandinServer> m_shop;
    StandinClient m_client;
    QNetworkAccessManager m_network;
    QHash<QString, QString> m_tokens;

private Q_SLOTS:
    void init()
    {
        m_dataFolder = std::make_unique<QTemporaryDir>();
        startShop(false);
    }

    void cleanup()
    {
        // The server goes first, because deleting the folder removes the files it serves.
        m_shop.reset();
        m_dataFolder.reset();
    }

    void seededCatalogue()
    {
        const auto result = as(u"cashier"_s, "GET", u"/api/settings"_s);
        QVERIFY2(result.status == 200, QJsonDocument(result.body).toJson().constData());
        QHash<QString, QString> values;
        qint64 lastId = 0;
        for (const QJsonValue &item : result.body.value(u"data"_s).toArray()) {
            const QJsonObject setting = item.toObject();
            // Starting from 0, this asks for ids in rising order without repeats; a missing id
            // reads as 0 and fails too.
            QVERIFY(setting.value(u"id"_s).toInteger() > lastId);
            lastId = setting.value(u"id"_s).toInteger();
            values.insert(setting.value(u"variable_name"_s).toString(), setting.value(u"variable_value"_s).toString());
        }
        // A name listed twice fills one entry of the hash, so a repeat in place of another setting
        // leaves the count short.
        QCOMPARE(values.size(), ShopSettingsRoutes::defaults().size());
        QCOMPARE(values.value(u"language"_s), u"thai"_s);
        QCOMPARE(values.value(u"vat_rate"_s), u"7"_s);
        QCOMPARE(values.value(u"price_includes_tax"_s), u"true"_s);
    }

    void readsNeedASignedInUser()
    {
        // No headers are passed, so the request carries no token.
        QCOMPARE(m_client.call(m_shop->baseUrl(), "GET", u"/api/settings"_s).status, 401);
        QCOMPARE(m_client.call(m_shop->baseUrl(), "GET", u"/api/settings/language"_s).status, 401);
        const auto one = as(u"cashier"_s, "GET", u"/api/settings/language"_s);
        QCOMPARE(one.status, 200);
        QCOMPARE(valueOf(one.body), u"thai"_s);
        QCOMPARE(as(u"cashier"_s, "GET", u"/api/settings/no_such_setting"_s).status, 404);
    }

    void writesAreForManagement_data()
    {
        // One status per user is expected of all the writes: the single setting, the older shop
        // object, the logo's upload and removal, and the customer screen picture.
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("status");
        QTest::newRow("admin") << u"admin"_s << 200;
        QTest::newRow("manager") << u"manager"_s << 200;
        QTest::newRow("supervisor") << u"supervisor"_s << 403;
        QTest::newRow("cashier") << u"cashier"_s << 403;
    }

    void writesAreForManagement()
    {
        QFETCH(QString, user);
        QFETCH(int, status);

        const auto put = as(user, "PUT", u"/api/settings/vat_rate"_s, valueBody(u"10"_s));
        QCOMPARE(put.status, status);
        // Read back as the cashier, who may read whatever the outcome of the write. After a 403
        // the seeded 7 must still be there; after a 200 it is 10.
        const QString stored = valueOf(as(u"cashier"_s, "GET", u"/api/settings/vat_rate"_s).body);
        QCOMPARE(stored, status == 200 ? u"10"_s : u"7"_s);
        if (status == 200)
            QCOMPARE(valueOf(put.body), u"10"_s);

        QCOMPARE(as(user, "PUT", u"/api/settings/shop"_s, jsonBody({ { u"shop_name"_s, u"X"_s } })).status, status);
        // The content is just the letters png, since this test is about the role and not the
        // picture.
        QCOMPARE(upload(user, "PUT", u"/api/settings/logo"_s, StandinClient::filePart("logo", "l.png", "png")).status,
            status);
        // Follows the upload, so a user who may write has a logo to remove.
        QCOMPARE(as(user, "DELETE", u"/api/settings/logo"_s).status, status);
        QCOMPARE(upload(user, "POST", u"/api/settings/customer-screen/upload"_s,
                     StandinClient::filePart("image", "i.png", "png"))
                     .status,
            status);
    }

    void putAddsAndValidates()
    {
        QCOMPARE(as(u"admin"_s, "PUT", u"/api/settings/receipt_footer"_s, valueBody(u"ขอบคุณ"_s)).status, 200);
        QCOMPARE(valueOf(as(u"admin"_s, "GET", u"/api/settings/receipt_footer"_s).body), u"ขอบคุณ"_s);
        // The number 10 is refused where the text "10" is accepted, so this body is built without
        // valueBody().
        const auto bad = as(u"admin"_s, "PUT", u"/api/settings/vat_rate"_s, jsonBody({ { u"variable_value"_s, 10 } }));
        QCOMPARE(bad.status, 400);
        QCOMPARE(bad.body.value(u"error_code"_s).toString(), u"VALIDATION_ERROR"_s);
        QCOMPARE(as(u"admin"_s, "PUT", u"/api/settings/vat_rate"_s, "not json").status, 400);
    }

    void olderForm()
    {
        // The older form answers the settings at the top level and not under data, so valueOf()
        // does not fit here.
        const auto shop = as(u"cashier"_s, "GET", u"/api/settings/shop"_s);
        QCOMPARE(shop.status, 200);
        QCOMPARE(shop.body.value(u"language"_s).toString(), u"thai"_s);
        QVERIFY(shop.body.value(u"shop_address"_s).isString());
        QVERIFY(!shop.body.contains(u"address"_s));
        QCOMPARE(shop.body.value(u"points_per_unit"_s).toDouble(), 1.0);

        // One field is enough for a write. What the older form calls shop_address is the setting
        // address, so the new text must be readable there.
        const auto put
            = as(u"admin"_s, "PUT", u"/api/settings/shop"_s, jsonBody({ { u"shop_address"_s, u"2 New Rd"_s } }));
        QCOMPARE(put.status, 200);
        QCOMPARE(valueOf(as(u"admin"_s, "GET", u"/api/settings/address"_s).body), u"2 New Rd"_s);
    }

    void legacyModeHasOnlyTheOlderForm()
    {
        // Replaces the server init() started, on the same data folder.
        startShop(true);
        QCOMPARE(as(u"admin"_s, "GET", u"/api/settings"_s).status, 404);
        QCOMPARE(as(u"admin"_s, "GET", u"/api/settings/language"_s).status, 404);
        QCOMPARE(as(u"admin"_s, "PUT", u"/api/settings/vat_rate"_s, valueBody(u"10"_s)).status, 404);
        // A cashier's write is refused by role before the missing route is met.
        QCOMPARE(as(u"cashier"_s, "PUT", u"/api/settings/vat_rate"_s, valueBody(u"10"_s)).status, 403);
        QCOMPARE(as(u"cashier"_s, "GET", u"/api/settings/shop"_s).status, 200);
        QCOMPARE(as(u"cashier"_s, "PUT", u"/api/settings/shop"_s, jsonBody({ { u"tax_id"_s, u"1"_s } })).status, 403);
        // In this mode the older object is the one way to write a setting, so the value is read
        // back through it too.
        QCOMPARE(as(u"admin"_s, "PUT", u"/api/settings/shop"_s, jsonBody({ { u"tax_id"_s, u"1"_s } })).status, 200);
        QCOMPARE(as(u"admin"_s, "GET", u"/api/settings/shop"_s).body.value(u"tax_id"_s).toString(), u"1"_s);
    }

    void logoLifecycle()
    {
        // The length is given outright: 8 bytes of PNG signature and 11 of text make 19. The
        // non-text byte and the line ends would show if the upload were treated as text.
        const QByteArray picture("\x89PNG\r\n\x1a\n-logo-bytes", 19);
        const auto uploaded = upload(
            u"admin"_s, "PUT", u"/api/settings/logo"_s, StandinClient::filePart("logo", "My Logo.PNG", picture));
        QCOMPARE(uploaded.status, 200);
        QCOMPARE(uploaded.body.value(u"success"_s).toBool(), true);
        const QString address = valueOf(uploaded.body);
        // The client's name My Logo.PNG survives only as its extension, in lower case.
        QVERIFY2(address.startsWith(u"/uploads/logo_"_s) && address.endsWith(u".png"_s), qPrintable(address));
        QCOMPARE(uploaded.body.value(u"data"_s).toObject().value(u"logo_url"_s).toString(), address);
        QCOMPARE(valueOf(as(u"cashier"_s, "GET", u"/api/settings/logo"_s).body), address);

        const Fetched served = fetch(address);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.contentType, QByteArray("image/png"));
        QCOMPARE(served.bytes, picture);
        // "/uploads/" has 9 characters, so "/uploads/logo_x.png" leaves "logo_x.png", the name
        // inside the uploads folder.
        QVERIFY(QFile::exists(m_dataFolder->filePath(u"uploads/"_s + address.mid(9))));

        // A new logo replaces the old file.
        const QString second = valueOf(
            upload(u"admin"_s, "PUT", u"/api/settings/logo"_s, StandinClient::filePart("logo", "b.webp", "webp")).body);
        // The address must change with the picture; otherwise the 404 for the first one below
        // could not hold together with the 200 for the second.
        QVERIFY(second != address);
        QCOMPARE(fetch(address).status, 404);
        QCOMPARE(fetch(second).status, 200);

        QCOMPARE(as(u"admin"_s, "DELETE", u"/api/settings/logo"_s).status, 200);
        // The setting can still be read after the removal but is empty.
        QCOMPARE(valueOf(as(u"admin"_s, "GET", u"/api/settings/logo"_s).body), QString());
        QCOMPARE(fetch(second).status, 404);
    }

    void refusedUploads_data()
    {
        // The first two rows have the right field and a wrong file name; the last has a good file
        // name in a field the logo route does not take.
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("fileName");
        QTest::newRow("bmp") << QByteArray("logo") << QByteArray("a.bmp");
        QTest::newRow("no extension") << QByteArray("logo") << QByteArray("logo");
        QTest::newRow("other field") << QByteArray("image") << QByteArray("a.png");
    }

    void refusedUploads()
    {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, fileName);
        const auto result
            = upload(u"admin"_s, "PUT", u"/api/settings/logo"_s, StandinClient::filePart(field, fileName, "x"));
        QCOMPARE(result.status, 400);
        QCOMPARE(result.body.value(u"success"_s).toBool(true), false);
        QVERIFY(!result.body.value(u"message"_s).toString().isEmpty());
        // init() gave this row a new folder, so any file here would come from the refused upload.
        // An uploads folder that does not exist counts as 0 as well.
        QCOMPARE(QDir(m_dataFolder->filePath(u"uploads"_s)).entryList(QDir::Files).size(), 0);
    }

    // Names from the client never become paths: the server names its files itself and serves
    // only those.
    void uploadedFileNamesAreSafe()
    {
        const auto result = upload(u"admin"_s, "POST", u"/api/settings/customer-screen/upload"_s,
            StandinClient::filePart("image", "../../outside/evil.JPG", "jpeg-bytes"));
        QCOMPARE(result.status, 200);
        const QString address = result.body.value(u"data"_s).toObject().value(u"image_url"_s).toString();
        // The server's own prefix replaces the sent name, and JPG comes back as jpg.
        QVERIFY2(
            address.startsWith(u"/uploads/customer_screen_"_s) && address.endsWith(u".jpg"_s), qPrintable(address));
        QCOMPARE(fetch(address).bytes, QByteArray("jpeg-bytes"));
        // From uploads, two steps up lead to the folder beside the data folder, which is where the
        // sent name would have put the file.
        QVERIFY(!QDir(m_dataFolder->path()).exists(u"../outside"_s));

        // A real file one level above uploads, so a 404 for it cannot be explained by the file not
        // existing.
        QFile outside(m_dataFolder->filePath(u"secret.txt"_s));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("secret");
        outside.close();
        // The first path decodes to ../secret.txt and the second to the parent folder; the others
        // are a name starting with a dot and a plain name with no file. All get the same 404.
        for (const QString &path :
            { u"/uploads/..%2Fsecret.txt"_s, u"/uploads/%2E%2E"_s, u"/uploads/.hidden"_s, u"/uploads/missing.png"_s })
            QCOMPARE(fetch(path).status, 404);
    }
};

// Network and files need no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstStandinSettings)
#include "tst_standin_settings.moc"
