// The print settings page and the A4 settings page as a manager uses them: the printer tab's
// starting values and change detection, the connection test that becomes a test print against
// the stand-in's network printer, saving the active printer (same id on a second save), the USB
// scanner filling the fields, the operating-system printers section; the content and advanced
// tabs saving only their own fields and the reset; the A4 form's load, checks, colour picker,
// save and failed save against the stand-in shop, and its sample PDF.
#include "../common/named_widget.h"
#include "../common/question_buttons.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../runner/channel_fixture.h"
#include "../runner/scripted_printer_sdk.h"
#include "auth_test_support.h"

#include "core/app_scope.h"
#include "devices/escpos_printer_server.h"
#include "models/settings/a4_receipt_config.h"
#include "providers/login/auth_provider.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/settings/a4_receipt_settings_screen.h"
#include "screens/settings/advanced_print_tab.h"
#include "screens/settings/print_settings_screen.h"
#include "screens/settings/printer_management_tab.h"
#include "screens/settings/receipt_content_tab.h"
#include "screens/settings/system_printer_section.h"
#include "services/settings/shop_setting_service.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "standin_server.h"
#include "utils/app_translations.h"
#include "utils/translation_provider.h"
#include "wait_for.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/dialogs/printer_device_scanner.h"
#include "widgets/form_field.h"
#include "widgets/question_dialog.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Kind = core::SnackBarHost::Kind;

namespace {

const QString kShop = u"demo"_s;

// Asks for Thai by name, so the expected texts don't follow whatever language a provider currently
// holds. The comparisons therefore hold only while the screens show Thai.
QString th(const QString &key)
{
    return AppTranslations::translate(key, u"th"_s);
}

// The operating system's printers as a test sets them: names, the default and the jobs sent.
class FakeSystemPrinters final : public SystemPrinters
{
public:
    // The default is taken as given and is not checked against the list. An empty list with a null
    // default stands for a computer without printers.
    FakeSystemPrinters(QStringList names, QString preferred)
        : m_names(std::move(names))
        , m_default(std::move(preferred))
    {
    }
    QStringList printerNames() const override { return m_names; }
    QString defaultPrinterName() const override { return m_default; }
    // Records the request and reports success without calling the painter, so no page is drawn.
    // The record is the printer's name, one space and the job name, which lets a test check both
    // with a single prefix such as "XP-58 Receipt_".
    bool print(const QString &printerName, const QString &jobName, const PagePainter &) override
    {
        jobs << printerName + u' ' + jobName;
        return true;
    }
    // Filled in the order of the calls and public, so a test that keeps its own shared pointer to
    // the fake can read it while the screen uses the same object.
    QStringList jobs;

private:
    QStringList m_names;
    QString m_default;
};

// A disabled button swallows the mouse event, so without the second check a click would silently
// do nothing and the test would fail at some later, unrelated line. A failed check marks the test
// as failed but returns only from this helper: the calling test runs on, so a null pointer that
// must stop the test has to be checked in the test itself.
void click(QAbstractButton *button)
{
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the text through key events, as a person would, so the line edit emits textEdited as
// well as textChanged; setText() would emit only the latter. Selecting all and pressing Backspace
// empties the field first, and does nothing on a field that is already empty. The cursor ends up
// behind the last character typed.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

// Each test runs between init() and cleanup() with its own device world and scope, so nothing
// saved through one test's providers is carried into the next. The helpers pass state through the
// four members below: a screen needs the scope, and the A4 tests also need signIn() before the
// screen opens. The printer, content and advanced tab tests run without a shop.
class TstPrintSettingsScreens final : public QObject
{
    Q_OBJECT

private:
    // Registers the providers the screens ask for. The scope hands out one shared object per type,
    // which is how a test can read from a provider what a screen has just saved.
    void makeScope()
    {
        m_scope = std::make_unique<core::AppScope>();
        m_scope->registerFactory<TranslationProvider>(
            u"TranslationProvider"_s, [](core::AppScope &) { return std::make_unique<TranslationProvider>(); });
        m_scope->registerFactory<AuthProvider>(
            u"AuthProvider"_s, [](core::AppScope &) { return std::make_unique<AuthProvider>(); });
        // The settings provider gets a plain pointer to the translation provider of the same
        // scope. The scope keeps the ownership, so the two must be used only while that scope
        // exists.
        m_scope->registerFactory<SettingsProvider>(u"SettingsProvider"_s, [](core::AppScope &scope) {
            auto settings = std::make_unique<SettingsProvider>();
            settings->setTranslationProvider(&scope.get<TranslationProvider>());
            return settings;
        });
        m_scope->registerFactory<PrinterProvider>(
            u"PrinterProvider"_s, [](core::AppScope &) { return std::make_unique<PrinterProvider>(); });
        m_scope->registerFactory<PrintSettingsProvider>(
            u"PrintSettingsProvider"_s, [](core::AppScope &) { return std::make_unique<PrintSettingsProvider>(); });
        // Asked for straight away, so the translation provider has been built before the first
        // screen is opened.
        m_scope->get<TranslationProvider>();
    }

    void signIn()
    {
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, kShop), qPrintable(m_shop->errorString()));
        const auto login = authtest::run(m_scope->get<AuthProvider>().login(kShop, u"manager"_s, u"manager1234"_s));
        QVERIFY2(login.value.value_or(false), "the manager could not sign in");
    }

    // The screen is built on m_scope, so makeScope() must have run. Assigning m_host replaces the
    // host of an earlier call, so pointers to the earlier screen and its tabs must not be used
    // afterwards.
    PrintSettingsScreen *openPrintSettings()
    {
        m_host = std::make_unique<screentest::ScreenHost>(QSize(1280, 1600));
        auto *screen = new PrintSettingsScreen(*m_scope);
        m_host->show(screen, u"/print-settings"_s);
        return screen;
    }

    // Looks the tab up by its object name on each call. Switching tabs builds the tab anew, so a
    // pointer fetched before a switch has to be fetched again after it.
    PrinterManagementTab *printerTab(PrintSettingsScreen *screen)
    {
        return testseam::named<PrinterManagementTab>(screen, u"printerManagementTab"_s);
    }

    // Returns once the screen has finished loading, so callers can compare field contents at once.
    // The values come from the shop, so signIn() has to come first, and so does storeA4() when a
    // test wants its own text loaded.
    A4ReceiptSettingsScreen *openA4()
    {
        m_host = std::make_unique<screentest::ScreenHost>(QSize(1280, 1800));
        auto *screen = new A4ReceiptSettingsScreen(*m_scope);
        m_host->show(screen, u"/a4-receipt-settings"_s);
        // QVERIFY can't be used in a function that returns a value, so a timeout only leaves a
        // warning in the log. The screen is returned all the same, and the caller's own checks
        // then decide.
        if (!QTest::qWaitFor([screen] { return !screen->isLoading(); }, testsupport::kWaitLimitMs))
            qWarning("the A4 settings did not load");
        return screen;
    }

    // Asks the shop through the service instead of the screen, so a test sees what was really
    // stored and not what the form still shows. No value in the answer becomes nullopt, which the
    // save test reads as "nothing was written".
    std::optional<QString> storedA4()
    {
        const auto answer = tasktest::run(ShopSettingService().getShopSettingByName(A4ReceiptConfig::kSettingName));
        if (!answer.value)
            return std::nullopt;
        return answer.value->variableValue();
    }

    // Writes past the form and its checks, so a test can store any text, including JSON with a
    // colour that can't be read. It needs a signed-in shop and has to run before the screen loads.
    void storeA4(const QString &text)
    {
        const auto answer
            = tasktest::run(ShopSettingService().updateShopSettingByName(A4ReceiptConfig::kSettingName, text));
        QVERIFY(answer.value);
    }

    // Polls until one message is visible with the right text and kind at the same moment. An
    // earlier message with another text doesn't end the wait; it goes on until the expected one
    // replaces it or the limit passes.
    bool snackShows(const QString &text, Kind kind)
    {
        return QTest::qWaitFor(
            [&] {
                return m_host->snackBars->isShowing() && m_host->snackBars->currentText() == text
                    && m_host->snackBars->currentKind() == kind;
            },
            testsupport::kWaitLimitMs);
    }

    // The order of these four matters. Members are destroyed in reverse, so the host with its
    // screen goes first, then the providers, the server and finally the device world. cleanup()
    // resets them in the same order.
    std::unique_ptr<authtest::DeviceWorld> m_world;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<screentest::ScreenHost> m_host;

private Q_SLOTS:
    // Qt Test calls this once before the first test, so all the screens are shown, and their
    // screenshots taken, in the same look.
    void initTestCase() { screentest::applyLook(); }

    // Runs before each test and before each row of a data-driven one. If the check of the folder
    // fails, Qt Test doesn't run the test body.
    void init()
    {
        m_world = std::make_unique<authtest::DeviceWorld>();
        QVERIFY(m_world->folder.isValid());
        // Not left to cleanup() alone: cleanup() returns early when its wait for the network
        // fails, and a fake from that test would then still be installed.
        SystemPrinters::install(nullptr);
        makeScope();
    }

    void cleanup()
    {
        // Replies are children of the shared network manager until they are deleted. Waiting for
        // the last one keeps an answer from arriving after the screen, the providers or the server
        // it belongs to have been destroyed.
        QVERIFY(testsupport::waitFor(
            [] { return BaseApiService::networkManager().findChildren<QNetworkReply *>().isEmpty(); }));
        // The screen refers to the scope it was built with, so the host has to go before the
        // scope.
        m_host.reset();
        m_scope.reset();
        m_shop.reset();
        m_world.reset();
        SystemPrinters::install(nullptr);
    }

    // The device world is new, so no printer is stored and the tab shows its own starting values:
    // SDK mode, LAN, 80 mm paper, printing on and no address.
    void printerTabStartsFromNothingSaved()
    {
        PrintSettingsScreen *screen = openPrintSettings();
        QVERIFY(testseam::named<QTabBar>(screen, u"printSettingsTabs"_s));
        QCOMPARE(testseam::named<QTabBar>(screen, u"printSettingsTabs"_s)->count(), 3);
        QCOMPARE(testseam::named<QTabBar>(screen, u"printSettingsTabs"_s)->tabText(0), th(u"printer_management"_s));
        PrinterManagementTab *tab = printerTab(screen);
        QVERIFY(tab);
        QCOMPARE(tab->form().mode, PrinterMode::sdk);
        QVERIFY(testseam::named<QRadioButton>(tab, u"modeSdkRadio"_s)->isChecked());
        QVERIFY(testseam::named<QRadioButton>(tab, u"connectionLanRadio"_s)->isChecked());
        QVERIFY(testseam::named<QRadioButton>(tab, u"paper80mmRadio"_s)->isChecked());
        QVERIFY(testseam::named<ToggleSwitch>(tab, u"enablePrintingSwitch"_s)->isChecked());
        QVERIFY(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit()->text().isEmpty());
        QVERIFY(testseam::named<QPushButton>(tab, u"printerSaveButton"_s));
        // Nothing has been edited yet, so there is nothing to save.
        QVERIFY(!testseam::named<QPushButton>(tab, u"printerSaveButton"_s)->isEnabled());
        QVERIFY(testseam::named<QPushButton>(tab, u"printerScanButton"_s));
        // The scan button exists from the start but stays hidden while LAN is chosen;
        // usbScannerFillsTheFields() shows it appearing with USB.
        QVERIFY(!testseam::named<QPushButton>(tab, u"printerScanButton"_s)->isVisible());
        QVERIFY(testseam::named<QPushButton>(tab, u"printerTestButton"_s));
        QCOMPARE(testseam::named<QPushButton>(tab, u"printerTestButton"_s)->text(), th(u"test_connection"_s));

        // Off and on again still differs from what counts as loaded (a USB printer).
        click(testseam::named<ToggleSwitch>(tab, u"enablePrintingSwitch"_s));
        QVERIFY(testseam::named<QPushButton>(tab, u"printerSaveButton"_s)->isEnabled());
        click(testseam::named<ToggleSwitch>(tab, u"enablePrintingSwitch"_s));
        // The switch is back where it was, but the form shows a LAN connection while the loaded
        // state counts as USB. The comparison therefore still finds a difference, although the
        // button was off before the first edit.
        QVERIFY(testseam::named<QPushButton>(tab, u"printerSaveButton"_s)->isEnabled());

        // An empty address stops both buttons with the field's message.
        click(testseam::named<QPushButton>(tab, u"printerTestButton"_s));
        QCOMPARE(testseam::named<FormField>(tab, u"printerAddressField"_s)->errorText(),
            std::optional<QString>(th(u"please_specify_address"_s)));
        // Read directly after the click, without a wait: the empty address must stop the test
        // before any connection is begun.
        QVERIFY(!tab->isTesting());
        // Three blanks are not empty as text, yet they must count as no address: the save leaves
        // the provider without an active printer.
        typeInto(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit(), u"   "_s);
        click(testseam::named<QPushButton>(tab, u"printerSaveButton"_s));
        QVERIFY(!m_scope->get<PrinterProvider>().activePrinter());
    }

    // Goes through the life of one network printer on a single screen: connection test, test
    // print, first save, edit, second save, rebuilt tab and a failed connection. Each step starts
    // from the state the one before it left, so the order can't be changed.
    void connectionTestThenTestPrintThenSave()
    {
        QTemporaryDir printed;
        standin::EscPosPrinterOptions options;
        options.folder = printed.path();
        standin::EscPosPrinterServer printer(options);
        QVERIFY2(printer.start(), qPrintable(printer.errorString()));
        // Here the channel gets the SDK from PrinterSdk::create() and connects to a listening
        // port, whereas the USB test passes a scripted SDK.
        ChannelFixture host(PrinterSdk::create());
        PrintSettingsScreen *screen = openPrintSettings();
        PrinterManagementTab *tab = printerTab(screen);
        // The port is known only once the server has started, so the address is put together here
        // and not written as a constant.
        const QString address = u"127.0.0.1:"_s + QString::number(printer.port());

        QVERIFY(testseam::named<FormField>(tab, u"printerAddressField"_s));
        // The blanks around the address must not be saved: the comparison after the save expects
        // the bare address.
        typeInto(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit(), u" "_s + address + u" "_s);
        QVERIFY(testseam::named<FormField>(tab, u"printerModelField"_s));
        typeInto(testseam::named<FormField>(tab, u"printerModelField"_s)->lineEdit(), u"   "_s);
        QVERIFY(testseam::named<QPushButton>(tab, u"printerSaveButton"_s)->isEnabled());
        QVERIFY(testseam::named<QPushButton>(tab, u"printerTestButton"_s));
        click(testseam::named<QPushButton>(tab, u"printerTestButton"_s));
        // The click has to set isTesting() before it returns, or this wait would end at once. The
        // result is then read only after the connection attempt is over.
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isTesting(), 20000);
        QCOMPARE(tab->testResult(), PrinterManagementTab::TestResult::success);
        QVERIFY(tab->isConnected());
        QCOMPARE(testseam::named<QPushButton>(tab, u"printerTestButton"_s)->text(), th(u"test_print"_s));
        QVERIFY(
            testseam::named<QLabel>(tab, u"printerTestResultText"_s)->text().contains(th(u"connection_successful"_s)));
        QVERIFY(printer.jobs().isEmpty()); // a connection test prints nothing

        // Connected: the same button prints the host's test page on the stand-in's printer.
        click(testseam::named<QPushButton>(tab, u"printerTestButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isTesting(), 20000);
        QCOMPARE(tab->testResult(), PrinterManagementTab::TestResult::success);
        // The tab can report success before the printer's side has finished recording the job, so
        // the count is polled. Exactly one job also confirms that the earlier connection test
        // added none.
        QTRY_COMPARE_WITH_TIMEOUT(printer.jobs().size(), 1, 20000);

        // Saving makes it the active printer, stored; a model of blanks is no model.
        click(testseam::named<QPushButton>(tab, u"printerSaveButton"_s));
        QVERIFY(snackShows(th(u"save_printer_success"_s), Kind::Success));
        // A copy, not a reference. It keeps the first save's id for the comparison after the
        // second save.
        const std::optional<SavedPrinter> saved = m_scope->get<PrinterProvider>().activePrinter();
        QVERIFY(saved);
        QCOMPARE(saved->address(), address);
        QCOMPARE(saved->name(), u"WiFi Printer"_s);
        QCOMPARE(saved->model(), std::nullopt);
        QCOMPARE(saved->printerMode(), PrinterMode::sdk);
        // Looks in the preference store itself, because the provider would return the printer even
        // if it were held only in memory.
        QVERIFY(PreferenceStore::string(StorageService::Keys::activePrinter)->contains(saved->id()));
        // The saved printer is now the loaded state, so the form no longer differs from it.
        QVERIFY(!testseam::named<QPushButton>(tab, u"printerSaveButton"_s)->isEnabled());

        // Editing the address drops the connection; a second save keeps the printer's identity.
        QTest::keyClick(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit(), Qt::Key_Backspace);
        QVERIFY(!tab->isConnected());
        QCOMPARE(tab->testResult(), PrinterManagementTab::TestResult::none);
        QCOMPARE(testseam::named<QPushButton>(tab, u"printerTestButton"_s)->text(), th(u"test_connection"_s));
        QVERIFY(testseam::named<QRadioButton>(tab, u"paper58mmRadio"_s));
        click(testseam::named<QRadioButton>(tab, u"paper58mmRadio"_s));
        click(testseam::named<QPushButton>(tab, u"printerSaveButton"_s));
        // Waits for the stored paper size and not for the message, because the first save's
        // message has the same text and could still be showing. The dereference is sound since an
        // active printer exists from the first save on.
        QTRY_COMPARE(m_scope->get<PrinterProvider>().activePrinter()->paperSize(), u"58mm"_s);
        QCOMPARE(m_scope->get<PrinterProvider>().activePrinter()->id(), saved->id());

        // The tab built anew starts from the stored printer.
        screen->showTab(PrintSettingsScreen::Content);
        screen->showTab(PrintSettingsScreen::PrinterManagement);
        tab = printerTab(screen);
        QVERIFY(testseam::named<QRadioButton>(tab, u"paper58mmRadio"_s)->isChecked());
        QVERIFY(!testseam::named<QPushButton>(tab, u"printerSaveButton"_s)->isEnabled());
        m_host->screenshot(u"print_settings_printer"_s);

        // A port nobody answers: the failed box, and the button offers the connection test again.
        typeInto(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit(), u"127.0.0.1:1"_s);
        click(testseam::named<QPushButton>(tab, u"printerTestButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isTesting(), 30000);
        QCOMPARE(tab->testResult(), PrinterManagementTab::TestResult::failed);
        QVERIFY(testseam::named<QLabel>(tab, u"printerTestResultText"_s)->text().contains(th(u"connection_failed"_s)));
        QCOMPARE(testseam::named<QPushButton>(tab, u"printerTestButton"_s)->text(), th(u"test_connection"_s));
    }

    // Covers the path from the connection type through the scanner dialog back to the address and
    // model fields, then a scan that finds nothing.
    void usbScannerFillsTheFields()
    {
        // The test keeps its own share of the SDK, so it can change the list of printers between
        // two scans while the channel goes on using the same object.
        auto sdk = std::make_shared<ScriptedPrinterSdk>();
        sdk->usbPrinters = { u"USB001"_s, u"USB002"_s };
        ChannelFixture host(sdk);
        PrintSettingsScreen *screen = openPrintSettings();
        PrinterManagementTab *tab = printerTab(screen);
        QVERIFY(testseam::named<FormField>(tab, u"printerAddressField"_s));
        typeInto(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit(), u"10.0.0.9"_s);
        // Choosing USB clears the address and shows the scan button.
        QVERIFY(testseam::named<QRadioButton>(tab, u"connectionUsbRadio"_s));
        click(testseam::named<QRadioButton>(tab, u"connectionUsbRadio"_s));
        QVERIFY(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit()->text().isEmpty());
        QVERIFY(testseam::named<QPushButton>(tab, u"printerScanButton"_s)->isVisible());

        click(testseam::named<QPushButton>(tab, u"printerScanButton"_s));
        PrinterDeviceScanner *dialog = nullptr;
        // The lookup is repeated on each poll, because the dialog doesn't exist until the click
        // has been handled. The assignment stands before the visibility check, which then runs
        // only on a pointer that isn't null.
        QTRY_VERIFY((dialog = m_host->window.findChild<PrinterDeviceScanner *>()) && dialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(dialog->deviceCards().size(), 2, 20000);
        auto *rescan = testseam::named<QPushButton>(dialog, u"scannerRescanButton"_s);
        QVERIFY(rescan);
        QVERIFY(rescan->isVisible());
        // The result of save() is ignored: a screenshot that can't be written doesn't fail the
        // test.
        dialog->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/usb_scanner.png"_s);
        // A rescan shows the scanning view, never the old list.
        click(rescan);
        // Checked without waiting. The old cards have to go within the click itself, or someone
        // could still pick a device from the earlier scan.
        QVERIFY(dialog->isScanning());
        QVERIFY(dialog->deviceCards().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(dialog->deviceCards().size(), 2, 20000);
        // Cards follow the order of the SDK's list, so index 1 is USB002, and its suggested model
        // is "USB Printer 2", counted from one.
        click(dialog->deviceCards().at(1));
        // Waits until the dialog is gone from the window, not just hidden. The next lookup by type
        // could otherwise find this old dialog instead of the new one.
        QTRY_VERIFY(!m_host->window.findChild<PrinterDeviceScanner *>());
        QCOMPARE(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit()->text(), u"USB002"_s);
        QVERIFY(testseam::named<FormField>(tab, u"printerModelField"_s));
        QCOMPARE(testseam::named<FormField>(tab, u"printerModelField"_s)->lineEdit()->text(), u"USB Printer 2"_s);

        // Nothing found: the message and the retry button; closing returns nothing.
        sdk->usbPrinters.clear();
        click(testseam::named<QPushButton>(tab, u"printerScanButton"_s));
        QTRY_VERIFY((dialog = m_host->window.findChild<PrinterDeviceScanner *>()) && !dialog->isScanning());
        QCOMPARE(dialog->errorText(),
            std::optional<QString>(u"No USB devices found. Make sure USB printer is connected."_s));
        auto *retry = testseam::named<QPushButton>(dialog, u"scannerRetryButton"_s);
        QVERIFY(retry);
        QVERIFY(retry->isVisible());
        dialog->reject();
        QTRY_VERIFY(!m_host->window.findChild<PrinterDeviceScanner *>());
        // The address chosen in the first scan is still there: a dialog closed without a choice
        // must not clear the fields.
        QCOMPARE(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit()->text(), u"USB002"_s);
    }

    // Follows the path that bypasses the channel: the section lists the installed system printers
    // and has its own test, paper size and save controls. The fake is replaced halfway to reach
    // the state without printers.
    void operatingSystemPrinter()
    {
        auto printers = std::make_shared<FakeSystemPrinters>(QStringList { u"Office"_s, u"XP-58"_s }, u"Office"_s);
        // Installed before the screen opens, so the section lists these two names and not the
        // printers of the computer running the test.
        SystemPrinters::install(printers);
        PrintSettingsScreen *screen = openPrintSettings();
        PrinterManagementTab *tab = printerTab(screen);
        click(testseam::named<ToggleSwitch>(
            tab, u"enablePrintingSwitch"_s)); // ignored by this path: it always saves an enabled printer
        click(testseam::named<QRadioButton>(tab, u"modeWindowsRadio"_s));
        SystemPrinterSection *section = testseam::named<SystemPrinterSection>(tab, u"systemPrinterSection"_s);
        QVERIFY(section);
        QVERIFY(testseam::named<FormField>(tab, u"printerAddressField"_s));
        QVERIFY(!testseam::named<FormField>(tab, u"printerAddressField"_s)->isVisible());
        // No printer is saved yet, so the system's default is chosen. selectedName() is the bare
        // name, while the box adds the Thai mark for "default" to its text.
        QCOMPARE(section->selectedName(), std::optional<QString>(u"Office"_s));
        QVERIFY(testseam::named<QComboBox>(section, u"systemPrinterBox"_s));
        QCOMPARE(testseam::named<QComboBox>(section, u"systemPrinterBox"_s)->currentText(), u"Office (ค่าเริ่มต้น)"_s);

        testseam::named<QComboBox>(section, u"systemPrinterBox"_s)->setCurrentIndex(1);
        // QComboBox emits activated only when a person picks an entry; setCurrentIndex() alone
        // doesn't. The signal is sent by hand so that the section reacts as it would to a real
        // choice of index 1, XP-58.
        Q_EMIT testseam::named<QComboBox>(section, u"systemPrinterBox"_s)->activated(1);
        QVERIFY(testseam::named<QPushButton>(section, u"systemTestButton"_s));
        click(testseam::named<QPushButton>(section, u"systemTestButton"_s));
        QVERIFY(snackShows(u"ทดสอบการพิมพ์สำเร็จ"_s, Kind::Success));
        QCOMPARE(printers->jobs.size(), 1);
        // Shows that the job went to the chosen printer and not to the default. Only the start is
        // compared; the rest of the job name is left open.
        QVERIFY(printers->jobs.constFirst().startsWith(u"XP-58 Receipt_"_s));
        QVERIFY(testseam::named<QRadioButton>(section, u"systemPaper58mmRadio"_s));
        click(testseam::named<QRadioButton>(section, u"systemPaper58mmRadio"_s));
        QVERIFY(testseam::named<QPushButton>(section, u"systemSaveButton"_s));
        click(testseam::named<QPushButton>(section, u"systemSaveButton"_s));
        QVERIFY(snackShows(u"บันทึกการตั้งค่าเครื่องพิมพ์สำเร็จ"_s, Kind::Success));
        const std::optional<SavedPrinter> saved = m_scope->get<PrinterProvider>().activePrinter();
        QVERIFY(saved);
        // A system printer has no port of its own, so its name is stored as the address too, with
        // USB as the type and a fixed model text.
        QCOMPARE(saved->printerMode(), PrinterMode::windowsApi);
        QCOMPARE(saved->type(), PrinterConnectionType::usb);
        QCOMPARE(saved->name(), u"XP-58"_s);
        QCOMPARE(saved->address(), u"XP-58"_s);
        QCOMPARE(saved->model(), std::optional<QString>(u"Windows Printer"_s));
        QCOMPARE(saved->paperSize(), u"58mm"_s);
        QVERIFY(saved->enabled());
        m_host->screenshot(u"print_settings_system_printer"_s);

        // Opened again, the saved printer is chosen even though another is the default.
        m_host.reset();
        screen = openPrintSettings();
        tab = printerTab(screen);
        QVERIFY(testseam::named<QRadioButton>(tab, u"modeWindowsRadio"_s)->isChecked());
        section = testseam::named<SystemPrinterSection>(tab, u"systemPrinterSection"_s);
        QVERIFY(section);
        QTRY_COMPARE(section->selectedName(), std::optional<QString>(u"XP-58"_s));
        QVERIFY(testseam::named<QRadioButton>(section, u"systemPaper58mmRadio"_s)->isChecked());
        // Back on the channel path the system printer's name is no port to connect to.
        QVERIFY(testseam::named<QRadioButton>(tab, u"modeSdkRadio"_s));
        click(testseam::named<QRadioButton>(tab, u"modeSdkRadio"_s));
        QTRY_VERIFY(testseam::named<FormField>(tab, u"printerAddressField"_s)->isVisible());
        QCOMPARE(testseam::named<FormField>(tab, u"printerAddressField"_s)->lineEdit()->text(), QString());
        // Changing the mode removes the section and later builds another. The section pointer from
        // before is no longer valid, which is why the following lines look it up by name each
        // time.
        click(testseam::named<QRadioButton>(tab, u"modeWindowsRadio"_s));
        QTRY_VERIFY(testseam::named<SystemPrinterSection>(tab, u"systemPrinterSection"_s));
        QTRY_COMPARE(testseam::named<SystemPrinterSection>(tab, u"systemPrinterSection"_s)->selectedName(),
            std::optional<QString>(u"XP-58"_s));

        // No printer at all: the orange box and no refresh control.
        SystemPrinters::install(std::make_shared<FakeSystemPrinters>(QStringList {}, QString()));
        click(testseam::named<QRadioButton>(tab, u"modeSdkRadio"_s));
        QTRY_VERIFY(!testseam::named<SystemPrinterSection>(tab, u"systemPrinterSection"_s));
        click(testseam::named<QRadioButton>(tab, u"modeWindowsRadio"_s));
        QTRY_VERIFY(testseam::named<QFrame>(tab, u"noSystemPrinters"_s)->isVisible());
        QVERIFY(testseam::named<QToolButton>(tab, u"systemPrinterRefresh"_s));
        QVERIFY(!testseam::named<QToolButton>(tab, u"systemPrinterRefresh"_s)->isVisible());
    }

    // Starts from settings that also hold values this tab doesn't show, such as a summary font
    // size of 19 and an image height of 650. If saving built the settings from the tab's fields
    // alone, these two would fall back to their defaults.
    void contentTabSavesOnlyItsFields()
    {
        PrintSettingsProvider &holder = m_scope->get<PrintSettingsProvider>();
        PrintSettings start = holder.settings();
        start.headerText = u"ร้านเดิม"_s;
        start.summaryFontSize = 19;
        start.maxImageHeight = 650;
        start.headerFontSize = 12.0;
        start.headerFontFamily = u"Comic"_s;
        QVERIFY(holder.saveSettings(start));
        PrintSettingsScreen *screen = openPrintSettings();
        screen->showTab(PrintSettingsScreen::Content);
        auto *tab = testseam::named<ReceiptContentTab>(screen, u"receiptContentTab"_s);
        QVERIFY(tab);
        QTRY_COMPARE(testseam::named<QPlainTextEdit>(tab, u"headerCardText"_s)->toPlainText(), u"ร้านเดิม"_s);
        // The size label, slider and style chips have the same object names in each style editor,
        // so the editor is looked up first and the control inside it. Searching the whole tab
        // could return another editor's control.
        QVERIFY(
            testseam::named<QLabel>(testseam::named<FontStyleEditor>(tab, u"headerCardStyle"_s), u"fontSizeLabel"_s));
        QCOMPARE(
            testseam::named<QLabel>(testseam::named<FontStyleEditor>(tab, u"headerCardStyle"_s), u"fontSizeLabel"_s)
                ->text(),
            th(u"font_size"_s) + u": 12"_s);
        QCOMPARE(testseam::named<FontStyleEditor>(tab, u"headerCardStyle"_s)->style().family,
            u"Comic"_s); // kept though not among the five

        testseam::named<QPlainTextEdit>(tab, u"headerCardText"_s)->clear();
        QVERIFY(testseam::named<QPlainTextEdit>(tab, u"footerCardText"_s));
        // Blanks on both sides are cut off when saving: the check below expects the text alone.
        // The A4 form differs here and stores its terms with their blanks.
        testseam::named<QPlainTextEdit>(tab, u"footerCardText"_s)->setPlainText(u"  ขอบคุณค่ะ  "_s);
        QVERIFY(
            testseam::named<QSlider>(testseam::named<FontStyleEditor>(tab, u"headerCardStyle"_s), u"fontSizeSlider"_s));
        testseam::named<QSlider>(testseam::named<FontStyleEditor>(tab, u"headerCardStyle"_s), u"fontSizeSlider"_s)
            ->setValue(30);
        QVERIFY(
            testseam::named<QPushButton>(testseam::named<FontStyleEditor>(tab, u"headerCardStyle"_s), u"boldChip"_s));
        QVERIFY(
            testseam::named<QPushButton>(testseam::named<FontStyleEditor>(tab, u"headerCardStyle"_s), u"boldChip"_s));
        QVERIFY(
            testseam::named<QPushButton>(testseam::named<FontStyleEditor>(tab, u"headerCardStyle"_s), u"boldChip"_s));
        // The chip toggles, so the expected value below is the opposite of the one loaded and not
        // a fixed true.
        click(testseam::named<QPushButton>(testseam::named<FontStyleEditor>(tab, u"headerCardStyle"_s), u"boldChip"_s));
        QVERIFY(testseam::named<QPushButton>(
            testseam::named<FontStyleEditor>(tab, u"orderLineStyle"_s), u"underlineChip"_s));
        click(testseam::named<QPushButton>(
            testseam::named<FontStyleEditor>(tab, u"orderLineStyle"_s), u"underlineChip"_s));
        QVERIFY(testseam::named<QSlider>(tab, u"shopSizeSlider0"_s));
        testseam::named<QSlider>(tab, u"shopSizeSlider0"_s)->setValue(20);
        QVERIFY(testseam::named<QPushButton>(tab, u"saveContentButton"_s));
        click(testseam::named<QPushButton>(tab, u"saveContentButton"_s));
        QVERIFY(snackShows(th(u"save_content_success"_s), Kind::Success));
        // A reference into the provider, taken after the success message, so it shows the settings
        // as they are after the save. The values from before remain in the copy named start.
        const PrintSettings &saved = holder.settings();
        QCOMPARE(saved.headerText, std::optional<QString>(QString())); // empty, not none
        QCOMPARE(saved.footerText, std::optional<QString>(u"ขอบคุณค่ะ"_s));
        QCOMPARE(saved.headerFontSize, 30.0);
        QCOMPARE(saved.headerBold, !start.headerBold);
        QCOMPARE(saved.orderLineUnderline, true);
        // Slider 0 is the one for the shop's name, and its position is the size itself: 20 is
        // saved as 20.0.
        QCOMPARE(saved.shopNameFontSize, 20.0);
        // What the tab does not edit stays.
        QCOMPARE(saved.summaryFontSize, 19.0);
        QCOMPARE(saved.maxImageHeight, 650);
        QCOMPARE(saved.printerAddress, start.printerAddress);
        // The provider's copy alone wouldn't show that the settings outlast the program, so the
        // stored text is checked as well.
        QVERIFY(PreferenceStore::string(StorageService::Keys::printSettings)->contains(u"ขอบคุณค่ะ"_s));
        m_host->screenshot(u"print_settings_content"_s);
    }

    // Uses values the tab can't fully express, to show that saving changes just what was edited
    // and that only the reset brings everything back to the defaults.
    void advancedTabKeepsTheModeAndResets()
    {
        PrintSettingsProvider &holder = m_scope->get<PrintSettingsProvider>();
        PrintSettings start = holder.settings();
        start.thermalPrinterMode = ThermalPrinterMode::paydevice;
        start.maxImageHeight = 550;
        // 250 matches neither of the two DPI buttons, so neither is checked. The untouched save
        // has to write 250 back and not the nearest button's value.
        start.dpi = 250;
        start.headerText = u"หัวบิล"_s;
        QVERIFY(holder.saveSettings(start));
        PrintSettingsScreen *screen = openPrintSettings();
        screen->showTab(PrintSettingsScreen::Advanced);
        auto *tab = testseam::named<AdvancedPrintTab>(screen, u"advancedPrintTab"_s);
        QVERIFY(tab);
        QVERIFY(testseam::named<QLabel>(tab, u"maxImageHeightLabel"_s));
        QCOMPARE(testseam::named<QLabel>(tab, u"maxImageHeightLabel"_s)->text(), th(u"height"_s) + u": 550 px"_s);
        QVERIFY(testseam::named<QPushButton>(tab, u"dpi203Button"_s));
        QVERIFY(testseam::named<QPushButton>(tab, u"dpi300Button"_s));
        QVERIFY(!testseam::named<QPushButton>(tab, u"dpi203Button"_s)->isChecked()
            && !testseam::named<QPushButton>(tab, u"dpi300Button"_s)->isChecked());

        // Saved untouched: the values as loaded, the payment-terminal mode included.
        QVERIFY(testseam::named<QPushButton>(tab, u"saveAdvancedButton"_s));
        click(testseam::named<QPushButton>(tab, u"saveAdvancedButton"_s));
        QVERIFY(snackShows(th(u"save_advanced_success"_s), Kind::Success));
        // Compares the whole settings object, so a field that the tab rounded, dropped or replaced
        // while saving would show up here.
        QCOMPARE(holder.settings(), start);

        click(testseam::named<QPushButton>(tab, u"dpi300Button"_s));
        // Sliders hold steps, not millimetres or pixels: position 6 is saved as 30.0 and, on the
        // next line, position 8 as 400.
        testseam::named<QSlider>(tab, u"logoWidthSlider"_s)->setValue(6); // 30 mm
        testseam::named<QSlider>(tab, u"maxImageHeightSlider"_s)->setValue(8); // 400 px
        click(testseam::named<QPushButton>(tab, u"saveAdvancedButton"_s));
        // Waits for the new value itself, since the message from the first save has the same text
        // and may still be on the screen.
        QTRY_COMPARE(holder.settings().dpi, 300);
        QCOMPARE(holder.settings().logoMaxWidth, 30.0);
        QCOMPARE(holder.settings().maxImageHeight, 400);
        QCOMPARE(holder.settings().headerText, start.headerText);

        // Cancelling the reset changes nothing; confirming restores every default.
        const auto askReset = [tab]() -> QuestionDialog * {
            QPushButton *reset = testseam::named<QPushButton>(tab, u"resetButton"_s);
            if (!reset)
                return nullptr; // the caller's check of the dialog fails
            reset->click();
            QuestionDialog *shown = nullptr;
            const auto opened = [&] {
                // A dialog answered earlier can still be a child of the tab, hidden and with the
                // same object name. Only a visible one counts, so the second call can't return the
                // cancelled question.
                for (QuestionDialog *dialog : tab->findChildren<QuestionDialog *>(u"resetPrintSettingsDialog"_s))
                    if (dialog->isVisible())
                        shown = dialog;
                return shown != nullptr;
            };
            return QTest::qWaitFor(opened) ? shown : nullptr;
        };
        QuestionDialog *ask = askReset();
        QVERIFY(ask);
        click(testseam::cancelOf(ask));
        // The cancelled dialog has to be out of sight before the next askReset(), which takes a
        // visible dialog as the new one.
        QTRY_VERIFY(!ask->isVisible());
        QCOMPARE(holder.settings().dpi, 300);
        ask = askReset();
        QVERIFY(ask);
        QCOMPARE(testseam::cancelOf(ask)->text(), th(u"cancel"_s));
        click(ask->confirmButton());
        QVERIFY(snackShows(th(u"reset_success"_s), Kind::Success));
        QCOMPARE(holder.settings(), PrintSettingsProvider::initialSettings());
        // An ordinary save keeps the payment-terminal mode, but the reset doesn't: it goes back to
        // standard, and the header text back to none.
        QCOMPARE(holder.settings().thermalPrinterMode, ThermalPrinterMode::standard);
        QCOMPARE(holder.settings().headerText, std::nullopt);
        // The open form has to follow the reset too: the height slider goes from 400 to 500 and
        // the DPI choice from 300 to 203. If it didn't, the next save would write the old values
        // again.
        QCOMPARE(tab->maxImageHeight(), 500.0);
        QVERIFY(testseam::named<QPushButton>(tab, u"dpi203Button"_s)->isChecked());
        click(testseam::named<QPushButton>(tab, u"saveAdvancedButton"_s));
        QTRY_COMPARE(holder.settings(), PrintSettingsProvider::initialSettings());
        m_host->screenshot(u"print_settings_advanced"_s);
    }

    // One pass over the A4 form against a shop that starts with nothing stored. The server is
    // taken away only in the last part, because nothing after that can reach the shop.
    void a4SettingsLoadCheckAndSave()
    {
        signIn();
        A4ReceiptSettingsScreen *screen = openA4();
        // Nothing stored: the defaults.
        QCOMPARE(screen->currentConfig(), A4ReceiptConfig());
        QVERIFY(testseam::named<QLabel>(screen, u"a4ColorText"_s));
        QCOMPARE(testseam::named<QLabel>(screen, u"a4ColorText"_s)->text(), u"#1E88E5"_s);
        QVERIFY(testseam::named<FormField>(screen, u"a4FontField"_s));
        QCOMPARE(testseam::named<FormField>(screen, u"a4FontField"_s)->comboBox()->currentText(), u"Noto Sans Thai"_s);
        QVERIFY(testseam::named<ToggleSwitch>(screen, u"a4BarcodeSwitch"_s)->isChecked());

        // An empty field stops the save with its message; a text of blanks passes.
        QVERIFY(testseam::named<FormField>(screen, u"a4HeaderField"_s));
        testseam::named<FormField>(screen, u"a4HeaderField"_s)->lineEdit()->clear();
        QVERIFY(testseam::named<QPlainTextEdit>(screen, u"a4TermsEdit"_s));
        testseam::named<QPlainTextEdit>(screen, u"a4TermsEdit"_s)->clear();
        QVERIFY(testseam::named<QPushButton>(screen, u"a4SaveButton"_s));
        click(testseam::named<QPushButton>(screen, u"a4SaveButton"_s));
        QCOMPARE(testseam::named<FormField>(screen, u"a4HeaderField"_s)->errorText(),
            std::optional<QString>(u"กรุณากรอกข้อความหัวใบเสร็จ"_s));
        QVERIFY(testseam::named<QLabel>(screen, u"a4TermsError"_s));
        QCOMPARE(testseam::named<QLabel>(screen, u"a4TermsError"_s)->text(), u"กรุณากรอกเงื่อนไข"_s);
        QVERIFY(!screen->isSaving());
        // Asks the shop itself: the two messages alone wouldn't prove that the refused save sent
        // nothing.
        QCOMPARE(storedA4(), std::nullopt);
        typeInto(testseam::named<FormField>(screen, u"a4HeaderField"_s)->lineEdit(), u"Tax Receipt"_s);
        // Unlike a cleared field, three blanks pass the check, and they are stored as they are:
        // the JSON below holds exactly these three characters.
        testseam::named<QPlainTextEdit>(screen, u"a4TermsEdit"_s)->setPlainText(u"   "_s);

        // The picker marks the current colour; choosing "ดำ" closes it.
        QDialog *picker = screen->showColorPicker();
        QTRY_VERIFY(picker->isVisible());
        picker->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/a4_color_picker.png"_s);
        // A swatch's object name holds its colour without the number sign, so #424242 is found as
        // a4Swatch_424242. The click goes to the circle inside the cell.
        QWidget *black = picker->findChild<QWidget *>(u"a4Swatch_424242"_s);
        QVERIFY(black);
        QTest::mouseClick(black->findChild<QWidget *>(u"swatchCircle"_s), Qt::LeftButton);
        QTRY_VERIFY(!m_host->window.findChild<QDialog *>(u"a4ColorPicker"_s));
        QCOMPARE(testseam::named<QLabel>(screen, u"a4ColorText"_s)->text(), u"#424242"_s);
        click(testseam::named<ToggleSwitch>(screen, u"a4BarcodeSwitch"_s));
        click(testseam::named<QPushButton>(screen, u"a4SaveButton"_s));
        QVERIFY(snackShows(u"✅ บันทึกการตั้งค่าใบเสร็จ A4 สำเร็จ"_s, Kind::Success));
        const std::optional<QString> stored = storedA4();
        QVERIFY(stored);
        const QJsonObject json = QJsonDocument::fromJson(stored->toUtf8()).object();
        // An exact count, so a field added to or dropped from the stored JSON has to be reflected
        // here.
        QCOMPARE(json.size(), 6);
        QCOMPARE(json.value(u"themeColor"_s).toString(), u"#424242"_s);
        QCOMPARE(json.value(u"headerText"_s).toString(), u"Tax Receipt"_s);
        QCOMPARE(json.value(u"termsAndConditions"_s).toString(), u"   "_s);
        QCOMPARE(json.value(u"showColumnBarcode"_s).toBool(), false);
        m_host->screenshot(u"a4_receipt_settings"_s);

        // The sample receipt in this look, saved as a PDF.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"sample.pdf"_s);
        // Answers the save dialog in advance, so it has to come before the click. It is set again
        // before the second preview, as each answer is meant for the next dialog.
        PdfSaveDialog::setNextAnswer(path);
        QVERIFY(testseam::named<QPushButton>(screen, u"a4PreviewButton"_s));
        click(testseam::named<QPushButton>(screen, u"a4PreviewButton"_s));
        QVERIFY(snackShows(u"✅ บันทึก PDF แล้ว: "_s + path, Kind::Success));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
        // Its VAT is the shop's rate of the sample's 385.00 (7 %: 25.19), as its label says.
        QVERIFY(tasktest::run(m_scope->get<SettingsProvider>().updateSetting(u"vat_rate"_s, u"10"_s)).value);
        PdfSaveDialog::setNextAnswer(path);
        click(testseam::named<QPushButton>(screen, u"a4PreviewButton"_s));
        QVERIFY(snackShows(u"✅ บันทึก PDF แล้ว: "_s + path, Kind::Success));
        QPdfDocument sample;
        QCOMPARE(sample.load(path), QPdfDocument::Error::None);
        const QString sampleText = sample.getAllText(0).text();
        // The tax is contained in the total: at 10 % it is 385.00 × 10 / 110 = 35.00, at 7 % it
        // would be 385.00 × 7 / 107 = 25.19. The pattern allows any white space between label and
        // amount, since text extracted from a PDF needn't keep the gap as drawn.
        QVERIFY2(sampleText.contains(QRegularExpression(u"10%:\\s*35\\.00"_s)), qPrintable(sampleText));
        QVERIFY(!sampleText.contains(u"25.19"_s));

        // A failed save says so in red and keeps the form as it is.
        m_shop.reset();
        click(testseam::named<QPushButton>(screen, u"a4SaveButton"_s));
        // snackShows() compares the full text, but here only the beginning is known; what follows
        // it is the error's own wording. The wait is therefore written out with a prefix.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_host->snackBars->currentKind() == Kind::Error
                    && m_host->snackBars->currentText().startsWith(u"❌ เกิดข้อผิดพลาด: "_s);
            },
            15000)); // after the save's message before it
        QTRY_VERIFY(!screen->isSaving());
        // Colour, barcode switch and header still hold what was entered, so the save can be tried
        // again without typing anything twice.
        QCOMPARE(testseam::named<QLabel>(screen, u"a4ColorText"_s)->text(), u"#424242"_s);
        QVERIFY(!testseam::named<ToggleSwitch>(screen, u"a4BarcodeSwitch"_s)->isChecked());
        QCOMPARE(testseam::named<FormField>(screen, u"a4HeaderField"_s)->lineEdit()->text(), u"Tax Receipt"_s);
    }

    // Each row gives a stored text and what the form makes of it: the colour shown, the font's
    // index in the box, whether the result equals the defaults, and how many swatches are marked.
    void a4SettingsStoredValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("fontIndex");
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<int>("marked");
        QTest::newRow("green") << uR"({"themeColor":"#43A047","fontFamily":"Kanit"})"_s << u"#43A047"_s << 3 << false
                               << 1;
        // An unlisted font and colour are kept, not replaced: the font box shows no entry (-1),
        // the colour appears as #123ABC, and no swatch is marked.
        QTest::newRow("unknown font and colour")
            << uR"({"themeColor":"#123abc","fontFamily":"Comic"})"_s << u"#123ABC"_s << -1 << false << 0;
        // One unreadable colour discards the whole text. Kanit is valid and has index 3 in the
        // first row, yet the font comes out as 0, the default.
        QTest::newRow("unreadable colour")
            << uR"({"themeColor":"#zzzzzz","fontFamily":"Kanit"})"_s << u"#1E88E5"_s << 0 << true << 1;
        QTest::newRow("empty value") << QString() << u"#1E88E5"_s << 0 << true << 1;
    }
    // Runs once for each row, with init() and cleanup() around it, so each row has its own server
    // and sign-in.
    void a4SettingsStoredValues()
    {
        QFETCH(QString, stored);
        QFETCH(QString, colour);
        QFETCH(int, fontIndex);
        QFETCH(bool, defaults);
        QFETCH(int, marked);
        signIn();
        // Has to come before openA4(), because the screen reads the stored text when it loads.
        storeA4(stored);
        A4ReceiptSettingsScreen *screen = openA4();
        QVERIFY(testseam::named<QLabel>(screen, u"a4ColorText"_s));
        QCOMPARE(testseam::named<QLabel>(screen, u"a4ColorText"_s)->text(), colour);
        QVERIFY(testseam::named<FormField>(screen, u"a4FontField"_s));
        QCOMPARE(testseam::named<FormField>(screen, u"a4FontField"_s)->comboBox()->currentIndex(), fontIndex);
        QCOMPARE(screen->currentConfig() == A4ReceiptConfig(), defaults);
        // A colour outside the swatches marks none of them.
        QDialog *picker = screen->showColorPicker();
        int shownMarked = 0;
        // The pattern matches only the cells, whose names begin with a4Swatch_. A marked cell is
        // recognised by its label's "strong" variant, and each comparison adds 0 or 1 to the
        // count.
        for (QWidget *cell : picker->findChildren<QWidget *>(QRegularExpression(u"^a4Swatch_"_s)))
            shownMarked += cell->findChild<QLabel *>()->property("variant").toString() == u"strong";
        QCOMPARE(shownMarked, marked);
        picker->close();
        // Saving writes the stored font back unchanged and the colour in capitals.
        QVERIFY(testseam::named<QPushButton>(screen, u"a4SaveButton"_s));
        click(testseam::named<QPushButton>(screen, u"a4SaveButton"_s));
        QVERIFY(snackShows(u"✅ บันทึกการตั้งค่าใบเสร็จ A4 สำเร็จ"_s, Kind::Success));
        // Reads the text back through the same parser the rows rely on, so the comparison is of
        // values and not of JSON formatting.
        const A4ReceiptConfig saved = A4ReceiptConfig::fromJson(storedA4().value_or(QString()));
        QCOMPARE(saved.themeColor, colour);
        // The font box has no entry for Comic, so the name can't be taken from its index.
        // fontName() still knows it, and the save has to write that name and not the first font in
        // the list.
        QCOMPARE(saved.fontFamily, screen->fontName());
    }
};

// Supplies main() with the application object that widgets need and runs the test slots in the
// order they are declared. The class with Q_OBJECT stands in a .cpp file, so its moc file has to
// be included after it, or the program wouldn't link.
QTEST_MAIN(TstPrintSettingsScreens)
#include "tst_print_settings_screens.moc"
