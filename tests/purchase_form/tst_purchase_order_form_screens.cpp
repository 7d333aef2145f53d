// The purchase order form in the whole program's window against the stand-in shop: an admin
// opens a new order, picks the supplier, scans a known code twice and a code only the outside
// barcode database knows (it becomes a catalogue product), enters a line in packs with a rounded
// pack count, reopens it and saves it untouched, turns the prices VAT-inclusive and saves: the
// shop holds the draft with the exact figures. A draft that cannot be loaded for editing shows
// the failure, and nothing it does is sent.
#include "../auth/auth_test_support.h"
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "config/barcode_lookup_config.h"
#include "core/coro.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/settings/settings_provider.h"
#include "purchase_order_form_access.h"
#include "screens/purchasing/purchase_order_form_screen.h"
#include "screens/purchasing/purchase_order_line_dialogs.h"
#include "screens/requisitions/choice_dialog.h"
#include "standin_server.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/form_field.h"
#include "widgets/tap_row.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using programtest::shownDialog;
using programtest::textOf;
using Seam = testseam::Access<PurchaseOrderFormScreen>;

namespace {

// An upper limit in milliseconds, not a pause: the waits that use it end as soon as their
// condition holds.
constexpr int kWait = 15000;

// Opens the form the way the program does, over the current page; `saved` tells the form's end.
struct OpenedForm
{
    // The form is a plain pointer to a page the program manages, so it must not be used once the
    // page is closed. The result is shared because the coroutine that fills it outlives the call
    // that started it. An empty optional means the form is still open, true means it saved, false
    // that it was left without saving.
    PurchaseOrderFormScreen *form = nullptr;
    std::shared_ptr<std::optional<bool>> saved = std::make_shared<std::optional<bool>>();
};

// The parameters are taken by value because the coroutine is suspended for as long as the form is
// open, and references to the caller's locals would dangle by then. The scope is a bare pointer,
// so the program has to outlive the form.
QCoro::Task<void> openFormFor(QPointer<QWidget> from, core::AppScope *scope, std::optional<PurchaseOrder> order,
    std::shared_ptr<std::optional<bool>> saved)
{
    // The QPointer turns null if the page was destroyed. The result then stays empty, which a
    // waiting test sees as a timeout and not as a form that was closed.
    if (!from)
        co_return;
    const bool done = co_await purchasing::openOrderForm(from, *scope, std::move(order));
    *saved = done;
}

// Types into a field as the user does, without the keys the scanner listener would take for a
// code (five keys in a row are one).
void typeInto(QLineEdit *field, const QString &text)
{
    // setText() alone emits textChanged but not textEdited, which Qt keeps for edits by the user.
    // The signal is sent by hand so that code listening for typing reacts as it would to real
    // keys.
    field->setText(text);
    Q_EMIT field->textEdited(text);
}

} // namespace

class TstPurchaseOrderFormScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    // Replaced before each test and destroyed after it, so orders and products made by one test
    // are not seen by the next.
    std::unique_ptr<standin::StandinServer> m_shop;

    // Runs SQL directly on the shop's own data, past the program, so that a check does not rest on
    // what the form believes. It also serves for INSERT and DELETE. An invalid result means that
    // no row was found.
    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }

    OpenedForm openForm(Program &program, std::optional<PurchaseOrder> order)
    {
        OpenedForm opened;
        // Run detached because the coroutine ends only when the form closes; waiting for it here
        // would block the test that is meant to operate the form.
        core::runDetached(openFormFor(program.page(), &program.scope(), std::move(order), opened.saved),
            u"TstPurchaseOrderFormScreens"_s);
        // Waits until the form has become the program's current page. If that never happens the
        // pointer stays null, so callers check it before use.
        QTest::qWaitFor(
            [&] { return (opened.form = qobject_cast<PurchaseOrderFormScreen *>(program.page())) != nullptr; }, kWait);
        return opened;
    }

    // Types a code as the scanner does, after the pause that ends what was typed before.
    void scan(PurchaseOrderFormScreen *form, const QString &code)
    {
        auto *wedge = testseam::named<BarcodeKeyboardWidget>(form, u"wedge"_s);
        QVERIFY(wedge);
        // Keys sent while the listener still holds earlier ones would join them into one wrong
        // code. The second wait, after the keys, lets the listener finish this code before the
        // caller goes on. The lookup that follows may take longer, so callers wait for its outcome
        // themselves.
        QTRY_VERIFY_WITH_TIMEOUT(wedge->listener().isIdle(), kWait);
        QTest::keyClicks(form, code);
        QTRY_VERIFY_WITH_TIMEOUT(wedge->listener().isIdle(), kWait);
    }

    // Saves the line editor and waits until the form has its answer (the dialog is let go after
    // its answer was taken).
    void saveLine(purchasing::EditOrderItemDialog *line)
    {
        // The QPointer becomes null when the dialog is destroyed, which is the sign waited for
        // below. After this call the caller's pointer is dangling and has to be fetched again for
        // the next dialog.
        const QPointer<purchasing::EditOrderItemDialog> held(line);
        auto *saveButton = testseam::named<QPushButton>(line, u"purchaseLineSave"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!held, kWait);
    }

    // A failed check inside a helper only leaves that helper, not the test. This is why each test
    // asks currentTestFailed() right after signing in.
    void signIn(Program &program) { programtest::logIn(program, u"admin"_s, u"admin1234"_s); }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        standin::StandinOptions options;
        options.demoPurchasing = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        BarcodeLookupConfig::setForTests(m_shop->baseUrl().toString() + u"/barcode-db/api"_s);
    }
    void cleanup()
    {
        // The lookup address is taken back before the server goes, so the setting does not keep
        // pointing at a server that no longer exists. QtTest runs this after a failed test too.
        BarcodeLookupConfig::setForTests({});
        m_shop.reset();
    }

    void adminDraftsAnOrderWithTheScanner()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        signIn(program);
        if (QTest::currentTestFailed())
            return;
        const QString water = cell(u"SELECT barcode FROM products WHERE id = 1"_s).toString();
        const QString waterName = cell(u"SELECT name FROM products WHERE id = 1"_s).toString();
        const QString outsideCode = u"4901234567894"_s; // known to the outside database only
        // The test rests on the shop not knowing this code yet. If the demo data ever included it,
        // the scan would add a line and the dialog for a new product would not open.
        QVERIFY(!cell(u"SELECT id FROM products WHERE barcode = ?"_s, { outsideCode }).isValid());
        // The demo shop may already hold orders, so the end of the test compares against this
        // count and does not expect exactly one.
        const qint64 ordersBefore = cell(u"SELECT COUNT(*) FROM purchase_orders"_s).toLongLong();

        OpenedForm opened = openForm(program, std::nullopt);
        PurchaseOrderFormScreen *form = opened.form;
        QVERIFY(form);
        // Suppliers, products and the order number are all waited for. A scan made before the
        // products are there could not recognise a code that the shop knows.
        QTRY_VERIFY_WITH_TIMEOUT(form->state().acceptsChanges() && !form->state().supplierChoices().isEmpty()
                && !form->state().products().isEmpty() && !form->state().orders().orderNumber().isEmpty(),
            kWait);
        QVERIFY(testseam::cardsIn(form, u"purchaseLineRows"_s).isEmpty());
        auto *totalsPanel = testseam::named<QWidget>(form, u"purchaseOrderTotals"_s);
        QVERIFY(totalsPanel);
        QVERIFY(!totalsPanel->isVisible());
        // No supplier yet: the holder refuses, nothing is sent.
        auto *saveButton = testseam::named<QToolButton>(form, u"purchaseOrderSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"กรุณาเลือกซัพพลายเออร์"_s);

        auto *supplierBox = testseam::named<TapRow>(form, u"purchaseOrderSupplier"_s);
        QVERIFY(supplierBox);
        QTest::mouseClick(supplierBox, Qt::LeftButton);
        ChoiceDialog *picker = nullptr;
        QTRY_VERIFY((picker = shownDialog<ChoiceDialog>(program.window, u"purchaseSupplierPicker"_s)));
        QVERIFY(!testseam::shownNamed(picker, u"choiceRow"_s).isEmpty());
        // Whichever supplier comes first will do. Its id is read back from the form below and
        // compared with the saved order at the end.
        QTest::mouseClick(testseam::shownNamed(picker, u"choiceRow"_s).constFirst(), Qt::LeftButton);
        QTRY_VERIFY(form->state().orders().selectedSupplier());
        const qint64 supplierId = form->state().orders().selectedSupplier()->id;

        scan(form, water);
        QTRY_COMPARE(testseam::cardsIn(form, u"purchaseLineRows"_s).size(), 1);
        QTRY_COMPARE(program.snackText(), u"เพิ่มสินค้า: "_s + waterName);
        // Scanning a code that is already on the order raises that line from 1 to 2 and does not
        // add a second line.
        scan(form, water);
        QTRY_COMPARE(program.snackText(), u"เพิ่มจำนวน "_s + waterName + u" → 2"_s);
        QCOMPARE(testseam::cardsIn(form, u"purchaseLineRows"_s).size(), 1);
        QCOMPARE(form->state().orders().items().constFirst().quantity, 2.0);

        // A code only the outside database knows becomes a catalogue product.
        scan(form, outsideCode);
        // The name and the price come filled in from the outside database. Cost and quantity are
        // not part of its answer and are typed by the test; they later appear as the line's unit
        // cost and quantity.
        purchasing::AddProductDialog *create = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((create = shownDialog<purchasing::AddProductDialog>(program.window)), kWait);
        auto *banner = testseam::named<QLabel>(create, u"purchaseNewProductBanner"_s);
        QVERIFY(banner);
        QCOMPARE(banner->text(), u"พบข้อมูลสินค้าจาก API"_s);
        auto *barcodeField = testseam::named<FormField>(create, u"purchaseNewProductBarcode"_s);
        QVERIFY(barcodeField);
        QCOMPARE(barcodeField->value(), outsideCode);
        auto *nameField = testseam::named<FormField>(create, u"purchaseNewProductName"_s);
        QVERIFY(nameField);
        QCOMPARE(nameField->value(), u"Green Tea 500ml"_s);
        auto *priceField = testseam::named<FormField>(create, u"purchaseNewProductPrice"_s);
        QVERIFY(priceField);
        QCOMPARE(priceField->value(), u"25.5"_s);
        auto *costField = testseam::named<FormField>(create, u"purchaseNewProductCost"_s);
        QVERIFY(costField);
        costField->setText(u"18"_s);
        auto *quantityField = testseam::named<FormField>(create, u"purchaseNewProductQuantity"_s);
        QVERIFY(quantityField);
        quantityField->setText(u"6"_s);
        // Another till files the code first: the shop refuses this one, and the dialog stays open
        // with everything typed; no line is added.
        QVERIFY(cell(u"INSERT INTO products (name, barcode, category_id, created_at, updated_at)"
                     " VALUES ('elsewhere', ?, 1, '2026-12-01 09:00:00', '2026-12-01 09:00:00') RETURNING id"_s,
            { outsideCode })
                    .isValid());
        auto *createSaveButton = testseam::named<QPushButton>(create, u"purchaseNewProductSave"_s);
        QVERIFY(createSaveButton);
        QTest::mouseClick(createSaveButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"เกิดข้อผิดพลาด: ไม่สามารถบันทึกสินค้าลงฐานข้อมูล: "_s), kWait);
        // Comparing the pointer shows that it is the very same dialog, not one closed and opened
        // again, so the typed values below are what the user left there.
        QCOMPARE(shownDialog<purchasing::AddProductDialog>(program.window), create);
        QCOMPARE(nameField->value(), u"Green Tea 500ml"_s);
        QCOMPARE(costField->value(), u"18"_s);
        QCOMPARE(quantityField->value(), u"6"_s);
        auto *categoryField = testseam::named<FormField>(create, u"purchaseNewProductCategory"_s);
        QVERIFY(categoryField);
        QCOMPARE(categoryField->comboBox()->currentIndex(), 0);
        QVERIFY(createSaveButton->isEnabled());
        QCOMPARE(testseam::cardsIn(form, u"purchaseLineRows"_s).size(), 1);
        // Removes the rival row, so the same dialog can send the same code again and succeed. The
        // result of the statement is not needed.
        cell(u"DELETE FROM products WHERE barcode = ?"_s, { outsideCode });
        // Sent again with the category left on "ไม่ระบุ": the shop takes it into its own category.
        QTest::mouseClick(createSaveButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<purchasing::AddProductDialog>(program.window), kWait);
        QTRY_COMPARE(program.snackText(), u"เพิ่มสินค้า \"Green Tea 500ml\" สำเร็จ"_s);
        QCOMPARE(cell(u"SELECT category_id FROM products WHERE barcode = ?"_s, { outsideCode }),
            cell(u"SELECT MIN(id) FROM categories"_s));
        // The shop gave the product its id, so it has to be read back. The check of the saved line
        // at the end looks it up by this id.
        const qint64 tea = cell(u"SELECT id FROM products WHERE barcode = ?"_s, { outsideCode }).toLongLong();
        QVERIFY(tea > 0);
        QTRY_COMPARE(testseam::cardsIn(form, u"purchaseLineRows"_s).size(), 2);
        // Scanned again, the new product is found on the device.
        scan(form, outsideCode);
        // The dialog added the line with 6, and the scan makes it 7. Those 7 pieces enter the
        // total and the saved order below.
        QTRY_COMPARE(program.snackText(), u"เพิ่มจำนวน Green Tea 500ml → 7"_s);
        // A pack's code belongs to its product already: never offered as a new product.
        const QString packCode = cell(u"SELECT barcode FROM product_packagings WHERE barcode IS NOT NULL"
                                      " AND barcode <> '' AND is_active = 1 ORDER BY id"_s)
                                     .toString();
        QVERIFY(!packCode.isEmpty());
        const QString packName
            = cell(u"SELECT name FROM product_packagings WHERE barcode = ?"_s, { packCode }).toString();
        const QString packProduct = cell(u"SELECT p.name FROM product_packagings pk JOIN products p ON p.id ="
                                         " pk.product_id WHERE pk.barcode = ?"_s,
            { packCode })
                                        .toString();
        scan(form, packCode);
        QTRY_COMPARE(program.snackText(),
            u"บาร์โค้ดนี้เป็นของหน่วย \""_s + packName + u"\" ของสินค้า \""_s + packProduct + u"\" จึงไม่เพิ่มเป็นสินค้าใหม่"_s);
        QVERIFY(!shownDialog<purchasing::AddProductDialog>(program.window));
        QCOMPARE(testseam::cardsIn(form, u"purchaseLineRows"_s).size(), 2);

        // A product picked from the catalogue, then taken off again with its red cross.
        auto *addButton = testseam::named<QPushButton>(form, u"purchaseOrderAddProduct"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        purchasing::ProductSelectionDialog *catalogue = nullptr;
        QTRY_VERIFY((catalogue = shownDialog<purchasing::ProductSelectionDialog>(program.window)));
        auto *catalogueAddButton = testseam::named<QPushButton>(catalogue, u"purchaseProductAdd"_s);
        QVERIFY(catalogueAddButton);
        // The add button appears only once a product has been chosen; it is checked again after
        // the click in the list.
        QVERIFY(!catalogueAddButton->isVisible());
        auto *searchField = testseam::named<QLineEdit>(catalogue, u"purchaseProductSearch"_s);
        QVERIFY(searchField);
        typeInto(searchField, u"orange"_s);
        QListView *found = testseam::named<QListView>(catalogue, u"purchaseProductList"_s);
        QVERIFY(found);
        QTRY_COMPARE(found->model()->rowCount(), 1);
        // A list view receives its mouse events on the viewport, so the click goes there, at the
        // centre of the only row the search left.
        QTest::mouseClick(
            found->viewport(), Qt::LeftButton, {}, found->visualRect(found->model()->index(0, 0)).center());
        QTRY_VERIFY(catalogue->selected() && catalogueAddButton->isVisible());
        auto *catalogueQuantityField = testseam::named<QLineEdit>(catalogue, u"purchaseProductQuantity"_s);
        QVERIFY(catalogueQuantityField);
        typeInto(catalogueQuantityField, u"4"_s);
        auto *catalogueCostField = testseam::named<QLineEdit>(catalogue, u"purchaseProductCost"_s);
        QVERIFY(catalogueCostField);
        typeInto(catalogueCostField, u"40"_s);
        QTest::mouseClick(catalogueAddButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(testseam::cardsIn(form, u"purchaseLineRows"_s).size(), 3, kWait);
        QCOMPARE(form->state().orders().items().constLast().quantity, 4.0);
        QCOMPARE(form->state().orders().items().constLast().unitPrice, 40.0);
        // The new product stands on the last card. Clicking a card opens its line editor, so the
        // check after the removal makes sure that the click on the cross did not count as a click
        // on the card as well.
        QTest::mouseClick(testseam::cardsIn(form, u"purchaseLineRows"_s)
                              .constLast()
                              ->findChild<QToolButton *>(u"purchaseLineRemove"_s),
            Qt::LeftButton);
        QTRY_COMPARE(testseam::cardsIn(form, u"purchaseLineRows"_s).size(), 2);
        QVERIFY(!shownDialog<purchasing::EditOrderItemDialog>(program.window));

        // The water in packs of 6: 1.333 packs at 90 a pack.
        QTest::mouseClick(testseam::cardsIn(form, u"purchaseLineRows"_s).constFirst(), Qt::LeftButton);
        purchasing::EditOrderItemDialog *line = nullptr;
        QTRY_VERIFY((line = shownDialog<purchasing::EditOrderItemDialog>(program.window)));
        QVERIFY(testseam::named<QComboBox>(line, u"purchaseLineUnit"_s));
        auto *unitChoice = testseam::named<QComboBox>(line, u"purchaseLineUnit"_s);
        QVERIFY(unitChoice);
        // findText() gives -1 when the text is missing. Being above 0 also shows that the pack is
        // not the entry at the top of the list.
        const int pack = unitChoice->findText(u"แพ็ค 6 (6 ชิ้น)"_s);
        QVERIFY(pack > 0);
        unitChoice->setCurrentIndex(pack);
        // setCurrentIndex() does not emit activated, which Qt sends only when the user picks an
        // entry, so the signal is sent by hand.
        Q_EMIT unitChoice->activated(pack);
        auto *lineQuantityField = testseam::named<QLineEdit>(line, u"purchaseLineQuantity"_s);
        QVERIFY(lineQuantityField);
        // Switching the unit converts the quantity already there: 2 pieces in packs of 6 are 0.333
        // packs, shown as 0.33. The values typed next give 1.333 × 6 = 7.998 pieces at 90 / 6 = 15
        // each.
        QCOMPARE(lineQuantityField->text(), u"0.33"_s);
        typeInto(lineQuantityField, u"1.333"_s);
        auto *linePriceField = testseam::named<QLineEdit>(line, u"purchaseLinePrice"_s);
        QVERIFY(linePriceField);
        typeInto(linePriceField, u"90"_s);
        saveLine(line);
        QTRY_COMPARE(textOf(form, u"purchaseLinePackages"_s), u"(1.33 แพ็ค 6)"_s);
        // Reopened and saved untouched, the line keeps its 7.998 pieces.
        QTest::mouseClick(testseam::cardsIn(form, u"purchaseLineRows"_s).constFirst(), Qt::LeftButton);
        // This opens a new dialog; the earlier one and its fields are gone, so each pointer has to
        // be looked up again.
        QTRY_VERIFY((line = shownDialog<purchasing::EditOrderItemDialog>(program.window)));
        lineQuantityField = testseam::named<QLineEdit>(line, u"purchaseLineQuantity"_s);
        QVERIFY(lineQuantityField);
        // The field shows two decimals only. Had the untouched save worked from this text, the
        // line would fall to 1.33 × 6 = 7.98 pieces, so the 7.998 checked below proves that the
        // stored figure was kept.
        QCOMPARE(lineQuantityField->text(), u"1.33"_s);
        linePriceField = testseam::named<QLineEdit>(line, u"purchaseLinePrice"_s);
        QVERIFY(linePriceField);
        QCOMPARE(linePriceField->text(), u"90.0"_s);
        saveLine(line);
        const PurchaseOrderItem packed = form->state().orders().items().constFirst();
        QCOMPARE(packed.quantity, 7.998);
        QCOMPARE(packed.unitPrice, 15.0);

        QVERIFY(totalsPanel->isVisible());
        QCOMPARE(textOf(form, u"purchaseOrderTaxLabel"_s), u"ภาษี (7.0%):"_s);
        auto *taxSwitch = testseam::named<ToggleSwitch>(form, u"purchaseOrderTaxSwitch"_s);
        QVERIFY(taxSwitch);
        QVERIFY(taxSwitch->isChecked());
        // The order starts with tax added on top of its prices. After the switch the prices
        // already include it, so the total has to equal the bare sum of the lines.
        QTest::mouseClick(taxSwitch, Qt::LeftButton);
        QTRY_VERIFY(!form->state().orders().isTaxExclusive());
        // 7.998 × 15 = 119.97 for the water and 7 × 18 = 126 for the tea, 245.97 together.
        const double lines = 7.998 * 15 + 7 * 18;
        QCOMPARE(form->state().orders().total(), lines);

        QTest::mouseClick(saveButton, Qt::LeftButton);
        // The result is filled in when the form closes, so this waits for the whole save. Below,
        // the first star opens the shared pointer and the second the optional.
        QTRY_VERIFY_WITH_TIMEOUT(opened.saved->has_value(), kWait);
        QVERIFY2(**opened.saved, qPrintable(program.snackText()));
        QTRY_COMPARE(program.snackText(), u"สร้างใบสั่งซื้อสำเร็จ"_s);
        QCOMPARE(cell(u"SELECT COUNT(*) FROM purchase_orders"_s).toLongLong(), ordersBefore + 1);
        // The highest id is taken as the new order, which holds because the count has just risen
        // by exactly one.
        const qint64 order = cell(u"SELECT MAX(id) FROM purchase_orders"_s).toLongLong();
        const QString id = QString::number(order);
        QCOMPARE(cell(u"SELECT status FROM purchase_orders WHERE id = "_s + id).toString(), u"draft"_s);
        QCOMPARE(cell(u"SELECT supplier_id FROM purchase_orders WHERE id = "_s + id).toLongLong(), supplierId);
        QCOMPARE(cell(u"SELECT is_tax_exclusive FROM purchase_orders WHERE id = "_s + id).toInt(), 0);
        // The shared tail of the queries below: each puts its own SELECT column in front of it.
        const QString waterLine
            = u" FROM purchase_order_items WHERE purchase_order_id = "_s + id + u" AND product_id = 1"_s;
        // Quantity and unit cost are stored per piece, 7.998 at 15, and the pack is kept beside
        // them as 90 for 6 pieces.
        QCOMPARE(cell(u"SELECT quantity"_s + waterLine).toDouble(), 7.998);
        QCOMPARE(cell(u"SELECT unit_cost"_s + waterLine).toDouble(), 15.0);
        QCOMPARE(cell(u"SELECT packaging_name"_s + waterLine).toString(), u"แพ็ค 6"_s);
        QCOMPARE(cell(u"SELECT price_per_package"_s + waterLine).toDouble(), 90.0);
        QCOMPARE(cell(u"SELECT quantity_per_package"_s + waterLine).toDouble(), 6.0);
        const QString teaLine = u" FROM purchase_order_items WHERE purchase_order_id = "_s + id
            + u" AND product_id = "_s + QString::number(tea);
        QCOMPARE(cell(u"SELECT quantity"_s + teaLine).toDouble(), 7.0);
        QCOMPARE(cell(u"SELECT unit_cost"_s + teaLine).toDouble(), 18.0);
        // The tea was never given a pack, so its pack name has to be NULL and not an empty text.
        QVERIFY(cell(u"SELECT packaging_name"_s + teaLine).isNull());
    }

    void aDraftThatCannotBeLoadedIsNeverSaved()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        signIn(program);
        if (QTest::currentTestFailed())
            return;
        // A confirmed order opened for editing (the list it came from was out of date).
        const qint64 confirmed
            = cell(u"SELECT id FROM purchase_orders WHERE status = 'confirmed' ORDER BY id"_s).toLongLong();
        QVERIFY(confirmed > 0);
        // The time of the last change and the number of lines are noted before the form opens.
        // Comparing both afterwards shows that the shop's order was neither touched nor emptied.
        const QString changedBefore
            = cell(u"SELECT updated_at FROM purchase_orders WHERE id = ?"_s, { confirmed }).toString();
        const qint64 linesBefore
            = cell(u"SELECT COUNT(*) FROM purchase_order_items WHERE purchase_order_id = ?"_s, { confirmed })
                  .toLongLong();
        // The local copy claims to be a draft while the shop has the order as confirmed. Only
        // loading it from the shop brings this out, and that load is what has to fail.
        PurchaseOrder stale;
        stale.id = confirmed;
        stale.orderNumber = u"PO-STALE"_s;
        stale.status = u"draft"_s;
        OpenedForm opened = openForm(program, stale);
        PurchaseOrderFormScreen *form = opened.form;
        QVERIFY(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->state().loadFailed(), kWait);
        QCOMPARE(textOf(form, u"purchaseOrderFormError"_s), u"Exception: สามารถแก้ไขได้เฉพาะใบสั่งซื้อที่มีสถานะ draft เท่านั้น"_s);
        auto *saveButton = testseam::named<QToolButton>(form, u"purchaseOrderSaveButton"_s);
        QVERIFY(saveButton);
        // The refusal leaves the form with nothing to save, so its button is off. A click would
        // therefore prove nothing, and the save step is started directly further down.
        QVERIFY(!saveButton->isEnabled());
        QVERIFY(testseam::cardsIn(form, u"purchaseLineRows"_s).isEmpty());
        // Neither a scan nor a save reaches the shop.
        scan(form, cell(u"SELECT barcode FROM products WHERE id = 1"_s).toString());
        // This code belongs to a product the shop knows and would add a line to a form that had
        // loaded. Here the order has to stay empty.
        QVERIFY(form->state().orders().items().isEmpty());
        // The refusal is made before any request: nothing is under way once the call returns.
        core::runDetached(Seam::_savePurchaseOrder(*form), u"TstPurchaseOrderFormScreens"_s);
        QVERIFY(!form->state().orders().isLoading());
        // Still empty, not false: the refused save must not close the form, so the user can read
        // the message or retry.
        QVERIFY(!opened.saved->has_value());
        QCOMPARE(
            cell(u"SELECT updated_at FROM purchase_orders WHERE id = ?"_s, { confirmed }).toString(), changedBefore);
        QCOMPARE(cell(u"SELECT COUNT(*) FROM purchase_order_items WHERE purchase_order_id = ?"_s, { confirmed })
                     .toLongLong(),
            linesBefore);
        auto *retryButton = testseam::named<QPushButton>(form, u"purchaseOrderFormRetry"_s);
        QVERIFY(retryButton);
        QVERIFY(retryButton->isVisible());
        // Leaving the page ends the waiting coroutine with false, which tells the opener that
        // nothing was saved.
        program.app->navigator().pop();
        QTRY_VERIFY_WITH_TIMEOUT(opened.saved->has_value(), kWait);
        QVERIFY(!**opened.saved);
    }
};

// Unlike a guiless main, this one creates a QApplication, which the program's window and its
// widgets need.
QTEST_MAIN(TstPurchaseOrderFormScreens)
#include "tst_purchase_order_form_screens.moc"
