// The settings page against the in-process stand-in shop (and a scripted server where an exact
// answer is needed): loading and filling, the language switch, the VAT card, the logo upload,
// a manager's save, a failed save and "try again", the role-guarded cards, the Telegram secret staying out of the
// console, the customer display card and its message to the display's window.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "auth_test_support.h"

#include "core/app_scope.h"
#include "core/window_messenger.h"
#include "icons/custom_icons.h"
#include "models/settings/customer_screen_config.h"
#include "models/settings/telegram_config.h"
#include "providers/login/auth_provider.h"
#include "providers/sales/sale_receipt.h"
#include "providers/settings/settings_provider.h"
#include "screens/settings/database_management_screen.h"
#include "screens/settings/settings_customer_display_card.h"
#include "screens/settings/settings_data_management_card.h"
#include "screens/settings/settings_feature_switch_card.h"
#include "screens/settings/settings_language_card.h"
#include "screens/settings/settings_logo_card.h"
#include "screens/settings/settings_picture_view.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_telegram_card.h"
#include "screens/settings/settings_text_card.h"
#include "screens/settings/settings_vat_card.h"
#include "scripted_http_server.h"
#include "standin_server.h"
#include "theme/app_theme.h"
#include "utils/app_translations.h"
#include "utils/translation_provider.h"
#include "wait_for.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/page_scaffold.h"
#include "widgets/toggle_switch.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using Kind = core::SnackBarHost::Kind;

namespace {

const QString kShop = u"demo"_s;

// Builds a real 64 x 48 picture in memory, so the upload tests need no file on disk. Its bytes
// decode, which is what brings a picture view to its Shown state; the filler bytes in
// logoPickSizeLimit do not decode and end in Failed.
QByteArray pngBytes()
{
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(QColor(0x21, 0x96, 0xF3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Expected Thai wording comes from the translation table instead of being typed into each test, so
// a reworded entry does not break them. Some entries carry a {field} placeholder, which the caller
// replaces before comparing.
QString th(const QString &key)
{
    return AppTranslations::translate(key, u"th"_s);
}

// Matches on part of a line. The Telegram test uses the result in two ways: the number of hits
// shows how often something was logged, and an empty list shows that a text was never logged.
QStringList linesContaining(const QString &text)
{
    QStringList found;
    // std::as_const keeps the range loop from detaching, and so copying, the shared list of
    // captured lines.
    for (const QString &line : std::as_const(apitest::capturedLines())) {
        if (line.contains(text))
            found.append(line);
    }
    return found;
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, and again for each data row, so no
// test sees another's device, shop or providers. A test first fills m_scope, through signIn or by
// calling makeScope itself, and then calls openPage, which dereferences that scope. After that it
// works the page's widgets by object name and compares the result with what the providers, the
// captured console lines, the server or the recorded window messages say.
class TstSettingsScreen final : public QObject
{
    Q_OBJECT

private:
    // A device, the application-wide holders the page needs and a window to host it.
    void makeScope()
    {
        m_scope = std::make_unique<core::AppScope>();
        m_scope->registerFactory<TranslationProvider>(
            u"TranslationProvider"_s, [](core::AppScope &) { return std::make_unique<TranslationProvider>(); });
        m_scope->registerFactory<AuthProvider>(
            u"AuthProvider"_s, [](core::AppScope &) { return std::make_unique<AuthProvider>(); });
        // The settings provider is handed the translation provider from the same scope. That link
        // is what lets a saved language setting change the language the page reads, as
        // englishRelabelsThePage checks through translations().
        m_scope->registerFactory<SettingsProvider>(u"SettingsProvider"_s, [](core::AppScope &scope) {
            auto settings = std::make_unique<SettingsProvider>();
            settings->setTranslationProvider(&scope.get<TranslationProvider>());
            return settings;
        });
    }

    // Starts the stand-in shop and signs in as `user` (password: the name and "1234").
    void signIn(const QString &user)
    {
        // The shop is started and the device pointed at it before the scope exists, so the
        // providers made afterwards talk to the right address from their first request.
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, kShop), qPrintable(m_shop->errorString()));
        makeScope();
        const auto login = authtest::run(auth().login(kShop, user, user + u"1234"_s));
        // A login that returned no value counts as refused. The failure text is the provider's own
        // error, or "no answer" when it has none.
        QVERIFY2(login.value.value_or(false), qPrintable(auth().error().value_or(u"no answer"_s)));
    }

    // Opens the page and waits until its column shows.
    void openPage(QSize size = QSize(1280, 900))
    {
        // A new host replaces the one before it. The snack bars belong to this host, so snacks()
        // may be used only after openPage has run.
        m_host = std::make_unique<screentest::ScreenHost>(size);
        m_screen = new SettingsScreen(*m_scope, nullptr);
        m_host->show(m_screen, u"/settings"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->body(), SettingsScreen::Body::Column, 10000);
        // The column being on show is not enough: the load must also have ended, or a late answer
        // could refill a card after the test has typed into it.
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->isLoadedFlag() && !settings().isLoading(), 10000);
    }

    AuthProvider &auth() { return m_scope->get<AuthProvider>(); }
    SettingsProvider &settings() { return m_scope->get<SettingsProvider>(); }
    TranslationProvider &translations() { return m_scope->get<TranslationProvider>(); }
    core::SnackBarHost &snacks() { return *m_host->snackBars; }

    // Reads the value held by the settings provider on the client side. It does not ask the
    // server; managerSaves queries the shop's database for that.
    std::optional<QString> stored(const QString &name) { return settings().getSettingValue(name); }

    // Waits for a snack bar with exactly this text.
    bool snackShows(const QString &text, int timeoutMs = 10000)
    {
        // Runs the event loop while it waits, so requests and timers go on. A timeout gives false
        // instead of failing the test, which is why callers wrap the call in QVERIFY. The text
        // must match in full, so a snack bar with another message does not end the wait.
        return QTest::qWaitFor([&] { return snacks().isShowing() && snacks().currentText() == text; }, timeoutMs);
    }

    // The order of these members matters: C++ destroys them from last to first, so the host goes
    // before the scope, the scope before the shop and the shop before the device. cleanup resets
    // them in the same order.
    std::unique_ptr<authtest::DeviceWorld> m_world;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<screentest::ScreenHost> m_host;
    // A QPointer turns null when the widget is deleted, so it does not dangle once the host has
    // dropped the page.
    QPointer<SettingsScreen> m_screen;

private Q_SLOTS:
    // The look belongs to the application, so it is applied once, before the first init.
    void initTestCase() { screentest::applyLook(); }

    void init()
    {
        // A new device for each run, so that a login or local mode stored by one test does not
        // reach the next.
        m_world = std::make_unique<authtest::DeviceWorld>();
        QVERIFY(m_world->folder.isValid());
        // The picker's prepared answer and the messenger's delivery and record are static and
        // outlive a test, so they are put back by hand. An empty delivery function stands for a
        // display window that is not open.
        PicturePicker::clearNextAnswer();
        core::WindowMessenger::setDelivery({});
        core::WindowMessenger::clearSentMessages();
    }

    // QNetworkAccessManager is the parent of the replies it creates, and a reply stays its child
    // until it is deleted. An empty list of children therefore means that no request is still
    // running or waiting to be deleted.
    void cleanup()
    {
        // Let detached saves and fetches end before their holders go.
        QVERIFY(testsupport::waitFor(
            [] { return BaseApiService::networkManager().findChildren<QNetworkReply *>().isEmpty(); }));
        // Users go before what they use: the page holds on to the scope's providers, the providers
        // talk to the shop, and the device's folder goes last.
        m_host.reset();
        m_scope.reset();
        m_shop.reset();
        m_world.reset();
        // The display test installs a function that refers to a list local to that test. It must
        // not stay in place for the next one.
        core::WindowMessenger::setDelivery({});
    }

    // Follows one scope through three steps: a first load that fills the cards, a second page that
    // finds the settings already there, and a click that leaves for another page.
    void loadsAndFillsInOrder()
    {
        signIn(u"admin"_s);
        openPage(QSize(1280, 4200));
        // This line marks the first-load branch. Its counterpart is the reuse line expected
        // further down, when the page is opened again on the same scope.
        QVERIFY(apitest::hasLine(u"🔧 Settings Screen: โหลด settings ครั้งแรก"_s));

        QVERIFY(testseam::named<PageScaffold>(m_screen, u"settingsScaffold"_s));
        QCOMPARE(testseam::named<PageScaffold>(m_screen, u"settingsScaffold"_s)->title(), th(u"settings"_s));
        QVERIFY(testseam::named<QToolButton>(m_screen, u"settingsMenuButton"_s));
        QCOMPARE(testseam::named<QToolButton>(m_screen, u"settingsMenuButton"_s)->toolTip(), u"เมนูทั้งหมด"_s);
        QVERIFY(testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s));
        QCOMPARE(testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s)->text(), u"ร้านเดโม"_s);
        QVERIFY(testseam::named<SettingsTextCard>(m_screen, u"tax_idCard"_s));
        QCOMPARE(testseam::named<SettingsTextCard>(m_screen, u"tax_idCard"_s)->text(), u"0105551234567"_s);
        QVERIFY(testseam::named<SettingsTextCard>(m_screen, u"scale_prefixCard"_s));
        QCOMPARE(testseam::named<SettingsTextCard>(m_screen, u"scale_prefixCard"_s)->text(), u"21"_s);
        // The server keeps the address as "address": the page's address card shows it all the same.
        QVERIFY(testseam::named<SettingsTextCard>(m_screen, u"shop_addressCard"_s));
        QCOMPARE(
            testseam::named<SettingsTextCard>(m_screen, u"shop_addressCard"_s)->text(), u"99 ถนนสุขุมวิท กรุงเทพฯ 10110"_s);
        QVERIFY(testseam::named<QLineEdit>(m_screen, u"vat_rateEntry"_s));
        QCOMPARE(testseam::named<QLineEdit>(m_screen, u"vat_rateEntry"_s)->text(), u"7"_s);
        QVERIFY(testseam::named<QRadioButton>(m_screen, u"priceIncludesTaxRow"_s)->isChecked());
        QVERIFY(testseam::named<SettingsLanguageCard>(m_screen, u"languageCard"_s));
        QCOMPARE(testseam::named<SettingsLanguageCard>(m_screen, u"languageCard"_s)->selectedLanguage(),
            std::optional<QString>(u"thai"_s));
        QVERIFY(testseam::named<QLineEdit>(m_screen, u"idleTimeEntry"_s));
        QCOMPARE(testseam::named<QLineEdit>(m_screen, u"idleTimeEntry"_s)->text(), u"30"_s);
        QVERIFY(testseam::named<QLineEdit>(m_screen, u"telegramTokenEntry"_s));
        QCOMPARE(testseam::named<QLineEdit>(m_screen, u"telegramTokenEntry"_s)->text(), QString());
        // Password echo keeps a typed token from being readable on the screen, just as the masked
        // log line keeps it out of the console.
        QCOMPARE(testseam::named<QLineEdit>(m_screen, u"telegramTokenEntry"_s)->echoMode(), QLineEdit::Password);
        QVERIFY(testseam::named<ToggleSwitch>(m_screen, u"instant_stock_modeSwitch"_s)->isChecked());
        QVERIFY(testseam::named<ToggleSwitch>(m_screen, u"cafe_modeSwitch"_s));
        QVERIFY(!testseam::named<ToggleSwitch>(m_screen, u"cafe_modeSwitch"_s)->isChecked());

        // front_qr_payment and show_pos_stock are off: their dependants are left out.
        const QStringList expected { u"shop_nameCard"_s, u"shop_addressCard"_s, u"shop_phone_numberCard"_s,
            u"languageCard"_s, u"logoCard"_s, u"tax_idCard"_s, u"pointsPerUnitCard"_s, u"vatCard"_s,
            u"front_qr_paymentCard"_s, u"worker_modeCard"_s, u"show_pos_stockCard"_s, u"cafe_modeCard"_s,
            u"show_bomCard"_s, u"cart_check_promotion_productCard"_s, u"instant_stock_modeCard"_s, u"telegramCard"_s,
            u"log_dubiousCard"_s, u"use_quotationCard"_s, u"customerDisplayCard"_s, u"camera_rtsp_urlCard"_s,
            u"scale_prefixCard"_s, u"label_scale_ipCard"_s, u"dataManagementCard"_s };
        // Comparing whole lists checks order and number as well as presence, so a card that is
        // added, moved or hidden by default must be changed here too. For example,
        // enable_qr_printCard is missing because front_qr_payment is off;
        // dependentSwitchAppearsAndSaves switches it on and sees the card appear.
        QCOMPARE(m_screen->shownCards(), expected);
        // The logo has its own request, apart from the settings list, and may be answered later,
        // hence the retry. An empty optional means the shop has no logo.
        QTRY_COMPARE(
            testseam::named<SettingsLogoCard>(m_screen, u"logoCard"_s)->logoAddress(), std::optional<QString>());
        m_host->screenshot(u"settings_frame"_s);

        // Opening the page again reuses the holder's list.
        apitest::capturedLines().clear();
        // The captured lines were cleared just before, so the reuse line can come only from this
        // second page. It is built on the same scope and so meets a provider that is already
        // filled.
        auto *again = new SettingsScreen(*m_scope, nullptr);
        m_host->show(again, u"/settings"_s);
        const QString reuse = u"✅ Settings Screen: ใช้ settings ที่โหลดไว้แล้ว ("_s
            + QString::number(settings().settings().size()) + u" items)"_s;
        QTRY_VERIFY(apitest::hasLine(reuse));
        QVERIFY(testseam::named<SettingsTextCard>(again, u"shop_nameCard"_s));
        QCOMPARE(testseam::named<SettingsTextCard>(again, u"shop_nameCard"_s)->text(), u"ร้านเดโม"_s);

        // The data management card opens the database page.
        QVERIFY(testseam::named<SettingsDataManagementCard>(again, u"dataManagementCard"_s));
        QTest::mouseClick(testseam::named<SettingsDataManagementCard>(again, u"dataManagementCard"_s), Qt::LeftButton);
        // The cast gives null for a page of another type, so the check is repeated until the host
        // has really changed pages.
        QTRY_VERIFY(qobject_cast<DatabaseManagementScreen *>(m_host->page()));
    }

    void textCardTrimsAndRefusesBlank()
    {
        signIn(u"admin"_s);
        openPage();
        SettingsTextCard *card = testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s);
        QVERIFY(card);
        auto *entry = testseam::named<QLineEdit>(card, u"shop_nameEntry"_s);
        QVERIFY(entry);
        // Three spaces trim to nothing, so the save is refused on the spot. The error can be
        // compared straight after the click because no request is involved.
        entry->setText(u"   "_s);
        QTest::mouseClick(card->findChild<QPushButton *>(u"shop_nameSave"_s), Qt::LeftButton);
        // The refusal names the field by its translated label, while the success message further
        // down names it by its raw key, shop_name.
        QCOMPARE(card->errorText(), th(u"field_required"_s).replace(u"{field}"_s, th(u"shop_name"_s)));
        QCOMPARE(stored(u"shop_name"_s), std::optional<QString>(u"ร้านเดโม"_s));

        entry->setText(u"  ร้านใหม่  "_s);
        QTest::mouseClick(card->findChild<QPushButton *>(u"shop_nameSave"_s), Qt::LeftButton);
        QVERIFY(snackShows(th(u"save_success"_s).replace(u"{field}"_s, u"shop_name"_s)));
        QCOMPARE(snacks().currentKind(), Kind::Success);
        // Only the spaces at both ends are gone; the stored name is what stood between them.
        QCOMPARE(stored(u"shop_name"_s), std::optional<QString>(u"ร้านใหม่"_s));
    }

    // The receipt prints "address" before "shop_address": the card edits the one it prints, while
    // its message names the card's own setting.
    void anEditedAddressReachesTheReceipt()
    {
        signIn(u"admin"_s);
        openPage();
        SettingsTextCard *card = testseam::named<SettingsTextCard>(m_screen, u"shop_addressCard"_s);
        card->setText(u"7 ถนนพระราม 9"_s);
        QTest::mouseClick(card->findChild<QPushButton *>(u"shop_addressSave"_s), Qt::LeftButton);
        QVERIFY(snackShows(u"บันทึก shop_address สำเร็จ"_s));
        QCOMPARE(stored(u"address"_s), std::optional<QString>(u"7 ถนนพระราม 9"_s));
        // An empty sale is enough, because the address comes from the settings. The receipt is
        // built from the same provider the card saved into, so this covers the way from the entry
        // to the print.
        const ReceiptContent receipt = SaleReceipt::build(Sale(), settings(), QDateTime::currentDateTime());
        QCOMPARE(receipt.shopAddress, std::optional<QString>(u"7 ถนนพระราม 9"_s));
    }

    void englishRelabelsThePage()
    {
        signIn(u"admin"_s);
        openPage();
        QCOMPARE(translations().currentLanguage(), u"th"_s);
        QComboBox *selector = testseam::named<QComboBox>(m_screen, u"languageSelector"_s);
        // setCurrentIndex does not send activated, which QComboBox keeps for a choice made by the
        // user, so the signal is sent by hand. Index 1 is English.
        selector->setCurrentIndex(1);
        Q_EMIT selector->activated(1);
        QVERIFY(testseam::named<SettingsLanguageCard>(m_screen, u"languageCard"_s));
        // The card already reports the new choice here, before its save button has been clicked.
        QCOMPARE(testseam::named<SettingsLanguageCard>(m_screen, u"languageCard"_s)->selectedLanguage(),
            std::optional<QString>(u"english"_s));
        QTest::mouseClick(testseam::named<SettingsLanguageCard>(m_screen, u"languageCard"_s)
                              ->findChild<QPushButton *>(u"languageSave"_s),
            Qt::LeftButton);

        // The message is expected in English although the page was Thai when save was clicked: the
        // language has to change before the success text is translated.
        const QString success
            = AppTranslations::translate(u"save_success"_s, u"en"_s).replace(u"{field}"_s, u"language"_s);
        QVERIFY(snackShows(success));
        QCOMPARE(translations().currentLanguage(), u"en"_s);
        QCOMPARE(stored(u"language"_s), std::optional<QString>(u"english"_s));
        QVERIFY(testseam::named<PageScaffold>(m_screen, u"settingsScaffold"_s));
        QCOMPARE(testseam::named<PageScaffold>(m_screen, u"settingsScaffold"_s)->title(),
            AppTranslations::translate(u"settings"_s, u"en"_s));
        QCOMPARE(m_screen->findChild<QLabel *>(u"settingsHeading"_s)->text(),
            AppTranslations::translate(u"shop_settings"_s, u"en"_s));
        QVERIFY(testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s));
        QCOMPARE(testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s)->labelText(),
            AppTranslations::translate(u"shop_name"_s, u"en"_s));
        // Guards the comparison above: if the table held the same text for both languages, that
        // one would pass without any relabelling.
        QVERIFY(testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s)->labelText() != th(u"shop_name"_s));
    }

    // The rows separate two checks. The filter looks at the form while typing: 7.255 becomes 7.25
    // and abc becomes nothing. The range is judged on save: 100 is accepted, while 100.01 passes
    // the filter unchanged and is then refused.
    void vatRateTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("errorKey"); // empty: accepted
        QTest::newRow("two decimals") << u"7.25"_s << u"7.25"_s << QString();
        QTest::newRow("third decimal dropped") << u"7.255"_s << u"7.25"_s << QString();
        QTest::newRow("letters leave nothing") << u"abc"_s << QString() << u"vat_rate_required"_s;
        QTest::newRow("hundred") << u"100"_s << u"100"_s << QString();
        QTest::newRow("above hundred") << u"100.01"_s << u"100.01"_s << u"vat_rate_range"_s;
    }

    void vatRateTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, errorKey);
        // The filter is first called on the whole text and later reached key by key through the
        // entry. Both ways must give the same result, so 7.255 typed one character at a time also
        // stops at 7.25.
        QCOMPARE(SettingsVatCard::filterRate(typed), kept);

        signIn(u"admin"_s);
        openPage();
        QLineEdit *rate = testseam::named<QLineEdit>(m_screen, u"vat_rateEntry"_s);
        // The entry starts with the stored rate of 7; without clearing it, the typed digits would
        // be added to that.
        rate->clear();
        rate->setFocus();
        QTest::keyClicks(rate, typed);
        QCOMPARE(rate->text(), kept);
        QVERIFY(testseam::named<SettingsVatCard>(m_screen, u"vatCard"_s));
        QTest::mouseClick(
            testseam::named<SettingsVatCard>(m_screen, u"vatCard"_s)->findChild<QPushButton *>(u"vatSave"_s),
            Qt::LeftButton);
        // The refused rows end here, since no save follows and waiting for a success message would
        // run into the timeout.
        if (!errorKey.isEmpty()) {
            QCOMPARE(testseam::named<SettingsVatCard>(m_screen, u"vatCard"_s)->errorText(), th(errorKey));
            return;
        }
        QVERIFY(testseam::named<SettingsVatCard>(m_screen, u"vatCard"_s)->errorText().isEmpty());
        // Two updates, the choice first, then the rate.
        QVERIFY(snackShows(th(u"save_success"_s).replace(u"{field}"_s, u"vat_rate"_s)));
        QCOMPARE(settings().vatRate(), kept.toDouble());
    }

    void vatChoiceAndRateSaved()
    {
        signIn(u"admin"_s);
        openPage();
        QVERIFY(testseam::named<QRadioButton>(m_screen, u"priceExcludesTaxRow"_s));
        testseam::named<QRadioButton>(m_screen, u"priceExcludesTaxRow"_s)->click();
        QVERIFY(testseam::named<SettingsVatCard>(m_screen, u"vatCard"_s));
        QCOMPARE(
            testseam::named<SettingsVatCard>(m_screen, u"vatCard"_s)->priceIncludesTax(), std::optional<bool>(false));
        QVERIFY(testseam::named<QLineEdit>(m_screen, u"vat_rateEntry"_s));
        // Must differ from the stored 7, or the wait below would be over before anything had been
        // saved.
        testseam::named<QLineEdit>(m_screen, u"vat_rateEntry"_s)->setText(u"10"_s);
        QTest::mouseClick(
            testseam::named<SettingsVatCard>(m_screen, u"vatCard"_s)->findChild<QPushButton *>(u"vatSave"_s),
            Qt::LeftButton);
        // The choice is sent before the rate, so once the rate reads 10 the choice has been saved
        // as well. That is why the next two checks need no wait of their own.
        QTRY_COMPARE_WITH_TIMEOUT(settings().vatRate(), 10.0, 10000);
        QVERIFY(!settings().priceIncludesTax());
        QCOMPARE(stored(u"price_includes_tax"_s), std::optional<QString>(u"false"_s));
    }

    // The limit is 5 x 1024 x 1024 = 5242880 bytes and is inclusive: exactly that many are kept,
    // one more is refused.
    void logoPickSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("exactly 5 MiB") << qint64(5242880) << true;
        QTest::newRow("one byte more") << qint64(5242881) << false;
    }

    void logoPickSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, kept);
        signIn(u"admin"_s);
        openPage();
        // The prepared answer takes the place of the file dialog, so it must be set before the
        // click that asks for a picture. The content is plain filler, because the card judges the
        // size and not whether the bytes form a picture.
        PicturePicker::setNextAnswer(PickedPicture::fromBytes(u"big.png"_s, QByteArray(size, 'x')));
        QVERIFY(testseam::named<SettingsLogoCard>(m_screen, u"logoCard"_s));
        QTest::mouseClick(
            testseam::named<SettingsLogoCard>(m_screen, u"logoCard"_s)->findChild<QPushButton *>(u"logoSelect"_s),
            Qt::LeftButton);
        // Shows which limits the card passed to the picker: 1024 wide for a logo, against 1920 for
        // the customer display's idle picture.
        QCOMPARE(PicturePicker::lastLimits().maxWidth, 1024);
        if (kept) {
            QTRY_VERIFY(testseam::named<SettingsLogoCard>(m_screen, u"logoCard"_s)->isNewLogoWaiting());
            // Not a picture: the preview falls back to its icon.
            QVERIFY(testseam::named<SettingsPictureView>(m_screen, u"logoPicture"_s));
            QCOMPARE(testseam::named<SettingsPictureView>(m_screen, u"logoPicture"_s)->state(),
                SettingsPictureView::State::Failed);
        } else {
            QVERIFY(snackShows(th(u"file_size_too_large"_s)));
            QCOMPARE(snacks().currentKind(), Kind::Error);
            QVERIFY(!testseam::named<SettingsLogoCard>(m_screen, u"logoCard"_s)->isNewLogoWaiting());
        }
    }

    void logoUploadShowsTheStoredPicture()
    {
        signIn(u"admin"_s);
        openPage();
        SettingsLogoCard *card = testseam::named<SettingsLogoCard>(m_screen, u"logoCard"_s);
        // isVisibleTo(card) asks whether the widget would show if the card did. It therefore does
        // not depend on whether the window or the parents above the card are on show.
        QVERIFY(card->findChild<QWidget *>(u"noLogoBox"_s)->isVisibleTo(card));
        QVERIFY(!card->findChild<QPushButton *>(u"logoDelete"_s)->isVisibleTo(card));

        PicturePicker::setNextAnswer(PickedPicture::fromBytes(u"logo.png"_s, pngBytes()));
        QTest::mouseClick(card->findChild<QPushButton *>(u"logoSelect"_s), Qt::LeftButton);
        QTRY_VERIFY(card->isNewLogoWaiting());
        QVERIFY(testseam::named<SettingsPictureView>(card, u"logoPicture"_s));
        QCOMPARE(
            testseam::named<SettingsPictureView>(card, u"logoPicture"_s)->state(), SettingsPictureView::State::Shown);
        QVERIFY(card->findChild<QPushButton *>(u"logoCancel"_s)->isVisibleTo(card));

        QTest::mouseClick(card->findChild<QPushButton *>(u"logoSave"_s), Qt::LeftButton);
        QVERIFY(snackShows(th(u"logo_upload_success"_s)));
        // The server answers with a path and not a full address. The view puts the server's
        // address in front of it, which is why the later check compares only the end.
        QVERIFY(card->logoAddress().value_or(QString()).startsWith(u"/uploads/"_s));
        // A successful upload drops the waiting pick, so what the card shows from here on comes
        // from the server.
        QVERIFY(!card->isNewLogoWaiting());
        QVERIFY(!card->isBusy());
        // The card now shows the picture fetched from the server, with the delete button.
        QTRY_COMPARE_WITH_TIMEOUT(testseam::named<SettingsPictureView>(card, u"logoPicture"_s)->state(),
            SettingsPictureView::State::Shown, 10000);
        QVERIFY(testseam::named<SettingsPictureView>(card, u"logoPicture"_s)->address().endsWith(*card->logoAddress()));
        QVERIFY(card->findChild<QPushButton *>(u"logoDelete"_s)->isVisibleTo(card));
    }

    // Uses a scripted server because the exact refusal text matters. There is no sign-in: the test
    // sets the device's local mode itself and makes the scope directly.
    void logoRefusalShowsTheServersWords()
    {
        testsupport::ScriptedHttpServer server;
        // Must come before makeScope and openPage, since the page starts loading from this address
        // as soon as it opens.
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"test"_s);
        server.respondJson(
            "GET", "/api/settings", 200, QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonArray {} } });
        // A 404 here means that there is no logo yet and must not keep the page from showing its
        // column.
        server.respondJson("GET", "/api/settings/logo", 404, QJsonObject { { u"success"_s, false } });
        // The refusal arrives with status 200 and success set to false, so the card has to read
        // the body; the status alone would look like a finished upload.
        server.respondJson("PUT", "/api/settings/logo", 200,
            QJsonObject { { u"success"_s, false }, { u"message"_s, u"ร้านนี้ไม่อนุญาตให้เปลี่ยนโลโก้"_s } });
        makeScope();
        openPage();

        SettingsLogoCard *card = testseam::named<SettingsLogoCard>(m_screen, u"logoCard"_s);
        PicturePicker::setNextAnswer(PickedPicture::fromBytes(u"logo.png"_s, pngBytes()));
        QTest::mouseClick(card->findChild<QPushButton *>(u"logoSelect"_s), Qt::LeftButton);
        QTRY_VERIFY(card->isNewLogoWaiting());
        QTest::mouseClick(card->findChild<QPushButton *>(u"logoSave"_s), Qt::LeftButton);
        QVERIFY(snackShows(th(u"error"_s) + u": ร้านนี้ไม่อนุญาตให้เปลี่ยนโลโก้"_s));
        QCOMPARE(snacks().currentKind(), Kind::Error);
        // The pick waits for another try or a cancel.
        QVERIFY(card->isNewLogoWaiting());
        QVERIFY(!card->isBusy());
        QVERIFY(card->findChild<QPushButton *>(u"logoSave"_s)->isEnabled());
        // Exactly one request: a refused upload is not sent again without a new click.
        QCOMPARE(server.requestCount("PUT", "/api/settings/logo"), 1);
    }

    // The page is the manager's too, and so are its saves.
    void managerSaves()
    {
        signIn(u"manager"_s);
        openPage();
        QVERIFY(testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s));
        testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s)->setText(u"ร้านผู้จัดการ"_s);
        QTest::mouseClick(m_screen->findChild<QPushButton *>(u"shop_nameSave"_s), Qt::LeftButton);
        QVERIFY(snackShows(th(u"save_success"_s).replace(u"{field}"_s, u"shop_name"_s)));
        QCOMPARE(snacks().currentKind(), Kind::Success);
        QVERIFY(!settings().error());
        // Asks the shop's own database, because the provider's value alone would not show that the
        // server accepted a manager's save.
        QSqlQuery query(m_shop->database());
        QVERIFY(query.exec(u"SELECT variable_value FROM shop_settings WHERE variable_name = 'shop_name'"_s));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), u"ร้านผู้จัดการ"_s);
    }

    void failedSaveThenTryAgainClearsTheError()
    {
        // The page itself lets anyone save its text cards; the stand-in refuses a cashier's save.
        signIn(u"cashier"_s);
        openPage();
        QVERIFY(!m_screen->shownCards().contains(u"dataManagementCard"_s));

        QVERIFY(testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s));
        testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s)->setText(u"ร้านพนักงาน"_s);
        QTest::mouseClick(m_screen->findChild<QPushButton *>(u"shop_nameSave"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(settings().error().has_value(), 10000);
        // Copied at once, because the error is compared with two texts here and is cleared by the
        // new attempt below.
        const QString error = *settings().error();
        QVERIFY(snackShows(th(u"error"_s) + u": "_s + error));
        QCOMPARE(snacks().currentKind(), Kind::Error);
        // One failed save puts the failure body in place of the whole column, not just a message
        // on the card.
        QCOMPARE(m_screen->body(), SettingsScreen::Body::Failure);
        QCOMPARE(m_screen->failureText(), th(u"error"_s) + u": "_s + error);

        QVERIFY(testseam::named<QPushButton>(m_screen, u"settingsTryAgain"_s));
        QTest::mouseClick(testseam::named<QPushButton>(m_screen, u"settingsTryAgain"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->body(), SettingsScreen::Body::Column, 10000);
        QVERIFY(!settings().error());
        // The refused name is gone: trying again loads the settings anew, and the card shows the
        // server's value instead of the text typed before.
        QCOMPARE(testseam::named<SettingsTextCard>(m_screen, u"shop_nameCard"_s)->text(), u"ร้านเดโม"_s);
    }

    // Two rules that do not coincide: admin and manager may edit the guarded cards, but the data
    // management card is shown to the admin alone. The manager row tells them apart.
    void rolesGuardTheCards_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("dataCard");
        QTest::newRow("admin") << u"admin"_s << true << true;
        QTest::newRow("manager") << u"manager"_s << true << false;
        QTest::newRow("cashier") << u"cashier"_s << false << false;
    }

    void rolesGuardTheCards()
    {
        QFETCH(QString, user);
        QFETCH(bool, canEdit);
        QFETCH(bool, dataCard);
        signIn(user);
        openPage();
        QCOMPARE(m_screen->shownCards().contains(u"dataManagementCard"_s), dataCard);
        QVERIFY(testseam::named<ToggleSwitch>(m_screen, u"cafe_modeSwitch"_s));
        QCOMPARE(testseam::named<ToggleSwitch>(m_screen, u"cafe_modeSwitch"_s)->isEnabled(), canEdit);
        SettingsTelegramCard *telegram = testseam::named<SettingsTelegramCard>(m_screen, u"telegramCard"_s);
        QVERIFY(testseam::named<QLineEdit>(telegram, u"telegramTokenEntry"_s));
        QCOMPARE(testseam::named<QLineEdit>(telegram, u"telegramTokenEntry"_s)->isEnabled(), canEdit);
        QVERIFY(testseam::named<QLineEdit>(telegram, u"telegramChatIdEntry"_s));
        QCOMPARE(testseam::named<QLineEdit>(telegram, u"telegramChatIdEntry"_s)->isEnabled(), canEdit);
        QVERIFY(testseam::named<QPushButton>(telegram, u"telegramSave"_s));
        QCOMPARE(testseam::named<QPushButton>(telegram, u"telegramSave"_s)->isEnabled(), canEdit);
        QVERIFY(testseam::named<QWidget>(telegram, u"telegramLockNotice"_s));
        // The notice is the opposite of the right to edit, so a user sees either working controls
        // or the reason they are locked.
        QCOMPARE(testseam::named<QWidget>(telegram, u"telegramLockNotice"_s)->isVisibleTo(telegram), !canEdit);
        SettingsCustomerDisplayCard *display
            = testseam::named<SettingsCustomerDisplayCard>(m_screen, u"customerDisplayCard"_s);
        QVERIFY(testseam::named<QPushButton>(display, u"customerDisplaySave"_s));
        QCOMPARE(testseam::named<QPushButton>(display, u"customerDisplaySave"_s)->isEnabled(), canEdit);
        QVERIFY(testseam::named<QPushButton>(display, u"idlePictureSelect"_s));
        QCOMPARE(testseam::named<QPushButton>(display, u"idlePictureSelect"_s)->isEnabled(), canEdit);
        QVERIFY(testseam::named<QWidget>(display, u"customerDisplayRoleNotice"_s));
        QCOMPARE(testseam::named<QWidget>(display, u"customerDisplayRoleNotice"_s)->isVisibleTo(display), !canEdit);
        // The plain text cards have no role test.
        QVERIFY(testseam::named<QLineEdit>(m_screen, u"shop_nameEntry"_s)->isEnabled());
    }

    void dependentSwitchAppearsAndSaves()
    {
        signIn(u"admin"_s);
        openPage();
        SettingsFeatureSwitchCard *front
            = testseam::named<SettingsFeatureSwitchCard>(m_screen, u"front_qr_paymentCard"_s);
        SettingsFeatureSwitchCard *print
            = testseam::named<SettingsFeatureSwitchCard>(m_screen, u"enable_qr_printCard"_s);
        // The dependent card is created with the page and merely hidden, so it can be found by
        // name before it is on show.
        QVERIFY(!print->isVisibleTo(m_screen));
        QVERIFY(testseam::named<ToggleSwitch>(front, u"front_qr_paymentSwitch"_s));
        QTest::mouseClick(testseam::named<ToggleSwitch>(front, u"front_qr_paymentSwitch"_s), Qt::LeftButton);
        // The switch, its text and the dependent card change at the click, before the server has
        // answered; the stored value is waited for further down.
        QVERIFY(front->isOn());
        QCOMPARE(front->stateLine(), u"✅ แสดง QR code สำหรับชำระเงินบนหน้าจอฝั่งคนขาย"_s);
        QVERIFY(print->isVisibleTo(m_screen));
        // Turning on the parent switch reveals the dependent one but does not turn it on.
        QVERIFY(!print->isOn());
        // This switch is stored as the word "enabled", unlike price_includes_tax, which is stored
        // as "true" or "false" text.
        QTRY_COMPARE_WITH_TIMEOUT(stored(u"front_qr_payment"_s), std::optional<QString>(u"enabled"_s), 10000);
        QVERIFY(snackShows(th(u"save_success"_s).replace(u"{field}"_s, u"front_qr_payment"_s)));
    }

    void telegramTokenNeverReachesTheConsole()
    {
        signIn(u"admin"_s);
        openPage();
        SettingsTelegramCard *card = testseam::named<SettingsTelegramCard>(m_screen, u"telegramCard"_s);
        const QString secret = u"SECRETpartOfTheBotToken"_s;
        const QString token = u"123456789:"_s + secret;

        QVERIFY(testseam::named<QLineEdit>(card, u"telegramTokenEntry"_s));
        // The same token without its colon, so the form check refuses it and nothing is sent.
        testseam::named<QLineEdit>(card, u"telegramTokenEntry"_s)->setText(u"123456789"_s + secret);
        QVERIFY(testseam::named<QLineEdit>(card, u"telegramChatIdEntry"_s));
        testseam::named<QLineEdit>(card, u"telegramChatIdEntry"_s)->setText(u"-1001234567890"_s);
        QVERIFY(testseam::named<QPushButton>(card, u"telegramSave"_s));
        QTest::mouseClick(testseam::named<QPushButton>(card, u"telegramSave"_s), Qt::LeftButton);
        QCOMPARE(card->tokenError(), u"Bot Token ต้องมีรูปแบบ: 123456:ABC-DEF1234"_s);

        // Spaces around a pasted token are trimmed before the check, so the saved token below
        // equals the bare one.
        testseam::named<QLineEdit>(card, u"telegramTokenEntry"_s)->setText(u"  "_s + token + u" "_s);
        QTest::mouseClick(testseam::named<QPushButton>(card, u"telegramSave"_s), Qt::LeftButton);
        QVERIFY(card->tokenError().isEmpty());
        QVERIFY(snackShows(u"✅ บันทึกการตั้งค่า Telegram สำเร็จ"_s));
        const TelegramConfig saved = TelegramConfig::fromJsonString(stored(u"telegram_config"_s).value_or(QString()));
        QCOMPARE(saved.token(), token);
        QCOMPARE(saved.chatId(), u"-1001234567890"_s);

        // One line for two clicks: the refused attempt must not have reached the sending step. The
        // line carries the masked form of the token.
        QCOMPARE(linesContaining(u"📤 Sending Telegram config: "_s).size(), 1);
        QVERIFY(linesContaining(u"📤 Sending Telegram config: "_s).constFirst().contains(saved.maskedToken()));
        QVERIFY2(linesContaining(secret).isEmpty(), qPrintable(linesContaining(secret).join(u'\n')));
        // Stricter than the search for the whole secret: it also catches a mask that leaves the
        // start of the secret readable.
        QVERIFY(linesContaining(u"SECRET"_s).isEmpty());
    }

    void customerDisplayUploadsSavesAndTellsWindowOne()
    {
        signIn(u"admin"_s);
        openPage();
        SettingsCustomerDisplayCard *card
            = testseam::named<SettingsCustomerDisplayCard>(m_screen, u"customerDisplayCard"_s);
        QLineEdit *time = testseam::named<QLineEdit>(card, u"idleTimeEntry"_s);
        time->clear();
        // The entry drops the letter and keeps 4, which is below the minimum of 5 seconds. The
        // value 5 set afterwards is the smallest one accepted.
        QTest::keyClicks(time, u"4s"_s);
        QCOMPARE(time->text(), u"4"_s);
        QVERIFY(testseam::named<QPushButton>(card, u"customerDisplaySave"_s));
        QTest::mouseClick(testseam::named<QPushButton>(card, u"customerDisplaySave"_s), Qt::LeftButton);
        QCOMPARE(card->timeError(), u"เวลาต้องมากกว่าหรือเท่ากับ 5 วินาที"_s);

        // No picture picked and none stored.
        time->setText(u"5"_s);
        QTest::mouseClick(testseam::named<QPushButton>(card, u"customerDisplaySave"_s), Qt::LeftButton);
        QVERIFY(snackShows(u"กรุณาเลือกรูปภาพ"_s));
        // The two refused saves must not have told the display to reload.
        QVERIFY(core::WindowMessenger::sentMessages().isEmpty());

        PicturePicker::setNextAnswer(PickedPicture::fromBytes(u"idle.png"_s, pngBytes()));
        QVERIFY(testseam::named<QPushButton>(card, u"idlePictureSelect"_s));
        QTest::mouseClick(testseam::named<QPushButton>(card, u"idlePictureSelect"_s), Qt::LeftButton);
        QTRY_VERIFY(card->pickedPicture().has_value());
        QCOMPARE(PicturePicker::lastLimits().maxWidth, 1920);
        QVERIFY(testseam::named<QLabel>(card, u"newPictureBadge"_s)->isVisibleTo(card));
        QCOMPARE(testseam::named<QPushButton>(card, u"idlePictureSelect"_s)->text(), u"เลือกรูปภาพใหม่"_s);

        QTest::mouseClick(testseam::named<QPushButton>(card, u"customerDisplaySave"_s), Qt::LeftButton);
        QVERIFY(snackShows(u"✅ บันทึกการตั้งค่าจอลูกค้าสำเร็จ"_s));
        const CustomerScreenConfig saved
            = CustomerScreenConfig::fromJsonString(stored(u"customer_screen_config"_s).value_or(QString()));
        QCOMPARE(saved.time(), 5);
        QVERIFY(saved.url().startsWith(u"/uploads/"_s));
        // The time is written into the JSON as the text "5", although CustomerScreenConfig gives
        // it back as a number. Other readers of this setting have to expect a string.
        const QJsonObject json = QJsonDocument::fromJson(stored(u"customer_screen_config"_s)->toUtf8()).object();
        QCOMPARE(json.value(u"time"_s), QJsonValue(u"5"_s));
        QVERIFY(!card->pickedPicture());
        QCOMPARE(card->pictureAddress(), saved.url());

        // No display window is open: the call is recorded and only the console hears of it.
        const QList<core::WindowMessenger::Message> sent = core::WindowMessenger::sentMessages();
        // One successful save makes one message, addressed to window 1. It is recorded even though
        // the delivery set in init is empty, with delivered left false.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.constFirst().windowId, 1);
        QCOMPARE(sent.constFirst().method, u"reload_idle_config"_s);
        QVERIFY(!sent.constFirst().delivered);
        QVERIFY(apitest::hasLine(u"ℹ️ Customer Display window not open - skipping notification"_s));

        // With the display open the message arrives.
        QStringList delivered;
        core::WindowMessenger::setDelivery([&delivered](int id, const QString &method, const QString &) {
            delivered.append(QString::number(id) + u' ' + method);
        });
        // No new picture is picked this time. The save still goes through because the one uploaded
        // before is stored, whereas the same click was refused earlier when there was none.
        QTest::mouseClick(testseam::named<QPushButton>(card, u"customerDisplaySave"_s), Qt::LeftButton);
        // Comparing the whole list also shows that the save delivered its message once and not
        // twice.
        QTRY_COMPARE_WITH_TIMEOUT(delivered, QStringList { u"1 reload_idle_config"_s }, 10000);
        QVERIFY(apitest::hasLine(u"🔄 Sent reload_idle_config message to Customer Display"_s));
    }
};

// Makes the QApplication that widgets need and runs the slots above. The class is declared in a
// .cpp file, so the moc output must be included below it.
QTEST_MAIN(TstSettingsScreen)
#include "tst_settings_screen.moc"
