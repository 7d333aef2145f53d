// The settings REST client against a scripted server: both server generations and the 404 rule
// (by status, never by text), the older server's values, the logo cache, updates and their
// fall-backs, and the picture uploads.
#include "settings_test_support.h"

#include "services/api/api_exceptions.h"
#include "services/settings/shop_setting_service.h"
#include "services/storage/storage_service.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using settingstest::run;
using testsupport::ScriptedResponse;

namespace {

using Row = std::tuple<int, QString, QString, QString>; // id, name, label, value

// Builds the body through ShopSettings itself, so the scripted answers use the same member names
// as the client's own records.
QJsonObject settingJson(int id, const QString &name, const QString &label, const QString &value)
{
    return ShopSettings(id, name, label, value).toJson();
}

using settingstest::listBody;

QList<ShopSettings> settingsOf(const QList<Row> &rows)
{
    QList<ShopSettings> settings;
    for (const auto &[id, name, label, value] : rows)
        settings.append(ShopSettings(id, name, label, value));
    return settings;
}

// The answer that sends the client to its fall-backs. Its text is also what
// update_newerSettingsNeverFallBack expects to see, so the two change together.
ScriptedResponse notFound()
{
    return ScriptedResponse::json(404, QJsonObject { { u"success"_s, false }, { u"message"_s, u"Not found"_s } });
}

// Sends the bytes just as written. A QJsonObject would hold numbers as its own types and write
// them out anew, so 1.0, 1e2 or a 20-digit whole number might not reach the client in that form.
ScriptedResponse jsonText(int status, const QByteArray &body)
{
    return ScriptedResponse::raw(status, body, "application/json");
}

// The failure must hold an exception, as rethrowing a null pointer is undefined. AppError comes
// first so that its message() is compared and not the text from what(). An exception of neither
// type passes on to the caller.
QString textOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

// The data tables use these types as columns, and QTest carries columns through the meta-type
// system. The macro has to stand at global scope, which is why it follows the unnamed namespace.
Q_DECLARE_METATYPE(QList<Row>)
Q_DECLARE_METATYPE(testsupport::ScriptedResponse)

class TstShopSettingService final : public QObject
{
    Q_OBJECT

private:
    // Made anew before each test function and each data row, so scripted answers and request
    // counts do not carry over.
    std::unique_ptr<settingstest::World> m_world;
    testsupport::ScriptedHttpServer &server() { return m_world->server; }

private Q_SLOTS:
    void init() { m_world = std::make_unique<settingstest::World>(); }
    void cleanup() { m_world.reset(); }

    // ---- Reading the list -------------------------------------------------------------------

    void getAll_readsTheList()
    {
        // The ids run 3, then 1, so a client that sorted the list by id would fail the comparison.
        const QList<ShopSettings> expected { ShopSettings(3, u"vat_rate"_s, u"VAT"_s, u"7"_s),
            ShopSettings(1, u"language"_s, u"ภาษา"_s, u"english"_s) };
        server().respondJson("GET", "/api/settings", 200, listBody(expected));
        const auto out = run(ShopSettingService().getAllShopSettings());
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(*out.value, expected);
    }

    // An empty list is a proper answer from the current server, not a sign that its endpoint is
    // missing: no defaults, and no question to the older endpoint.
    void getAll_emptyListIsNotReplacedByDefaults()
    {
        server().respondJson("GET", "/api/settings", 200, listBody({}));
        const auto out = run(ShopSettingService().getAllShopSettings());
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QVERIFY(out.value->isEmpty());
        QCOMPARE(server().requestCount("/api/settings/shop"), 0);
    }

    // Only the status decides whether the current endpoint is missing; a text mentioning 404 does not.
    void getAll_fallsBackOnlyOnStatus404_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fallsBack");
        QTest::addColumn<QString>("failure");

        QTest::newRow("404 with a JSON body")
            << 404 << QByteArray("{\"success\":false,\"message\":\"Not found\"}") << true << QString();
        QTest::newRow("404 with an HTML page") << 404 << QByteArray("<html>Cannot GET</html>") << true << QString();
        QTest::newRow("500 whose message says 404")
            << 500 << QByteArray("{\"success\":false,\"message\":\"upstream answered 404\"}") << false
            << u"upstream answered 404"_s;
        // A body that is not JSON gives no message to pass on, so the client's own text with the
        // status number takes its place.
        QTest::newRow("400 with 404 in the text")
            << 400 << QByteArray("error 404") << false << u"เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (400)"_s;
    }

    void getAll_fallsBackOnlyOnStatus404()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, fallsBack);
        QFETCH(QString, failure);

        const QByteArray type = body.startsWith('{') ? QByteArray("application/json") : QByteArray("text/html");
        server().respond("GET", "/api/settings", ScriptedResponse::raw(status, body, type));
        // Scripted for all rows, also those that must not use it. A wrong fall-back would then
        // succeed, and both the count and the missing failure would show it.
        server().respondJson("GET", "/api/settings/shop", 200, QJsonObject { { u"shop_name"_s, u"Old shop"_s } });
        const auto out = run(ShopSettingService().getAllShopSettings());
        QCOMPARE(server().requestCount("/api/settings/shop"), fallsBack ? 1 : 0);
        if (fallsBack) {
            QVERIFY2(out.value, qPrintable(out.failureText()));
            QCOMPARE(
                *out.value, QList<ShopSettings> { ShopSettings(1, u"shop_name"_s, u"shop name"_s, u"Old shop"_s) });
        } else {
            QVERIFY(!out.value);
            QCOMPARE(textOf(out.failure), failure);
        }
    }

    // The older server's members become records in a fixed order with ids counted as they are
    // made; values keep the form the server wrote them in.
    void legacyValues_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<Row>>("expected");

        // shop_address on the wire becomes address in the client, and the number 123 becomes the
        // text 123, because setting values are strings.
        QTest::newRow("address and a numeric tax id") << QByteArray("{\"shop_address\":\"1 Main Rd\",\"tax_id\":123}")
                                                      << QList<Row> { { 1, u"address"_s, u"address"_s, u"1 Main Rd"_s },
                                                             { 2, u"tax_id"_s, u"tax ID"_s, u"123"_s } };
        // The real 1.0 must not shrink to 1, while the last row shows the whole number 2 staying
        // 2.
        QTest::newRow("a whole real keeps its decimal") << QByteArray(
            "{\"points_per_unit\": 1.0}") << QList<Row> { { 1, u"points_per_unit"_s, u"points per unit"_s, u"1.0"_s } };
        QTest::newRow("a fraction") << QByteArray("{\"points_per_unit\":1.5}")
                                    << QList<Row> { { 1, u"points_per_unit"_s, u"points per unit"_s, u"1.5"_s } };
        // 1e2 is written out in full but still counts as a real, so it becomes 100.0 and not 100.
        QTest::newRow("an exponent") << QByteArray("{\"points_per_unit\":1e2}")
                                     << QList<Row> { { 1, u"points_per_unit"_s, u"points per unit"_s, u"100.0"_s } };
        // This number is above the largest signed 64-bit value, 9223372036854775807, and a double
        // would lose its last digits, so a detour through either type would change the tax id.
        QTest::newRow("a long whole number as written")
            << QByteArray("{\"tax_id\":12345678901234567890}")
            << QList<Row> { { 1, u"tax_id"_s, u"tax ID"_s, u"12345678901234567890"_s } };
        // null counts as absent and uses up no id: shop_name stands first in the fixed order, yet
        // language gets id 1 and logo_url id 2. false is a value and is kept.
        QTest::newRow("booleans and nulls") << QByteArray("{\"language\":true,\"shop_name\":null,\"logo_url\":false}")
                                            << QList<Row> { { 1, u"language"_s, u"language"_s, u"true"_s },
                                                   { 2, u"logo_url"_s, u"logo picture URL"_s, u"false"_s } };
        // Only top-level members count. The tax_id of 9.5 inside extra is passed over, the brace
        // inside the string s does not end the object, and the escaped quote is decoded. The order
        // sent does not matter: points_per_unit comes first in the body and third in the list.
        QTest::newRow("members in another order, escapes and nesting")
            << QByteArray("{\"points_per_unit\":2,\"extra\":{\"tax_id\":9.5,\"s\":\"}\"},\"tax_id\":\"0105\\\"1\","
                          "\"shop_name\":\"A\"}")
            << QList<Row> { { 1, u"shop_name"_s, u"shop name"_s, u"A"_s },
                   { 2, u"tax_id"_s, u"tax ID"_s, u"0105\"1"_s },
                   { 3, u"points_per_unit"_s, u"points per unit"_s, u"2"_s } };
    }

    void legacyValues()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<Row>, expected);

        server().respond("GET", "/api/settings", notFound());
        server().respond("GET", "/api/settings/shop", jsonText(200, body));
        const auto out = run(ShopSettingService().getAllShopSettings());
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(*out.value, settingsOf(expected));
    }

    void legacyFallsBackToDefaults_data()
    {
        QTest::addColumn<ScriptedResponse>("legacyAnswer");
        QTest::newRow("older endpoint fails") << ScriptedResponse::json(500, QJsonObject {});
        QTest::newRow("older endpoint missing too") << notFound();
        QTest::newRow("no known member") << ScriptedResponse::json(200, QJsonObject { { u"theme"_s, u"dark"_s } });
        QTest::newRow("not an object") << jsonText(200, "[1,2]");
        QTest::newRow("connection dropped") << ScriptedResponse::drop();
    }

    void legacyFallsBackToDefaults()
    {
        QFETCH(ScriptedResponse, legacyAnswer);
        server().respond("GET", "/api/settings", notFound());
        server().respond("GET", "/api/settings/shop", legacyAnswer);
        const auto out = run(ShopSettingService().getAllShopSettings());
        // No failure may surface here, whatever went wrong at the older endpoint; the caller gets
        // a list it can work with. In it only language has a value, and points_per_unit is left
        // out although the older server can send it.
        QVERIFY2(out.value, qPrintable(out.failureText()));
        // The six built-in settings.
        QCOMPARE(*out.value,
            settingsOf({ { 1, u"shop_name"_s, u"shop name"_s, QString() }, { 2, u"address"_s, u"address"_s, QString() },
                { 3, u"shop_phone_number"_s, u"phone number"_s, QString() },
                { 4, u"language"_s, u"language"_s, u"thai"_s }, { 5, u"logo_url"_s, u"logo picture URL"_s, QString() },
                { 6, u"tax_id"_s, u"tax ID"_s, QString() } }));
    }

    // ---- One setting ------------------------------------------------------------------------

    void getByName_findsInTheListAfter404_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("failure");
        QTest::newRow("present") << u"vat_rate"_s << u"7"_s << QString();
        QTest::newRow("absent") << u"kshop_config"_s << QString() << u"ไม่พบการตั้งค่าที่ต้องการ"_s;
    }

    void getByName_findsInTheListAfter404()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, failure);

        // With this fall-back a path without a script answers 404, so the request by name fails
        // and the client has to look in the list.
        server().setFallback(notFound());
        server().respondJson(
            "GET", "/api/settings", 200, listBody({ ShopSettings(4, u"vat_rate"_s, u"VAT"_s, u"7"_s) }));
        const auto out = run(ShopSettingService().getShopSettingByName(name));
        QCOMPARE(server().requestCount(u"/api/settings/"_s + name), 1);
        if (failure.isEmpty()) {
            QVERIFY2(out.value, qPrintable(out.failureText()));
            QCOMPARE(out.value->variableValue(), value);
        } else {
            QCOMPARE(textOf(out.failure), failure);
        }
    }

    void getByName_otherFailuresAreMapped()
    {
        // A 500 means that the endpoint is there but failed, so the list is not asked and the
        // server's message comes through.
        server().respondJson(
            "GET", "/api/settings/a4_config", 500, QJsonObject { { u"message"_s, u"database locked"_s } });
        const auto out = run(ShopSettingService().getShopSettingByName(u"a4_config"_s));
        QCOMPARE(textOf(out.failure), u"database locked"_s);
        QCOMPARE(server().requestCount("/api/settings"), 0);
    }

    void getByName_encodesTheName()
    {
        // An unencoded slash would split the name into two path segments and ask for something
        // else. rawPath keeps the path as sent, so %2F and %20 can still be seen in it.
        server().respondJson("GET", "/api/settings/a%2Fb%20c", 200,
            QJsonObject { { u"data"_s, settingJson(9, u"a/b c"_s, u"x"_s, u"v"_s) } });
        const auto out = run(ShopSettingService().getShopSettingByName(u"a/b c"_s));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(server().lastRequest().rawPath, QByteArray("/api/settings/a%2Fb%20c"));
    }

    // A logo read fills the cache; uploads, deletions and 24 hours empty it.
    void logoCache()
    {
        server().respondJson("GET", "/api/settings/logo", 200,
            QJsonObject { { u"data"_s, settingJson(30, u"logo"_s, u"Logo"_s, u"/uploads/a.png"_s) } });
        server().respondJson("PUT", "/api/settings/logo", 200, QJsonObject { { u"success"_s, true } });
        server().respondJson("DELETE", "/api/settings/logo", 200, QJsonObject { { u"success"_s, true } });
        ShopSettingService service;
        const auto readLogo = [&service] { return run(service.getShopSettingByName(u"logo"_s)); };

        QCOMPARE(readLogo().value->variableValue(), u"/uploads/a.png"_s);
        const auto cached = readLogo();
        // The record built from the cache has id 0 in place of the server's 30, which tells a
        // cached read from a real one.
        QCOMPARE(*cached.value, ShopSettings(0, u"logo"_s, u"Logo"_s, u"/uploads/a.png"_s));
        QCOMPARE(server().requestCount("GET", "/api/settings/logo"), 1);

        // An emptied cache shows up as one more GET: the count goes from 1 to 2 here, to 3 after
        // the deletion and to 4 after a day. Each read also fills the cache again for the next
        // step, so the order matters.
        QVERIFY(run(service.uploadLogo(PickedFile { u"n.png"_s, u"/x/n.png"_s, QByteArray("png") })).value);
        readLogo();
        QCOMPARE(server().requestCount("GET", "/api/settings/logo"), 2);

        QVERIFY(run(service.deleteLogo()).value);
        readLogo();
        QCOMPARE(server().requestCount("GET", "/api/settings/logo"), 3);

        // 24 * 3600 is 86,400 seconds; the test clock is moved instead of waiting. An entry of
        // this age already counts as stale.
        m_world->stores.clock.advanceSecs(24 * 3600);
        readLogo();
        QCOMPARE(server().requestCount("GET", "/api/settings/logo"), 4);
    }

    // An empty value is not kept, so a logo set later by another client is seen at the next read.
    // Two reads therefore make two requests.
    void emptyLogoIsNotCached()
    {
        server().respondJson("GET", "/api/settings/logo", 200,
            QJsonObject { { u"data"_s, settingJson(30, u"logo"_s, u"Logo"_s, QString()) } });
        ShopSettingService service;
        run(service.getShopSettingByName(u"logo"_s));
        run(service.getShopSettingByName(u"logo"_s));
        QCOMPARE(server().requestCount("GET", "/api/settings/logo"), 2);
    }

    // ---- Updates ----------------------------------------------------------------------------

    void update_putsTheValueAndKeepsItOffTheConsole()
    {
        const QString secret = u"{\"token\":\"123:SECRET-BOT-TOKEN\",\"chat_id\":\"-1\"}"_s;
        server().respondJson("PUT", "/api/settings/telegram_config", 200,
            QJsonObject { { u"data"_s, settingJson(12, u"telegram_config"_s, u"Telegram"_s, secret) } });
        const auto out = run(ShopSettingService().updateShopSettingByName(u"telegram_config"_s, secret));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(out.value->variableValue(), secret);
        QCOMPARE(server().lastRequest().jsonObject(), (QJsonObject { { u"variable_value"_s, secret } }));
        // The value must not appear in a log line, while the line checked below still names the
        // variable being changed.
        QVERIFY(settingstest::World::linesContaining(u"SECRET-BOT-TOKEN"_s).isEmpty());
        QVERIFY(apitest::hasLine(u"🔍 [ShopSettingService] กำลังอัปเดต Shop Setting: variable: telegram_config"_s));
    }

    void update_onOlderServer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sentKey");
        QTest::addColumn<ShopSettings>("expected");

        // The older server's member is shop_address, so the name is translated on the way out,
        // while the record returned keeps the client's name.
        QTest::newRow("address goes out as shop_address")
            << u"address"_s << u"shop_address"_s << ShopSettings(2, u"address"_s, u"address"_s, u"new value"_s);
        QTest::newRow("a listed name keeps its record")
            << u"shop_name"_s << u"shop_name"_s << ShopSettings(1, u"shop_name"_s, u"shop name"_s, u"new value"_s);
        // Neither the list nor the built-in settings know this name, so the record gets id 0 and
        // the name doubles as its label.
        QTest::newRow("an unknown name") << u"receipt_footer"_s << u"receipt_footer"_s
                                         << ShopSettings(0, u"receipt_footer"_s, u"receipt_footer"_s, u"new value"_s);
        // The scripted list has two members, which get ids 1 and 2. language is not among them, so
        // its record has the id it holds in the built-in settings, 4.
        QTest::newRow("a known name the list lacks")
            << u"language"_s << u"language"_s << ShopSettings(4, u"language"_s, u"language"_s, u"new value"_s);
    }

    void update_onOlderServer()
    {
        QFETCH(QString, name);
        QFETCH(QString, sentKey);
        QFETCH(ShopSettings, expected);

        // The PUT by name meets this 404, and the client moves on to the older endpoint, which
        // takes one object with the member to change.
        server().setFallback(notFound());
        server().respondJson("GET", "/api/settings/shop", 200,
            QJsonObject { { u"shop_name"_s, u"Old"_s }, { u"shop_address"_s, u"Old road"_s } });
        // The older server confirms without sending a record back, so the record returned has to
        // be put together by the client with the value it sent.
        server().respondJson("PUT", "/api/settings/shop", 200, QJsonObject { { u"success"_s, true } });
        const auto out = run(ShopSettingService().updateShopSettingByName(name, u"new value"_s));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(*out.value, expected);
        // This path is scripted for GET as well, so the list can hold more than writes; the last
        // entry has to be the PUT.
        const auto puts = server().requests("/api/settings/shop");
        QCOMPARE(puts.last().method, u"PUT"_s);
        QCOMPARE(puts.last().jsonObject(), (QJsonObject { { sentKey, u"new value"_s } }));
    }

    void update_newerSettingsNeverFallBack_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : { "vat_rate", "price_includes_tax", "promptpay_config", "beam_payment_config",
                 "scale_prefix", "label_printer_selection" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The client does not offer these settings to the older endpoint, where an answer of success
    // could hide that nothing was saved. The 404 reaches the caller as a failure instead.
    void update_newerSettingsNeverFallBack()
    {
        QFETCH(QString, name);
        server().setFallback(notFound());
        const auto out = run(ShopSettingService().updateShopSettingByName(name, u"1"_s));
        QVERIFY(!out.value);
        QCOMPARE(textOf(out.failure), u"Not found"_s);
        QCOMPARE(server().requestCount("/api/settings/shop"), 0);
        QVERIFY(
            apitest::countLinesContaining(u"อัปเดต Shop Setting "_s + name + u" (Backend ยังไม่รองรับ endpoint นี้)"_s) > 0);
    }

    void update_otherFailuresDoNotFallBack()
    {
        // Uses shop_name, which does fall back on a 404, and a message with 404 in it, so that
        // only the status 403 can keep the client from the older endpoint.
        server().respondJson(
            "PUT", "/api/settings/shop_name", 403, QJsonObject { { u"message"_s, u"admin only (404)"_s } });
        const auto out = run(ShopSettingService().updateShopSettingByName(u"shop_name"_s, u"x"_s));
        QCOMPARE(textOf(out.failure), u"admin only (404)"_s);
        QCOMPARE(server().requestCount("/api/settings/shop"), 0);
    }

    // ---- Pictures ---------------------------------------------------------------------------

    void uploadLogo_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("contentType");

        // The type comes from the file name: what follows the last point, in either case. Logo.PNG
        // gives image/png and shop.logo.jpeg gives image/jpeg. An empty type marks a name that has
        // to be refused.
        QTest::newRow("capital PNG") << u"Logo.PNG"_s << QByteArray("image/png");
        QTest::newRow("jpeg") << u"shop.logo.jpeg"_s << QByteArray("image/jpeg");
        QTest::newRow("jpg") << u"a.jpg"_s << QByteArray("image/jpeg");
        QTest::newRow("webp") << u"a.webp"_s << QByteArray("image/webp");
        QTest::newRow("gif") << u"a.gif"_s << QByteArray("image/gif");
        QTest::newRow("bmp") << u"logo.bmp"_s << QByteArray();
        QTest::newRow("no point") << u"logo"_s << QByteArray();
    }

    void uploadLogo()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contentType);

        const QJsonObject answer { { u"success"_s, true },
            { u"data"_s, QJsonObject { { u"logo_url"_s, u"/uploads/l.png"_s } } } };
        server().respondJson("PUT", "/api/settings/logo", 200, answer);
        // The bytes come from the file when the picker did not read them.
        const QString path = m_world->stores.folder.filePath(fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 0x89 cannot start a UTF-8 character, so a detour through text would damage the bytes.
        // The escape ends at 89, as P is no hex digit.
        file.write("\x89PNG-bytes");
        file.close();

        const auto out = run(ShopSettingService().uploadLogo(PickedFile { fileName, path, std::nullopt }));
        if (contentType.isEmpty()) {
            QVERIFY(!out.value);
            QVERIFY2(textOf(out.failure).contains(u"Invalid file type. Allowed: jpg, jpeg, png, gif, webp"_s),
                qPrintable(textOf(out.failure)));
            // The name is checked before anything is sent. The file exists and has content, so
            // only its extension can be the cause of the refusal.
            QCOMPARE(server().requestCount(), 0);
            return;
        }
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(*out.value, answer);
        const auto parts = server().lastRequest().multipartParts();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first().name, QByteArray("logo"));
        QCOMPARE(parts.first().fileName, fileName.toUtf8());
        QCOMPARE(parts.first().contentType, contentType);
        QCOMPARE(parts.first().body, QByteArray("\x89PNG-bytes"));
    }

    // A refusal in a success answer reaches the caller in the server's own words.
    void refusedPictures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("failure");

        const QJsonObject refused { { u"success"_s, false }, { u"message"_s, u"ไฟล์ใหญ่เกินไป"_s } };
        QTest::newRow("logo") << u"logo"_s << refused << u"ไฟล์ใหญ่เกินไป"_s;
        // The words are looked for in order: message, then error, then a text of the client's own.
        QTest::newRow("logo, error only")
            << u"logo"_s << QJsonObject { { u"success"_s, false }, { u"error"_s, u"bad image"_s } } << u"bad image"_s;
        QTest::newRow("logo, no words") << u"logo"_s << QJsonObject { { u"success"_s, false } }
                                        << u"อัปโหลดโลโก้ไม่สำเร็จ"_s;
        QTest::newRow("delete") << u"delete"_s << refused << u"ไฟล์ใหญ่เกินไป"_s;
        QTest::newRow("customer screen") << u"screen"_s << refused << u"ไฟล์ใหญ่เกินไป"_s;
    }

    void refusedPictures()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, failure);

        // Status 200 with success false: the HTTP status shows no error, so each operation has to
        // read the body. Set as the fall-back, this answer serves all three operations.
        server().setFallback(ScriptedResponse::json(200, answer));
        StorageService::saveLogoCache(u"/uploads/old.png"_s);
        const PickedFile file { u"a.png"_s, u"/nowhere/a.png"_s, QByteArray("x") };
        ShopSettingService service;
        std::exception_ptr caught;
        if (operation == u"logo")
            caught = run(service.uploadLogo(file)).failure;
        else if (operation == u"delete")
            caught = run(service.deleteLogo()).failure;
        else
            caught = run(service.uploadCustomerScreenImage(file)).failure;
        QVERIFY(caught);
        QCOMPARE(textOf(caught), failure);
        // Nothing changed on the server, so the cached logo still stands.
        QCOMPARE(StorageService::getLogoCache(), std::optional<QString>(u"/uploads/old.png"_s));
    }

    void uploadCustomerScreenImage()
    {
        server().respondJson("POST", "/api/settings/customer-screen/upload", 200,
            QJsonObject {
                { u"success"_s, true }, { u"data"_s, QJsonObject { { u"image_url"_s, u"/uploads/idle.jpg"_s } } } });
        const auto out = run(ShopSettingService().uploadCustomerScreenImage(
            PickedFile { u"idle.JPG"_s, u"/p/idle.JPG"_s, QByteArray("jpg") }));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(*out.value, u"/uploads/idle.jpg"_s);
        const auto parts = server().lastRequest().multipartParts();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first().name, QByteArray("image"));
        QCOMPARE(parts.first().contentType, QByteArray("image/jpeg"));
        QVERIFY(
            apitest::hasLine(u"✅ [ShopSettingService] อัปโหลดรูปภาพ Customer Screen สำเร็จ: url: /uploads/idle.jpg"_s));
    }

    // A success without the address is of no use to a caller who needs it, so it becomes a failure
    // that names the absent member.
    void uploadCustomerScreenImage_answerWithoutUrlFails()
    {
        server().respondJson("POST", "/api/settings/customer-screen/upload", 200,
            QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonObject {} } });
        const auto out = run(ShopSettingService().uploadCustomerScreenImage(
            PickedFile { u"idle.png"_s, u"/p/idle.png"_s, QByteArray("png") }));
        QVERIFY(!out.value);
        QVERIFY(textOf(out.failure).contains(u"image_url"_s));
    }

    // A service dropped while its request runs lets the request finish without touching it.
    void serviceMayDieDuringARequest()
    {
        // The 100 ms delay holds the answer back, so that it arrives after the service is gone.
        server().respond("GET", "/api/settings", ScriptedResponse::json(200, listBody({})).withDelay(100));
        auto service = std::make_unique<ShopSettingService>();
        // start hands back the outcome at once, where run would wait. The outcome does not belong
        // to the service, so it can still be read after the reset.
        auto out = settingstest::start(service->getAllShopSettings());
        service.reset();
        // Lets the event loop run until the call is done or the time limit is reached; the answer
        // comes in here, with the service already destroyed.
        QTRY_VERIFY(out->done);
        QVERIFY(out->value);
    }
};

QTEST_GUILESS_MAIN(TstShopSettingService)
#include "tst_shop_setting_service.moc"
