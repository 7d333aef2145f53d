// The packaging units of the product form over the stand-in shop, driven through their widgets:
// the unit dialog's checks and amount filter; a new product's pending units edited and deleted
// one by one and created with the product; a saved product's units created, updated and
// deleted on the server and in the device's packaging cache, a refusal that changes nothing, and
// the label dialogs of the product and of its units with a barcode (on the label printer holder
// of the form's own scope).
#include "../common/named_widget.h"
#include "../labels/recording_label_runner.h"
#include "products_world.h"

#include "core/ui/snack_bar_host.h"
#include "providers/labels/label_printer_provider.h"
#include "screens/labels/label_dialogs.h"
#include "screens/products/packaging_form_dialog.h"
#include "screens/products/packaging_management_section.h"
#include "screens/products/product_form_screen.h"
#include "screens/products/product_list_screen.h"
#include "services/products/packaging_cache_service.h"
#include "services/products/product_packaging_service.h"
#include "services/products/product_service.h"
#include "widgets/form_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace productstest;

namespace {

// Upper limit in milliseconds for steps that wait on the shop. The waits poll their condition, so
// a passing run does not take this long.
constexpr int kWait = 20000;

QStringList names(const QList<ProductPackaging> &units)
{
    QStringList out;
    for (const ProductPackaging &u : units)
        out << u.name;
    return out;
}

// Empty when no unit has the id, which the tests use to show that a unit is gone.
std::optional<ProductPackaging> byId(const QList<ProductPackaging> &units, qint64 id)
{
    for (const ProductPackaging &u : units)
        if (u.id == id)
            return u;
    return std::nullopt;
}

// Asks the service directly and not the form, so the answer shows what the server holds whatever
// the widgets display. A failed request gives an empty list, just like a product without units.
QList<ProductPackaging> serverUnits(qint64 productId)
{
    const auto answer = run(ProductPackagingService().getPackagingByProductId(productId));
    return answer.value ? *answer.value : QList<ProductPackaging>();
}

using Text = std::optional<QString>;
// Having no value is different from an empty text: keep skips the field, while QString() clears
// it.
const Text keep; // leaves a field as it is

// Fills the open unit dialog's fields, as typed.
void fill(PackagingFormDialog *dialog, const Text &name, const Text &quantity, const Text &price, const Text &barcode)
{
    // A failed QVERIFY in this helper marks the test as failed but returns only from the helper;
    // the calling test goes on with its next line.
    auto *nameField = testseam::named<FormField>(dialog, u"packagingNameField"_s);
    QVERIFY(nameField);
    auto *quantityField = testseam::named<FormField>(dialog, u"packagingQuantityField"_s);
    QVERIFY(quantityField);
    auto *priceField = testseam::named<FormField>(dialog, u"packagingPriceField"_s);
    QVERIFY(priceField);
    auto *barcodeField = testseam::named<FormField>(dialog, u"packagingBarcodeField"_s);
    QVERIFY(barcodeField);
    const std::pair<FormField *, Text> entries[]
        = { { nameField, name }, { quantityField, quantity }, { priceField, price }, { barcodeField, barcode } };
    // Fields without a text are skipped. A text that is present replaces what the field held, even
    // when it is empty.
    for (const auto &[field, text] : entries)
        if (text)
            typeInto(field->lineEdit(), *text);
}

// A row's button ("edit", "delete", "print") by the row's place in the section's list; null
// when the row has no such button. Rows being replaced have lost their name.
QToolButton *rowButton(const PackagingManagementSection *section, qsizetype row, const QString &action)
{
    const QList<QWidget *> rows = section->findChildren<QWidget *>(u"packagingRow"_s);
    // The row can be out of range while the section has fewer rows than expected; null then means
    // the same as a missing button.
    if (row < 0 || row >= rows.size())
        return nullptr;
    return rows.at(row)->findChild<QToolButton *>(u"packaging_"_s + action);
}

} // namespace

// Each test drives the real screens with clicks and keys, then checks the outcome in up to three
// places: the section's own list, the server through a service, and the device's packaging cache.
// Clicks start work that finishes later, so results that depend on it are polled and not compared
// at once.
class TstPackagingSection final : public QObject
{
    Q_OBJECT

private:
    // Rebuilt before and dropped after each test, so screens and dialogs left open by one do not
    // reach the next.
    std::unique_ptr<World> m_world;

    // Waits until the unit dialog is open and returns it, or null after the timeout, so callers
    // check the result before using it. The condition assigns the pointer as it tests it; a dialog
    // of another type under that name counts as not open.
    PackagingFormDialog *unitDialog() const
    {
        PackagingFormDialog *dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    return (
                        dialog = qobject_cast<PackagingFormDialog *>(m_world->openDialog(u"packagingFormDialog"_s)));
                },
                kWait))
            qWarning("the unit dialog did not open");
        return dialog;
    }

    // Answers the delete question and returns once the dialog has closed. The deletion itself may
    // still be running then, so after a "yes" the callers poll for its effect.
    void answerDelete(bool yes)
    {
        QDialog *question = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (question = m_world->openDialog(u"packagingDeleteDialog"_s)); }, kWait));
        QTest::mouseClick(
            question->findChild<QPushButton *>(yes ? u"confirmButton"_s : u"cancelButton"_s), Qt::LeftButton);
        // Without this wait, a second question opened right away could be mistaken for the one
        // that is still closing.
        QVERIFY(QTest::qWaitFor([this] { return !m_world->openDialog(u"packagingDeleteDialog"_s); }, kWait));
    }

    ProductListScreen *openList()
    {
        auto *list = m_world->openRoute<ProductListScreen>(u"/products"_s);
        // Both conditions are needed: a load must have been counted and none may be running, so
        // that the products are there to be read. A timeout only warns, and the page is returned
        // all the same.
        if (!list || !QTest::qWaitFor([list] { return list->loadCount() > 0 && !list->isLoading(); }, kWait))
            qWarning("the product list did not load");
        return list;
    }

    ProductFormScreen *formPage() const
    {
        ProductFormScreen *form = nullptr;
        // The result of the wait can be ignored, because after a timeout the pointer is still null
        // and the callers check for that.
        QTest::qWaitFor([&] { return (form = qobject_cast<ProductFormScreen *>(m_world->host->page())); }, kWait);
        return form;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_world = std::make_unique<World>();
        // On a failed start the shop's own error text goes into the test's message. Signing in
        // comes second because it needs the running shop.
        QVERIFY2(m_world->started, qPrintable(m_world->shop->errorString()));
        QVERIFY(m_world->signIn());
    }
    void cleanup() { m_world.reset(); }

    // Builds the dialog directly, without a product form, so the list of barcodes in use is the
    // one given here.
    void unitDialogChecksAndFilter()
    {
        ProductPackaging stored;
        stored.id = 9;
        stored.name = u"ลัง"_s;
        stored.quantityPerPackage = 12;
        stored.pricePerPackage = 150;
        stored.barcode = u"222"_s;
        stored.isActive = false;
        {
            // The second argument holds the barcodes of the other units. The unit's own 222 is not
            // among them, so saving it unchanged is accepted.
            PackagingFormDialog edit(stored, { u"111"_s }, nullptr);
            QCOMPARE(edit.windowTitle(), u"แก้ไขหน่วยนับ"_s);
            auto *quantityField = testseam::named<FormField>(&edit, u"packagingQuantityField"_s);
            QVERIFY(quantityField);
            QCOMPARE(quantityField->value(), u"12.0"_s);
            auto *priceField = testseam::named<FormField>(&edit, u"packagingPriceField"_s);
            QVERIFY(priceField);
            QCOMPARE(priceField->value(), u"150.0"_s);
            auto *activeSwitch = testseam::named<QCheckBox>(&edit, u"packagingActiveSwitch"_s);
            QVERIFY(activeSwitch);
            // The stored unit is inactive, so the switch must take its state from the unit and not
            // from the checked default of a new one.
            QVERIFY(!activeSwitch->isChecked());
            // Its own barcode passes; another unit's does not.
            QVERIFY(edit.save());
            QCOMPARE(edit.answer()->barcode, std::optional<QString>(u"222"_s));
        }

        // Without a stored unit the dialog adds one: the title differs, and the switch starts
        // checked.
        PackagingFormDialog dialog(std::nullopt, { u"111"_s }, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), u"เพิ่มหน่วยนับ"_s);
        auto *dialogActiveSwitch = testseam::named<QCheckBox>(&dialog, u"packagingActiveSwitch"_s);
        QVERIFY(dialogActiveSwitch);
        QVERIFY(dialogActiveSwitch->isChecked());
        // Typed key by key: a third decimal has no effect, a letter first leaves the field empty.
        auto *dialogQuantityField = testseam::named<FormField>(&dialog, u"packagingQuantityField"_s);
        QVERIFY(dialogQuantityField);
        QLineEdit *quantity = dialogQuantityField->lineEdit();
        quantity->setFocus();
        // Each key passes through the filter on its own. After "12.34" the 5 is dropped and the
        // text stays as it was, where a filter that refused the whole text would clear the field.
        QTest::keyClicks(quantity, u"12.345"_s);
        QCOMPARE(quantity->text(), u"12.34"_s);
        auto *dialogPriceField = testseam::named<FormField>(&dialog, u"packagingPriceField"_s);
        QVERIFY(dialogPriceField);
        QLineEdit *price = dialogPriceField->lineEdit();
        price->setFocus();
        QTest::keyClick(price, Qt::Key_A);
        QCOMPARE(price->text(), QString());
        // The 0 stays and the x is dropped. This price is not typed again: it is the 0 accepted on
        // the first save and the 0.0 in the final answer.
        QTest::keyClicks(price, u"0x"_s);
        QCOMPARE(price->text(), u"0"_s);

        auto *saveButton = testseam::named<QPushButton>(&dialog, u"packagingSaveButton"_s);
        QVERIFY(saveButton);
        // Quantity 12.34 and price 0 are valid, so the empty name alone holds back the save. The
        // dialog has to stay open without an answer.
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QVERIFY(dialog.isVisible() && !dialog.answer());
        auto *nameField = testseam::named<FormField>(&dialog, u"packagingNameField"_s);
        QVERIFY(nameField);
        QCOMPARE(nameField->errorText(), std::optional<QString>(u"กรุณากรอกชื่อ"_s));
        QVERIFY(!dialogQuantityField->errorText());
        QVERIFY(!dialogPriceField->errorText()); // a price of 0 is accepted
        // Three fields are wrong at once, and one save must mark all of them and not stop at the
        // first.
        fill(&dialog, QString(101, u'x'), u"0"_s, keep, u"111"_s);
        QVERIFY(!dialog.save());
        QCOMPARE(nameField->errorText(), std::optional<QString>(u"ชื่อยาวเกิน 100 ตัวอักษร"_s));
        QCOMPARE(dialogQuantityField->errorText(), std::optional<QString>(u"จำนวนต้องมากกว่า 0"_s));
        auto *barcodeField = testseam::named<FormField>(&dialog, u"packagingBarcodeField"_s);
        QVERIFY(barcodeField);
        QCOMPARE(barcodeField->errorText(), std::optional<QString>(u"บาร์โค้ดนี้มีอยู่แล้ว"_s));
        // The limit sits on the input itself, so a longer barcode cannot be typed and needs no
        // message.
        QCOMPARE(barcodeField->lineEdit()->maxLength(), 50);

        // Correct values after a refused save must go through. The spaces around the name and the
        // barcode are there to show that the answer is trimmed.
        fill(&dialog, u" แพ็ค 6 "_s, u"6"_s, keep, u" 333 "_s);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.answer()->name, u"แพ็ค 6"_s);
        QCOMPARE(dialog.answer()->quantityPerPackage, 6.0);
        QCOMPARE(dialog.answer()->pricePerPackage, 0.0);
        QCOMPARE(dialog.answer()->barcode, std::optional<QString>(u"333"_s));
        // The id stays 0 until the server gives one.
        QCOMPARE(dialog.answer()->id, 0);
    }

    // A new product's units live in the form until it is saved; the product's creation then
    // makes them on the server, and the counter's cache has them.
    void newProductKeepsUnitsAndCreatesThem()
    {
        ProductListScreen *list = openList();
        QVERIFY(list);
        auto *addButton = testseam::named<QPushButton>(list, u"productAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        ProductFormScreen *form = formPage();
        QVERIFY(form);
        auto *categoryField = testseam::named<FormField>(form, u"productCategoryField"_s);
        QVERIFY(categoryField);
        // Price lists and categories arrive after the page opens. The submit below needs a
        // category to choose, so the test waits for both before it touches the form.
        QTRY_VERIFY_WITH_TIMEOUT(form->pricelistsReady() && categoryField->comboBox()->count() > 0, kWait);
        PackagingManagementSection *section = testseam::named<PackagingManagementSection>(form, u"packagingSection"_s);
        // In create mode the section sends nothing to the server and changes only the form's
        // pending list.
        QVERIFY(section && section->isCreateMode());
        QVERIFY(!testseam::named<QToolButton>(
            form, u"productLabelButton"_s)); // no labels for a product that does not exist yet
        QVERIFY(section->findChild<QLabel *>(u"packagingEmpty"_s));

        // The third unit has no barcode, which later gives the duplicate check a unit to try the
        // first one's code on.
        const QStringList added { u"แพ็ค 6"_s, u"ลัง 24"_s, u"โหล"_s };
        const QStringList codes { u"PK-0006"_s, u"PK-0024"_s, QString() };
        for (int i = 0; i < 3; ++i) {
            auto *sectionAddButton = testseam::named<QPushButton>(section, u"packagingAddButton"_s);
            QVERIFY(sectionAddButton);
            QTest::mouseClick(sectionAddButton, Qt::LeftButton);
            PackagingFormDialog *dialog = unitDialog();
            QVERIFY(dialog);
            // The three rounds type quantities 6, 12 and 18 and prices 90, 180 and 270. The
            // numbers in the names are only text: the unit called 24 holds 12.
            fill(dialog, added[i], QString::number(6 * (i + 1)), QString::number(90 * (i + 1)), codes[i]);
            auto *saveButton = testseam::named<QPushButton>(dialog, u"packagingSaveButton"_s);
            QVERIFY(saveButton);
            QTest::mouseClick(saveButton, Qt::LeftButton);
            // The list grows only after the dialog's answer is handled, so the size is polled. It
            // also keeps the next round from starting too early.
            QTRY_COMPARE(form->pendingPackagings().size(), i + 1);
        }
        QCOMPARE(names(form->pendingPackagings()), added);
        // The section shows the units and the form sends them on saving, so both lists must agree
        // in content and order.
        QCOMPARE(names(section->packagings()), added);

        // The second, edited on its own; the third may not take the first one's barcode.
        QTest::mouseClick(rowButton(section, 1, u"edit"_s), Qt::LeftButton);
        PackagingFormDialog *dialog = unitDialog();
        QVERIFY(dialog);
        auto *nameField = testseam::named<FormField>(dialog, u"packagingNameField"_s);
        QVERIFY(nameField);
        // All three units have the id 0, so the second one's name in the field proves that the
        // dialog was opened by place.
        QCOMPARE(nameField->value(), u"ลัง 24"_s);
        fill(dialog, u"ลังใหญ่"_s, keep, keep, keep);
        auto *dialogSaveButton = testseam::named<QPushButton>(dialog, u"packagingSaveButton"_s);
        QVERIFY(dialogSaveButton);
        QTest::mouseClick(dialogSaveButton, Qt::LeftButton);
        // Only the middle name changes. A replacement by id would have hit another unit as well,
        // or the wrong one.
        QTRY_COMPARE(names(form->pendingPackagings()), (QStringList { u"แพ็ค 6"_s, u"ลังใหญ่"_s, u"โหล"_s }));
        QTest::mouseClick(rowButton(section, 2, u"edit"_s), Qt::LeftButton);
        QVERIFY((dialog = unitDialog()));
        fill(dialog, keep, keep, keep, u"PK-0006"_s);
        dialogSaveButton = testseam::named<QPushButton>(dialog, u"packagingSaveButton"_s);
        QVERIFY(dialogSaveButton);
        QTest::mouseClick(dialogSaveButton, Qt::LeftButton);
        auto *barcodeField = testseam::named<FormField>(dialog, u"packagingBarcodeField"_s);
        QVERIFY(barcodeField);
        // The refused save leaves the dialog open with the message at the field, so it has to be
        // cancelled before the next step.
        QCOMPARE(barcodeField->errorText(), std::optional<QString>(u"บาร์โค้ดนี้มีอยู่แล้ว"_s));
        auto *cancelButton = testseam::named<QPushButton>(dialog, u"packagingCancelButton"_s);
        QVERIFY(cancelButton);
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        QTRY_VERIFY(!m_world->openDialog(u"packagingFormDialog"_s));
        // Cancelling drops what was typed: the third unit still has no barcode.
        QVERIFY(!form->pendingPackagings()[2].barcode);

        // The first one deleted, after a "no" that changed nothing.
        QTest::mouseClick(rowButton(section, 0, u"delete"_s), Qt::LeftButton);
        answerDelete(false);
        QCOMPARE(form->pendingPackagings().size(), 3);
        QTest::mouseClick(rowButton(section, 0, u"delete"_s), Qt::LeftButton);
        answerDelete(true);
        // The later units move up one place, so the renamed unit is now row 0.
        QTRY_COMPARE(names(form->pendingPackagings()), (QStringList { u"ลังใหญ่"_s, u"โหล"_s }));
        // This unit does have a barcode, so the button is missing because the product is not
        // saved, not for lack of a code.
        QVERIFY(!rowButton(section, 0, u"print"_s)); // nothing to print before the product exists

        auto *formNameField = testseam::named<FormField>(form, u"productNameField"_s);
        QVERIFY(formNameField);
        typeInto(formNameField->lineEdit(), u"น้ำแร่ทดสอบ"_s);
        auto *formBarcodeField = testseam::named<FormField>(form, u"productBarcodeField"_s);
        QVERIFY(formBarcodeField);
        typeInto(formBarcodeField->lineEdit(), u"PACK-NEW-1"_s);
        auto *priceField = testseam::named<FormField>(form, u"productPriceField"_s);
        QVERIFY(priceField);
        typeInto(priceField->lineEdit(), u"15"_s);
        // Index 0 exists because the wait above made sure that the dropdown has entries.
        categoryField->comboBox()->setCurrentIndex(0);
        auto *submitButton = testseam::named<QPushButton>(form, u"productSubmitButton"_s);
        QVERIFY(submitButton);
        QTest::mouseClick(submitButton, Qt::LeftButton);
        // Compares with the pointer from the start: after saving, the form must go back to the
        // same list screen and not open a new one.
        QTRY_COMPARE_WITH_TIMEOUT(m_world->host->page()->findChild<ProductListScreen *>(), list, kWait);
        QCOMPARE(m_world->snackText(), u"Product created successfully!"_s);

        // The form does not hand out the new product's id, so the product is looked up by the
        // barcode typed above.
        const auto found = run(ProductService().getProductsByBarcode(u"PACK-NEW-1"_s));
        QVERIFY(found.value && found.value->size() == 1);
        const qint64 id = found.value->constFirst().id;
        const QList<ProductPackaging> onServer = serverUnits(id);
        QCOMPARE(names(onServer), (QStringList { u"ลังใหญ่"_s, u"โหล"_s }));
        // The rename left the barcode field alone, so the code given at creation must still be
        // there. The quantity is 6 times 2, from the second round.
        QCOMPARE(onServer[0].barcode, std::optional<QString>(u"PK-0024"_s));
        QCOMPARE(onServer[0].quantityPerPackage, 12.0);
        QVERIFY(!onServer[1].barcode);
        // A cache service made just now finds the units, so they are stored on the device and not
        // only held by the form's own service.
        QCOMPARE(names(PackagingCacheService().getPackagingsForProduct(id)), names(onServer));
    }

    // A saved product's units change on the server at once, and the device cache follows; a
    // refused change leaves both the list and the cache as they were.
    void savedProductChangesReachServerAndCache()
    {
        // The cache is loaded before the form opens, so the checks below show single changes
        // applied to a filled cache. The same instance is read all the way through the test.
        const PackagingCacheService cache;
        run(cache.loadPackagings());
        ProductListScreen *list = openList();
        QVERIFY(list);
        // The iterator is still used for the label checks further down, so the list's products
        // must not change before then.
        const auto first = std::find_if(
            list->products().cbegin(), list->products().cend(), [](const Product &p) { return p.id == 1; });
        QVERIFY(first != list->products().cend());
        list->runRowAction(*first, u"edit"_s);
        ProductFormScreen *form = formPage();
        QVERIFY(form);
        PackagingManagementSection *section = testseam::named<PackagingManagementSection>(form, u"packagingSection"_s);
        QVERIFY(section && !section->isCreateMode());
        // The units of a saved product come from the server, so the section is read only after its
        // first load has finished.
        QTRY_VERIFY_WITH_TIMEOUT(section->loadCount() > 0 && !section->isLoading(), kWait);
        QCOMPARE(names(section->packagings()), names(serverUnits(1)));
        QCOMPARE(section->packagings().size(), 2);
        // Kept by id because the unit is deleted at the very end, when its absence has to be
        // checked on the server and in the cache.
        const qint64 caseId = section->packagings()[1].id;
        QVERIFY(byId(cache.getPackagingsForProduct(1), caseId));

        // The product's labels and a unit's labels, each for the record the form was opened with.
        // The form is hosted outside the main window, yet both dialogs take the label printer
        // holder of the scope it was built with: the first loads it (it holds nothing yet); the
        // second prints with a setting only that holder has (held, never stored).
        labeltest::RunnerScope labelPrinters;
        LabelPrinterProvider &printers = m_world->scope.get<LabelPrinterProvider>();
        // Nothing is held before the first dialog, so the settings found afterwards can only come
        // from its load.
        QVERIFY(!printers.settings());
        QVERIFY(testseam::named<QToolButton>(form, u"productLabelButton"_s));
        auto *labelButton = testseam::named<QToolButton>(form, u"productLabelButton"_s);
        QVERIFY(labelButton);
        QTest::mouseClick(labelButton, Qt::LeftButton);
        QDialog *labels = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((labels = m_world->openDialog(u"PrintBarcodeDialog"_s)), kWait);
        QCOMPARE(labels->findChild<QLabel *>(u"labelRecordName"_s)->text(), first->name);
        QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<LabelPrintDialog *>(labels)->isLoading(), kWait);
        QVERIFY(printers.settings());
        QCOMPARE(printers.availablePrinters(), QStringList { u"Label Printer"_s });
        // The printers were listed once. The count must still be 1 after the second dialog, which
        // shows that both share one holder.
        QCOMPARE(labelPrinters.runner->listings, 1);
        // Closed without printing, so the one job counted later belongs to the unit's dialog.
        labels->reject();
        QTRY_VERIFY(!m_world->openDialog(u"PrintBarcodeDialog"_s));
        QVERIFY(rowButton(section, 0, u"print"_s) && rowButton(section, 1, u"print"_s));
        LabelPrinterSettings held = *printers.settings();
        // This name is not among the available printers and is set only in this holder. Finding it
        // in the print job proves which settings the dialog used.
        held.printerName = u"Shelf Printer"_s;
        printers.updateSettings(held);
        QTest::mouseClick(rowButton(section, 1, u"print"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((labels = m_world->openDialog(u"PrintPackagingBarcodeDialog"_s)), kWait);
        QVERIFY(labels->findChild<QLabel *>(u"labelRecordUnitName"_s)->text().contains(section->packagings()[1].name));
        QCOMPARE(labels->findChild<QLabel *>(u"labelRecordName"_s)->text(), first->name);
        auto *unitLabels = qobject_cast<LabelPrintDialog *>(labels);
        // Checked at once and without waiting: the holder already has its settings, so the second
        // dialog has nothing to load.
        QVERIFY(!unitLabels->isLoading());
        auto *printButton = testseam::named<QPushButton>(unitLabels, u"labelPrintButton"_s);
        QVERIFY(printButton);
        QTest::mouseClick(printButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(labelPrinters.runner->jobs.size(), 1, kWait);
        QCOMPARE(labelPrinters.runner->jobs[0].job.printerName, u"Shelf Printer"_s);
        QCOMPARE(labelPrinters.runner->listings, 1); // nothing else loaded a setting of its own
        // The dialog closes by itself after printing; the test must not go on to the section while
        // it is open.
        QTRY_VERIFY(!m_world->openDialog(u"PrintPackagingBarcodeDialog"_s));

        auto *addButton = testseam::named<QPushButton>(section, u"packagingAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        PackagingFormDialog *dialog = unitDialog();
        QVERIFY(dialog);
        fill(dialog, u"โหล"_s, u"12"_s, u"150"_s, u"8850000001211"_s);
        auto *saveButton = testseam::named<QPushButton>(dialog, u"packagingSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"เพิ่มหน่วยนับสำเร็จ"_s, kWait);
        // The message alone is not enough, because the section reloads its list after a change;
        // the new row can be used only when that is done.
        QTRY_VERIFY_WITH_TIMEOUT(section->packagings().size() == 3 && !section->isLoading(), kWait);
        // A copy and not a reference, since the section's list is replaced by the reloads that
        // follow.
        const ProductPackaging dozen = section->packagings()[2];
        QCOMPARE(dozen.productId, 1);
        QCOMPARE(byId(serverUnits(1), dozen.id)->barcode, std::optional<QString>(u"8850000001211"_s));
        QCOMPARE(byId(cache.getPackagingsForProduct(1), dozen.id)->name, u"โหล"_s);

        QTest::mouseClick(rowButton(section, 2, u"edit"_s), Qt::LeftButton);
        QVERIFY((dialog = unitDialog()));
        // Name and quantity stay, while the empty text clears the barcode. This covers the change
        // of a value and the removal of one in a single update.
        fill(dialog, keep, keep, u"155.5"_s, QString());
        saveButton = testseam::named<QPushButton>(dialog, u"packagingSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"อัปเดตหน่วยนับสำเร็จ"_s, kWait);
        // Waiting for the new price, and not only for the end of loading, avoids reading the old
        // list before the reload has begun.
        QTRY_VERIFY_WITH_TIMEOUT(!section->isLoading() && section->packagings()[2].pricePerPackage == 155.5, kWait);
        const ProductPackaging updated = *byId(serverUnits(1), dozen.id);
        QCOMPARE(updated.pricePerPackage, 155.5);
        QVERIFY(!updated.barcode); // blanked: sent as null
        QCOMPARE(byId(cache.getPackagingsForProduct(1), dozen.id)->pricePerPackage, 155.5);
        QVERIFY(!rowButton(section, 2, u"print"_s)); // without a barcode there is no label

        // Gone from the server behind the form's back: the update is refused with its message.
        QVERIFY(!run(ProductPackagingService().deletePackaging(dozen.id)).failure);
        // The deletion went through a separate service, so the section still shows the row and can
        // open it for editing.
        QTest::mouseClick(rowButton(section, 2, u"edit"_s), Qt::LeftButton);
        QVERIFY((dialog = unitDialog()));
        fill(dialog, keep, keep, u"160"_s, keep);
        saveButton = testseam::named<QPushButton>(dialog, u"packagingSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // The text is a fixed opening followed by the server's own message.
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"เกิดข้อผิดพลาด: ไม่พบหน่วยบรรจุ"_s, kWait);
        QCOMPARE(m_world->host->snackBars->currentKind(), core::SnackBarHost::Kind::Error);
        QTRY_VERIFY(!section->isLoading());
        QCOMPARE(section->packagings().size(), 3);
        // The refused 160 must not show anywhere. The row stays at 155.5 here and in the cache,
        // although the unit is gone from the server, because a refusal changes neither of them.
        QCOMPARE(section->packagings()[2].pricePerPackage, 155.5);
        QCOMPARE(byId(cache.getPackagingsForProduct(1), dozen.id)->pricePerPackage, 155.5);

        QTest::mouseClick(rowButton(section, 1, u"delete"_s), Qt::LeftButton);
        answerDelete(true);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"ลบหน่วยนับสำเร็จ"_s, kWait);
        // Three rows drop to one with a single delete. The reload brings the server's list, which
        // lacks the unit deleted here and also the dozen removed earlier behind the form's back.
        QTRY_VERIFY_WITH_TIMEOUT(!section->isLoading() && section->packagings().size() == 1, kWait);
        QVERIFY(!byId(serverUnits(1), caseId));
        QVERIFY(!byId(cache.getPackagingsForProduct(1), caseId));
    }
};

// Needs the full application and not the guiless one, because the tests create widgets.
QTEST_MAIN(TstPackagingSection)
#include "tst_packaging_section.moc"
