// Pictures of purchasing: the suppliers with their form, the purchase orders listed and
// filtered, an order's detail in each state with the goods receipt, and the order form with
// its line, product and new-product dialogs.
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "../common/standin_session.h"
#include "../purchase_form/purchase_order_form_access.h"
#include "screenshot_support.h"

#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "providers/products/product_provider.h"
#include "providers/purchasing/goods_receipt_state.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "providers/purchasing/purchase_order_list_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "screens/purchasing/goods_receipt_dialog.h"
#include "screens/purchasing/purchase_order_card.h"
#include "screens/purchasing/purchase_order_detail_screen.h"
#include "screens/purchasing/purchase_order_filter_dialog.h"
#include "screens/purchasing/purchase_order_form_screen.h"
#include "screens/purchasing/purchase_order_line_dialogs.h"
#include "screens/purchasing/purchase_order_list_screen.h"
#include "screens/purchasing/supplier_form_screen.h"
#include "screens/purchasing/supplier_list_screen.h"
#include "screens/requisitions/choice_dialog.h"
#include "theme/dialog_look.h"
#include "widgets/form_field.h"
#include "widgets/tap_row.h"

#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace shots;
using Seam = testseam::Access<PurchaseOrderFormScreen>;

namespace {

// The purchase order form's new-product dialog, shown and never saved.
QCoro::Task<PurchaseOrderFormState::FormOutcome> deliverNowhere(Product, double)
{
    // Ignores the product and the number and hands back a default outcome, so a dialog given this
    // function has nowhere to store anything. It is a coroutine because the dialog's callback has
    // to return a task.
    co_return PurchaseOrderFormState::FormOutcome();
}

} // namespace

// Walks the purchasing pages of the running program in each language and pictures them in their
// normal, empty, refused and failed states. Each slot restarts the shop with the purchasing demo
// data, signs in as the administrator and waits for loaded data before each page is shot. The
// detail slot changes orders through the provider as it goes, so its steps must keep their order:
// order 1 is received before its detail is opened, and order 2 is pictured as a draft before it is
// confirmed. The form slot sets its lines through the form's state and reaches the form's own
// dialog routines through the Seam alias.
class TestScreenshotsPurchasing final : public ScreenshotTest
{
    Q_OBJECT

private Q_SLOTS:
    // The supplier list (full, and searched to nothing), the supplier form (empty, then with its own
    // checks' and the shop's messages), and the purchase order list with and without a filter.
    void purchaseListPages_data() { languageRows(); }
    void purchaseListPages()
    {
        // The demo purchasing data has to be asked for in the options before the restart, since
        // the waits below need suppliers and orders to exist.
        standin::StandinOptions purchasing;
        purchasing.demoPurchasing = true;
        QVERIFY2(restartShop(purchasing), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"admin"_s, u"admin1234"_s, QString()));

        program.nav().pushReplacementNamed(u"/suppliers"_s);
        SupplierListScreen *suppliers = nullptr;
        // Waits for the loading to end and for cards to be there, so that neither the loading page
        // nor an empty list is pictured.
        QTRY_VERIFY_WITH_TIMEOUT((suppliers = program.page()->findChild<SupplierListScreen *>())
                && suppliers->isVisible() && !suppliers->state().list().isLoading()
                && !testseam::cardsIn(suppliers, u"supplierRows"_s).isEmpty(),
            30000);
        shoot(program, u"supplier_list"_s);
        // Setting the search is followed by an explicit load. No supplier is expected to match the
        // text, so the picture is taken once the cards have gone.
        suppliers->state().applySearch(u"ไม่มีร้านนี้"_s);
        QVERIFY(tasktest::run(suppliers->state().load()).done);
        QTRY_VERIFY_WITH_TIMEOUT(testseam::cardsIn(suppliers, u"supplierRows"_s).isEmpty(), 30000);
        shoot(program, u"supplier_list_empty"_s);

        auto *form = new SupplierFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible(), 30000);
        shoot(program, u"supplier_form_new"_s);
        // The first save is meant to fail in the form: the name is left empty and the credit limit
        // is -1.
        testseam::named<FormField>(form, u"supplierField_credit_limit"_s)->lineEdit()->setText(u"-1"_s);
        auto *saveButton = testseam::named<QPushButton>(form, u"supplierSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // The message under the name shows that the checks have run; only then is the picture
        // worth taking.
        QTRY_VERIFY(testseam::named<FormField>(form, u"supplierField_name"_s)->errorText().has_value());
        shoot(program, u"supplier_form_checks"_s);
        // The second round corrects the name and the credit limit and leaves only a malformed
        // e-mail, so the save gets past the form's checks and the answer comes from the shop.
        testseam::named<FormField>(form, u"supplierField_name"_s)->lineEdit()->setText(u"ร้านทดสอบ"_s);
        testseam::named<FormField>(form, u"supplierField_credit_limit"_s)->lineEdit()->setText(u"1000"_s);
        testseam::named<FormField>(form, u"supplierField_email"_s)->lineEdit()->setText(u"not-an-address"_s);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // Both conditions are needed. Right after the click the save may still be running, and the
        // message under the e-mail field shows that the refusal has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(
            !form->state().isSaving() && testseam::named<FormField>(form, u"supplierField_email"_s)->errorText(),
            30000);
        shoot(program, u"supplier_form_refused"_s);
        program.nav().pop();
        // The refusal's message does not follow into the order list's pictures.
        if (auto *bar = program.window.findChild<core::SnackBarHost *>())
            bar->dismiss();

        program.nav().pushReplacementNamed(u"/purchase-orders"_s);
        PurchaseOrderListScreen *orders = nullptr;
        // The cards are counted by their own class here. The suppliers must have arrived too,
        // because the filter below takes the first of them.
        QTRY_VERIFY_WITH_TIMEOUT((orders = program.page()->findChild<PurchaseOrderListScreen *>())
                && orders->isVisible() && !orders->state().isBusy()
                && !testseam::cardsIn<PurchaseOrderCard>(orders, u"purchaseOrderRows"_s).isEmpty()
                && !orders->state().suppliers().isEmpty(),
            30000);
        shoot(program, u"purchase_order_list"_s);
        shootListEnd(program, u"purchase_order_list_end"_s, u"purchaseOrderAddButton"_s);
        // Sets status, supplier and both dates together. The end lies 30 days after today, so
        // orders dated a little ahead are not cut off, whatever day the test runs.
        PurchaseOrderListState::Filters drafts;
        drafts.status = u"draft"_s;
        drafts.supplierId = orders->state().suppliers().constFirst().id;
        drafts.startDate = QDate(2020, 1, 1);
        drafts.endDate = QDate::currentDate().addDays(30);
        QVERIFY(tasktest::run(orders->applyFilters(drafts)).done);
        // Only the end of the work is awaited, not a number of cards, so a filter that leaves no
        // order is accepted as well.
        QTRY_VERIFY_WITH_TIMEOUT(!orders->state().isBusy(), 30000);
        shoot(program, u"purchase_order_list_filtered"_s);
        auto *filterButton = testseam::named<QToolButton>(orders, u"purchaseOrderFilterButton"_s);
        QVERIFY(filterButton);
        QTest::mouseClick(filterButton, Qt::LeftButton);
        PurchaseOrderFilterDialog *filter = nullptr;
        QTRY_VERIFY((filter = program.window.findChild<PurchaseOrderFilterDialog *>()) && filter->isVisible());
        // The window behind an open dialog lies under the theme's backdrop, and the dialog has a
        // title (its frame shows in the picture).
        QWidget *backdrop = program.window.findChild<QWidget *>(QString::fromLatin1(DialogLook::kBackdropName));
        // The backdrop must cover the window exactly: its geometry is compared with the window's
        // whole rectangle, so one that is too small or shifted fails here.
        QVERIFY(backdrop && backdrop->isVisible() && backdrop->geometry() == program.window.rect());
        QVERIFY(!filter->windowTitle().isEmpty());
        // Grabs the program's window and not the dialog. The language is part of the file name,
        // which keeps one row's picture from overwriting another's.
        program.window.grab().save(
            QStringLiteral("%1/purchase_order_filter_over_list-%2.png").arg(shotFolder(), m_language));
        shootDialog(filter, u"purchase_order_filter"_s);
        QTRY_VERIFY(!filter->isVisible());
        // The backdrop has to go with the dialog, or it would stay over the pages shown
        // afterwards.
        QTRY_VERIFY(!backdrop->isVisible());
        reportFaults();
    }

    void purchaseOrderDetailPages_data() { languageRows(); }
    void purchaseOrderDetailPages()
    {
        standin::StandinOptions options;
        options.demoPurchasing = true;
        QVERIFY2(restartShop(options), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"admin"_s, u"admin1234"_s, QString()));
        // The device's product list tells the receipt which goods carry serial numbers.
        QVERIFY(tasktest::run(program.scope().get<ProductProvider>().reloadAllProducts()).done);

        // Order 1 received in full, as its receipt form sends it.
        PurchaseOrderProvider &orders = program.scope().get<PurchaseOrderProvider>();
        // The order and the default location are both optional. For the location a task without a
        // result and a result without a location are folded into one empty value by value_or, so
        // the single check below covers both.
        const std::optional<PurchaseOrder> first = tasktest::run(orders.getPurchaseOrder(1)).value;
        const std::optional<StockLocation> store
            = tasktest::run(program.scope().get<StockLocationProvider>().getDefaultStockLocation())
                  .value.value_or(std::nullopt);
        QVERIFY(first && store);
        // The receipt's state is used without its dialog. Its check builds the payload, and an
        // empty payload means the receipt was not accepted, so it is verified before being sent.
        GoodsReceiptState whole(*first, *store, QDateTime::currentDateTime());
        const std::optional<QJsonObject> payload = whole.check().payload;
        QVERIFY(payload);
        QVERIFY(tasktest::run(orders.confirmReceivedWithDetails(1, *payload)).value);

        // Fetches the order anew on each call, so the screen opens with its present status.
        // Returns null when the order cannot be fetched or its load has not ended within 30
        // seconds; callers must check that. QVERIFY is not used inside because it leaves with a
        // plain return, which does not fit a function that returns a pointer.
        const auto open = [&program, &orders](qint64 id) -> PurchaseOrderDetailScreen * {
            const std::optional<PurchaseOrder> order = tasktest::run(orders.getPurchaseOrder(id)).value;
            if (!order)
                return nullptr;
            auto *screen = new PurchaseOrderDetailScreen(program.scope(), *order);
            // The detail loads the order again after its first frame: wait for that load to have
            // started and ended, not only for a moment in which nothing runs yet.
            auto sawLoad = std::make_shared<bool>(false);
            // Connected before the push so that the start of the load cannot be missed. The flag
            // is shared because the connection lives as long as the screen, longer than this call.
            QObject::connect(&screen->state(), &core::ChangeNotifier::changed, screen,
                [screen, sawLoad] { *sawLoad = *sawLoad || screen->state().isLoading(); });
            program.nav().push(screen);
            return QTest::qWaitFor(
                       [screen, sawLoad] { return screen->isVisible() && *sawLoad && !screen->state().isLoading(); },
                       30000)
                ? screen
                : nullptr;
        };
        // Must come before order 2 is confirmed below, while it is still a draft.
        PurchaseOrderDetailScreen *draft = open(2);
        QVERIFY(draft);
        shoot(program, u"purchase_order_detail_draft"_s);
        program.nav().pop();

        // Order 2's cartons of 12, received as 1.13 cartons: no whole number of pieces, said
        // under the field.
        QVERIFY(tasktest::run(orders.confirmPurchaseOrder(2)).done);
        // Opened a second time because the screen pictured above was popped and had shown the
        // draft. At 12 pieces a carton, 1.13 cartons come to 13.56 pieces, which is what the
        // dialog has to refuse.
        PurchaseOrderDetailScreen *cartons = open(2);
        QVERIFY(cartons && testseam::named<QPushButton>(cartons, u"purchaseOrderReceiveButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(cartons, u"purchaseOrderReceiveButton"_s), Qt::LeftButton);
        GoodsReceiptDialog *cartonReceipt = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (cartonReceipt = program.window.findChild<GoodsReceiptDialog *>()) && cartonReceipt->isVisible(), 30000);
        auto *cartonField = cartonReceipt->findChild<QLineEdit *>(u"receiptQuantityField"_s);
        QVERIFY(cartonField);
        // Selecting first makes the typed text replace what the field holds instead of being added
        // to it. The keys are sent one by one, so the field reacts as it does to a person typing,
        // which setText would not fully imitate.
        cartonField->selectAll();
        QTest::keyClicks(cartonField, u"1.13"_s);
        auto *cartonError = cartonReceipt->findChild<QLabel *>(u"receiptCartonError"_s);
        QTRY_VERIFY(cartonError && cartonError->isVisible());
        QCOMPARE(cartonError->text(), u"จำนวนลังต้องได้ชิ้นเต็ม"_s);
        shootDialog(cartonReceipt, u"dialog_goods_receipt_cartons"_s);
        // Waits until the dialog is no longer found under the window, not just hidden. Order 3
        // opens a dialog of the same class next, and the search could otherwise return this one.
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<GoodsReceiptDialog *>(), 30000);
        program.nav().pop();

        PurchaseOrderDetailScreen *confirmed = open(3);
        QVERIFY(confirmed && testseam::named<QPushButton>(confirmed, u"purchaseOrderReceiveButton"_s));
        shoot(program, u"purchase_order_detail_confirmed"_s);
        auto *receiveButton = testseam::named<QPushButton>(confirmed, u"purchaseOrderReceiveButton"_s);
        QVERIFY(receiveButton);
        QTest::mouseClick(receiveButton, Qt::LeftButton);
        GoodsReceiptDialog *receipt = nullptr;
        // The first line must be known as serial-tracked before the picture. That knowledge comes
        // from the product list loaded at the start of the slot.
        QTRY_VERIFY_WITH_TIMEOUT((receipt = program.window.findChild<GoodsReceiptDialog *>()) && receipt->isVisible()
                && receipt->state().isSerialTracked(0),
            30000);
        shootDialog(receipt, u"dialog_goods_receipt"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<GoodsReceiptDialog *>(), 30000);
        program.nav().pop();

        // Order 1 was received through the provider at the start of the slot, so its detail is
        // expected to offer the received details.
        PurchaseOrderDetailScreen *received = open(1);
        QVERIFY(received && testseam::named<QPushButton>(received, u"purchaseOrderReceivedDetails"_s));
        shoot(program, u"purchase_order_detail_received"_s);
        auto *detailsButton = testseam::named<QPushButton>(received, u"purchaseOrderReceivedDetails"_s);
        QVERIFY(detailsButton);
        QTest::mouseClick(detailsButton, Qt::LeftButton);
        QDialog *details = nullptr;
        // Found by object name, since the plain QDialog type would match other dialogs too.
        QTRY_VERIFY_WITH_TIMEOUT(
            (details = program.window.findChild<QDialog *>(u"receivedDetailsDialog"_s)) && details->isVisible(), 30000);
        shootDialog(details, u"dialog_received_details"_s);
        program.nav().pop();
        reportFaults();
    }

    void purchaseOrderFormPages_data() { languageRows(); }
    void purchaseOrderFormPages()
    {
        standin::StandinOptions options;
        options.demoPurchasing = true;
        QVERIFY2(restartShop(options), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"admin"_s, u"admin1234"_s, QString()));

        auto *form = new PurchaseOrderFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        // The form must accept changes and have both its suppliers and its products, because the
        // steps below take from both lists.
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && form->state().acceptsChanges()
                && !form->state().supplierChoices().isEmpty() && !form->state().products().isEmpty(),
            30000);
        shoot(program, u"purchase_order_form_empty"_s);
        auto *supplierBox = testseam::named<TapRow>(form, u"purchaseOrderSupplier"_s);
        QVERIFY(supplierBox);
        QTest::mouseClick(supplierBox, Qt::LeftButton);
        ChoiceDialog *suppliers = nullptr;
        QTRY_VERIFY((suppliers = program.window.findChild<ChoiceDialog *>(u"purchaseSupplierPicker"_s))
            && suppliers->isVisible());
        shootDialog(suppliers, u"purchase_order_supplier_picker"_s);
        // The picker must be gone from the window before the form is filled in.
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<ChoiceDialog *>(u"purchaseSupplierPicker"_s), 30000);

        // The list is kept in a local copy because the two iterators below point into it and are
        // used until the product picker, after the form has changed.
        const QList<Product> products = form->state().products();
        const auto water = std::find_if(products.cbegin(), products.cend(), [](const Product &p) { return p.id == 1; });
        const auto second
            = std::find_if(products.cbegin(), products.cend(), [](const Product &p) { return p.id == 2; });
        // Both products must be found before the iterators are dereferenced.
        QVERIFY(water != products.cend() && second != products.cend());
        form->state().setSupplier(form->state().supplierChoices().constFirst());
        form->state().addPicked(*water, 1, 12.5);
        // Turns the first line into one bought by the pack. The figures agree with each other:
        // 12.5 for one times 6 gives 75. The second line keeps its plain form, so the picture
        // shows both kinds.
        form->state().applyEdit(0, PurchaseOrderLineEdit::Saved { 15, 12.5, u"แพ็ค 6"_s, 75, 6 });
        // The price is at least 1.0: a product with cost 0 is entered at 1.0, while a cost of 20
        // would stay 20.
        form->state().addPicked(*second, 3, std::max(second->cost, 1.0));
        QTRY_COMPARE(testseam::cardsIn(form, u"purchaseLineRows"_s).size(), 2);
        shoot(program, u"purchase_order_form_lines"_s);
        // The same two lines are pictured again with the tax setting switched, so the pictures
        // differ by that setting alone.
        form->state().setTaxExclusive(false);
        shoot(program, u"purchase_order_form_vat_inclusive"_s);

        // Started detached because the editor's task goes on while its dialog is open; waiting for
        // it here would keep the test from reaching the dialog. The line is given by index, 0
        // being the one in packs.
        core::runDetached(Seam::_editOrderItem(*form, 0), u"screenshots"_s);
        purchasing::EditOrderItemDialog *line = nullptr;
        QTRY_VERIFY((line = program.window.findChild<purchasing::EditOrderItemDialog *>()) && line->isVisible());
        shootDialog(line, u"purchase_order_line_editor"_s);
        // The second editor has the same class, so the first must be gone before the next search,
        // or that search could find the old dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<purchasing::EditOrderItemDialog *>(), 30000);
        core::runDetached(Seam::_editOrderItem(*form, 1), u"screenshots"_s);
        QTRY_VERIFY((line = program.window.findChild<purchasing::EditOrderItemDialog *>()) && line->isVisible());
        shootDialog(line, u"purchase_order_line_editor_base"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<purchasing::EditOrderItemDialog *>(), 30000);
        core::runDetached(Seam::_addProduct(*form), u"screenshots"_s);
        purchasing::ProductSelectionDialog *picker = nullptr;
        QTRY_VERIFY((picker = program.window.findChild<purchasing::ProductSelectionDialog *>()) && picker->isVisible());
        // A product is selected first, so the picture shows the picker with a choice made.
        picker->selectProduct(*water);
        shootDialog(picker, u"purchase_order_product_picker"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<purchasing::ProductSelectionDialog *>(), 30000);
        // Both new-product dialogs below get this function, so neither can save a product.
        const purchasing::AddProductDialog::Deliver none = &deliverNowhere;
        // What a lookup of the barcode would bring. The loop shows the dialog once with it and
        // once with an empty optional, under the same barcode, so the two pictures differ only in
        // the details found.
        const purchaseorderlines::LookedUp found { u"Green Tea 500ml"_s, u"4901234567894"_s, 25.5, 25.5, std::nullopt };
        for (const auto &[lookedUp, name] :
            { std::pair { std::optional<purchaseorderlines::LookedUp>(found), u"purchase_order_new_product_found"_s },
                std::pair { std::optional<purchaseorderlines::LookedUp>(), u"purchase_order_new_product"_s } }) {
            // The dialog is created here and used through its own pointer, so no search of the
            // window is needed. It deletes itself on close and must not be touched after the shot.
            auto *create = new purchasing::AddProductDialog(
                u"4901234567894"_s, lookedUp, form->state().categoryChoices(), none, &program.window);
            create->setAttribute(Qt::WA_DeleteOnClose);
            create->open();
            shootDialog(create, name);
        }
        program.nav().pop();

        // A draft that is no longer one: the form shows why it cannot be edited.
        PurchaseOrder stale;
        // Takes the id of the first confirmed order in the shop's database, while the copy in hand
        // says it is a draft. That contradiction is what makes the form refuse to load it.
        stale.id
            = standintest::cell(*m_shop, u"SELECT id FROM purchase_orders WHERE status = 'confirmed' ORDER BY id"_s)
                  .toLongLong();
        stale.orderNumber = u"PO"_s;
        stale.status = u"draft"_s;
        auto *failed = new PurchaseOrderFormScreen(program.scope(), stale);
        program.nav().push(failed);
        // The failed load is the wanted end here, so the wait is for that flag and not for an idle
        // form.
        QTRY_VERIFY_WITH_TIMEOUT(failed->isVisible() && failed->state().loadFailed(), 30000);
        shoot(program, u"purchase_order_form_load_failed"_s);
        program.nav().pop();
        reportFaults();
    }
};

// Supplies the main function that runs the three slots for each language. The moc include has to
// follow the class, whose Q_OBJECT stands in this .cpp file.
QTEST_MAIN(TestScreenshotsPurchasing)
#include "tst_screenshots_purchasing.moc"
