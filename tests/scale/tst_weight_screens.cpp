// The scale as the cashier and the manager meet it: the weight dialog's readings (three
// decimals shown, the exact weight returned, failures in place of the figure, zero and negative
// weights refused, pausing), the dialog with the scale switched off, the scale's settings page
// (port list, time-out rules, test and save), and the counter weighing a product through a
// socat pseudo-terminal scale into the cart against the stand-in shop.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "api_test_support.h"
#include "pty_scale.h"
#include "store_fixture.h"
#include "wait_for.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/weight_dialog.h"
#include "screens/settings/weight_scale_config_screen.h"
#include "services/api/base_api_service.h"
#include "services/devices/weight_scale_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "shell/app_objects.h"
#include "standin_client.h"
#include "standin_server.h"
#include "utils/translation_provider.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tasktest::run;

namespace {

// Which of the weight dialog's panel views shows: the spinner, the error, or the figure.
QWidget *panelViewOf(const QWidget *dialog)
{
    // Tests compare this pointer with the error or figure label, because a label behind another
    // page of the stack can still hold the expected text. It is null when the dialog has no such
    // panel.
    const auto *panel = testseam::named<QStackedWidget>(dialog, u"weightPanel"_s);
    return panel ? panel->currentWidget() : nullptr;
}

// A driver whose answers the test sets; a port test can be held open until released.
struct ScriptedDriver final : IWeightScaleService
{
    // The answers and counters are static because the factory set in init() builds the drivers
    // itself and the tests never hold one. They also outlive each test, so init() must put back
    // every field added here.
    static inline WeightResult answer;
    // Readings started so far. An unchanged count proves that a paused dialog stays idle, and a
    // zero that a disabled scale is never asked.
    static inline int reads = 0;
    static inline bool holdTests = false;
    static inline int tests = 0;
    static inline QStringList ports;

    // The configuration is ignored, so any port gives the same answer. The answer is copied when a
    // reading runs, so a new one set by the test shows from the next reading on.
    QCoro::Task<WeightResult> readWeight(WeightScaleConfig) override
    {
        ++reads;
        co_return answer;
    }
    QCoro::Task<ConnectionTestResult> testConnection(WeightScaleConfig config) override
    {
        ++tests;
        // Sleeping in short steps gives control back to the event loop, so the page and the test
        // go on while the port test hangs. A loop without the await would block the thread that
        // has to clear the flag.
        while (holdTests)
            co_await QCoro::sleepFor(10ms);
        // Success needs both the enabled flag and COM5, so a successful answer proves which values
        // the page sent. The message repeats the port for the same reason.
        co_return ConnectionTestResult { config.enabled && config.comPort == u"COM5", u"answer for "_s + config.comPort,
            config.comPort };
    }
    QStringList getAvailablePorts() override { return ports; }
};

// A successful reading with the weight kept unrounded, so that a test can tell the exact value
// from the figure shown.
WeightResult good(double kg)
{
    WeightResult r;
    r.success = true;
    r.weight = kg;
    r.status = u"Stable"_s;
    return r;
}

// Writes the record straight into the preference store, past the provider. Tests call it before
// makeScope(), so that the provider finds the record when it is first asked for. Fields not set
// here keep their defaults, which settingsPage() relies on.
void storeScale(bool enabled, const QString &port = u"COM3"_s)
{
    WeightScaleConfig config;
    config.enabled = enabled;
    config.comPort = port;
    PreferenceStore::setValue(StorageService::Keys::weightScaleConfig, config.toJsonString());
}

// Dialogs are windows of their own: saved beside the window's pictures.
void saveDialog(QWidget *dialog, const QString &name)
{
    // The folder is made on demand; mkpath() also succeeds when it is already there. grab() paints
    // the widget itself, so the dialog need not be the front window.
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
    QDir().mkpath(dir);
    testsupport::deliverQueued();
    dialog->grab().save(dir + u'/' + name + u".png"_s);
}

// Looks again and again because dialogs open some time after the tap or click that asks for them.
// Each look sets the pointer afresh, so the one returned comes from the last look and is null if
// no such child was there; callers check it before use.
template <typename T> T *waitForChild(QWidget *parent)
{
    T *found = nullptr;
    testsupport::waitFor([&] { return (found = parent->findChild<T *>()) != nullptr && found->isVisible(); });
    return found;
}

} // namespace

// Each test writes a scale record, calls makeScope() and then works a real dialog or screen
// against the provider from that scope. init() puts the scripted driver behind the service; only
// the pseudo-terminal test takes it out again. Many steps inside a test start from what the step
// before left behind, so they cannot be reordered freely.
class TestWeightScreens final : public QObject
{
    Q_OBJECT

    std::unique_ptr<storetest::StoreFixture> m_stores;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;

    // Called by the tests and not by init(), since the stored record, the driver factory and the
    // shop's address differ between tests and have to be in place first.
    void makeScope()
    {
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        // The program creates the texts' holder at start; the dialog's failure texts come from it.
        m_scope->get<TranslationProvider>();
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }

    void init()
    {
        // The fixture comes first because the tests write their preferences into the stores it
        // sets up.
        m_stores = std::make_unique<storetest::StoreFixture>();
        ScriptedDriver::answer = good(1.0);
        ScriptedDriver::reads = 0;
        ScriptedDriver::tests = 0;
        ScriptedDriver::holdTests = false;
        ScriptedDriver::ports.clear();
        // Set before any scope exists, so that the provider a test asks for later works with the
        // scripted driver.
        WeightScaleService::setFactory([] { return std::make_unique<ScriptedDriver>(); });
    }

    void cleanup()
    {
        // The order matters: the host goes first because the screens shown in it were built on the
        // scope, then the scope, then the cache that was registered with it. The stores go last,
        // after everything that may use them.
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        WeightScaleService::setFactory({});
        m_stores.reset();
    }

    // The dialog reads by itself again and again. The test changes the scripted answer and waits
    // for a later reading to bring it up, so the checks run in a chain on one open dialog.
    void dialogShowsAndReturnsReadings()
    {
        storeScale(true);
        makeScope();
        auto &scale = m_scope->get<WeightScaleProvider>();
        QVERIFY(scale.config().isActive());
        // Set before the dialog is shown, as its first reading starts without a click and would
        // otherwise bring the 1.0 kg from init().
        ScriptedDriver::answer = good(1.23456);
        auto *dialog = new WeightDialog(scale, u"กล้วยหอม"_s);
        dialog->show();
        auto *disabledNotice = testseam::named<QLabel>(dialog, u"scaleDisabledNotice"_s);
        QVERIFY(disabledNotice);
        QVERIFY(!disabledNotice->isVisible());
        // Three decimals shown; a reading blanks the figure and the buttons while it runs.
        auto *figureLabel = testseam::named<QLabel>(dialog, u"weightFigure"_s);
        QVERIFY(figureLabel);
        // 1.23456 rounds up in the third decimal, giving 1.235; cutting it off would show 1.234
        // and fail.
        QTRY_COMPARE(figureLabel->text(), u"1.235 kg"_s);
        // The text alone does not show that the reading has ended, so this waits until the button
        // is free and the figure is the view in front.
        QTRY_VERIFY(testseam::named<QPushButton>(dialog, u"okButton"_s)->isEnabled()
            && panelViewOf(dialog) == testseam::named<QLabel>(dialog, u"weightFigure"_s));
        saveDialog(dialog, u"weight-dialog-reading"_s);

        // A failure shows in place of the figure; the last good weight can still be taken.
        ScriptedDriver::answer = WeightResult::failure(u"Read timeout"_s);
        auto *errorLabel = testseam::named<QLabel>(dialog, u"weightError"_s);
        QVERIFY(errorLabel);
        QTRY_VERIFY_WITH_TIMEOUT(panelViewOf(dialog) == errorLabel, 5000);
        QCOMPARE(errorLabel->text(), u"Read timeout"_s);
        auto *dialogOkButton = testseam::named<QPushButton>(dialog, u"okButton"_s);
        QVERIFY(dialogOkButton);
        // The weight on offer is still the 1.23456 read before the failure. The wait is needed
        // because the buttons are also off while a reading runs.
        QTRY_VERIFY(dialogOkButton->isEnabled());
        // A result with neither success nor a message of its own: the dialog has to fill in its
        // general failure text.
        ScriptedDriver::answer = WeightResult {};
        QTRY_COMPARE_WITH_TIMEOUT(errorLabel->text(), u"ไม่สามารถอ่านน้ำหนักได้"_s, 5000);

        // Zero and negative readings are shown but cannot be taken.
        for (const auto &[kg, text] : { std::pair { 0.0, u"0.000 kg"_s }, std::pair { -0.25, u"-0.250 kg"_s } }) {
            ScriptedDriver::answer = good(kg);
            QTRY_COMPARE_WITH_TIMEOUT(figureLabel->text(), text, 5000);
            // The panel last showed the error, so the figure's text can be right before its view
            // is back in front.
            QTRY_VERIFY(panelViewOf(dialog) == testseam::named<QLabel>(dialog, u"weightFigure"_s));
            // Checked only once the figure is in front. During a reading the button is off in any
            // case, which would hide a dialog that accepts 0 or -0.25.
            QVERIFY(!dialogOkButton->isEnabled());
        }

        // Paused: the figure stays until refresh is pressed.
        auto *autoSwitch = testseam::named<ToggleSwitch>(dialog, u"autoReadingSwitch"_s);
        QVERIFY(autoSwitch);
        QTest::mouseClick(autoSwitch, Qt::LeftButton);
        auto *autoLabel = testseam::named<QLabel>(dialog, u"autoReadingLabel"_s);
        QVERIFY(autoLabel);
        QCOMPARE(autoLabel->text(), u"หยุดอ่านค่าชั่วคราว"_s);
        // A reading already under way at the click has to end first, or its result could still
        // arrive after the new answer and the count are set.
        QTRY_VERIFY(!dialog->reading().isReading());
        ScriptedDriver::answer = good(2.5);
        const int readsBefore = ScriptedDriver::reads;
        // That nothing happens can only be watched for a while: for 2.5 seconds no further reading
        // may start.
        QVERIFY(testsupport::holdsFor([&] { return ScriptedDriver::reads == readsBefore; }, 2500));
        QCOMPARE(figureLabel->text(), u"-0.250 kg"_s);
        auto *refreshButton = testseam::named<QPushButton>(dialog, u"refreshButton"_s);
        QVERIFY(refreshButton);
        // Refresh works while automatic reading is paused, and takes the figure from -0.250 to the
        // 2.5 set above.
        QTest::mouseClick(refreshButton, Qt::LeftButton);
        QTRY_COMPARE(figureLabel->text(), u"2.500 kg"_s);
        QTRY_VERIFY(dialogOkButton->isEnabled());
        QTest::mouseClick(dialogOkButton, Qt::LeftButton);
        QCOMPARE(dialog->result(), std::optional<double>(2.5));
        QCOMPARE(dialog->result().value(), 2.5);
        // The dialog was made without a parent, so it is deleted by hand, and only after its
        // result was read. It also has to be gone before the next dialog starts reading the same
        // scale.
        delete dialog;

        // The exact weight comes back, not the rounded figure; Escape does not close the dialog.
        ScriptedDriver::answer = good(1.23456);
        WeightDialog exact(scale, u"ส้ม"_s);
        exact.show();
        auto *exactOkButton = testseam::named<QPushButton>(&exact, u"okButton"_s);
        QVERIFY(exactOkButton);
        QTRY_VERIFY(exactOkButton->isEnabled());
        // A plain QDialog closes on Escape. Here the dialog must stay open and still give its
        // weight when OK is pressed.
        QTest::keyClick(&exact, Qt::Key_Escape);
        QVERIFY(exact.isVisible());
        QTest::mouseClick(exactOkButton, Qt::LeftButton);
        QCOMPARE(exact.result(), std::optional<double>(1.23456));
    }

    // With the scale switched off the dialog still opens, explains why it has no weight and leaves
    // only cancelling. The provider answers the reading itself.
    void dialogWithTheScaleOff()
    {
        storeScale(false);
        makeScope();
        auto &scale = m_scope->get<WeightScaleProvider>();
        WeightDialog dialog(scale, u"ผักกาด"_s);
        dialog.show();
        auto *disabledNotice = testseam::named<QLabel>(&dialog, u"scaleDisabledNotice"_s);
        QVERIFY(disabledNotice);
        QVERIFY(disabledNotice->isVisible());
        QTRY_COMPARE(testseam::named<QLabel>(&dialog, u"weightError"_s)->text(),
            u"Scale is not enabled or configured properly"_s);
        auto *okButton = testseam::named<QPushButton>(&dialog, u"okButton"_s);
        QVERIFY(okButton);
        QVERIFY(!okButton->isEnabled());
        // The error text came without the driver being asked, so a disabled scale never has its
        // port opened.
        QCOMPARE(ScriptedDriver::reads, 0);
        // The notice follows the holder.
        WeightScaleConfig on = scale.config();
        // A copy of the held record with only the flag changed; the port stays COM3 from
        // storeScale().
        on.enabled = true;
        // The value is an optional, empty when the save did not finish, so value_or(false) counts
        // an unfinished save as a failed one.
        QVERIFY(run(scale.saveConfig(on)).value.value_or(false));
        QVERIFY(!disabledNotice->isVisible());
        auto *cancelButton = testseam::named<QPushButton>(&dialog, u"cancelButton"_s);
        QVERIFY(cancelButton);
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        // Cancelling gives no value at all, so a caller can tell it from a weight of zero.
        QCOMPARE(dialog.result(), std::nullopt);
        QCOMPARE(dialog.result().has_value(), false);
        QVERIFY(!dialog.isVisible());
    }

    // One long walk over the page in which each part uses the field values left by the part
    // before. The driver's test count is also carried through, from 0 up to the single test
    // allowed.
    void settingsPage()
    {
        // COM25 is chosen because it lies outside the COM1 to COM20 that the page offers by
        // itself, which makes 20 + 1 = 21 entries.
        storeScale(false, u"COM25"_s);
        makeScope();
        m_host = std::make_unique<screentest::ScreenHost>(QSize(1024, 1400));
        auto *screen = new WeightScaleConfigScreen(*m_scope);
        m_host->show(screen, u"/weight-scale-config"_s);
        // No port present: COM1 to COM20, and the stored port beyond them at the top.
        QTRY_COMPARE(screen->ports().size(), 21);
        QCOMPARE(screen->ports().first(), u"COM25"_s);
        QCOMPARE(screen->ports().at(1), u"COM1"_s);
        QCOMPARE(screen->ports().last(), u"COM20"_s);
        QVERIFY(testseam::named<QComboBox>(screen, u"portBox"_s));
        QCOMPARE(testseam::named<QComboBox>(screen, u"portBox"_s)->currentText(), u"COM25"_s);
        QVERIFY(testseam::named<QLineEdit>(screen, u"timeoutField"_s));
        // storeScale() sets no time-out, so this is the record's default. The parity below is a
        // default too.
        QCOMPARE(testseam::named<QLineEdit>(screen, u"timeoutField"_s)->text(), u"0.1"_s);
        QVERIFY(testseam::named<QComboBox>(screen, u"parityBox"_s));
        // The box shows parity in capitals, while its item data and the stored record use small
        // letters, as in "even" further down.
        QCOMPARE(testseam::named<QComboBox>(screen, u"parityBox"_s)->currentText(), u"NONE"_s);
        QVERIFY(!screen->isEnabledSwitchOn());

        // Ports present join the list in number order, others sort as 0.
        ScriptedDriver::ports = { u"COM22"_s, u"/dev/ttyUSB0"_s, u"COM4"_s };
        QVERIFY(testseam::named<QToolButton>(screen, u"refreshPortsButton"_s));
        QTest::mouseClick(testseam::named<QToolButton>(screen, u"refreshPortsButton"_s), Qt::LeftButton);
        // The stored COM25 stays on top whatever its number. The device path counts as 0 and so
        // comes before COM1, COM4 lies within the usual range, and COM22 sorts after COM20 to the
        // end.
        QCOMPARE(screen->ports().mid(0, 3), (QStringList { u"COM25"_s, u"/dev/ttyUSB0"_s, u"COM1"_s }));
        QVERIFY(screen->ports().indexOf(u"COM22"_s) == screen->ports().size() - 1);
        QCOMPARE(m_host->snackBars->currentText(), u"รีเฟรช COM Ports แล้ว"_s);

        // The time-out's rules on saving; nothing reaches the holder until one passes.
        auto &scale = m_scope->get<WeightScaleProvider>();
        // A copy, not a reference, so later comparisons show whether the provider's record has
        // changed.
        const WeightScaleConfig before = scale.config();
        // The cases are an empty text, zero, a negative number and letters. The last row leaves
        // "abc" in the field, and the connection test right after the loop depends on it.
        for (const auto &[text, error] :
            { std::pair { u""_s, u"กรุณาระบุ timeout"_s }, std::pair { u"0"_s, u"ต้องเป็นตัวเลขมากกว่า 0"_s },
                std::pair { u"-1"_s, u"ต้องเป็นตัวเลขมากกว่า 0"_s }, std::pair { u"abc"_s, u"ต้องเป็นตัวเลขมากกว่า 0"_s } }) {
            testseam::named<QLineEdit>(screen, u"timeoutField"_s)->setText(text);
            QVERIFY(testseam::named<QPushButton>(screen, u"saveButton"_s));
            QTest::mouseClick(testseam::named<QPushButton>(screen, u"saveButton"_s), Qt::LeftButton);
            QTRY_VERIFY(testseam::named<QLabel>(screen, u"timeoutError"_s)->isVisible());
            QVERIFY(testseam::named<QLabel>(screen, u"timeoutError"_s));
            QCOMPARE(testseam::named<QLabel>(screen, u"timeoutError"_s)->text(), error);
            QCOMPARE(scale.config(), before);
        }
        // A test with letters in the field does nothing at all.
        QVERIFY(testseam::named<QPushButton>(screen, u"testConnectionButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"testConnectionButton"_s), Qt::LeftButton);
        // Watched for 200 ms because a test started by the click would reach the driver only
        // through the event loop.
        QVERIFY(testsupport::holdsFor([] { return ScriptedDriver::tests == 0; }, 200));

        // The test uses the page's values switched on, saves nothing, and cannot run twice.
        testseam::named<QLineEdit>(screen, u"timeoutField"_s)->setText(u"0.5"_s);
        // The entry is found by its data and not by position, since the list was just rebuilt with
        // other ports. COM5 is the only port the scripted driver accepts.
        testseam::named<QComboBox>(screen, u"portBox"_s)
            ->setCurrentIndex(testseam::named<QComboBox>(screen, u"portBox"_s)->findData(u"COM5"_s));
        // Raised before the click, or the test could end before the button's busy state is seen.
        ScriptedDriver::holdTests = true;
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"testConnectionButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!testseam::named<QPushButton>(screen, u"testConnectionButton"_s)->isEnabled());
        QCOMPARE(testseam::named<QPushButton>(screen, u"testConnectionButton"_s)->text(), u"กำลังทดสอบ..."_s);
        // A second click while the first test is held; the count of 1 checked below proves that it
        // started nothing.
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"testConnectionButton"_s), Qt::LeftButton);
        ScriptedDriver::holdTests = false;
        QDialog *result = waitForChild<QDialog>(screen);
        QVERIFY(result);
        // The page's switch is still off here and the driver refuses a disabled record, so this
        // success shows that the test sent the record as enabled.
        QCOMPARE(result->findChild<QLabel *>(u"testTitle"_s)->text(), u"✅ เชื่อมต่อสำเร็จ"_s);
        QCOMPARE(result->findChild<QLabel *>(u"testMessage"_s)->text(), u"answer for COM5"_s);
        QCOMPARE(ScriptedDriver::tests, 1);
        QVERIFY(testseam::named<QPushButton>(screen, u"testConnectionButton"_s)->isEnabled());
        // The page now holds COM5 and 0.5, yet the provider still has the record from before the
        // test.
        QCOMPARE(scale.config(), before);
        m_host->screenshot(u"weight-scale-settings-test"_s);
        QTest::mouseClick(result->findChild<QPushButton *>(u"okButton"_s), Qt::LeftButton);
        // The wait is for the dialog object to be gone, not just hidden, so that no leftover
        // dialog is found under the screen.
        QTRY_VERIFY(!screen->findChild<QDialog *>());

        // Saved with the switch on: the holder and the store take the page's record.
        QVERIFY(testseam::named<ToggleSwitch>(screen, u"enabledSwitch"_s));
        testseam::named<ToggleSwitch>(screen, u"enabledSwitch"_s)->click();
        QCOMPARE(screen->findChild<QLabel *>(u"statusTitle"_s)->text(), u"เปิดใช้งาน"_s);
        QVERIFY(testseam::named<QComboBox>(screen, u"baudBox"_s));
        // Chosen by item data again: the baud rate is stored as a number and parity as its
        // small-letter word.
        testseam::named<QComboBox>(screen, u"baudBox"_s)
            ->setCurrentIndex(testseam::named<QComboBox>(screen, u"baudBox"_s)->findData(19200));
        testseam::named<QComboBox>(screen, u"parityBox"_s)
            ->setCurrentIndex(testseam::named<QComboBox>(screen, u"parityBox"_s)->findData(u"even"_s));
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_host->snackBars->currentText(), u"บันทึกการตั้งค่าสำเร็จ"_s);
        QVERIFY(!testseam::named<QLabel>(screen, u"timeoutError"_s)->isVisible());
        // In order: port, baud rate, parity, stop bits, data bits, time-out and the enabled flag.
        // Stop bits 1 and data bits 8 were never touched on the page and are its defaults.
        const WeightScaleConfig saved { u"COM5"_s, 19200, u"even"_s, 1, 8, 0.5, true };
        QCOMPARE(scale.config(), saved);
        // The stored text is parsed again and compared as a record, so the check does not depend
        // on how the JSON is laid out.
        QCOMPARE(WeightScaleConfig::fromJsonString(*PreferenceStore::string(StorageService::Keys::weightScaleConfig)),
            saved);
        m_host->screenshot(u"weight-scale-settings"_s);

        // A store that refuses: the red message, the page's values and the holder's record kept.
        testseam::named<QLineEdit>(screen, u"timeoutField"_s)->setText(u"1"_s);
        // Only writes throw; reads go on as usual. The time-out was changed to 1 first, so there
        // is a difference between the page and the record to be kept.
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &) {
            if (op == PreferenceStore::Operation::Write)
                throw std::runtime_error("disk full");
        });
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_host->snackBars->currentText(), u"เกิดข้อผิดพลาดในการบันทึก"_s);
        // Taken out at once, because the save through the provider further down has to succeed.
        PreferenceStore::setFailureHook({});
        QCOMPARE(scale.config(), saved);
        QCOMPARE(testseam::named<QLineEdit>(screen, u"timeoutField"_s)->text(), u"1"_s);

        // Opened again, the page shows the stored record, a whole time-out with one decimal.
        QVERIFY(run(scale.saveConfig(WeightScaleConfig { u"COM7"_s, 4800, u"odd"_s, 2, 7, 2.0, true }))
                    .value.value_or(false));
        // A new page built on the same scope. The record was saved through the provider with every
        // field different from the first page's, so matching values can only come from the record.
        auto *again = new WeightScaleConfigScreen(*m_scope);
        m_host->show(again, u"/weight-scale-config"_s);
        QTRY_COMPARE(testseam::named<QLineEdit>(again, u"timeoutField"_s)->text(), u"2.0"_s);
        QVERIFY(testseam::named<QComboBox>(again, u"portBox"_s));
        QCOMPARE(testseam::named<QComboBox>(again, u"portBox"_s)->currentText(), u"COM7"_s);
        QVERIFY(testseam::named<QComboBox>(again, u"dataBitsBox"_s));
        QCOMPARE(testseam::named<QComboBox>(again, u"dataBitsBox"_s)->currentText(), u"7"_s);
        QVERIFY(testseam::named<QComboBox>(again, u"stopBitsBox"_s));
        QCOMPARE(testseam::named<QComboBox>(again, u"stopBitsBox"_s)->currentText(), u"2"_s);
        QVERIFY(testseam::named<QComboBox>(again, u"parityBox"_s));
        QCOMPARE(testseam::named<QComboBox>(again, u"parityBox"_s)->currentText(), u"ODD"_s);
        QVERIFY(again->isEnabledSwitchOn());
    }

    // The counter as the program runs it: a weighed product tapped with the scale on opens the
    // dialog, which reads a pseudo-terminal scale through libserialport; the accepted weight
    // becomes the line's quantity and a second weighing adds to it.
    void counterWeighsThroughAPseudoTerminal()
    {
        // The pseudo-terminal, the folder and the shop are locals of this test, so everything that
        // uses them has to be gone before the function ends.
        scaletest::PtyScale pty;
        if (!pty.available())
            QSKIP("socat is not installed");
        QVERIFY(testsupport::waitFor([&] { return pty.ready(); }));
        // Takes out the scripted driver that init() put in, so that the service uses its own. This
        // has to come before makeScope().
        WeightScaleService::setFactory({});

        // Declared before the shop that keeps its data in it, so the shop is destroyed first and
        // the folder is removed afterwards.
        QTemporaryDir files;
        standin::StandinOptions options;
        options.dataFolder = files.path();
        standin::StandinServer shop(options);
        QVERIFY2(shop.start(), qPrintable(shop.errorString()));
        StandinClient client;
        // The session is made outside the program. Its token and the shop's address are stored
        // before the scope exists, so the counter starts signed in.
        const QString token = client.login(shop);
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
        standintest::pointAt(shop, u"demo"_s);
        storeScale(true, pty.portPath());
        makeScope();
        m_host = std::make_unique<screentest::ScreenHost>(QSize(1366, 768));
        auto *screen = new POSScreen(*m_scope);
        m_host->show(screen, u"/pos"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_scope->get<ProductProvider>().products().isEmpty(), 15000);
        CartProvider &cart = m_scope->get<CartProvider>();
        // A copy of the first product, marked as weighed here only. The test therefore does not
        // need a weighed product in the shop's data, and the provider's list stays as it was.
        Product weighed = m_scope->get<ProductProvider>().products().at(0);
        weighed.isWeight = true;
        QVERIFY(screen->isWeightScaleEnabled());

        // Cancelled: nothing is added.
        pty.setPacket(scaletest::framed("S +0001.250 kg"));
        // The tap is called directly because a click on the page would pass the provider's own
        // product, without the mark set above.
        screen->onProductTap(weighed);
        WeightDialog *dialog = waitForChild<WeightDialog>(screen);
        QVERIFY(dialog);
        auto *figureLabel = testseam::named<QLabel>(dialog, u"weightFigure"_s);
        QVERIFY(figureLabel);
        QTRY_COMPARE_WITH_TIMEOUT(figureLabel->text(), u"1.250 kg"_s, 15000);
        saveDialog(dialog, u"selling-weight-dialog"_s);
        auto *cancelButton = testseam::named<QPushButton>(dialog, u"cancelButton"_s);
        QVERIFY(cancelButton);
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        // The old dialog must be destroyed before the next tap, or waitForChild() could find it in
        // place of the new one.
        QTRY_VERIFY(!screen->findChild<WeightDialog *>());
        QVERIFY(cart.items().isEmpty());

        // The total is the line's quantity after this weighing, not the weight just read: 1.25
        // first, then 1.25 + 0.5 = 1.75.
        struct Weighing
        {
            const char *packet;
            QString shown;
            double total;
        };
        // The two packets differ in form: one has a sign, leading zeros and a unit, the other is a
        // bare number.
        for (const Weighing &w :
            { Weighing { "S +0001.250 kg", u"1.250 kg"_s, 1.25 }, Weighing { "S 0.500", u"0.500 kg"_s, 1.75 } }) {
            pty.setPacket(scaletest::framed(w.packet));
            screen->onProductTap(weighed);
            dialog = waitForChild<WeightDialog>(screen);
            QVERIFY(dialog);
            // Packets the scale sent while the port was closed may come first: wait for this one.
            figureLabel = testseam::named<QLabel>(dialog, u"weightFigure"_s);
            QVERIFY(figureLabel);
            QTRY_COMPARE_WITH_TIMEOUT(figureLabel->text(), w.shown, 15000);
            auto *okButton = testseam::named<QPushButton>(dialog, u"okButton"_s);
            QVERIFY(okButton);
            QTRY_VERIFY_WITH_TIMEOUT(okButton->isEnabled(), 15000);
            QTest::mouseClick(okButton, Qt::LeftButton);
            QTRY_VERIFY(!screen->findChild<WeightDialog *>());
            // The size stays 1 after the second weighing too, since the same product adds to its
            // line and does not open another.
            QTRY_COMPARE(cart.items().size(), 1);
            QTRY_COMPARE(cart.items().first().quantity, w.total);
        }

        // Switched off, a tap adds one unit without a dialog.
        auto &scale = m_scope->get<WeightScaleProvider>();
        WeightScaleConfig off = scale.config();
        off.enabled = false;
        QVERIFY(run(scale.saveConfig(off)).value.value_or(false));
        screen->onProductTap(weighed);
        // 1.75 from the two weighings plus one unit gives 2.75.
        QTRY_COMPARE(cart.items().first().quantity, 2.75);
        QVERIFY(!screen->findChild<WeightDialog *>());
        // Ended here and not left to cleanup(), because the pseudo-terminal and the shop are
        // destroyed when this function returns and the screen and providers still use them. The
        // resets in cleanup() then find nothing to do.
        m_host.reset();
        m_scope.reset();
    }
};

// The class with Q_OBJECT is declared in this source and not in a header, so its generated moc
// code has to be included below it.
QTEST_MAIN(TestWeightScreens)
#include "tst_weight_screens.moc"
