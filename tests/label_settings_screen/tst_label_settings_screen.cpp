// The label printer settings page as a manager meets it, opened through the program's route
// table against the stand-in shop: the field checks, what a save leaves in the store (read back
// as the next start reads it), the hidden TSPL address, the printer list and its refresh, and the
// test print reaching the printer step (a recording one), also while the page closes under it.
#include "../common/named_widget.h"
#include "../labels/recording_label_runner.h"
#include "../products/products_world.h"

#include "models/labels/label_printer_settings.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/labels/label_printer_settings_state.h"
#include "screens/labels/label_printer_settings_screen.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "wait_for.h"
#include "widgets/wrappers/role_wrapper.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using productstest::typeInto;
using Kind = core::SnackBarHost::Kind;

namespace {

// The longest wait in milliseconds, not a delay: each wait ends as soon as its condition holds, so
// a high value costs time only when a test fails.
constexpr int kWait = 20000;

// The recording printer step (which can hold a print until the test lets it go), listing the
// names from a copy: QCoro moves a co_returned lvalue, so the recording runner's own list would
// be empty from the second listing on.
struct ListingRunner final : LabelJobRunner
{
    // Keeps the recorded jobs, the hold and the exit code. The tests reach them through this
    // member, as the outer runner only passes prints on.
    std::shared_ptr<labeltest::RecordingLabelRunner> inner = std::make_shared<labeltest::RecordingLabelRunner>();
    // Tests change this to imitate printers coming and going; it is read anew at each listing.
    QStringList names { u"Office Laser"_s, u"Zebra ZD220"_s };

    QCoro::Task<std::optional<QStringList>> listPrinters() override
    {
        // Holds a list even when there are no names: "no printers" is a different answer from no
        // list at all.
        std::optional<QStringList> listed = names;
        co_return listed;
    }
    QCoro::Task<LabelJobOutcome> printImage(LabelPrintJob job) override { return inner->printImage(job); }
};

// Reads the storage and not the provider, because a test print changes the provider's settings
// without storing them.
std::optional<LabelPrinterSettings> stored()
{
    return StorageService::loadLabelPrinterSettings<LabelPrinterSettings>();
}

void store(const LabelPrinterSettings &settings)
{
    StorageService::saveLabelPrinterSettings(settings);
}

// Builds a record as the page would save it. Width and height are left at the record's own
// defaults, so a test that types sizes has to set them before comparing.
LabelPrinterSettings settings(const QString &printer, PrintMode mode = PrintMode::windows,
    std::optional<QString> address = std::nullopt, int columns = 1)
{
    LabelPrinterSettings s;
    s.printerName = printer;
    s.mode = mode;
    s.printerAddress = address;
    // The page saves the printer's name as the connection type too; without this line a
    // whole-record comparison would fail.
    s.connectionType = printer;
    s.columns = columns;
    return s;
}

QStringList boxEntries(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

} // namespace

// Drives the page as a user would, through its named widgets, against a world that init() builds
// anew for each test together with a ListingRunner in place of the real printer step. open() signs
// in, follows the route and waits for the loaded form; a test then types, clicks and waits for the
// snack bar, which tells that the asynchronous work has ended. What was stored, what the provider
// holds and which jobs reached the runner are then compared separately. The field rules are tested
// first, as plain functions without a page.
class TestLabelSettingsScreen final : public QObject
{
    Q_OBJECT

    std::unique_ptr<productstest::World> m_world;
    // Kept here as well as installed, so that a test can change the printer names or hold a print
    // while the page is open.
    std::shared_ptr<ListingRunner> m_runner;

    // Opens the page through its route as a manager and waits until it shows the loaded form.
    LabelPrinterSettingsScreen *open()
    {
        if (!m_world->signIn())
            return nullptr;
        auto *screen = m_world->openRoute<LabelPrinterSettingsScreen>(u"/label-printer-settings"_s);
        if (!screen)
            return nullptr;
        // The page is there before its data is. It counts as loaded when a printer has been chosen
        // and the stack shows index 1, the form; index 0 is the spinner. Typing earlier could be
        // overwritten by the load.
        const bool loaded = QTest::qWaitFor(
            [screen] {
                return screen->fields().printer.has_value()
                    && testseam::named<QStackedWidget>(screen, u"body"_s)->currentIndex() == 1;
            },
            kWait);
        // Null stands for any failure on the way, so callers check the pointer before using it.
        return loaded ? screen : nullptr;
    }

    QString snack() const { return m_world->snackText(); }

    // Only clicks. The save itself runs on after the return, so the caller has to wait for its
    // message, and a failed check in here does not end the calling test.
    void save(LabelPrinterSettingsScreen *screen)
    {
        auto *saveButton = testseam::named<QToolButton>(screen, u"labelSettingsSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }

    void init()
    {
        m_world = std::make_unique<productstest::World>();
        // A failure in init() makes Qt Test skip the test function, so the tests need not ask
        // again whether the shop runs.
        QVERIFY2(m_world->started, "the stand-in shop did not start");
        m_runner = std::make_shared<ListingRunner>();
        // Installed before any page is opened, since the page lists the printers while it loads.
        LabelJobRunner::install(m_runner);
    }

    void cleanup()
    {
        // The world goes first: its page and providers may still use the runner, which is
        // withdrawn and released only after them.
        m_world.reset();
        LabelJobRunner::install(nullptr);
        m_runner.reset();
    }

    // ---- The rules of the fields -------------------------------------------------------------

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString number = u"กรุณากรอกตัวเลขที่ถูกต้อง"_s;
        const QString oneToThree = u"กรุณากรอกตัวเลข 1-3 เท่านั้น"_s;
        QTest::newRow("width empty") << u"width"_s << QString() << u"กรุณากรอกความกว้าง"_s;
        // A blank before the number is accepted, and recordOfTheFields() shows that it is also
        // kept.
        QTest::newRow("width leading blank") << u"width"_s << u" 40"_s << QString();
        QTest::newRow("width decimal") << u"width"_s << u"40.5"_s << QString();
        // Not treated as empty: the field holds text, so the message asks for a valid number and
        // not for the width.
        QTest::newRow("width blanks only") << u"width"_s << u"   "_s << number;
        QTest::newRow("width zero") << u"width"_s << u"0"_s << number;
        QTest::newRow("width negative") << u"width"_s << u"-5"_s << number;
        QTest::newRow("width letters") << u"width"_s << u"abc"_s << number;
        QTest::newRow("height empty") << u"height"_s << QString() << u"กรุณากรอกความสูง"_s;
        // Judged by its value and not its spelling, so "0.0" is refused just like "0".
        QTest::newRow("height zero") << u"height"_s << u"0.0"_s << number;
        QTest::newRow("height fine") << u"height"_s << u"25"_s << QString();
        QTest::newRow("columns empty") << u"columns"_s << QString() << u"กรุณากรอกจำนวนคอลัมน์"_s;
        QTest::newRow("columns 1") << u"columns"_s << u"1"_s << QString();
        QTest::newRow("columns 3") << u"columns"_s << u"3"_s << QString();
        QTest::newRow("columns 0") << u"columns"_s << u"0"_s << oneToThree;
        QTest::newRow("columns 4") << u"columns"_s << u"4"_s << oneToThree;
        // A width may have decimals but a number of columns may not: 2.5 lies between 1 and 3 and
        // is still refused.
        QTest::newRow("columns decimal") << u"columns"_s << u"2.5"_s << oneToThree;
        QTest::newRow("columns letters") << u"columns"_s << u"abc"_s << oneToThree;
    }
    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Anything other than width or height is taken as the columns field, so a misspelt field
        // name in a data row would be checked by the wrong rule.
        const std::optional<QString> got = field == u"width" ? LabelPrinterSettingsState::widthError(text)
            : field == u"height"                             ? LabelPrinterSettingsState::heightError(text)
                                                             : LabelPrinterSettingsState::columnsError(text);
        QCOMPARE(got.value_or(QString()), message);
    }

    // The record is made from the fields without checking them; that is the job of the error
    // functions. The test print relies on this, as it takes the form as it stands.
    void recordOfTheFields()
    {
        // In order: printer, width, height, address, columns and mode. The width and the address
        // both carry blanks, to show that only the address is trimmed.
        LabelPrinterSettingsState::Fields fields { u"Zebra ZD220"_s, u" 50 "_s, u"25"_s, u"  10.0.0.7 "_s, u"abc"_s,
            PrintMode::tspl };
        LabelPrinterSettings record = LabelPrinterSettingsState::record(fields);
        // Sizes as typed, the address trimmed, the printer also as the connection type, columns
        // that are no whole number as one.
        QCOMPARE(record.printerName, u"Zebra ZD220"_s);
        QCOMPARE(record.labelWidth, u" 50 "_s);
        QCOMPARE(record.printerAddress, std::optional<QString>(u"10.0.0.7"_s));
        QCOMPARE(record.connectionType, std::optional<QString>(u"Zebra ZD220"_s));
        // "abc" is no whole number and falls back to 1, while "0" further down is one and stays 0.
        QCOMPARE(record.columns, 1);
        QCOMPARE(record.mode, PrintMode::tspl);
        fields.address = u"   "_s;
        fields.columns = u"0"_s; // not range-checked: the test print takes it as it is
        fields.printer.reset();
        record = LabelPrinterSettingsState::record(fields);
        // An address of blanks only ends as none, not as an empty string.
        QCOMPARE(record.printerAddress, std::nullopt);
        QCOMPARE(record.columns, 0);
        QCOMPARE(record.printerName, QString());
        QCOMPARE(LabelPrinterSettingsState::printerError(std::nullopt), std::optional<QString>(u"กรุณาเลือกเครื่องพิมพ์"_s));
        // No choice and an empty name are refused alike, with the same message.
        QCOMPARE(LabelPrinterSettingsState::printerError(QString()), std::optional<QString>(u"กรุณาเลือกเครื่องพิมพ์"_s));
    }

    // ---- The page ----------------------------------------------------------------------------

    void loadsTheStoredSettingsIntoTheFields()
    {
        LabelPrinterSettings kept = settings(u"Zebra ZD220"_s, PrintMode::tspl, u"10.0.0.7"_s, 2);
        kept.labelWidth = u"58"_s;
        kept.labelHeight = u"40"_s;
        // Written before open(), since the page reads the stored record while it loads.
        store(kept);
        LabelPrinterSettingsScreen *screen = open();
        QVERIFY(screen);
        auto *printerBox = testseam::named<QComboBox>(screen, u"labelPrinterBox"_s);
        QVERIFY(printerBox);
        QCOMPARE(boxEntries(printerBox), (QStringList { u"Office Laser"_s, u"Zebra ZD220"_s }));
        QCOMPARE(printerBox->currentText(), u"Zebra ZD220"_s);
        auto *widthField = testseam::named<QLineEdit>(screen, u"labelWidthField"_s);
        QVERIFY(widthField);
        QCOMPARE(widthField->text(), u"58"_s);
        auto *heightField = testseam::named<QLineEdit>(screen, u"labelHeightField"_s);
        QVERIFY(heightField);
        QCOMPARE(heightField->text(), u"40"_s);
        auto *columnsField = testseam::named<QLineEdit>(screen, u"labelColumnsField"_s);
        QVERIFY(columnsField);
        QCOMPARE(columnsField->text(), u"2"_s);
        QVERIFY(testseam::named<QRadioButton>(screen, u"labelModeTspl"_s)->isChecked());
        // Read from the page's fields because no widget shows the address.
        QCOMPARE(screen->fields().address, u"10.0.0.7"_s);
        auto *testButton = testseam::named<QPushButton>(screen, u"labelTestPrintButton"_s);
        QVERIFY(testButton);
        QVERIFY(!testButton->isHidden() && testButton->isEnabled());

        // A stored printer that is no longer listed gives way to the first listed one.
        m_world.reset();
        // The old world is already gone at this point; with the assignment alone the second would
        // be built while the first was still running.
        m_world = std::make_unique<productstest::World>();
        store(settings(u"Gone Printer"_s));
        screen = open();
        QVERIFY(screen);
        QCOMPARE(screen->fields().printer, std::optional<QString>(u"Office Laser"_s));
        // Looked up again, because the earlier pointer belonged to the page that went with the old
        // world.
        printerBox = testseam::named<QComboBox>(screen, u"labelPrinterBox"_s);
        QVERIFY(printerBox);
        QCOMPARE(printerBox->currentText(), u"Office Laser"_s);
    }

    // Goes from an empty store through a refused save to an accepted one, and compares the result
    // in both places that keep it, the storage and the provider.
    void savesWhatPassesTheChecks()
    {
        LabelPrinterSettingsScreen *screen = open();
        QVERIFY(screen);
        // Nothing stored: the defaults with the first listed printer.
        auto *printerBox = testseam::named<QComboBox>(screen, u"labelPrinterBox"_s);
        QVERIFY(printerBox);
        QCOMPARE(printerBox->currentText(), u"Office Laser"_s);
        auto *widthField = testseam::named<QLineEdit>(screen, u"labelWidthField"_s);
        QVERIFY(widthField);
        // With nothing stored the form starts at 40 by 30, one column and the Windows mode.
        QCOMPARE(widthField->text(), u"40"_s);
        auto *heightField = testseam::named<QLineEdit>(screen, u"labelHeightField"_s);
        QVERIFY(heightField);
        QCOMPARE(heightField->text(), u"30"_s);
        auto *columnsField = testseam::named<QLineEdit>(screen, u"labelColumnsField"_s);
        QVERIFY(columnsField);
        QCOMPARE(columnsField->text(), u"1"_s);
        QVERIFY(testseam::named<QRadioButton>(screen, u"labelModeWindows"_s)->isChecked());

        // Each refused field shows its message; nothing is stored.
        typeInto(widthField, QString());
        // All three fields are wrong at the same time, so one click shows that the checks do not
        // stop at the first error.
        typeInto(heightField, u"abc"_s);
        typeInto(columnsField, u"4"_s);
        save(screen);
        auto *widthError = testseam::named<QLabel>(screen, u"labelWidthError"_s);
        QVERIFY(widthError);
        QCOMPARE(widthError->text(), u"กรุณากรอกความกว้าง"_s);
        auto *heightError = testseam::named<QLabel>(screen, u"labelHeightError"_s);
        QVERIFY(heightError);
        QCOMPARE(heightError->text(), u"กรุณากรอกตัวเลขที่ถูกต้อง"_s);
        auto *columnsError = testseam::named<QLabel>(screen, u"labelColumnsError"_s);
        QVERIFY(columnsError);
        QCOMPARE(columnsError->text(), u"กรุณากรอกตัวเลข 1-3 เท่านั้น"_s);
        QVERIFY(widthError->isVisible() && columnsError->isVisible());
        auto *printerError = testseam::named<QLabel>(screen, u"labelPrinterError"_s);
        QVERIFY(printerError);
        // A printer is selected, so its check passes and its message stays hidden beside the three
        // others.
        QVERIFY(printerError->isHidden());
        // Watched for a while, as a save runs on after the click and a single look could come
        // before a wrong write.
        QVERIFY(testsupport::holdsFor([] { return !stored().has_value(); }, 300));

        // Mended and saved: the store holds the record the next start reads.
        typeInto(widthField, u" 50"_s);
        typeInto(heightField, u"25"_s);
        typeInto(columnsField, u"3"_s);
        printerBox->setCurrentIndex(1);
        // QComboBox sends activated only for a choice by the user, not for setCurrentIndex(), so
        // the test sends it to make the page take the printer over.
        Q_EMIT printerBox->activated(1);
        QTest::mouseClick(testseam::named<QRadioButton>(screen, u"labelModeWindows"_s), Qt::LeftButton);
        save(screen);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"บันทึกการตั้งค่าสำเร็จ"_s, kWait);
        QCOMPARE(m_world->host->snackBars->currentKind(), Kind::Success);
        // The messages of the refused save must go once the values pass.
        QVERIFY(widthError->isHidden() && heightError->isHidden() && columnsError->isHidden());
        LabelPrinterSettings expected = settings(u"Zebra ZD220"_s, PrintMode::windows, std::nullopt, 3);
        // With its leading blank: the width passes the check and is stored as typed.
        expected.labelWidth = u" 50"_s;
        expected.labelHeight = u"25"_s;
        QCOMPARE(stored(), std::optional<LabelPrinterSettings>(expected));
        QCOMPARE(m_world->scope.get<LabelPrinterProvider>().settings(), std::optional<LabelPrinterSettings>(expected));
    }

    // Without any printer the box offers a single placeholder, and that entry counts as a choice:
    // the form can be saved, and the placeholder is stored as the printer's name.
    void noPrintersOffersThePlaceholder()
    {
        // Emptied before open(), because the names are first asked for during the load.
        m_runner->names = QStringList();
        LabelPrinterSettingsScreen *screen = open();
        QVERIFY(screen);
        auto *printerBox = testseam::named<QComboBox>(screen, u"labelPrinterBox"_s);
        QVERIFY(printerBox);
        QCOMPARE(boxEntries(printerBox), QStringList { LabelPrinterProvider::kNoPrinter });
        QCOMPARE(printerBox->currentText(), LabelPrinterProvider::kNoPrinter);
        save(screen);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"บันทึกการตั้งค่าสำเร็จ"_s, kWait);
        QCOMPARE(stored().value().printerName, LabelPrinterProvider::kNoPrinter);
    }

    // The TSPL address has no field on the page, so it can only come from the stored record. It
    // stays as long as no printer is chosen and is lost with the next choice.
    void tsplKeepsOnlyTheStoredAddress()
    {
        store(settings(u"Zebra ZD220"_s, PrintMode::tspl, u"10.0.0.7"_s));
        LabelPrinterSettingsScreen *screen = open();
        QVERIFY(screen);
        // Saved unchanged: the address nobody can see is carried over.
        auto *heightField = testseam::named<QLineEdit>(screen, u"labelHeightField"_s);
        QVERIFY(heightField);
        // One visible change, so that the stored record can be told from the one written at the
        // start.
        typeInto(heightField, u"20"_s);
        save(screen);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"บันทึกการตั้งค่าสำเร็จ"_s, kWait);
        QCOMPARE(stored().value().printerAddress, std::optional<QString>(u"10.0.0.7"_s));
        QCOMPARE(stored().value().labelHeight, u"20"_s);

        // Choosing a printer empties it, and a TSPL record without one is refused.
        m_world->host->snackBars->dismiss();
        auto *printerBox = testseam::named<QComboBox>(screen, u"labelPrinterBox"_s);
        QVERIFY(printerBox);
        // Index 0 is Office Laser; the address belonged to the Zebra and must not pass to another
        // printer.
        Q_EMIT printerBox->activated(0);
        QCOMPARE(screen->fields().address, QString());
        save(screen);
        // This refusal comes after the field checks, which have nothing to say about an address,
        // so it appears in the snack bar and not beside a field.
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"บันทึกการตั้งค่าล้มเหลว: Exception: การตั้งค่าไม่ถูกต้อง"_s, kWait);
        QCOMPARE(m_world->host->snackBars->currentKind(), Kind::Error);
        // The refused record replaced nothing: the store still names the Zebra, not the printer
        // chosen since.
        QCOMPARE(stored().value().printerName, u"Zebra ZD220"_s);
        QCOMPARE(stored().value().printerAddress, std::optional<QString>(u"10.0.0.7"_s));
    }

    void refreshSelectsTheFirstPrinter()
    {
        LabelPrinterSettingsScreen *screen = open();
        QVERIFY(screen);
        auto *printerBox = testseam::named<QComboBox>(screen, u"labelPrinterBox"_s);
        QVERIFY(printerBox);
        // The second printer is chosen first; with the first still selected, a refresh that
        // changed nothing could pass unnoticed.
        printerBox->setCurrentIndex(1);
        Q_EMIT printerBox->activated(1);
        QCOMPARE(screen->fields().printer, std::optional<QString>(u"Zebra ZD220"_s));
        // The list changed meanwhile: the new first entry is taken.
        m_runner->names = QStringList { u"New Label"_s, u"Zebra ZD220"_s };
        auto *refreshButton = testseam::named<QPushButton>(screen, u"labelPrinterRefresh"_s);
        QVERIFY(refreshButton);
        QTest::mouseClick(refreshButton, Qt::LeftButton);
        // The Zebra is still on the new list and is given up all the same: a refresh takes the
        // first entry and does not look for the old choice.
        QTRY_COMPARE_WITH_TIMEOUT(screen->fields().printer, std::optional<QString>(u"New Label"_s), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(boxEntries(printerBox), (QStringList { u"New Label"_s, u"Zebra ZD220"_s }), kWait);
        QCOMPARE(printerBox->currentText(), u"New Label"_s);
    }

    // The test print works on the form as typed and hands it to the provider without storing it.
    // Four prints are asked for, and the number of jobs at the end tells which of them reached the
    // runner.
    void testPrintTakesTheFieldsUnsaved()
    {
        LabelPrinterSettingsScreen *screen = open();
        QVERIFY(screen);
        LabelPrinterProvider &provider = m_world->scope.get<LabelPrinterProvider>();
        auto *printerBox = testseam::named<QComboBox>(screen, u"labelPrinterBox"_s);
        QVERIFY(printerBox);
        // Sent without moving the box, as the page takes the index from the signal.
        Q_EMIT printerBox->activated(1);
        auto *widthField = testseam::named<QLineEdit>(screen, u"labelWidthField"_s);
        QVERIFY(widthField);
        typeInto(widthField, u"50"_s);
        auto *heightField = testseam::named<QLineEdit>(screen, u"labelHeightField"_s);
        QVERIFY(heightField);
        typeInto(heightField, u"25"_s);
        auto *columnsField = testseam::named<QLineEdit>(screen, u"labelColumnsField"_s);
        QVERIFY(columnsField);
        auto *testButton = testseam::named<QPushButton>(screen, u"labelTestPrintButton"_s);
        QVERIFY(testButton);
        typeInto(columnsField, u"abc"_s); // not checked: one column
        QTest::mouseClick(testButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"ส่งคำสั่งพิมพ์ทดสอบแล้ว"_s, kWait);
        QCOMPARE(m_world->host->snackBars->currentKind(), Kind::Info);
        QCOMPARE(m_runner->inner->jobs.size(), 1);
        // A copy, so the checks below do not depend on the list of jobs, which grows later in this
        // test.
        const LabelPrintJob job = m_runner->inner->jobs.constFirst().job;
        QCOMPARE(job.printerName, u"Zebra ZD220"_s);
        // 50 / 25.4 x 100 = 196.85 and 25 / 25.4 x 100 = 98.43, rounded to the nearest whole
        // number.
        QCOMPARE(QSize(job.paperWidth, job.paperHeight), QSize(197, 98)); // 50 x 25 mm in 1/100 inch
        // Held for later prints, never stored.
        QCOMPARE(provider.settings().value().labelWidth, u"50"_s);
        QCOMPARE(provider.settings().value().columns, 1);
        // The provider has the new settings while the storage has none, so the next start would
        // not know them.
        QCOMPARE(stored(), std::nullopt);

        // A record that is not valid never reaches the printer.
        m_world->host->snackBars->dismiss();
        typeInto(widthField, u"abc"_s);
        QTest::mouseClick(testButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"การพิมพ์ทดสอบล้มเหลว: Exception: กรุณาตั้งค่าเครื่องพิมพ์ก่อน"_s, kWait);
        QCOMPARE(m_world->host->snackBars->currentKind(), Kind::Error);

        // Zero columns give no label, and the printer's refusal is reported, not success.
        for (const auto &[columns, exitCode] : { std::pair { u"0"_s, 0 }, std::pair { u"1"_s, 1 } }) {
            // Both rounds end in a message with the same beginning; without this the second wait
            // would be met by the first round's message.
            m_world->host->snackBars->dismiss();
            // Put back to a valid width, since the "abc" typed before would refuse the print for
            // another reason than the one meant here.
            typeInto(widthField, u"50"_s);
            typeInto(columnsField, columns);
            // The two rounds fail at different places: zero columns with an exit code of 0 fail
            // before the printer, one column with an exit code of 1 fails at it.
            m_runner->inner->exitCode = exitCode;
            m_runner->inner->errorText = u"the printer is offline"_s;
            QTest::mouseClick(testButton, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(snack().startsWith(u"การพิมพ์ทดสอบล้มเหลว: "_s), kWait);
            QCOMPARE(m_world->host->snackBars->currentKind(), Kind::Error);
        }
        // The first good print and the one refused with exit code 1. The invalid width and the
        // zero columns never got this far.
        QCOMPARE(m_runner->inner->jobs.size(), 2);
    }

    // Holds a print open to look at the page in the middle of it: first to see that the form comes
    // back unchanged, then to close the page before the print has ended.
    void busyPageKeepsTheTypedValuesAndCloses()
    {
        LabelPrinterSettingsScreen *screen = open();
        QVERIFY(screen);
        auto *widthField = testseam::named<QLineEdit>(screen, u"labelWidthField"_s);
        QVERIFY(widthField);
        typeInto(widthField, u"55"_s);
        auto *columnsField = testseam::named<QLineEdit>(screen, u"labelColumnsField"_s);
        QVERIFY(columnsField);
        typeInto(columnsField, u"2"_s);
        // Set before the click; a print that was not held could be over before the spinner is
        // looked for.
        m_runner->inner->hold = true;
        auto *testButton = testseam::named<QPushButton>(screen, u"labelTestPrintButton"_s);
        QVERIFY(testButton);
        QTest::mouseClick(testButton, Qt::LeftButton);
        // While the print runs the spinner stands in for the form.
        auto *body = testseam::named<QStackedWidget>(screen, u"body"_s);
        QVERIFY(body);
        QTRY_VERIFY_WITH_TIMEOUT(body->currentIndex() == 0 && !testButton->isEnabled(), kWait);
        m_runner->inner->hold = false;
        QTRY_VERIFY_WITH_TIMEOUT(body->currentIndex() == 1 && testButton->isEnabled(), kWait);
        // Nothing is stored, so a form loaded anew after the print would show the defaults, 40 and
        // 1, in place of the typed 55 and 2.
        QCOMPARE(widthField->text(), u"55"_s);
        QCOMPARE(columnsField->text(), u"2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), u"ส่งคำสั่งพิมพ์ทดสอบแล้ว"_s, kWait);

        // Closed while printing: the print still ends, and nothing is reported.
        m_world->host->snackBars->dismiss();
        m_runner->inner->hold = true;
        QTest::mouseClick(testButton, Qt::LeftButton);
        // Waits until the second print has reached the runner, so that the page is really closed
        // during the print and not before it.
        QTRY_COMPARE_WITH_TIMEOUT(m_runner->inner->jobs.size(), 2, kWait);
        // QPointer turns null when the page is deleted, which a plain pointer could not tell.
        QPointer<LabelPrinterSettingsScreen> gone(screen);
        m_world->host->nav.pushReplacement(new QLabel(u"elsewhere"_s), core::RouteSettings { u"/elsewhere"_s, {} });
        QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), kWait);
        m_runner->inner->hold = false;
        // Both prints have been answered, the second without a page to return to.
        QTRY_COMPARE_WITH_TIMEOUT(m_runner->inner->answered, 2, kWait);
        // The provider lives in the world's scope and not in the page, so its loading flag has to
        // fall even though the page is gone; otherwise the next page would find it busy.
        QTRY_VERIFY_WITH_TIMEOUT(!m_world->scope.get<LabelPrinterProvider>().isLoading(), kWait);
        // Watched for a while, because a message from the closed page could arrive after the flag
        // has fallen.
        QVERIFY(testsupport::holdsFor([this] { return snack().isEmpty(); }, 300));
    }

    // Does not use open(), which signs in as a manager and waits for a form that a cashier never
    // gets to see.
    void routeAdmitsManagersOnly()
    {
        QVERIFY(m_world->signIn(u"cashier"_s));
        m_world->host->nav.setRouteGenerator(
            [this](const core::RouteSettings &s) { return AppRoutes::generate(m_world->scope, s); });
        m_world->host->nav.pushNamed(u"/label-printer-settings"_s);
        RoleWrapper *guard = nullptr;
        // The search is part of the condition, so each try looks at the page shown at that moment,
        // and guard is set once one is found.
        QTRY_VERIFY_WITH_TIMEOUT((guard = m_world->host->page()->findChild<RoleWrapper *>()) != nullptr, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(guard->findChild<QWidget *>(u"accessDeniedScreen"_s) != nullptr, kWait);
        // The guard shows the refusal in place of the page, so the settings screen must not exist
        // at all, not even hidden.
        QVERIFY(!m_world->host->page()->findChild<LabelPrinterSettingsScreen *>());
        QCOMPARE(guard->allowedRoles(), (QStringList { u"admin"_s, u"manager"_s }));
    }
};

// Widgets need a QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TestLabelSettingsScreen)
#include "tst_label_settings_screen.moc"
