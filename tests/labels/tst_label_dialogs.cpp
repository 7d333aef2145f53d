// The product and packaging label dialogs as the product form opens them over the program's
// window: the count checks of both dialogs from one table (typed keys, so letters never reach the
// field), the record lines, missing settings, a print reaching the printer step with its
// success message, a failed print leaving the dialog open, and a dialog closed during a print.
#include "../common/await_task.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "recording_label_runner.h"
#include "store_fixture.h"

#include "core/app_scope.h"
#include "core/ui/snack_bar_host.h"
#include "printing/print_fonts.h"
#include "providers/labels/label_printer_provider.h"
#include "screens/labels/label_dialogs.h"
#include "services/labels/label_barcode_service.h"
#include "services/storage/storage_service.h"
#include "shell/my_app.h"
#include "widgets/form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::waitFor;
using Kind = core::SnackBarHost::Kind;

namespace {

// Sets nothing but the printer name; size and columns stay at the type's defaults. Those defaults
// are 40 x 30 mm in one column, which is why productWithoutBarcodePrints expects a paper of 157 x
// 118 hundredths of an inch.
LabelPrinterSettings validSettings()
{
    LabelPrinterSettings settings;
    settings.printerName = u"Label Printer"_s;
    return settings;
}

// The markup in the name is deliberate: recordLines checks that the dialog shows it letter for
// letter instead of as bold text. Pass std::nullopt for a product without a barcode. The id has to
// match the productId set in box().
Product milk(std::optional<QString> barcode = u"8850123456787"_s)
{
    Product p;
    p.id = 7;
    p.name = u"นมสด <b>1 ลิตร</b>"_s;
    p.barcode = std::move(barcode);
    p.price = 25;
    return p;
}

// The quantity of 2.5 is there for its fraction, which the dialog's quantity line drops. The
// default barcode is eight digits with a correct check digit, so it can be drawn as an EAN-8.
ProductPackaging box(std::optional<QString> barcode = u"12345670"_s)
{
    ProductPackaging u;
    u.id = 3;
    u.productId = 7;
    u.name = u"Box of 12"_s;
    u.quantityPerPackage = 2.5;
    u.pricePerPackage = 270;
    u.barcode = std::move(barcode);
    return u;
}

QString textOf(QWidget *dialog, const QString &name)
{
    auto *label = dialog->findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

// The program's window with the label printer step recorded and settings stored (or not).
struct World
{
    // The members below are already built when this body runs, so the storage fixture and the
    // recording runner are in place before the settings are written and the window is shown.
    explicit World(bool stored = true)
    {
        if (stored)
            StorageService::saveLabelPrinterSettings(validSettings());
        app.resize(1000, 700);
        app.show();
    }
    // The declaration order matters: the store and the runner are built before the app and
    // destroyed after it, so the window never outlives the storage or the printer step it uses.
    storetest::StoreFixture store;
    labeltest::RunnerScope printers;
    MyApp app;

    core::SnackBarHost *snacks() const { return core::SnackBarHost::of(&app); }

    // Opens one of the two dialogs through the same functions the program calls and returns it
    // once it is visible and its settings have loaded. The unit is ignored for a product dialog.
    // If no dialog turns up in time the result is null, so tests check it before use.
    LabelPrintDialog *open(bool packaging, const Product &product = milk(), const ProductPackaging &unit = box())
    {
        if (packaging)
            showPrintPackagingBarcodeDialog(&app, app.scope().get<LabelPrinterProvider>(), product, unit);
        else
            showPrintBarcodeDialog(&app, app.scope().get<LabelPrinterProvider>(), product);
        LabelPrintDialog *dialog = nullptr;
        // The search is repeated on each poll. The visibility check keeps a dialog that was just
        // closed, but is not yet deleted, from being taken for the new one when a test opens two
        // in a row.
        waitFor([&] {
            dialog = app.findChild<LabelPrintDialog *>();
            return dialog && dialog->isVisible() && !dialog->isLoading();
        });
        return dialog;
    }
};

// Replaces the count by key events rather than by setting the text, so the field's own input
// filter decides what gets in. Empty keys leave the field empty, which the "empty" row needs. A
// failed QVERIFY here leaves this helper, not the calling test.
void typeCount(LabelPrintDialog *dialog, const QString &keys)
{
    auto *countField = testseam::named<FormField>(dialog, u"labelCountField"_s);
    QVERIFY(countField);
    QLineEdit *edit = countField->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, keys);
}

} // namespace

// Each test builds its own World, so windows, stored settings and recorded jobs do not carry over
// from one to the next. The two barcode service timings are static and do carry over, hence
// init().
class TestLabelDialogs final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        screentest::applyLook();
        PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR"));
    }
    // Runs before every test function and every data row. With a pause of 1 ms between copies, the
    // row that prints 100 labels stays short.
    void init()
    {
        LabelBarcodeService::setCopyPauseMs(1);
        LabelBarcodeService::setImageLifetimeMs(1);
    }

    // The rows for both dialogs come from one loop because the typed keys and the accepted counts
    // are the same; what differs is the wording of some refusals. In refused rows the label count
    // is 0 and is not looked at.
    void countChecks_data()
    {
        QTest::addColumn<bool>("packaging");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown"); // what the field holds
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<int>("labels");
        for (const bool packaging : { false, true }) {
            const char *dialog = packaging ? "packaging: " : "product: ";
            // Puts the dialog's name before the row's, as in "packaging: zero", so that tags stay
            // unique across the two passes and a failure tells which dialog it came from.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(QByteArray(QByteArray(dialog) + name).constData());
            };
            row("empty") << packaging << QString() << QString() << u"กรุณากรอกจำนวน"_s << 0;
            // The dialogs word this refusal differently: the product dialog asks for a valid
            // number, the packaging dialog says the number must be greater than 0.
            row("zero") << packaging << u"0"_s << u"0"_s
                        << (packaging ? u"จำนวนต้องมากกว่า 0"_s : u"กรุณากรอกจำนวนที่ถูกต้อง"_s) << 0;
            // Twenty nines are about 1e20, while a signed 64-bit integer ends near 9.2e18. The
            // number cannot be parsed, and the expected messages are the same as for zero rather
            // than those for exceeding 100.
            row("beyond 64 bits") << packaging << u"99999999999999999999"_s << u"99999999999999999999"_s
                                  << (packaging ? u"จำนวนต้องมากกว่า 0"_s : u"กรุณากรอกจำนวนที่ถูกต้อง"_s) << 0;
            // The first count past the limit of 100; the accepted side of that limit is the row
            // after the loop.
            row("101") << packaging << u"101"_s << u"101"_s
                       << (packaging ? u"จำนวนต้องไม่เกิน 100"_s : u"จำนวนสูงสุด 100 label"_s) << 0;
            // The field keeps the text as typed, 007, while the run prints 7 labels.
            row("leading zeros") << packaging << u"007"_s << u"007"_s << QString() << 7;
            // Of the five keys the minus sign, the letter and the point are refused one by one, so
            // 2 and 5 remain and the count is 25.
            row("letters and signs refused") << packaging << u"-2a.5"_s << u"25"_s << QString() << 25;
        }
        // The highest accepted count. It stands outside the loop, so the hundred jobs run for one
        // dialog and not for both.
        QTest::newRow("product: 100") << false << u"100"_s << u"100"_s << QString() << 100;
    }
    // Types a count, clicks print and follows one of two paths: a refused count leaves its message
    // on the field and the dialog open with no job recorded, an accepted one closes the dialog
    // after that many jobs.
    void countChecks()
    {
        QFETCH(bool, packaging);
        QFETCH(QString, keys);
        QFETCH(QString, message);
        QFETCH(int, labels);
        World world;
        LabelPrintDialog *dialog = world.open(packaging);
        QVERIFY(dialog);
        auto *countField = testseam::named<FormField>(dialog, u"labelCountField"_s);
        QVERIFY(countField);
        QCOMPARE(countField->value(), u"1"_s);
        typeCount(dialog, keys);
        QTEST(countField->value(), "shown");
        auto *printButton = testseam::named<QPushButton>(dialog, u"labelPrintButton"_s);
        QVERIFY(printButton);
        QTest::mouseClick(printButton, Qt::LeftButton);
        if (!message.isEmpty()) {
            QCOMPARE(countField->errorText(), std::optional(message));
            // Watching for 50 ms also catches a dialog that would close a little later from the
            // event loop; a single look right after the click would miss that.
            QVERIFY(testsupport::holdsFor([&] { return dialog->isVisible(); }, 50));
            QVERIFY(world.printers.runner->jobs.isEmpty());
            return;
        }
        // The dialog is deleted once its print has succeeded, so the raw pointer must not be used
        // after this. The QPointer turns null at that moment and marks the end of the run.
        QPointer<LabelPrintDialog> open(dialog);
        QVERIFY(waitFor([&] { return open.isNull(); }));
        QCOMPARE(world.printers.runner->jobs.size(), labels);
        QCOMPARE(world.snacks()->currentKind(), Kind::Success);
        QCOMPARE(world.snacks()->currentText(),
            packaging ? u"กำลังพิมพ์บาร์โค้ด Box of 12 "_s + QString::number(labels) + u" label"_s
                      : u"กำลังพิมพ์บาร์โค้ด "_s + QString::number(labels) + u" label"_s);
    }

    // Checks the texts the dialogs show about their record. The first dialog is closed before the
    // second opens, as open() looks for a visible LabelPrintDialog under the window.
    void recordLines()
    {
        World world;
        LabelPrintDialog *product = world.open(false, milk(std::nullopt));
        QCOMPARE(textOf(product, u"labelRecordName"_s), milk().name);
        // Without the plain text format QLabel would detect the <b> tag and render it, although
        // text() would still return the same string. The comparison above cannot tell the two
        // apart.
        QCOMPARE(product->findChild<QLabel *>(u"labelRecordName"_s)->textFormat(), Qt::PlainText);
        QCOMPARE(textOf(product, u"labelRecordBarcode"_s), u"บาร์โค้ด: ไม่มี"_s);
        QCOMPARE(textOf(product, u"labelRecordPrice"_s), u"ราคา: ฿25.00"_s);
        QCOMPARE(product->windowTitle(), u"พิมพ์บาร์โค้ดสินค้า"_s);
        QVERIFY(product->findChild<QLabel *>(u"labelDialogNote"_s));
        product->close();

        LabelPrintDialog *unit = world.open(true);
        QCOMPARE(unit->windowTitle(), u"พิมพ์บาร์โค้ด Packaging"_s);
        QCOMPARE(textOf(unit, u"labelRecordUnitName"_s), u"Packaging: Box of 12"_s);
        // The unit holds 2.5 pieces and the line shows 2: the fraction is cut, not rounded up to
        // 3.
        QCOMPARE(textOf(unit, u"labelRecordQuantity"_s), u"2 ชิ้น/แพ็ค"_s);
        QCOMPARE(textOf(unit, u"labelRecordPrice"_s), u"฿270.00"_s);
        QVERIFY(!unit->findChild<QLabel *>(u"labelDialogNote"_s));
    }

    void productWithoutBarcodePrints()
    {
        World world;
        QPointer<LabelPrintDialog> dialog = world.open(false, milk(std::nullopt));
        auto *printButton = testseam::named<QPushButton>(dialog, u"labelPrintButton"_s);
        QVERIFY(printButton);
        QTest::mouseClick(printButton, Qt::LeftButton);
        QVERIFY(waitFor([&] { return dialog.isNull(); }));
        QCOMPARE(world.printers.runner->jobs.size(), 1);
        QCOMPARE(world.printers.runner->jobs[0].job.printerName, u"Label Printer"_s);
        // 40 mm / 25.4 * 100 = 157.48 and 30 mm / 25.4 * 100 = 118.11, so the paper is 157 x 118.
        QCOMPARE(QSize(world.printers.runner->jobs[0].job.paperWidth, world.printers.runner->jobs[0].job.paperHeight),
            QSize(157, 118));
    }

    void missingSettingsStopBeforePrinting()
    {
        World world(false); // never saved: the defaults, with no printer known on the first load
        world.printers.runner->names = QStringList();
        LabelPrintDialog *dialog = world.open(false);
        QVERIFY(dialog);
        // The provider does hold a settings object by now, so the refusal below does not rest on a
        // null one.
        QVERIFY(world.app.scope().get<LabelPrinterProvider>().settings());
        auto *printButton = testseam::named<QPushButton>(dialog, u"labelPrintButton"_s);
        QVERIFY(printButton);
        QTest::mouseClick(printButton, Qt::LeftButton);
        // Read straight after the click with no waiting: the refusal has to happen inside the
        // click handler, before any asynchronous step starts.
        QCOMPARE(world.snacks()->currentText(), u"กรุณาตั้งค่าเครื่องพิมพ์ก่อน"_s);
        QCOMPARE(world.snacks()->currentKind(), Kind::Error);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isPrinting());
        QVERIFY(world.printers.runner->jobs.isEmpty());
    }

    // Covers two failures in one window: the printer step answering an error, then the service
    // refusing a unit without a barcode. Both must leave the dialog open.
    void failedPrintKeepsTheDialogOpen()
    {
        World world;
        world.printers.runner->exitCode = 1;
        world.printers.runner->errorText = u"offline"_s;
        LabelPrintDialog *dialog = world.open(false);
        typeCount(dialog, u"3"_s);
        auto *printButton = testseam::named<QPushButton>(dialog, u"labelPrintButton"_s);
        QVERIFY(printButton);
        QTest::mouseClick(printButton, Qt::LeftButton);
        QVERIFY(waitFor([&] { return !dialog->isPrinting(); }));
        QCOMPARE(world.snacks()->currentKind(), Kind::Error);
        // Each layer puts its own words before the cause. Reading from the end: the runner's
        // "offline", the failed command, the Windows printer step, the service's product print,
        // and first the dialog's own prefix.
        QCOMPARE(world.snacks()->currentText(),
            u"การพิมพ์ล้มเหลว: Exception: การพิมพ์ล้มเหลว: Exception: Failed to print with Windows printer: "
            u"Exception: Print command failed: offline"_s);
        QVERIFY(dialog->isVisible());
        auto *countField = testseam::named<FormField>(dialog, u"labelCountField"_s);
        QVERIFY(countField);
        // The typed 3 must survive the failure, so the user can try again without entering it
        // anew.
        QCOMPARE(countField->value(), u"3"_s);
        auto *cancelButton = testseam::named<QPushButton>(dialog, u"labelCancelButton"_s);
        QVERIFY(cancelButton);
        QVERIFY(printButton->isEnabled() && cancelButton->isEnabled());
        QCOMPARE(world.printers.runner->jobs.size(), 1); // the run stopped at its first job
        dialog->close();

        // A unit without a barcode: the service's refusal, nothing printed.
        world.printers.runner->jobs.clear();
        LabelPrintDialog *unit = world.open(true, milk(), box(std::nullopt));
        auto *unitPrintButton = testseam::named<QPushButton>(unit, u"labelPrintButton"_s);
        QVERIFY(unitPrintButton);
        QTest::mouseClick(unitPrintButton, Qt::LeftButton);
        // The error from the first print may still be showing, so waiting for an error kind would
        // succeed too early. Waiting for the unit's name in the text makes sure the new message
        // has arrived.
        QVERIFY(waitFor([&] { return world.snacks()->currentText().contains(u"Packaging \"Box of 12\""_s); }));
        QCOMPARE(world.snacks()->currentText(),
            u"การพิมพ์ล้มเหลว: Exception: Packaging \"Box of 12\" ต้องมีบาร์โค้ดก่อนจึงจะพิมพ์ได้"_s);
        QVERIFY(unit->isVisible());
        QVERIFY(world.printers.runner->jobs.isEmpty());
    }

    void loadsSettingsOnlyWhenNoneAreHeld()
    {
        World world;
        LabelPrinterProvider &provider = world.app.scope().get<LabelPrinterProvider>();
        // The app's own provider must have finished first. Otherwise the hold set below could
        // catch its listing too, and its late listing would disturb the count compared at the end.
        QVERIFY(waitFor([&] { return provider.settings() && !provider.isLoading(); }));
        // A provider that holds nothing yet: the dialog waits for its load.
        auto *fresh = new LabelPrinterProvider(&world.app);
        // Holding the listing keeps the fresh provider's load pending, so the loading state can be
        // examined for as long as the test needs it.
        world.printers.runner->holdListing = true;
        QPointer<PrintBarcodeDialog> waiting = new PrintBarcodeDialog(*fresh, milk(), &world.app);
        waiting->open();
        QVERIFY(waiting->isLoading());
        auto *printButton = testseam::named<QPushButton>(waiting, u"labelPrintButton"_s);
        QVERIFY(printButton);
        auto *cancelButton = testseam::named<QPushButton>(waiting, u"labelCancelButton"_s);
        QVERIFY(cancelButton);
        // During loading the buttons exist but are hidden, so no print can be started by a click
        // before the settings have arrived.
        QVERIFY(!printButton->isVisible() && !cancelButton->isVisible());
        world.printers.runner->holdListing = false;
        QVERIFY(waitFor([&] { return !waiting->isLoading(); }));
        QVERIFY(fresh->settings());
        QVERIFY(printButton->isVisible());
        waiting->close();

        // Settings held: shown at once, nothing loaded again.
        const int listings = world.printers.runner->listings;
        showPrintBarcodeDialog(&world.app, provider, milk());
        PrintBarcodeDialog *shown = nullptr;
        // The dialog closed above may still be a child of the window until it is deleted, so the
        // search goes on until it finds a different one.
        QVERIFY(waitFor([&] { return (shown = world.app.findChild<PrintBarcodeDialog *>()) && shown != waiting; }));
        QVERIFY(!shown->isLoading());
        QCOMPARE(world.printers.runner->listings, listings);
    }

    // Closes the dialog while its first of two jobs is held, then checks that the run still
    // finishes and that nothing is reported for a dialog that no longer exists.
    void closedDuringAPrintDropsItsOutcome()
    {
        World world;
        world.printers.runner->hold = true;
        QPointer<LabelPrintDialog> dialog = world.open(true);
        typeCount(dialog, u"2"_s);
        auto *printButton = testseam::named<QPushButton>(dialog, u"labelPrintButton"_s);
        QVERIFY(printButton);
        QTest::mouseClick(printButton, Qt::LeftButton);
        // The runner records a job before it starts to wait, so one recorded job means the print
        // is under way and has not been answered.
        QVERIFY(waitFor([&] { return world.printers.runner->jobs.size() == 1; }));
        QVERIFY(dialog->isPrinting());
        auto *cancelButton = testseam::named<QPushButton>(dialog, u"labelCancelButton"_s);
        QVERIFY(cancelButton);
        QVERIFY(!printButton->isEnabled() && !cancelButton->isEnabled());
        // Only the visible labels inside the button are collected, as the button may hold others
        // that are hidden during a print. The progress text must be the single one showing.
        QList<QString> shown;
        for (const QLabel *part : printButton->findChildren<QLabel *>())
            if (part->isVisible())
                shown << part->text();
        QCOMPARE(shown, QList<QString> { u"กำลังพิมพ์..."_s });
        // Clears the bar first, so that a message seen at the end could come from nothing but the
        // finished run.
        world.snacks()->dismiss();
        dialog->close(); // closed by other means than its buttons
        QVERIFY(waitFor([&] { return dialog.isNull(); }));
        world.printers.runner->hold = false;
        // The second answer belongs to a copy that started after the dialog was deleted, so the
        // run cannot depend on the dialog staying alive.
        QVERIFY(waitFor([&] { return world.printers.runner->answered == 2; })); // the run went on
        QVERIFY(testsupport::holdsFor([&] { return !world.snacks()->isShowing(); }, 100));
    }
};

QTEST_MAIN(TestLabelDialogs)
#include "tst_label_dialogs.moc"
