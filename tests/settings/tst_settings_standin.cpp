// The settings client and holder against the stand-in shop server: the seeded catalogue through
// the typed getters, a cashier's refused write, the older server generation, and the logo round trip.
#include "../common/standin_session.h"
#include "../common/threaded_standin.h"
#include "settings_test_support.h"

#include "providers/settings/settings_provider.h"
#include "services/settings/shop_setting_service.h"
#include "services/storage/storage_service.h"
#include "standin_client.h"
#include "standin_server.h"
#include "utils/translation_provider.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using settingstest::run;

// The tests work end to end in one process. Each starts a shop of one server generation, signs in
// as a user, lets run wait for an asynchronous call and then checks the value or the failure.
class TstSettingsStandin final : public QObject
{
    Q_OBJECT

private:
    // Starts a stand-in shop, signs in as the user and points the REST client at it.
    void startShop(bool legacy, const QString &user)
    {
        standin::StandinOptions options;
        options.legacySettingsOnly = legacy;
        options.dataFolder = m_files.path();
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        // Login comes before the next two steps because it yields the token they need. The
        // password is the user's name with a fixed suffix, so a caller passes only the name.
        const QString token = m_client.login(*m_shop, user, user + u"1234"_s);
        QVERIFY(!token.isEmpty());
        // Token and address go into shared state: the services and providers that the tests create
        // take no arguments and still reach this shop.
        BaseApiService::storeToken(token);
        standintest::pointAt(*m_shop, u"demo"_s);
    }

    std::unique_ptr<settingstest::World> m_world;
    // The folder belongs to the test object, so shops started one after another share it. It is
    // declared before m_shop and is therefore destroyed after it.
    QTemporaryDir m_files;
    std::unique_ptr<standin::StandinServer> m_shop;
    StandinClient m_client;

private Q_SLOTS:
    void init() { m_world = std::make_unique<settingstest::World>(); }
    // Takes things down in the reverse order of their making, the shop before the world. In
    // oversizedLogoIsRefused m_shop is not set, and resetting an empty pointer does nothing.
    void cleanup()
    {
        m_shop.reset();
        m_world.reset();
    }

    void holderReadsTheSeededShop()
    {
        startShop(false, u"cashier"_s);
        SettingsProvider provider;
        run(provider.loadSettings());
        QVERIFY2(provider.isLoaded(), qPrintable(provider.error().value_or(QString())));
        QCOMPARE(provider.vatRate(), 7.0);
        QVERIFY(provider.priceIncludesTax());
        QCOMPARE(provider.language(), u"thai"_s);
        QCOMPARE(provider.qrCodeMode(), u"promptpay"_s);
        QCOMPARE(provider.idleScreenTime(), 30);

        // A cashier may read but not write.
        QCOMPARE(run(provider.updateSetting(u"vat_rate"_s, u"10"_s)).value, std::optional<bool>(false));
        // The refusal comes back as a value of false and not as an exception. The reason is kept
        // in error(), and the rate stays at 7, so a value the server refused is not shown.
        QVERIFY(provider.error());
        QCOMPARE(provider.vatRate(), 7.0);
    }

    void adminUpdatesAndTheLanguageFollows()
    {
        startShop(false, u"admin"_s);
        TranslationProvider translations;
        SettingsProvider provider;
        provider.setTranslationProvider(&translations);
        run(provider.loadSettings());
        // The setting holds a word and the translations hold a code: thai becomes th on loading,
        // and english becomes en after the update.
        QCOMPARE(translations.currentLanguage(), u"th"_s);
        QCOMPARE(run(provider.updateSetting(u"language"_s, u"english"_s)).value, std::optional<bool>(true));
        QCOMPARE(translations.currentLanguage(), u"en"_s);
        QCOMPARE(provider.language(), u"english"_s);
        // The accepted update is in the stored copy too, which must equal the list held in memory.
        QCOMPARE(StorageService::loadShopSettings(), provider.settings());
    }

    void olderServerGeneration()
    {
        startShop(true, u"admin"_s);
        ShopSettingService service;
        const auto all = run(service.getAllShopSettings());
        QVERIFY2(all.value, qPrintable(all.failureText()));
        QStringList names;
        for (const ShopSettings &setting : *all.value)
            names.append(setting.variableName());
        QCOMPARE(names,
            (QStringList { u"shop_name"_s, u"address"_s, u"shop_phone_number"_s, u"language"_s, u"logo_url"_s,
                u"tax_id"_s, u"points_per_unit"_s }));
        QCOMPARE(all.value->last().variableValue(), u"1"_s);

        const auto address = run(service.updateShopSettingByName(u"address"_s, u"5 Old Rd"_s));
        QVERIFY2(address.value, qPrintable(address.failureText()));
        QCOMPARE(address.value->variableValue(), u"5 Old Rd"_s);
        const auto read = run(service.getShopSettingByName(u"address"_s));
        QCOMPARE(read.value->variableValue(), u"5 Old Rd"_s);

        // The older generation does not take vat_rate, so the update must fail instead of seeming
        // to succeed.
        QVERIFY(!run(service.updateShopSettingByName(u"vat_rate"_s, u"10"_s)).value);
    }

    void logoRoundTrip()
    {
        startShop(false, u"admin"_s);
        ShopSettingService service;
        const auto uploaded
            = run(service.uploadLogo(PickedFile { u"logo.png"_s, u"/picked/logo.png"_s, QByteArray("png-bytes") }));
        QVERIFY2(uploaded.value, qPrintable(uploaded.failureText()));
        // The answer carries the stored setting; its variable_value is the address given by the
        // server, not the picked path.
        const QString address = uploaded.value->value(u"data"_s).toObject().value(u"variable_value"_s).toString();
        QVERIFY(address.startsWith(u"/uploads/"_s));
        QCOMPARE(run(service.getShopSettingByName(u"logo"_s)).value->variableValue(), address);

        const auto picture = run(service.uploadCustomerScreenImage(
            PickedFile { u"idle.jpg"_s, u"/picked/idle.jpg"_s, QByteArray("jpg-bytes") }));
        QVERIFY2(picture.value, qPrintable(picture.failureText()));
        QVERIFY(picture.value->startsWith(u"/uploads/"_s));

        QVERIFY(run(service.deleteLogo()).value);
        // A deleted logo is still a readable setting with an empty value, not a missing one. The
        // read above came before the deletion, so this also fails if deleteLogo leaves the old
        // address in the cache.
        QCOMPARE(run(service.getShopSettingByName(u"logo"_s)).value->variableValue(), QString());
    }

    // A picture over 5 MB is refused with the server's text. The large body goes to a shop on a
    // thread of its own, which reads it while the test's thread waits.
    void oversizedLogoIsRefused()
    {
        standin::StandinOptions options;
        options.dataFolder = m_files.path();
        standintest::ThreadedStandin shop(options);
        QVERIFY2(shop.isStarted(), qPrintable(shop.server().errorString()));
        const QString token = m_client.login(shop.server(), u"admin"_s, u"admin1234"_s);
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
        standintest::pointAt(shop.server(), u"demo"_s);

        ShopSettingService service;
        // 5 * 1024 * 1024 + 1 is 5,242,881 bytes, one byte over the limit, so the test sits right
        // at the edge.
        const auto refused = run(service.uploadLogo(
            PickedFile { u"logo.png"_s, u"/picked/logo.png"_s, QByteArray(5 * 1024 * 1024 + 1, 'x') }));
        QVERIFY(!refused.value);
        QCOMPARE(refused.failureText(), u"ไฟล์มีขนาดใหญ่เกิน 5 MB"_s);
    }
};

QTEST_GUILESS_MAIN(TstSettingsStandin)
#include "tst_settings_standin.moc"
