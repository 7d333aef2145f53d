// The label printer setting: how its stored text reads (strict kinds, the whole default record
// on any refusal), what makes it valid and what it writes; and its holder: first and later
// loads, the printer list and its placeholder, saving valid and invalid records, the test print
// and its failures, queued notifications, and the root loading it after a build.
#include "../common/await_task.h"
#include "recording_label_runner.h"
#include "store_fixture.h"

#include "core/app_scope.h"
#include "models/labels/label_printer_settings.h"
#include "providers/labels/label_printer_provider.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "shell/my_app.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using awaittest::finish;
using testsupport::waitFor;

namespace {

// Only the printer name is filled in; the other fields keep their default-constructed values, so
// the cases built on this record depend on those defaults being valid. The address must also start
// unset, or the key list in writesItsKeys would grow.
LabelPrinterSettings validSettings()
{
    LabelPrinterSettings settings;
    settings.printerName = u"Label Printer"_s;
    return settings;
}

// Puts raw text in the store without going through saveSettings, so a case can plant a record the
// holder would refuse to save. It has to run before the load that is meant to read it.
void storeText(const QString &text)
{
    PreferenceStore::setValue(StorageService::Keys::labelPrinterSettings, text);
}

} // namespace

// The cases on the record need no surroundings. Those on the holder create a StoreFixture and a
// RunnerScope first and the provider or app after them; locals are destroyed in reverse order, so
// the provider is gone before the store and the runner it works with.
class TestLabelSettings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- The record
    void readsStoredText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("columns");
        // The address is optional in the record but compared as plain text here, so an absent
        // address and an empty one look the same in this table.
        QTest::addColumn<QString>("address");

        const int win = int(PrintMode::windows), tspl = int(PrintMode::tspl);
        // The sizes are JSON strings while columns is a JSON number. The refusal rows further down
        // swap exactly these kinds.
        QTest::newRow("full") << uR"({"printer_name":"P","label_width":"50","label_height":"25","mode":"tspl",
            "printer_address":"10.0.0.5","connection_type":"P","columns":2})"_s
                              << u"P"_s << u"50"_s << tspl << 2 << u"10.0.0.5"_s;
        // Sets the defaults that the other rows fall back to: no printer name, width 40, Windows
        // mode, one column.
        QTest::newRow("missing keys") << u"{}"_s << QString() << u"40"_s << win << 1 << QString();
        // A null counts as a missing key, not as a value of the wrong kind, so it does not refuse
        // the record.
        QTest::newRow("nulls") << uR"({"printer_name":null,"label_width":null,"columns":null,"printer_address":null})"_s
                               << QString() << u"40"_s << win << 1 << QString();
        // The mode is matched without regard to case but is not trimmed: "TSPL" is tspl, while
        // "tspl " matches nothing and falls back to windows.
        QTest::newRow("mode upper case") << uR"({"printer_name":"P","mode":"TSPL"})"_s << u"P"_s << u"40"_s << tspl << 1
                                         << QString();
        QTest::newRow("mode with blank") << uR"({"printer_name":"P","mode":"tspl "})"_s << u"P"_s << u"40"_s << win << 1
                                         << QString();
        // The mode is the lenient field. A number there gives windows, yet printer "P" survives,
        // whereas a wrong kind in the fields below loses the printer name too.
        QTest::newRow("mode a number") << uR"({"printer_name":"P","mode":1})"_s << u"P"_s << u"40"_s << win << 1
                                       << QString();
        // A refused field makes the whole object the default record.
        QTest::newRow("width a number") << uR"({"printer_name":"P","label_width":40})"_s << QString() << u"40"_s << win
                                        << 1 << QString();
        QTest::newRow("name a number") << uR"({"printer_name":7})"_s << QString() << u"40"_s << win << 1 << QString();
        QTest::newRow("columns a string")
            << uR"({"printer_name":"P","columns":"2"})"_s << QString() << u"40"_s << win << 1 << QString();
        // 2.5 is not cut to 2. A columns value that is not a whole number refuses the record, and
        // the printer name goes with it.
        QTest::newRow("columns fractional")
            << uR"({"printer_name":"P","columns":2.5})"_s << QString() << u"40"_s << win << 1 << QString();
        QTest::newRow("address a number")
            << uR"({"printer_name":"P","printer_address":5})"_s << QString() << u"40"_s << win << 1 << QString();
        // Text that does not parse, and JSON that parses but is not an object, both end in the
        // default record instead of an error to the caller.
        QTest::newRow("malformed") << u"{\"printer_name\":"_s << QString() << u"40"_s << win << 1 << QString();
        QTest::newRow("a list") << u"[1,2]"_s << QString() << u"40"_s << win << 1 << QString();
    }
    void readsStoredText()
    {
        QFETCH(QString, text);
        const LabelPrinterSettings read = LabelPrinterSettings::fromJsonString(text);
        QTEST(read.printerName, "printer");
        QTEST(read.labelWidth, "width");
        QTEST(int(read.mode), "mode");
        QTEST(read.columns, "columns");
        // Turns an unset address into empty text to fit the QString column.
        QTEST(read.printerAddress.value_or(QString()), "address");
    }

    void validity_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("mode");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("widthMm");

        const int win = int(PrintMode::windows), tspl = int(PrintMode::tspl);
        // The column's type is std::optional<QString>, and a row value must have exactly that
        // type. A bare std::nullopt has a type of its own, hence this typed empty value.
        const std::optional<QString> none;
        QTest::newRow("windows") << u"40"_s << win << none << true << 40.0;
        // The width is trimmed before it is read as a number, unlike the mode in a stored record.
        QTest::newRow("blanks around") << u" 40 "_s << win << none << true << 40.0;
        QTest::newRow("fraction") << u"40.5"_s << win << none << true << 40.5;
        // Zero and negative widths are read as numbers and returned as they are; only isValid
        // refuses them. A caller that skips isValid can therefore get 0 or -5 mm.
        QTest::newRow("zero") << u"0"_s << win << none << false << 0.0;
        QTest::newRow("negative") << u"-5"_s << win << none << false << -5.0;
        // Text that is no number makes the record invalid, yet labelWidthMm still answers 40. A
        // sensible width is therefore no proof that the record is valid.
        QTest::newRow("letters") << u"abc"_s << win << none << false << 40.0;
        QTest::newRow("tspl without address") << u"40"_s << tspl << none << false << 40.0;
        // An address that is set but empty is a different value from an unset one, and TSPL mode
        // refuses both. Windows mode needs no address.
        QTest::newRow("tspl empty address") << u"40"_s << tspl << std::optional(QString()) << false << 40.0;
        QTest::newRow("tspl with address") << u"40"_s << tspl << std::optional(u"10.0.0.5"_s) << true << 40.0;
    }
    void validity()
    {
        QFETCH(QString, width);
        QFETCH(int, mode);
        QFETCH(std::optional<QString>, address);
        LabelPrinterSettings settings = validSettings();
        settings.labelWidth = width;
        settings.mode = PrintMode(mode);
        settings.printerAddress = address;
        QTEST(settings.isValid(), "valid");
        QTEST(settings.labelWidthMm(), "widthMm");
        // An empty name passed to copyWith is a value and replaces the old one, while std::nullopt
        // keeps what was there. These two checks tell something only in the rows that are
        // otherwise valid: a blank printer name or an unreadable height must each be enough to
        // refuse the record.
        QVERIFY(!settings.copyWith(QString()).isValid());
        QVERIFY(!settings.copyWith(std::nullopt, std::nullopt, u"x"_s).isValid());
    }

    void writesItsKeys()
    {
        const QJsonObject plain = validSettings().toJson();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. The unset
        // address and connection type are left out altogether, not written as null.
        QCOMPARE(plain.keys(),
            (QStringList { u"columns"_s, u"label_height"_s, u"label_width"_s, u"mode"_s, u"printer_name"_s }));
        const LabelPrinterSettings full = validSettings().copyWith(
            std::nullopt, u"50"_s, u"25"_s, PrintMode::tspl, std::optional(u"10.0.0.5"_s), std::optional(u"USB"_s), 3);
        QCOMPARE(full.toJson().value(u"mode"_s).toString(), u"tspl"_s);
        // The round trip is made with the optional fields set and again with them unset, since the
        // two are written differently.
        QCOMPARE(LabelPrinterSettings::fromJsonString(full.toJsonString()), full);
        QCOMPARE(LabelPrinterSettings::fromJsonString(validSettings().toJsonString()), validSettings());
        // The text form stops at the mode: the three columns and the address of this record do not
        // appear in it. The mode is the bare word here, while printModeText puts "PrintMode."
        // before it.
        QCOMPARE(full.toString(),
            u"LabelPrinterSettings(printerName: Label Printer, labelWidth: 50, labelHeight: 25, mode: tspl)"_s);
        QCOMPARE(printModeText(PrintMode::windows), u"PrintMode.windows"_s);
    }

    // ---- The holder
    void firstAndLaterLoadsWithoutAStoredEntry()
    {
        storetest::StoreFixture fixture;
        labeltest::RunnerScope printers;
        // An empty list is a listing that worked and found no printer. std::nullopt, used further
        // down, stands for a listing that failed.
        printers.runner->names = QStringList();
        LabelPrinterProvider provider;
        QVERIFY(!provider.settings());

        // This load and the next one use the same store and the same runner but end differently,
        // because the provider keeps its printer list in between. The order of the two calls is
        // part of the check.
        QVERIFY(finish(provider.loadSettings()).done);
        QCOMPARE(*provider.settings(), LabelPrinterSettings::defaultSettings());
        QVERIFY(!provider.hasSettings());
        QCOMPARE(provider.availablePrinters(), QStringList { LabelPrinterProvider::kNoPrinter });
        QVERIFY(!provider.isLoading());

        // The next load knows the placeholder and takes it as the printer, unsaved.
        finish(provider.loadSettings());
        QCOMPARE(provider.settings()->printerName, LabelPrinterProvider::kNoPrinter);
        QVERIFY(provider.hasSettings());
        // hasSettings now answers true although nothing was written, so it speaks of the held
        // record and not of the store.
        QVERIFY(!StorageService::loadLabelPrinterSettingsJson());

        // Listed names are trimmed and empty ones dropped: " Printer A\r" becomes "Printer A", and
        // three entries become two.
        printers.runner->names = QStringList { u" Printer A\r"_s, u""_s, u"Label 1"_s };
        finish(provider.refreshPrinters());
        QCOMPARE(provider.availablePrinters(), (QStringList { u"Printer A"_s, u"Label 1"_s }));
        QCOMPARE(provider.settings()->printerName, LabelPrinterProvider::kNoPrinter); // not touched

        // A listing that throws and one that ends without names both leave the placeholder as the
        // only entry, replacing the two printers found before. The flag is cleared in between so
        // that the second refresh reaches the std::nullopt answer.
        printers.runner->listingThrows = true;
        finish(provider.refreshPrinters());
        QCOMPARE(provider.availablePrinters(), QStringList { LabelPrinterProvider::kNoPrinter });
        printers.runner->listingThrows = false;
        printers.runner->names = std::nullopt; // the listing ended with a failure
        finish(provider.refreshPrinters());
        QCOMPARE(provider.availablePrinters(), QStringList { LabelPrinterProvider::kNoPrinter });
    }

    void unreadableEntryIsHeldAsRead()
    {
        storetest::StoreFixture fixture;
        labeltest::RunnerScope printers;
        // The width is a number, which refuses the whole record, so the stored name is lost even
        // though a printer of that name is in the list.
        storeText(uR"({"printer_name":"Label Printer","label_width":40})"_s);
        LabelPrinterProvider provider;
        finish(provider.loadSettings());
        QCOMPARE(provider.settings()->printerName, QString());
        QVERIFY(!provider.hasSettings());
        QCOMPARE(provider.availablePrinters(), QStringList { u"Label Printer"_s });
        // The list holds one printer, so an empty or unknown name is answered with that one, and a
        // listed name with itself.
        QCOMPARE(provider.getValidPrinterName(QString()), u"Label Printer"_s);
        QCOMPARE(provider.getValidPrinterName(u"Gone"_s), u"Label Printer"_s);
        QCOMPARE(provider.getValidPrinterName(u"Label Printer"_s), u"Label Printer"_s);
        QVERIFY(provider.isPrinterAvailable(u"Label Printer"_s));
        // Names are compared with regard to case.
        QVERIFY(!provider.isPrinterAvailable(u"label printer"_s));
        // A provider that has loaded nothing has no list to choose from and answers with empty
        // text, even for a name that was given.
        QCOMPARE(LabelPrinterProvider().getValidPrinterName(u"Any"_s), QString());
    }

    void savesValidRecordsOnly()
    {
        storetest::StoreFixture fixture;
        labeltest::RunnerScope printers;
        LabelPrinterProvider provider;
        finish(provider.loadSettings());
        // A copy, not a reference, so that the comparison after the refused save is against the
        // record as it was.
        const LabelPrinterSettings before = *provider.settings();

        LabelPrinterSettings invalid = validSettings();
        invalid.labelHeight = u"0"_s;
        const auto refused = finish(provider.saveSettings(invalid));
        // A refused save still finishes with a value, false. The reason is found in error(), so a
        // caller that only looks for a task failure would miss it.
        QCOMPARE(refused.value, std::optional(false));
        QCOMPARE(*provider.error(), u"บันทึกการตั้งค่าล้มเหลว: Exception: การตั้งค่าไม่ถูกต้อง"_s);
        QCOMPARE(*provider.settings(), before);
        QVERIFY(!StorageService::loadLabelPrinterSettingsJson());

        const LabelPrinterSettings chosen = validSettings().copyWith(
            std::nullopt, u"50"_s, std::nullopt, std::nullopt, std::nullopt, std::optional(u"Label Printer"_s), 2);
        QCOMPARE(finish(provider.saveSettings(chosen)).value, std::optional(true));
        // A save that works also clears the error left by the refused one.
        QVERIFY(!provider.error());
        QCOMPARE(*provider.settings(), chosen);
        // A second provider shares no memory with the first, so equality here shows the record
        // went through the store and back.
        LabelPrinterProvider restarted;
        finish(restarted.loadSettings());
        QCOMPARE(*restarted.settings(), chosen);

        // From here on the store throws whatever the operation or key, since the hook looks at
        // neither.
        PreferenceStore::setFailureHook(
            [](PreferenceStore::Operation, const QString &) { throw std::runtime_error("disk full"); });
        QCOMPARE(finish(provider.saveSettings(validSettings())).value, std::optional(false));
        // Only the start of the message and the cause are checked, so the wording between them may
        // change.
        QVERIFY(provider.error()->startsWith(u"บันทึกการตั้งค่าล้มเหลว: Exception: "_s));
        QVERIFY(provider.error()->contains(u"disk full"_s));
        // A failed write leaves the holder with the last record that was saved, not the one just
        // attempted.
        QCOMPARE(*provider.settings(), chosen);
    }

    void testPrintNeedsValidSettingsAndPassesFailuresOn()
    {
        storetest::StoreFixture fixture;
        labeltest::RunnerScope printers;
        LabelPrinterProvider provider;
        QSignalSpy changes(&provider, &core::ChangeNotifier::changed);
        QCOMPARE(finish(provider.testPrint()).failure, std::optional(u"Exception: กรุณาตั้งค่าเครื่องพิมพ์ก่อน"_s));
        // Notifications may be queued, so they are delivered before counting; without this step a
        // count of 0 would prove nothing.
        testsupport::deliverQueued();
        QCOMPARE(changes.count(), 0);

        // Held without saving, then used by the test print.
        provider.updateSettings(validSettings());
        // Counted without delivering queued events: updateSettings has to notify before it
        // returns, unlike the awaited operations.
        QCOMPARE(changes.count(), 1);
        QVERIFY(!finish(provider.testPrint()).failure);
        QCOMPARE(printers.runner->jobs.size(), 1);
        QCOMPARE(printers.runner->jobs[0].job.printerName, u"Label Printer"_s);
        QVERIFY(!StorageService::loadLabelPrinterSettingsJson());

        printers.runner->exitCode = 1;
        printers.runner->errorText = u"printer offline"_s;
        // Each layer puts its own words before the cause: the command reports "Print command
        // failed: printer offline", the Windows step wraps that, and testPrint wraps the result
        // again. The same text must reach both the awaiting caller and error().
        const QString expected = u"Exception: Test print failed: Exception: Failed to print with Windows printer: "
                                 u"Exception: Print command failed: printer offline"_s;
        QCOMPARE(finish(provider.testPrint()).failure, std::optional(expected));
        QCOMPARE(provider.error(), std::optional(expected));
        QVERIFY(!provider.isLoading());

        // TSPL: the send step's own failure, unchanged.
        provider.updateSettings(validSettings().copyWith(
            std::nullopt, std::nullopt, std::nullopt, PrintMode::tspl, std::optional(u"10.0.0.5"_s)));
        // The runner is still set to fail, but its words are absent, and so is the "Test print
        // failed" wrapper.
        QCOMPARE(finish(provider.testPrint()).failure,
            std::optional(u"Exception: TSPL mode is designed for mobile platforms (Android/iOS)"_s));
    }

    void awaitedOperationsNotifyAfterTheirStep()
    {
        storetest::StoreFixture fixture;
        labeltest::RunnerScope printers;
        LabelPrinterProvider provider;
        QSignalSpy changes(&provider, &core::ChangeNotifier::changed);
        auto task = provider.loadSettings(); // the recording runner answers at once
        // The work may already be done inside the call, yet no notification has gone out until
        // queued events are delivered.
        QCOMPARE(changes.count(), 0);
        testsupport::deliverQueued();
        // A lower bound, so that an extra notification during the load does not break the case.
        QVERIFY(changes.count() >= 2);
        QVERIFY(finish(std::move(task)).done);
    }

    void rootLoadsTheSettingAfterABuild()
    {
        storetest::StoreFixture fixture;
        labeltest::RunnerScope printers;
        // Stored before the app is created, because the app starts the load by itself and has to
        // find the record.
        storeText(validSettings().toJsonString());
        MyApp app;
        // The load runs after the build, so the event loop must turn before the result shows. The
        // printer list is then read without a second wait, so it has to be filled by the time
        // hasSettings turns true.
        QVERIFY(waitFor([&] { return app.scope().get<LabelPrinterProvider>().hasSettings(); }));
        QCOMPARE(app.scope().get<LabelPrinterProvider>().availablePrinters(), QStringList { u"Label Printer"_s });
    }
};

// The class is declared in a .cpp file, so its meta-object code comes from the .moc include below,
// which must stay after the class.
QTEST_MAIN(TestLabelSettings)
#include "tst_label_settings.moc"
