// Pictures of the counter: the selling screen with its cart and tool dialogs, the checkout
// with split, pay-later and QR payments, the customer display's own window, and the
// quotations made from a cart.
#include "../common/layout_faults.h"
#include "../common/named_widget.h"
#include "screenshot_support.h"

#include "core/coro.h"
#include "providers/checkout/checkout_state.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/customer_display_state.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "screens/checkout/checkout_screen.h"
#include "screens/quotations/create_quotation_dialog.h"
#include "screens/quotations/quotation_detail_screen.h"
#include "screens/quotations/quotation_list_screen.h"
#include "screens/selling/cart_line_editor.h"
#include "screens/selling/cart_panel.h"
#include "screens/selling/customer_display_screen.h"
#include "screens/selling/discount_dialog.h"
#include "screens/selling/held_bills_screen.h"
#include "screens/selling/open_drawer_dialog.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_grid.h"
#include "screens/selling/product_grid_model.h"
#include "screens/selling/product_search_dialog.h"
#include "screens/selling/product_stock_levels_dialog.h"
#include "screens/selling/serial_number_input.h"
#include "screens/selling/stock_view_dialog.h"
#include "screens/selling/worker_selection.h"
#include "services/quotations/quotation_service.h"
#include "services/selling/customer_display_manager.h"
#include "services/storage/storage_service.h"
#include "shell/customer_display_app.h"
#include "shell/display_window_host.h"
#include "widgets/dialogs/debt_payment_dialog.h"
#include "widgets/dialogs/front_qr_code_dialog.h"
#include "widgets/dialogs/point_redemption_dialog.h"
#include "widgets/tap_row.h"
#include "widgets/universal_qr_code.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QMainWindow>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace shots;

// Drives the whole program against the test shop and saves a picture of each selling state it
// brings about. languageRows() supplies the data rows for every test method, and each method
// builds its own Program, whose scope hands out the cart, catalogue and settings that the screens
// share. A step changes that shared state, waits until loading or calculating is over and only
// then takes the picture, so later pictures depend on the steps before them. Faults noted on the
// way gather in m_faults without stopping the run, and reportFaults() closes each method.
class TestScreenshotsSelling final : public ScreenshotTest
{
    Q_OBJECT

private Q_SLOTS:
    // The selling screen: an empty cart, thirty lines, the line editor and the search dialog.
    void sellingPages_data() { languageRows(); }
    void sellingPages()
    {
        pointAtShop();
        Program program;
        openBackOffice(program);
        // A failed check inside openBackOffice() returns from that helper only, not from the test.
        // Without this test of the flag the method would go on with a program that is not signed
        // in.
        if (QTest::currentTestFailed())
            return;
        auto *pos = new POSScreen(program.scope());
        program.nav().push(pos);
        ProductProvider &catalogue = program.scope().get<ProductProvider>();
        // An idle catalogue is not enough, since it is also idle before its first load; the
        // products must have arrived as well.
        QTRY_VERIFY_WITH_TIMEOUT(pos->isVisible() && !catalogue.products().isEmpty() && !catalogue.isLoading(), 15000);
        // Filters are cleared so that the grid shows the whole catalogue. The grid model fills
        // separately from the provider, hence the second wait on its row count.
        catalogue.clearAllFilters();
        QTRY_VERIFY_WITH_TIMEOUT(pos->gridModel()->rowCount() > 0, 15000);
        shoot(program, u"selling_empty_cart"_s);
        // Products only: a group's tile opens its variant dialog, and the group cache may have
        // come in by now.
        QList<int> productRows;
        // Keeps the grid's row numbers, not the products, because tapRow() takes a row. With a
        // group at row 1 and products at rows 0, 2 and 3 the list becomes 0, 2, 3.
        for (int row = 0; row < pos->gridModel()->rowCount(); ++row) {
            if (!pos->gridModel()->isGroupAt(row))
                productRows << row;
        }
        // An empty list would make the modulo in the loop below divide by zero.
        QVERIFY(!productRows.isEmpty());
        // The remainder wraps round when there are fewer than thirty products: with 12 rows, taps
        // 0 to 11 take each row once and tap 12 starts again at the first.
        for (int tap = 0; tap < 30; ++tap)
            testseam::named<ProductGrid>(pos, u"productGrid"_s)->tapRow(productRows.at(tap % productRows.size()));
        // Both halves are needed: a cart that is not calculating may simply have no result yet,
        // and the picture would then lack its totals.
        QTRY_VERIFY_WITH_TIMEOUT(!program.scope().get<CartProvider>().isCalculating()
                && program.scope().get<CartProvider>().lastCalculation().has_value(),
            15000);
        shoot(program, u"selling_cart"_s);
        auto *cartPanel = testseam::named<CartPanel>(pos, u"cartPanel"_s);
        QVERIFY(cartPanel);
        cartPanel->openEditor(0);
        CartLineEditor *editor = nullptr;
        // The assignment sits inside the macro so that the search is repeated at each try until
        // the editor exists. The same pattern is used for the other widgets that appear after a
        // delay.
        QTRY_VERIFY((editor = pos->findChild<CartLineEditor *>()) != nullptr);
        shootDialog(editor, u"dialog_cart_line_editor"_s);
        pos->openProductSearch();
        ProductSearchDialog *search = nullptr;
        QTRY_VERIFY((search = pos->findChild<ProductSearchDialog *>()) != nullptr);
        shootDialog(search, u"dialog_product_search"_s);
        // The tool column's dialogs and pages.
        shootDialog(DiscountDialog::show(program.scope().get<CartProvider>(), pos), u"dialog_discount"_s);
        shootDialog(OpenDrawerDialog::show(program.scope(), pos), u"dialog_open_drawer"_s);
        Worker worker;
        worker.name = u"สมชาย ใจดี"_s;
        worker.phone = u"0810000001"_s;
        // Built straight from a made-up worker, so this picture does not depend on which workers
        // the shop has. The dialog with serial numbers below is filled by hand in the same way.
        auto *workers = new WorkerSelectionDialog({ worker }, {}, pos);
        workers->open();
        shootDialog(workers, u"dialog_worker_selection"_s);
        auto *serials = new SerialNumberInputDialog(u"โทรศัพท์"_s, 2, { u"SN-2024-001"_s }, pos);
        serials->open();
        shootDialog(serials, u"dialog_serial_numbers"_s);
        StockViewDialog *stock = StockViewDialog::show(program.scope(), pos);
        auto *stockProducts = testseam::named<QListWidget>(stock, u"stockProductList"_s);
        QVERIFY(stockProducts);
        // The dialog picks a location first and then loads that location's report, so all three
        // conditions must hold: a location chosen, no load under way and at least one product
        // listed.
        QTRY_VERIFY_WITH_TIMEOUT(stock->selectedLocationId() && !program.scope().get<StockReportProvider>().isLoading()
                && stockProducts->count() > 0,
            15000);

        shootDialog(stock, u"dialog_stock_view"_s);
        // The total agrees with the places listed under it: 3 in front and 1 at the back make the
        // 4 in total_stock. Keep them in step when changing the numbers.
        auto *levels = new ProductStockLevelsDialog(
            QJsonObject { { u"product_name"_s, u"น้ำดื่ม"_s }, { u"total_stock"_s, 4 }, { u"cost"_s, 12.5 },
                { u"price"_s, 20 }, { u"stock_status"_s, u"normal"_s },
                { u"stock_levels"_s,
                    QJsonArray { QJsonObject { { u"location_name"_s, u"หน้าร้าน"_s }, { u"quantity"_s, 3 } },
                        QJsonObject { { u"location_name"_s, u"หลังร้าน"_s }, { u"quantity"_s, 1 } } } } },
            pos);
        levels->open();
        shootDialog(levels, u"dialog_product_stock_levels"_s);
        // The bill is held before the held bills page is built, so that the page has an entry to
        // list.
        QVERIFY(tasktest::run(program.scope().get<CartProvider>().holdCurrentBill()).done);
        shootPushed(program, new HeldBillsScreen(program.scope()), u"held_bills"_s);
        tasktest::run(program.scope().get<CartProvider>().clearCart());
        program.nav().pop();
        reportFaults();
    }

    // The checkout for a cart filled through the cart's own API: one method, then a split.
    void checkoutPages_data() { languageRows(); }
    void checkoutPages()
    {
        pointAtShop();
        Program program;
        openBackOffice(program);
        if (QTest::currentTestFailed())
            return;
        CartProvider &cart = program.scope().get<CartProvider>();
        // Pay later is one of the shop's methods.
        QSqlQuery debtMethod(m_shop->database());
        // The row is written straight into the shop's database. WHERE NOT EXISTS keeps a second
        // run on the same database from adding the method twice.
        QVERIFY(debtMethod.exec(u"INSERT INTO payment_methods (name, code, is_system, display_order, created_at,"
                                " updated_at) SELECT 'ติดหนี้', 'debt', 0, 9, '2026-01-01', '2026-01-01' WHERE NOT EXISTS"
                                " (SELECT 1 FROM payment_methods WHERE name = 'ติดหนี้')"_s));
        // The direct insert went past the program, so a stored list of methods would still lack
        // the new one. It has to be dropped before loadPaymentMethods() is called.
        StorageService::clearList(StorageService::Family::PaymentMethods);
        QVERIFY(tasktest::run(cart.loadPaymentMethods()).done);
        // The amounts in the rest of this method hang on this total of 120: 50 is paid first,
        // which leaves 70 for the later steps.
        cart.addItem(1, u"น้ำดื่ม"_s, false, 120);
        QVERIFY(tasktest::run(cart.recalculateCartImmediate(false)).done);
        auto *checkout = new CheckoutScreen(program.scope());
        program.nav().push(checkout);
        // The wait includes a selected method because the amount and the payment below are entered
        // for whichever method is selected.
        QTRY_VERIFY(checkout->isVisible() && checkout->state().selectedMethod());
        shoot(program, u"checkout"_s);
        QVERIFY(checkout->state().editAmount(u"50"_s));
        QVERIFY(tasktest::run(checkout->state().addPayment()).done);
        shoot(program, u"checkout_split"_s);
        // A transfer above what is left is not taken, and the field says why.
        for (const PaymentMethod &method : cart.paymentMethods()) {
            // Takes the first method that is neither pay later, PromptPay nor cash. isCash()
            // belongs to a payment, so a temporary one of amount 0 is made just to ask it.
            if (!CheckoutState::isDebtMethod(method.name) && !CheckoutState::isPromptPayMethod(method.name)
                && !Payment { method.id, method.name, 0 }.isCash()) {
                checkout->state().selectMethod(method);
                break;
            }
        }
        // 100 is more than the 70 left, so editAmount() answers false and leaves an error to show.
        // Pay later behaves differently below: it accepts the entry and cuts it.
        QVERIFY(!checkout->state().editAmount(u"100"_s));
        QVERIFY(checkout->state().amountError());
        shoot(program, u"checkout_above_what_is_left"_s);
        // Pay later for more than is left: the amount is cut to the rest, and no change shows.
        for (const PaymentMethod &method : cart.paymentMethods()) {
            if (CheckoutState::isDebtMethod(method.name))
                checkout->state().selectMethod(method);
        }
        // The loop above leaves the earlier method selected when no pay-later method is found, and
        // this check stops the test in that case.
        QVERIFY(CheckoutState::isDebtMethod(checkout->state().selectedMethod()->name));
        QVERIFY(checkout->state().editAmount(u"500"_s));
        // 500 was typed, but 120 less the 50 already paid leaves 70, and the field is rewritten to
        // that.
        QCOMPARE(checkout->state().amountText(), u"70.00"_s);
        shoot(program, u"checkout_pay_later_capped"_s);
        // Paying later: the chosen customer's box with the phone, the credit limit and the debt.
        Customer debtor;
        debtor.id = 1;
        debtor.name = u"สมชาย ใจดี"_s;
        debtor.phone = u"0812345678"_s;
        debtor.maxDebt = 50000;
        // The balance is negative, which is how the debt beside the limit of 50000 is given to the
        // dialog.
        debtor.creditBalance = -1250.5;
        auto *payLater = new DebtPaymentDialog(70, debtor, &program.window);
        // The dialog is created with new and belongs to the main window, so without this it would
        // stay in memory until the window goes.
        payLater->setAttribute(Qt::WA_DeleteOnClose);
        payLater->open();
        shootDialog(payLater, u"dialog_pay_later"_s);
        // Waiting for a QR payment: the rest by PromptPay, its QR turned to the customer.
        for (const PaymentMethod &method : cart.paymentMethods()) {
            if (CheckoutState::isPromptPayMethod(method.name))
                checkout->state().selectMethod(method);
        }
        QVERIFY(checkout->state().editAmount(u"70"_s));
        QVERIFY(tasktest::run(checkout->state().addPayment()).done);
        // The 50 from the split and these 70 by PromptPay make up the 120. The pay-later entry was
        // only typed and never added, so it does not count.
        QCOMPARE(cart.payments().size(), 2);
        shoot(program, u"checkout_qr_waiting"_s);
        // The QR a phone scans, of the shop's own PromptPay id, over the window at each size: the
        // card fits without a scroll bar and the code keeps a side a phone reads.
        const auto promptPay = tasktest::run(program.scope().get<SettingsProvider>().updateSetting(
            u"promptpay_config"_s, u"{\"type\":\"phone\",\"value\":\"0812345678\"}"_s));
        // Comparing with a filled optional tells success from both other outcomes: no value at all
        // and a value of false.
        QCOMPARE(promptPay.value, std::optional<bool>(true));
        // The dialog is opened anew after each resize, so each picture shows the layout made for
        // that window size and not one stretched from the size before.
        for (const QSize &size : kSizes) {
            program.window.resize(size);
            settle();
            FrontQRCodeDialog *front = FrontQRCodeDialog::open(checkout, program.scope(), 70);
            QTRY_VERIFY(front->isVisible());
            settle();
            auto *code = testseam::named<UniversalQRCode>(front, u"frontQrCode"_s);
            QVERIFY(code);
            // The shorter side counts, as the square code has to fit into it: a widget of 300 by
            // 240 is measured as 240 and noted, while 250 still passes.
            const int side = std::min(code->width(), code->height());
            // The fault is noted instead of failing at once, so the remaining sizes still get
            // their pictures.
            if (side < 250)
                m_faults << QStringLiteral("dialog_front_qr at %1x%2: the QR is %3 px, too small to scan")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(side);
            // Language and size are part of the name, which keeps the pictures of one run from
            // overwriting each other.
            const QString name
                = QStringLiteral("dialog_front_qr-%1-%2x%3").arg(m_language).arg(size.width()).arg(size.height());
            front->grab().save(QStringLiteral("%1/%2.png").arg(shotFolder(), name));
            for (const QString &fault : layoutcheck::faults(front))
                m_faults << name + u": "_s + fault;
            front->close();
        }
        Customer member;
        member.id = 1;
        member.name = u"สมชาย ใจดี"_s;
        member.totalPoints = 120;
        // The member must be in the cart before the point dialog opens, since the dialog is given
        // only the page and the scope and no customer.
        QVERIFY(tasktest::run(cart.selectCustomer(member)).done);
        shootDialog(PointRedemptionDialog::open(checkout, program.scope()), u"dialog_point_redemption"_s);
        program.nav().pop();
        QVERIFY(tasktest::run(cart.clearCart()).done);
        reportFaults();
    }

    void customerDisplay_data() { languageRows(); }
    void customerDisplay()
    {
        standin::StandinOptions purchasing;
        purchasing.demoPurchasing = true;
        // This test needs a shop started with other options than the rest, so it restarts the shop
        // where the others call pointAtShop().
        QVERIFY2(restartShop(purchasing), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 30000));
        useLanguage(program);
        SettingsProvider &settings = program.scope().get<SettingsProvider>();
        // The idle picture is saved before the display is opened, so that it is in place when the
        // display loads.
        QVERIFY(*tasktest::run(settings.updateSetting(u"customer_screen_config"_s,
                                   CustomerScreenConfig(0, u"picture"_s, u"/uploads/idle.png"_s).toJsonString()))
                     .value);

        CartProvider &cart = program.scope().get<CartProvider>();
        tasktest::run(cart.openCustomerDisplay(std::nullopt));
        // The manager knows the id of the open display and the host finds the window and its app
        // by that id. Reading the id is valid only after openCustomerDisplay() has opened one.
        const int id = *CustomerDisplayManager::instance().windowId();
        QMainWindow *window = DisplayWindowHost::instance().window(id);
        CustomerDisplayApp *display = DisplayWindowHost::instance().displayApp(id);
        QVERIFY(window && display);
        QTRY_VERIFY_WITH_TIMEOUT(!display->state().isLoading(), 15000);
        // Time 0: with nothing on sale the idle picture comes at the next turn.
        QTRY_COMPARE_WITH_TIMEOUT(display->screen()->currentPage(), u"displayIdle"_s, 15000);
        shootDisplay(window, u"customer_display_idle"_s);
        cart.addItem(1, u"ข้าวหอมมะลิ 5 กก."_s, true, 185);
        cart.addItem(2, u"น้ำปลาแท้ตราปลาหมึก ขวดใหญ่ 700 มล. สูตรดั้งเดิม"_s, true, 42.5);
        // Three of the second product make 127.5, with 185 for the rice 312.5, and the discount of
        // 20 brings the goods to 292.5.
        cart.updateItemQuantity(2, 3);
        tasktest::run(cart.recalculateCartImmediate());
        cart.addAmountDiscount(20);
        QTRY_COMPARE_WITH_TIMEOUT(display->screen()->currentPage(), u"displayCart"_s, 15000);
        shootDisplay(window, u"customer_display_cart"_s);
        // Started and not run to its end: the test carries on at once and waits for the display to
        // turn to its QR page.
        tasktest::start(cart.sendBeamQRCodeToDisplay(
            u"00020101021229370016A0000006770101110113006681234567853037645406292.505802TH6304ABCD"_s,
            cart.grandTotal()));
        QTRY_COMPARE_WITH_TIMEOUT(display->screen()->currentPage(), u"displayGatewayQr"_s, 15000);
        shootDisplay(window, u"customer_display_qr"_s);
        tasktest::run(cart.clearCart());
        // The window host is a single shared object that outlives this Program, so its windows are
        // closed here before the next language row opens its own.
        DisplayWindowHost::instance().closeAll();
        reportFaults();
    }

    void quotationPages_data() { languageRows(); }
    void quotationPages()
    {
        pointAtShop();
        Program program;
        QVERIFY(signInTo(program, u"cashier"_s, u"cashier1234"_s, u"/shift-open"_s, 15000));
        // A line sold by the piece: the packaging fields are all zero or empty, and 3 at 10 come
        // to 30.
        const QJsonObject line { { u"product_id"_s, 1 }, { u"product_name"_s, u"น้ำดื่ม 600 มล."_s }, { u"quantity"_s, 3 },
            { u"price"_s, 10 }, { u"packaging_id"_s, 0 }, { u"packaging_name"_s, u""_s }, { u"price_per_package"_s, 0 },
            { u"quantity_per_package"_s, 0 } };
        // The quotation is made through the service before the list page opens, so the first load
        // already finds it. Its date is counted from now, which keeps it seven days ahead whenever
        // the test runs.
        const auto created = tasktest::run(QuotationService().createQuotation(2, false, { line }, u"ส่งภายในวันศุกร์"_s,
            std::nullopt, QDateTime::currentDateTime().addDays(7), std::nullopt));
        QVERIFY2(created.value, qPrintable(created.failureText()));

        program.nav().pushReplacementNamed(u"/quotations"_s);
        QuotationListScreen *list = nullptr;
        // loadCount() tells a finished load from a page that has not begun one; isLoading() is
        // false in both cases.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<QuotationListScreen *>()) && list->isVisible()
                && list->loadCount() > 0 && !list->isLoading(),
            15000);
        // Exactly the quotation made above is expected, so one left over from an earlier row would
        // fail here.
        QCOMPARE(list->quotations().size(), 1);
        shoot(program, u"quotations"_s);

        auto *detail = new QuotationDetailScreen(program.scope(), *created.value->id);
        program.nav().push(detail);
        // The page can be visible before its quotation has arrived, so both are waited for.
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && detail->quotation(), 15000);
        shoot(program, u"quotation_detail"_s);
        program.nav().pop();

        // The dialog makes its quotation from the cart, so the cart gets a line first.
        program.scope().get<CartProvider>().addItem(1, u"น้ำดื่ม 600 มล."_s, true, 10);
        // The coroutine is left to run by itself, because the test has to go on and find the
        // dialog while it is still open.
        core::runDetached(CreateQuotationDialog::open(program.scope(), &program.window), u"screenshots"_s);
        CreateQuotationDialog *dialog = nullptr;
        // Waits for the customers too, or the picture could catch the dialog while they load.
        QTRY_VERIFY((dialog = program.window.findChild<CreateQuotationDialog *>()) && !dialog->isLoadingCustomers());
        shootDialog(dialog, u"create_quotation"_s);
        reportFaults();
    }
};

QTEST_MAIN(TestScreenshotsSelling)
#include "tst_screenshots_selling.moc"
