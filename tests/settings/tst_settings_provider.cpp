// The settings holder: typed getters and their defaults, the 24-hour device cache with its
// background refresh, the fall-back to a stored list of any age, updates, the language copied
// into the translations, and setting values kept off the console.
#include "settings_test_support.h"

#include "providers/settings/settings_provider.h"
#include "services/storage/storage_service.h"
#include "utils/translation_provider.h"
#include "wait_for.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using settingstest::run;
using testsupport::ScriptedResponse;

namespace {

using settingstest::listBody;
using settingstest::Pairs;
using settingstest::settingsOf;

// A value that must never reach the console.
const QString kSecret = u"987654:TOP-SECRET-TOKEN"_s;

// Makes an optional comparable with a table cell. No value becomes an invalid QVariant, which rows
// write as QVariant() and which differs from an empty text. A text is passed on as it is, and a
// config record goes through its toString(), so that rows can state the expected record as plain
// text.
template <class T> QVariant optionalText(const std::optional<T> &value)
{
    if (!value)
        return {};
    // The choice must be made at compile time: QString has no toString(), so the other branch
    // would not compile for it.
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else
        return value->toString();
}

// The hour is left unpadded and the minute filled to two digits, so hour 8, minute 0 gives 8:00.
// Rows must write their expected times in this form, unlike the padded hours in the stored JSON.
QVariant timeText(TimeOfDay time)
{
    // The outer QString makes the sum a plain string before it goes into the QVariant, also where
    // + yields a string builder expression.
    return QString(QString::number(time.hour) + u':' + QString::number(time.minute).rightJustified(2, u'0'));
}

// Calls a getter by the name given in a table row, which lets one slot test getters of different
// result types. The lambdas hold the provider by reference; that is sound because the table is
// built for this call and does not outlive it. A new getter needs an entry here before a row can
// name it.
QVariant readGetter(const SettingsProvider &p, const QString &getter)
{
    const QHash<QString, std::function<QVariant()>> getters {
        { u"shopName"_s, [&p] { return QVariant(p.shopName()); } },
        { u"address"_s, [&p] { return QVariant(p.address()); } },
        { u"shopAddress"_s, [&p] { return QVariant(p.shopAddress()); } },
        { u"phone"_s, [&p] { return QVariant(p.phone()); } },
        { u"logo"_s, [&p] { return QVariant(p.logo()); } },
        { u"language"_s, [&p] { return QVariant(p.language()); } },
        { u"vatRate"_s, [&p] { return QVariant(p.vatRate()); } },
        { u"priceIncludesTax"_s, [&p] { return QVariant(p.priceIncludesTax()); } },
        { u"pointsPerUnit"_s, [&p] { return QVariant(p.pointsPerUnit()); } },
        { u"frontQrPayment"_s, [&p] { return QVariant(p.frontQrPayment()); } },
        { u"showBom"_s, [&p] { return QVariant(p.showBom()); } },
        { u"cartCheckPromotionProduct"_s, [&p] { return QVariant(p.cartCheckPromotionProduct()); } },
        { u"instantStockMode"_s, [&p] { return QVariant(p.instantStockMode()); } },
        { u"instantStockModeEnabled"_s, [&p] { return QVariant(p.instantStockModeEnabled()); } },
        { u"qrCodeMode"_s, [&p] { return QVariant(p.qrCodeMode()); } },
        { u"promptPayId"_s, [&p] { return optionalText(p.promptPayId()); } },
        { u"kshopConfigObj"_s, [&p] { return optionalText(p.kshopConfigObj()); } },
        { u"maeMaNeeConfigObj"_s, [&p] { return optionalText(p.maeMaNeeConfigObj()); } },
        { u"labelScaleIp"_s, [&p] { return optionalText(p.labelScaleIp()); } },
        { u"cameraRtspUrl"_s, [&p] { return QVariant(p.cameraRtspUrl()); } },
        { u"idleScreenTime"_s, [&p] { return QVariant(p.idleScreenTime()); } },
        { u"idleScreenImageUrl"_s, [&p] { return optionalText(p.idleScreenImageUrl()); } },
        { u"resourceTimePrecision"_s, [&p] { return QVariant(p.resourceTimePrecision()); } },
        { u"resourceWorkingStartTime"_s, [&p] { return timeText(p.resourceWorkingStartTime()); } },
        { u"resourceWorkingEndTime"_s, [&p] { return timeText(p.resourceWorkingEndTime()); } },
    };
    const auto it = getters.constFind(getter);
    // A name without an entry is a mistake in the table, not a failed check, so the whole run is
    // aborted instead of dereferencing the end iterator.
    if (it == getters.constEnd())
        qFatal("unknown getter");
    return (*it)();
}

// Port 0 lets the system pick a free port. The number is read while the probe listens, and the
// probe closes on return, so a connection to that port finds no listener.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Both types are used as table columns, which carry their cells as meta types. The declarations
// have to stand outside any namespace and before the first addColumn() that uses them.
Q_DECLARE_METATYPE(Pairs)
Q_DECLARE_METATYPE(testsupport::ScriptedResponse)

class TstSettingsProvider final : public QObject
{
    Q_OBJECT

private:
    // Made anew by init() for each row and dropped by cleanup(), so stores, clock, console lines
    // and scripted answers do not carry over. Providers are locals of the slots or of their
    // callers and are gone before the world is.
    std::unique_ptr<settingstest::World> m_world;
    testsupport::ScriptedHttpServer &server() { return m_world->server; }
    core::TestClock &clock() { return m_world->stores.clock; }

    // Stores the list as if it had been saved the given number of hours ago.
    void storeCache(const QList<ShopSettings> &settings, int hoursAgo)
    {
        // The age comes from the clock, not from waiting: it is set back, the list is saved under
        // that time, and the clock returns to the time noted here. With 24 hours the stamp lies
        // 86400 seconds back.
        const QDateTime now = clock().current();
        clock().set(now.addSecs(-hoursAgo * 3600));
        StorageService::saveShopSettings(settings);
        clock().set(now);
    }

    // loadSettings() ends before the background refresh does and gives nothing to wait on, so the
    // refresh's closing console line is the signal. Two endings are known here, failure and a
    // renewed cache. The line for a server that gave no settings is not among them; the test of
    // the missing routes waits for that one itself.
    static bool refreshEnded()
    {
        return apitest::countLinesContaining(u"SettingsProvider: Background refresh failed"_s) > 0
            || apitest::countLinesContaining(u"SettingsProvider: อัพเดท cache แล้ว"_s) > 0;
    }

    // A holder loaded from a fresh cache whose background refresh has failed and ended.
    std::unique_ptr<SettingsProvider> loadedFromCache(const QList<ShopSettings> &settings)
    {
        // An hour is well within the cache's day, so the load is answered from the store and the
        // server is asked behind it. The 503 then makes that request fail, which leaves exactly
        // the given settings in the holder.
        storeCache(settings, 1);
        server().respondJson("GET", "/api/settings", 503, QJsonObject { { u"message"_s, u"maintenance"_s } });
        auto provider = std::make_unique<SettingsProvider>();
        run(provider->loadSettings());
        // Without this wait the refresh could still be under way when the caller scripts other
        // answers or counts requests. Running out of time only warns, and the caller's own checks
        // go on.
        if (!QTest::qWaitFor(&refreshEnded, 5000))
            qWarning("background refresh did not end");
        return provider;
    }

private Q_SLOTS:
    void init() { m_world = std::make_unique<settingstest::World>(); }

    // Checks each row after its slot has ended. Only the middle of kSecret is searched for, so a
    // line that lost the start or end of the value is still caught. A token masked as
    // TelegramConfig does it shows 987654:TOP and then stars, and passes.
    void cleanup()
    {
        for (const QString &line : settingstest::World::linesContaining(u"TOP-SECRET"_s))
            QFAIL(qPrintable(u"a setting value reached the console: "_s + line));
        m_world.reset();
    }

    // ---- Typed getters ----------------------------------------------------------------------

    void getters_data()
    {
        QTest::addColumn<Pairs>("settings");
        QTest::addColumn<QString>("getter");
        QTest::addColumn<QVariant>("expected");

        // A braced list cannot be streamed into a row. The parameter types turn it into Pairs and
        // the expected value into a QVariant.
        const auto row = [](const char *name, const Pairs &settings, const QString &getter, const QVariant &expected) {
            QTest::newRow(name) << settings << getter << expected;
        };
        row("vat missing", {}, u"vatRate"_s, 7.0);
        row("vat 0", { { u"vat_rate"_s, u"0"_s } }, u"vatRate"_s, 0.0);
        // A percent sign, and blanks around the number in the next row, do not spoil the reading;
        // a text without a number gives the default of 7.
        row("vat 7%", { { u"vat_rate"_s, u"7%"_s } }, u"vatRate"_s, 7.0);
        row("vat 8.5 with blanks", { { u"vat_rate"_s, u" 8.5 "_s } }, u"vatRate"_s, 8.5);
        row("vat not a number", { { u"vat_rate"_s, u"abc"_s } }, u"vatRate"_s, 7.0);
        // With two records of one name the first one counts.
        row("first of two vat rates", { { u"vat_rate"_s, u"5"_s }, { u"vat_rate"_s, u"9"_s } }, u"vatRate"_s, 5.0);
        // Setting names are matched with their case, so this record is not found and the default
        // applies.
        row("name compared with case", { { u"VAT_RATE"_s, u"3"_s } }, u"vatRate"_s, 7.0);
        // The default of true is for a missing record only. Once a record exists, TRUE and 1 mean
        // yes, while yes and the empty text mean no.
        row("tax included when missing", {}, u"priceIncludesTax"_s, true);
        row("FALSE", { { u"price_includes_tax"_s, u"FALSE"_s } }, u"priceIncludesTax"_s, false);
        row("TRUE", { { u"price_includes_tax"_s, u"TRUE"_s } }, u"priceIncludesTax"_s, true);
        row("older yes 1", { { u"price_includes_tax"_s, u"1"_s } }, u"priceIncludesTax"_s, true);
        row("yes is not yes", { { u"price_includes_tax"_s, u"yes"_s } }, u"priceIncludesTax"_s, false);
        row("empty is no", { { u"price_includes_tax"_s, QString() } }, u"priceIncludesTax"_s, false);
        row("points missing", {}, u"pointsPerUnit"_s, 1.0);
        row("points abc", { { u"points_per_unit"_s, u"abc"_s } }, u"pointsPerUnit"_s, 1.0);
        row("points 2.5", { { u"points_per_unit"_s, u"2.5"_s } }, u"pointsPerUnit"_s, 2.5);
        row("switch ENABLED", { { u"front_qr_payment"_s, u"ENABLED"_s } }, u"frontQrPayment"_s, true);
        row("switch disabled", { { u"front_qr_payment"_s, u"disabled"_s } }, u"frontQrPayment"_s, false);
        // Switches wait for the word enabled, in capitals too; true does not turn one on.
        row("switch true is off", { { u"show_bom"_s, u"true"_s } }, u"showBom"_s, false);
        row("switch missing", {}, u"cartCheckPromotionProduct"_s, false);
        row("instant missing", {}, u"instantStockMode"_s, true);
        // Two getters read this one setting. The strict one takes true for off, the lenient one
        // takes true and 1 for on. Without a record both say on.
        row("instant true, strict", { { u"instant_stock_mode"_s, u"true"_s } }, u"instantStockMode"_s, false);
        row("instant true, lenient", { { u"instant_stock_mode"_s, u"true"_s } }, u"instantStockModeEnabled"_s, true);
        row("instant 1", { { u"instant_stock_mode"_s, u"1"_s } }, u"instantStockModeEnabled"_s, true);
        row("instant disabled", { { u"instant_stock_mode"_s, u"disabled"_s } }, u"instantStockModeEnabled"_s, false);
        row("instant missing, lenient", {}, u"instantStockModeEnabled"_s, true);
        row("qr PromptPay", { { u"qr_code_mode"_s, u"PromptPay"_s } }, u"qrCodeMode"_s, u"promptpay"_s);
        // This row shows that a stored mode gets through at all, since promptpay, expected by its
        // neighbours, is also what unknown and empty modes fall back to.
        row("qr kshop", { { u"qr_code_mode"_s, u"kshop"_s } }, u"qrCodeMode"_s, u"kshop"_s);
        row("qr cash", { { u"qr_code_mode"_s, u"cash"_s } }, u"qrCodeMode"_s, u"promptpay"_s);
        row("qr empty", { { u"qr_code_mode"_s, QString() } }, u"qrCodeMode"_s, u"promptpay"_s);
        // An empty address counts as none and the next name is tried.
        row("address empty falls to shop_address", { { u"address"_s, QString() }, { u"shop_address"_s, u"X"_s } },
            u"address"_s, u"X"_s);
        // The order of the names decides, not the order of the records: address wins though it
        // comes second in the list.
        row("address first", { { u"shop_address"_s, u"X"_s }, { u"address"_s, u"A"_s } }, u"address"_s, u"A"_s);
        // shopAddress() stays empty with only a shop_address record, the very record that
        // address() falls back to.
        row("shopAddress does not fall back", { { u"shop_address"_s, u"X"_s } }, u"shopAddress"_s, QString());
        // Unlike the address, an empty shop_phone is taken as the answer, and the filled
        // shop_phone_number behind it is not consulted.
        row("phone: an empty value is taken", { { u"shop_phone_number"_s, u"02"_s }, { u"shop_phone"_s, QString() } },
            u"phone"_s, QString());
        row("phone: third choice", { { u"shop_phone_number"_s, u"02"_s } }, u"phone"_s, u"02"_s);
        row("logo falls to logo_url", { { u"logo_url"_s, u"/u/l.png"_s } }, u"logo"_s, u"/u/l.png"_s);
        row("language missing", {}, u"language"_s, u"thai"_s);
        row("promptpay id", { { u"promptpay_config"_s, u"{\"type\":\"phone\",\"value\":\"0812345678\"}"_s } },
            u"promptPayId"_s, u"0812345678"_s);
        // Five digits make an invalid phone record, so no id is given, rather than the unusable
        // 08123.
        row("promptpay id invalid", { { u"promptpay_config"_s, u"{\"type\":\"phone\",\"value\":\"08123\"}"_s } },
            u"promptPayId"_s, QVariant());
        row("promptpay empty", { { u"promptpay_config"_s, QString() } }, u"promptPayId"_s, QVariant());
        // KShop refuses an empty object, and the getter turns the refusal into no value. Mae Manee
        // reads the same text as a record with empty fields, so its getter does return one.
        row("kshop unreadable", { { u"kshop_config"_s, u"{}"_s } }, u"kshopConfigObj"_s, QVariant());
        row("kshop", { { u"kshop_config"_s, u"{\"BILLER_ID\":\"b\",\"SHOP_ID\":\"s\"}"_s } }, u"kshopConfigObj"_s,
            u"KShopConfig(billerId: b, shopId: s, reference2: null, merchantName: null)"_s);
        row("mae manee empty object", { { u"maemanee_config"_s, u"{}"_s } }, u"maeMaNeeConfigObj"_s,
            u"MaeMaNeeConfig(billerId: , shopId: , referenceId: )"_s);
        row("label scale missing", {}, u"labelScaleIp"_s, QVariant());
        row("camera", { { u"camera_rtsp_url"_s, u"rtsp://cam/1"_s } }, u"cameraRtspUrl"_s, u"rtsp://cam/1"_s);
        row("camera missing", {}, u"cameraRtspUrl"_s, QString());
        row("idle time missing", {}, u"idleScreenTime"_s, 30);
        row("idle video time", { { u"customer_screen_config"_s, u"{\"time\":\"45\",\"type\":\"video\"}"_s } },
            u"idleScreenTime"_s, 45);
        // The address is there, but it is handed out only for the type picture; for a video the
        // getter gives no value.
        row("idle video has no picture",
            { { u"customer_screen_config"_s, u"{\"time\":\"45\",\"type\":\"video\",\"url\":\"/v.mp4\"}"_s } },
            u"idleScreenImageUrl"_s, QVariant());
        row("idle picture", { { u"customer_screen_config"_s, u"{\"type\":\"picture\",\"url\":\"/i.png\"}"_s } },
            u"idleScreenImageUrl"_s, u"/i.png"_s);
        // A picture without an address gives no value, not an empty text.
        row("idle picture without url", { { u"customer_screen_config"_s, u"{\"type\":\"picture\"}"_s } },
            u"idleScreenImageUrl"_s, QVariant());
        const QString hours
            = u"{\"start\":\"09:30\",\"end\":\"18:00\",\"time_precision\":30,\"time_rounding\":\"half\"}"_s;
        row("precision", { { u"resource_working_hour"_s, hours } }, u"resourceTimePrecision"_s, 30);
        row("start", { { u"resource_working_hour"_s, hours } }, u"resourceWorkingStartTime"_s, u"9:30"_s);
        row("end", { { u"resource_working_hour"_s, hours } }, u"resourceWorkingEndTime"_s, u"18:00"_s);
        // The same hours with blanks after the colons and commas: the reading must not depend on
        // the compact form.
        const QString blanks = u"{\"start\": \"09:30\", \"end\": \"18:00\", \"time_precision\": 30}"_s;
        row("blanks: precision", { { u"resource_working_hour"_s, blanks } }, u"resourceTimePrecision"_s, 30);
        row("blanks: start", { { u"resource_working_hour"_s, blanks } }, u"resourceWorkingStartTime"_s, u"9:30"_s);
        row("blanks: end", { { u"resource_working_hour"_s, blanks } }, u"resourceWorkingEndTime"_s, u"18:00"_s);
        // Zero is not accepted as a step and becomes 15, as does the number written as a text in
        // the next row.
        row("precision 0 counts as 15", { { u"resource_working_hour"_s, u"{\"time_precision\":0}"_s } },
            u"resourceTimePrecision"_s, 15);
        row("precision as a text", { { u"resource_working_hour"_s, u"{\"time_precision\":\"30\"}"_s } },
            u"resourceTimePrecision"_s, 15);
        // The text contains a start time, but as it is no JSON nothing is picked out of it and
        // 8:00 stands.
        row("hours not JSON", { { u"resource_working_hour"_s, u"start 09:30"_s } }, u"resourceWorkingStartTime"_s,
            u"8:00"_s);
        // The getter does not check the range, so callers cannot count on an hour below 24 or a
        // minute below 60.
        row("hours as written", { { u"resource_working_hour"_s, u"{\"end\":\"25:70\"}"_s } },
            u"resourceWorkingEndTime"_s, u"25:70"_s);
        row("hours missing", {}, u"resourceWorkingStartTime"_s, u"8:00"_s);
    }

    void getters()
    {
        QFETCH(Pairs, settings);
        QFETCH(QString, getter);
        QFETCH(QVariant, expected);

        // The secret rides along in each row, so that cleanup() can tell whether loading or any of
        // the getters prints it. No row uses this setting's name, so it cannot disturb the
        // expected value.
        settings.append({ u"telegram_config"_s, u"{\"token\":\""_s + kSecret + u"\",\"chat_id\":\"1\"}"_s });
        // The settings pass through the store on their way to the provider, so the getters read
        // what was saved and loaded again.
        const auto provider = loadedFromCache(settingsOf(settings));
        QVERIFY(provider->isLoaded());
        QCOMPARE(readGetter(*provider, getter), expected);
    }

    void gettersBeforeLoading()
    {
        // Nothing is loaded, so the getters must answer from an empty list with the same defaults
        // as the rows for missing settings.
        SettingsProvider provider;
        QVERIFY(!provider.isLoaded());
        QCOMPARE(provider.vatRate(), 7.0);
        QCOMPARE(provider.language(), u"thai"_s);
        QVERIFY(provider.priceIncludesTax());
        QCOMPARE(provider.qrCodeMode(), u"promptpay"_s);
        QVERIFY(apitest::hasLine(u"   ⚠️ No qr_code_mode found, using default: promptpay"_s));
        // The fallback address serves when there is no camera setting. In the table above none was
        // set, and the getter gave an empty text.
        provider.setFallbackCameraRtspUrl(u"rtsp://fallback/1"_s);
        QCOMPARE(provider.cameraRtspUrl(), u"rtsp://fallback/1"_s);
    }

    // ---- The device cache -------------------------------------------------------------------

    void cacheAge_data()
    {
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<bool>("usesCache");
        // The two rows enclose the limit: at 23 hours the list is still used, at exactly 24 it
        // counts as expired.
        QTest::newRow("23 hours: used, refreshed behind") << 23 << true;
        QTest::newRow("24 hours: read from the server") << 24 << false;
    }

    void cacheAge()
    {
        QFETCH(int, hoursAgo);
        QFETCH(bool, usesCache);

        const QList<ShopSettings> cached = settingsOf({ { u"shop_name"_s, u"Cached"_s } });
        const QList<ShopSettings> fresh = settingsOf({ { u"shop_name"_s, u"Fresh"_s } });
        storeCache(cached, hoursAgo);
        // The delay holds the answer back long enough for the checks right after run() to see the
        // cached list before the refresh replaces it.
        server().respond("GET", "/api/settings", ScriptedResponse::json(200, listBody(fresh)).withDelay(50));

        SettingsProvider provider;
        QSignalSpy changes(&provider, &SettingsProvider::changed);
        const auto out = run(provider.loadSettings());
        QVERIFY(out.value);
        QVERIFY(!provider.isLoading());
        QVERIFY(provider.isLoaded());
        QCOMPARE(provider.settings(), usesCache ? cached : fresh);
        // A load from the cache has signalled three times when it ends, and a fourth signal comes
        // when the refresh replaces the list. A load from the server signals twice and has no
        // refresh behind it.
        QCOMPARE(changes.count(), usesCache ? 3 : 2);

        // Either way the server's copy arrives, once.
        QTRY_COMPARE(provider.settings(), fresh);
        QTRY_COMPARE(changes.count(), usesCache ? 4 : 2);
        // An expired list must not lead to both a foreground load and a background refresh.
        QCOMPARE(server().requestCount("/api/settings"), 1);
        QCOMPARE(StorageService::loadShopSettings(), fresh);
        QVERIFY(!StorageService::isShopSettingsCacheExpired());
    }

    // The background refresh replaces the list only when a value differs position by position;
    // it renews the stored copy either way.
    void backgroundRefresh_data()
    {
        QTest::addColumn<Pairs>("answer");
        QTest::addColumn<bool>("changed");

        // Must hold the same pairs as the list cached in backgroundRefresh(), because the rows are
        // described by their difference from it.
        const Pairs cached { { u"language"_s, u"thai"_s }, { u"vat_rate"_s, u"7"_s } };
        QTest::newRow("identical") << cached << false;
        QTest::newRow("same values, other order")
            << Pairs { { u"vat_rate"_s, u"7"_s }, { u"language"_s, u"thai"_s } } << true;
        QTest::newRow("a changed value") << Pairs { { u"language"_s, u"thai"_s }, { u"vat_rate"_s, u"10"_s } } << true;
        // The inner copy is needed because cached is const, and the outer parentheses keep the
        // added pair from being streamed as the next cell.
        QTest::newRow("one more record") << (Pairs(cached) << std::pair(u"show_bom"_s, u"enabled"_s)) << true;
    }

    void backgroundRefresh()
    {
        QFETCH(Pairs, answer);
        QFETCH(bool, changed);

        const QList<ShopSettings> cached = settingsOf({ { u"language"_s, u"thai"_s }, { u"vat_rate"_s, u"7"_s } });
        // Ids and labels are not compared: only values in order count.
        QList<ShopSettings> fresh = settingsOf(answer);
        // Ids 1 and 2 become 101 and 102, and the labels change as well. In the identical row a
        // fourth signal could then only come from comparing these.
        for (ShopSettings &setting : fresh)
            setting = setting.copyWith(setting.id() + 100, std::nullopt, u"new label"_s);
        storeCache(cached, 2);
        server().respondJson("GET", "/api/settings", 200, listBody(fresh));

        SettingsProvider provider;
        QSignalSpy changes(&provider, &SettingsProvider::changed);
        run(provider.loadSettings());
        // The line is printed whether or not the list changed, since the store is renewed in both
        // cases, so it marks the end of the refresh for all the rows.
        QTRY_VERIFY(apitest::countLinesContaining(u"💾 SettingsProvider: อัพเดท cache แล้ว"_s) == 1);
        QTRY_COMPARE(changes.count(), changed ? 4 : 3);
        // QTRY_COMPARE stops at the first match. Delivering what is still queued gives a surplus
        // signal the chance to arrive before the count is taken again.
        testsupport::deliverQueued();
        QCOMPARE(changes.count(), changed ? 4 : 3);
        // In the identical row the holder keeps its old ids and labels while the store already has
        // the new ones, so the two may differ in these until the next load.
        QCOMPARE(provider.settings(), changed ? fresh : cached);
        QCOMPARE(StorageService::loadShopSettings(), fresh);
        // The list was saved two hours back on the clock; a stamp equal to the present shows that
        // its age starts over.
        QCOMPARE(StorageService::getShopSettingsTimestamp(), std::optional<QDateTime>(clock().current()));
    }

    void backgroundFailureChangesNothing()
    {
        const QList<ShopSettings> cached = settingsOf({ { u"shop_name"_s, u"Cached"_s } });
        const auto provider = loadedFromCache(cached);
        QCOMPARE(provider->settings(), cached);
        QVERIFY(provider->isLoaded());
        // A failed refresh behind a served cache is only printed. error() stays empty, so the user
        // of the holder sees no failure.
        QCOMPARE(provider->error(), std::nullopt);
        QVERIFY(apitest::hasLine(u"⚠️ SettingsProvider: Background refresh failed: maintenance"_s));
    }

    void forceRefreshSkipsAFreshCache()
    {
        // At one hour old this list would be used by a plain load; only the argument true below
        // makes the difference.
        storeCache(settingsOf({ { u"shop_name"_s, u"Cached"_s } }), 1);
        const QList<ShopSettings> fresh = settingsOf({ { u"shop_name"_s, u"Fresh"_s } });
        server().respondJson("GET", "/api/settings", 200, listBody(fresh));
        SettingsProvider provider;
        run(provider.loadSettings(true));
        QCOMPARE(provider.settings(), fresh);
        QVERIFY(apitest::hasLine(u"🔧 SettingsProvider: Force refresh - โหลดจาก API โดยตรง"_s));
    }

    void emptyServerListKeepsTheStoredOne()
    {
        const QList<ShopSettings> cached = settingsOf({ { u"shop_name"_s, u"Cached"_s } });
        // Thirty hours is past the limit, so the load has to ask the server.
        storeCache(cached, 30);
        server().respondJson("GET", "/api/settings", 200, listBody({}));
        SettingsProvider provider;
        run(provider.loadSettings());
        QVERIFY(provider.isLoaded());
        // The empty answer is accepted as a successful load and empties the holder, but it does
        // not overwrite the stored list, which remains there as a fall-back.
        QVERIFY(provider.settings().isEmpty());
        QCOMPARE(StorageService::loadShopSettings(), cached);
    }

    // A shop server lacking both settings routes (every request answers 404): the service's
    // six defaults stand in for its answer, and must never take the place of the known list on
    // a load, a forced load, a background refresh or the reload after an update.
    void missingRoutesKeepTheKnownList_data()
    {
        // The column only names the way taken; the slot chooses the list's age and the extra steps
        // from it.
        QTest::addColumn<QString>("path");
        QTest::newRow("load of an expired list") << u"expired"_s;
        QTest::newRow("forced load") << u"forced"_s;
        QTest::newRow("background refresh") << u"refresh"_s;
        QTest::newRow("reload after an update") << u"update"_s;
    }

    void missingRoutesKeepTheKnownList()
    {
        QFETCH(QString, path);
        const QList<ShopSettings> known = settingsOf(
            { { u"shop_name"_s, u"ร้านเดิม"_s }, { u"show_pos_stock"_s, u"enabled"_s }, { u"vat_rate"_s, u"10"_s } });
        // Refresh and update begin with a list one hour old, so the first load is served from the
        // cache. The other two need the server's answer in the load itself.
        const int hoursAgo = path == u"refresh"_s || path == u"update"_s ? 1 : 30;
        storeCache(known, hoursAgo);
        const std::optional<QDateTime> storedAt = StorageService::getShopSettingsTimestamp();
        // Only the update gets a route of its own. The GET routes stay unscripted in all four
        // rows, which is what makes the defaults step in.
        if (path == u"update"_s)
            server().respondJson("PUT", "/api/settings/shop_name", 200,
                QJsonObject { { u"data"_s, ShopSettings(1, u"shop_name"_s, u"l"_s, u"ร้านใหม่"_s).toJson() } });

        SettingsProvider provider;
        run(provider.loadSettings(path == u"forced"_s));
        // The background refresh ends either keeping the list or (wrongly) storing another.
        const auto refreshed = [] {
            // Adding both endings lets the wait finish whichever one occurs; a wrongly stored list
            // then shows in the comparisons below instead of as a timeout.
            return apitest::countLinesContaining(u"server gave no settings"_s)
                + apitest::countLinesContaining(u"SettingsProvider: อัพเดท cache แล้ว"_s);
        };
        if (path == u"refresh"_s)
            QTRY_COMPARE(refreshed(), 1);
        QList<ShopSettings> expected = known;
        if (path == u"update"_s) {
            // The refresh started by the load must be over first, or it could overlap with the
            // update and its reload.
            QTRY_COMPARE(refreshed(), 1);
            QCOMPARE(run(provider.updateSetting(u"shop_name"_s, u"ร้านใหม่"_s)).value, std::optional<bool>(true));
            // The record from the PUT answer, with its label l, takes the place of the first one.
            // The others must stay as they were, as the reload brings only defaults.
            expected[0] = ShopSettings(1, u"shop_name"_s, u"l"_s, u"ร้านใหม่"_s);
        }
        // A request to the second route proves that the service went through both before giving
        // its defaults.
        QVERIFY(server().requestCount("/api/settings/shop") >= 1);
        QCOMPARE(provider.settings(), expected);
        QCOMPARE(provider.getSettingValue(u"show_pos_stock"_s), std::optional<QString>(u"enabled"_s));
        // The getter's own default is 7, so 10 can only come from the known list.
        QCOMPARE(provider.vatRate(), 10.0);
        QVERIFY(provider.isLoaded());
        QCOMPARE(StorageService::loadShopSettings(), expected);
        // An accepted update saves the list itself and may renew the stamp, so that row is left
        // out.
        if (path != u"update"_s)
            QCOMPARE(StorageService::getShopSettingsTimestamp(), storedAt);
    }

    // With nothing known the defaults are used, but not stored as if the shop had answered.
    void missingRoutesWithNothingKnown()
    {
        SettingsProvider provider;
        run(provider.loadSettings());
        QCOMPARE(provider.settings().size(), 6);
        QCOMPARE(provider.language(), u"thai"_s);
        QVERIFY(provider.isLoaded());
        // An empty store means that no later load can mistake the defaults for a list the shop
        // once gave.
        QVERIFY(StorageService::loadShopSettings().isEmpty());
    }

    // ---- Failed loads -----------------------------------------------------------------------

    void failedLoad_data()
    {
        QTest::addColumn<int>("cacheHoursAgo"); // -1: nothing stored
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("error");

        const QJsonObject down { { u"message"_s, u"server down"_s } };
        QTest::newRow("stale list of 30 hours is used") << 30 << down << u"server down"_s;
        QTest::newRow("nothing stored") << -1 << down << u"server down"_s;
        // This message is a code and is replaced by a sentence for the user; other messages, like
        // server down, are passed on word for word.
        QTest::newRow("shop not found") << 30 << QJsonObject { { u"message"_s, u"SHOP_NOT_FOUND"_s } }
                                        << u"ไม่พบข้อมูลร้านค้า กรุณาติดต่อผู้ดูแลระบบ"_s;
    }

    void failedLoad()
    {
        QFETCH(int, cacheHoursAgo);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, error);

        const QList<ShopSettings> cached = settingsOf({ { u"shop_name"_s, u"Cached"_s } });
        // A negative age leaves the store empty, so there is nothing to fall back to.
        if (cacheHoursAgo >= 0)
            storeCache(cached, cacheHoursAgo);
        server().respondJson("GET", "/api/settings", 500, answer);
        SettingsProvider provider;
        QSignalSpy changes(&provider, &SettingsProvider::changed);
        const auto out = run(provider.loadSettings());
        // The task itself completes even when the server fails. Callers learn of the failure from
        // error(), not from the result of the task.
        QVERIFY2(out.value, "loadSettings never fails");
        QCOMPARE(provider.error(), std::optional<QString>(error));
        // isLoaded() tells whether there is a list to work with, not whether the server answered:
        // a stale list counts as loaded while the error is set.
        QCOMPARE(provider.isLoaded(), cacheHoursAgo >= 0);
        QCOMPARE(provider.settings(), cacheHoursAgo >= 0 ? cached : QList<ShopSettings>());
        QVERIFY(!provider.isLoading());
        QCOMPARE(changes.count(), 2);
    }

    void unreachableServer()
    {
        // Replaces the address set by the world, and must do so before the load. Nobody listens on
        // the port, so the request fails without any HTTP answer.
        LocalModeConfig::setLocalMode(u"http://127.0.0.1:"_s + QString::number(closedPort()) + u"/api"_s, u"t"_s);
        SettingsProvider provider;
        run(provider.loadSettings());
        // The wording of a connection error is not fixed here, only that there is one to show.
        QVERIFY(provider.error());
        QVERIFY(!provider.error()->isEmpty());
        QVERIFY(!provider.isLoaded());
        QVERIFY(provider.settings().isEmpty());

        // The next load starts clean.
        LocalModeConfig::setLocalMode(server().baseUrl().toString() + u"/api"_s, u"t"_s);
        server().respondJson("GET", "/api/settings", 200, listBody(settingsOf({ { u"shop_name"_s, u"S"_s } })));
        run(provider.loadSettings());
        // A successful load has to clear the error left by the one before.
        QCOMPARE(provider.error(), std::nullopt);
        QVERIFY(provider.isLoaded());
    }

    // ---- Updates ----------------------------------------------------------------------------

    void update_data()
    {
        QTest::addColumn<ScriptedResponse>("reload");
        QTest::addColumn<QString>("expectedValue");

        // The reloaded list has no vat_rate, unlike the stored one: a successful reload replaces
        // the whole list, not just the updated record.
        const QList<ShopSettings> reloaded = settingsOf({ { u"shop_name"_s, u"From reload"_s } });
        QTest::newRow("reload succeeds") << ScriptedResponse::json(200, listBody(reloaded)) << u"From reload"_s;
        QTest::newRow("reload fails: the answer is kept")
            << ScriptedResponse::json(500, QJsonObject { { u"message"_s, u"busy"_s } }) << u"From PUT"_s;
    }

    void update()
    {
        QFETCH(ScriptedResponse, reload);
        QFETCH(QString, expectedValue);

        // An expired list and a failing server leave the holder with the old settings and an
        // error, which the update must then clear.
        storeCache(settingsOf({ { u"vat_rate"_s, u"7"_s }, { u"shop_name"_s, u"Old"_s } }), 30);
        server().respondJson("GET", "/api/settings", 500, QJsonObject { { u"message"_s, u"down"_s } });
        SettingsProvider provider;
        run(provider.loadSettings());
        QVERIFY(provider.error());

        // Scripted again for the reload that follows the PUT, in place of the failing answer the
        // load needed.
        server().respond("GET", "/api/settings", reload);
        // The delay keeps the update running long enough for isUpdating() to be seen as true.
        server().respond("PUT", "/api/settings/shop_name",
            ScriptedResponse::json(
                200, QJsonObject { { u"data"_s, ShopSettings(2, u"shop_name"_s, u"Name"_s, u"From PUT"_s).toJson() } })
                .withDelay(50));
        QSignalSpy changes(&provider, &SettingsProvider::changed);
        // The value sent is the secret, while the server answers with From PUT. The holder must
        // show the server's value, and cleanup() finds out whether the sent one was printed.
        auto out = settingstest::start(provider.updateSetting(u"shop_name"_s, kSecret));
        QVERIFY(provider.isUpdating(u"shop_name"_s));
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value, std::optional<bool>(true));
        QVERIFY(!provider.isUpdating(u"shop_name"_s));
        // The old error goes even when the reload fails, because the update itself was accepted.
        QCOMPARE(provider.error(), std::nullopt);
        QCOMPARE(provider.shopName(), expectedValue);
        // The store must follow the holder in both rows, so that the next start does not bring
        // back the old name.
        QCOMPARE(StorageService::loadShopSettings(), provider.settings());
        // The spy was attached after the load, so these two signals belong to the update alone,
        // and a failed reload adds none.
        QCOMPARE(changes.count(), 2);
    }

    void updateFailure()
    {
        server().respondJson("PUT", "/api/settings/shop_name", 403, QJsonObject { { u"message"_s, u"admin only"_s } });
        SettingsProvider provider;
        const auto out = run(provider.updateSetting(u"shop_name"_s, u"x"_s));
        // A refused update ends the task normally with false; the reason is in error().
        QCOMPARE(out.value, std::optional<bool>(false));
        QCOMPARE(provider.error(), std::optional<QString>(u"admin only"_s));
        QVERIFY(!provider.isUpdating(u"shop_name"_s));
        // The name stays in updatingSettings() after the update has ended. Use isUpdating() to ask
        // whether one is running, not the presence of the name.
        QVERIFY(provider.updatingSettings().contains(u"shop_name"_s));
        QVERIFY(apitest::hasLine(u"❌ SettingsProvider: Failed to update setting: admin only"_s));
    }

    // ---- Language -----------------------------------------------------------------------------

    void languageFollowsTheSetting()
    {
        // Declared before the provider so that it is destroyed after it, as the provider goes on
        // using it once it is attached.
        TranslationProvider translations;
        const auto provider = loadedFromCache(settingsOf({ { u"language"_s, u"english"_s } }));
        QCOMPARE(translations.currentLanguage(), u"th"_s);
        // Attaching copies the language already loaded at once, english becoming en; the load
        // before it could not reach the translations.
        provider->setTranslationProvider(&translations);
        QCOMPARE(translations.currentLanguage(), u"en"_s);

        // A failed update leaves the language alone.
        server().respondJson("PUT", "/api/settings/language", 500, QJsonObject { { u"message"_s, u"nope"_s } });
        QCOMPARE(run(provider->updateSetting(u"language"_s, u"thai"_s)).value, std::optional<bool>(false));
        QCOMPARE(translations.currentLanguage(), u"en"_s);
        QCOMPARE(provider->error(), std::optional<QString>(u"nope"_s));

        // An accepted one switches it once the server took it.
        server().respondJson("PUT", "/api/settings/language", 200,
            QJsonObject { { u"data"_s, ShopSettings(1, u"language"_s, u"l"_s, u"TH"_s).toJson() } });
        // An accepted update is followed by a reload, and the helper left this route answering
        // 503. Scripting it with the same TH makes the reload agree with the answer to the PUT.
        server().respondJson(
            "GET", "/api/settings", 200, listBody({ ShopSettings(1, u"language"_s, u"l"_s, u"TH"_s) }));
        QCOMPARE(run(provider->updateSetting(u"language"_s, u"TH"_s)).value, std::optional<bool>(true));
        QCOMPARE(translations.currentLanguage(), u"th"_s);
    }

    void languageAfterServerLoadAndRefresh()
    {
        TranslationProvider translations;
        SettingsProvider provider;
        // Attached before the first load, so here it is the load, not the attaching, that has to
        // copy the language.
        provider.setTranslationProvider(&translations);
        server().respondJson("GET", "/api/settings", 200, listBody(settingsOf({ { u"language"_s, u"en"_s } })));
        run(provider.loadSettings());
        QCOMPARE(translations.currentLanguage(), u"en"_s);

        // A cache hit copies the stored language; the refresh that changes it copies again.
        server().respondJson("GET", "/api/settings", 200, listBody(settingsOf({ { u"language"_s, u"thai"_s } })));
        run(provider.loadSettings());
        // The first load stored en, so this one is a cache hit and thai arrives only with the
        // refresh, after run() has returned. That is why the check waits.
        QTRY_COMPARE(translations.currentLanguage(), u"th"_s);
    }

    // A holder that goes away during a load leaves the request to finish on its own.
    void holderMayDieDuringALoad()
    {
        // The delay makes sure the request is still open when the provider is destroyed below.
        server().respond("GET", "/api/settings",
            ScriptedResponse::json(200, listBody(settingsOf({ { u"a"_s, u"b"_s } }))).withDelay(100));
        auto provider = std::make_unique<SettingsProvider>();
        auto out = settingstest::start(provider->loadSettings());
        provider.reset();
        // The task must run to its end and give its value although the holder is gone, so it may
        // not touch the holder's members after the answer arrives.
        QTRY_VERIFY(out->done);
        QVERIFY(out->value);
    }
};

// The tests need an event loop for the server and the timers, but no GUI, so a core application is
// enough.
QTEST_GUILESS_MAIN(TstSettingsProvider)
#include "tst_settings_provider.moc"
