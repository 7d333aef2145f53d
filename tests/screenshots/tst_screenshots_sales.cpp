// Pictures of the sales history with a sale, its refund and the receipt preview; the debts
// and their payments; the customers with their points, credit and package reports; and the
// promotions with their form and package picker.
#include "../common/named_widget.h"
#include "screenshot_support.h"

#include "../common/named_widget.h"

#include "core/coro.h"
#include "providers/customers/customer_provider.h"
#include "providers/debts/debt_detail_state.h"
#include "providers/debts/debt_list_state.h"
#include "providers/debts/debt_payment_detail_state.h"
#include "providers/debts/debt_payment_list_state.h"
#include "providers/promotions/promotion_form_state.h"
#include "providers/promotions/promotion_provider.h"
#include "providers/sales/refund_state.h"
#include "routes/customer_package_report_routes.h"
#include "screens/customers/customer_detail_screen.h"
#include "screens/customers/customer_form_screen.h"
#include "screens/customers/customer_import_screen.h"
#include "screens/customers/customer_list_screen.h"
#include "screens/customers/customer_package_report_screen.h"
#include "screens/debts/debt_detail_screen.h"
#include "screens/debts/debt_dialogs.h"
#include "screens/debts/debt_list_screen.h"
#include "screens/debts/debt_payment_detail_screen.h"
#include "screens/debts/debt_payment_list_screen.h"
#include "screens/debts/debt_tab.h"
#include "screens/promotions/promotion_form_screen.h"
#include "screens/promotions/promotion_list_screen.h"
#include "screens/promotions/promotion_picker_dialog.h"
#include "screens/sales/receipt_preview_screen.h"
#include "screens/sales/refund_screen.h"
#include "screens/sales/sale_detail_screen.h"
#include "screens/sales/sale_list_model.h"
#include "screens/sales/sales_list_screen.h"
#include "services/sales/sale_service.h"
#include "services/storage/pending_write_store.h"
#include "services/storage/storage_service.h"
#include "widgets/customer_selection_dialog.h"
#include "widgets/form_field.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace shots;

// Takes pictures of the sales, debt, customer and promotion screens, one walk through the program
// for each test. A test first gets a shop and signs in, then creates what its pages have to show,
// through SaleService, the screens' own state objects or direct SQL. It then opens pages by route
// or pushes screens built here, and waits on their state before each shot. Records read from one
// page feed the next, such as the new sale's id or a customer copied from the list, so the steps
// cannot be freely reordered.
class TestScreenshotsSales final : public ScreenshotTest
{
    Q_OBJECT

private Q_SLOTS:
    // The sales history: the list, one sale with a discount and two payments, its refund with one
    // line chosen, and the receipt preview.
    void salesPages_data() { languageRows(); }
    void salesPages()
    {
        pointAtShop();
        Program program;
        QVERIFY(signInTo(program, u"admin"_s, u"admin1234"_s, u"/shift-open"_s, 15000));
        // The amounts have to agree: 2 * 60 + 1 * 35 = 155, less the discount of 5 gives the total
        // of 150. The payments add up to 150 + 50 = 200 received, and 200 - 150 leaves 50 in
        // change.
        SaleRequest request;
        CartItem first;
        first.productId = 1;
        first.quantity = 2;
        first.price = 60;
        CartItem second;
        second.productId = 2;
        second.quantity = 1;
        second.price = 35;
        request.items = { first, second };
        Discount discount;
        discount.amount = 5;
        discount.description = u"ส่วนลดสมาชิก"_s;
        request.hasDiscount = true;
        request.discountList = QList<Discount> { discount };
        request.total = 150;
        request.receivedAmount = 200;
        request.changeAmount = 50;
        Payment cash;
        cash.methodId = 1;
        cash.amount = 150; // tendered: the 50 change comes out of it
        Payment transfer;
        transfer.methodId = 2;
        transfer.amount = 50;
        request.payments = { cash, transfer };
        const auto sale = tasktest::run(SaleService().createSale(request));
        // Two things are checked, as the task may end without a value and the answer may lack an
        // id. The id is dereferenced below to open the sale.
        QVERIFY2(sale.value && sale.value->id, qPrintable(sale.failureText()));

        program.nav().pushNamed(u"/sales"_s);
        SalesListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            program.page() && (list = program.page()->findChild<SalesListScreen *>()) != nullptr, 10000);
        // Exactly one row is expected, the sale just made, so the shop must hold no other sale
        // that the list would show.
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->model()->rowCount() == 1, 15000);
        auto *filterToggle = testseam::named<QToolButton>(list, u"salesFilterToggle"_s);
        QVERIFY(filterToggle);
        filterToggle->click();

        shoot(program, u"sales_list"_s);

        auto *detail = new SaleDetailScreen(program.scope(), *sale.value->id);
        program.nav().push(detail);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading() && detail->sale(), 15000);
        shoot(program, u"sale_detail"_s);

        // The refund is built from the sale the detail page has loaded, so it can come only after
        // the wait above has seen detail->sale() set.
        auto *refund = new RefundScreen(program.scope(), *detail->sale());
        program.nav().push(refund);
        // Index 0 is the line sold with quantity 2, so one of two pieces is chosen and the refund
        // is a partial one. calculate() is run to its end before the picture, so that it shows the
        // result for this choice.
        refund->state().setQuantity(0, 1); // the first line
        QVERIFY(tasktest::run(refund->state().calculate()).value);
        shoot(program, u"refund"_s);

        shootPushed(program, new ReceiptPreviewScreen(program.scope()), u"receipt_preview"_s);
        reportFaults();
    }

    void debtPages_data() { languageRows(); }
    void debtPages()
    {
        standin::StandinOptions withDebts;
        withDebts.demoDebts = true;
        QVERIFY2(restartShop(withDebts), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));
        // An overdue credit sale with a discount, as the checkout posts it.
        SaleRequest request;
        // Three pieces at 20 make 60, and the discount of 5 leaves the 55 used both as the total
        // and as the one payment. The due date two days back is what makes the sale overdue.
        CartItem line;
        line.productId = 2;
        line.quantity = 3;
        line.price = 20;
        request.items = { line };
        Discount member;
        member.amount = 5;
        member.description = u"ส่วนลดสมาชิก"_s;
        request.hasDiscount = true;
        request.discountList = { member };
        request.total = 55;
        request.customerId = 2;
        request.dueDate = QDate::currentDate().addDays(-2).toString(Qt::ISODate);
        Payment later;
        later.methodId = 4;
        later.amount = 55;
        request.payments = { later };
        // The sale is made before the debt list is opened, so the list's first load already
        // includes it.
        const auto sold = tasktest::run(SaleService().createSale(request));
        QVERIFY2(sold.value && sold.value->id, qPrintable(sold.failureText()));

        program.nav().pushReplacementNamed(u"/debts"_s);
        DebtListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<DebtListScreen *>()) && list->isVisible(), 30000);
        auto *debtTabs = testseam::named<QTabWidget>(list, u"debtTabs"_s);
        auto *allTab = testseam::named<DebtTab>(list, u"allDebtsTab"_s);
        auto *overdueTab = testseam::named<DebtTab>(list, u"overdueDebtsTab"_s);
        auto *dueSoonTab = testseam::named<DebtTab>(list, u"dueSoonDebtsTab"_s);
        QVERIFY(debtTabs && allTab && overdueTab && dueSoonTab);
        QTRY_VERIFY_WITH_TIMEOUT(allTab->state().face() == DebtTabState::Face::rows, 30000);
        DebtTabState &all = allTab->state();
        int ticked = 0;
        // Ticks the first two debts that can be selected. The && keeps ticked from counting the
        // others: for selectable debts the test reads 0 < 2, 1 < 2, then 2 < 2, which stops the
        // ticking.
        for (const Sale &debt : all.debts()) {
            if (debts::isSelectable(debt) && ticked++ < 2)
                all.toggle(*debt.id);
        }
        shoot(program, u"debts_all"_s);
        // Each tab has its own state, so its rows are waited for separately. The indexes 1 and 2
        // have to match the order of the overdue and due-soon tabs in the widget.
        debtTabs->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(overdueTab->state().face() == DebtTabState::Face::rows, 30000);
        shoot(program, u"debts_overdue"_s);
        debtTabs->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(dueSoonTab->state().face() == DebtTabState::Face::rows, 30000);

        shoot(program, u"debts_due_soon"_s);
        auto *filter = new DebtFilterDialog(all.filters(), &program.window);
        filter->setAttribute(Qt::WA_DeleteOnClose);
        filter->open();
        shootDialog(filter, u"debt_filter"_s);
        // The 2 stands for the debts ticked in the loop above and must change with its limit,
        // while the amount is worked out by the tab's state.
        auto *bulk = new BulkPaymentDialog(2, all.bulkAmount(), &program.window);
        bulk->setAttribute(Qt::WA_DeleteOnClose);
        bulk->open();
        shootDialog(bulk, u"debt_bulk_payment"_s);

        auto *detail = new DebtDetailScreen(program.scope(), *sold.value->id);
        program.nav().push(detail);
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && detail->state().face() == DebtDetailState::Face::shown, 30000);
        shoot(program, u"debt_detail"_s);
        // A payment of it kept awaiting the server's answer: shown above the debt with its re-send.
        const QString keptSlot = u"debt_payment:"_s + QString::number(*sold.value->id);
        // The slot name ends in the sale's id, which ties the kept payment to this debt alone. The
        // amount of 50 stays below the 55 owed.
        PendingWriteStore::keep(keptSlot, u"k-1"_s,
            QJsonObject { { u"sale_ids"_s, QJsonArray { *sold.value->id } }, { u"amount"_s, 50 } },
            u"ชำระ 50.00 บาท"_s);
        QTRY_VERIFY(testseam::named<QWidget>(detail, u"debtPaymentKeptBanner"_s)->isVisible());
        shoot(program, u"debt_detail_kept_payment"_s);
        // Ended before the payment dialog opens. The kept payment was never sent from here, so the
        // debt itself is unchanged.
        PendingWriteStore::end(keptSlot);
        auto *pay = new DebtPaymentAmountDialog(detail->state().remaining(), &program.window);
        pay->setAttribute(Qt::WA_DeleteOnClose);
        pay->open();
        shootDialog(pay, u"debt_payment"_s);
        // Goes back to the debt list first, so that the replacement below takes the place of the
        // list and not of the detail page.
        program.nav().pop();

        program.nav().pushReplacementNamed(u"/debt-payments"_s);
        DebtPaymentListScreen *payments = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((payments = program.page()->findChild<DebtPaymentListScreen *>())
                && payments->isVisible() && payments->state().face() == DebtPaymentListState::Face::rows,
            30000);
        shoot(program, u"debt_payments"_s);
        // constFirst() needs a list that is not empty, which the wait for Face::rows has made sure
        // of. This test makes no payment itself, so the rows come from the shop's demo debts.
        const qint64 first = payments->state().payments().constFirst().value(u"id").toInteger();
        auto *receipt = new DebtPaymentDetailScreen(program.scope(), first);
        program.nav().push(receipt);
        QTRY_VERIFY_WITH_TIMEOUT(receipt->isVisible() && receipt->state().face() == DebtPaymentDetailState::Face::shown
                && !receipt->state().isLoadingCustomer(),
            30000);
        shoot(program, u"debt_payment_detail"_s);
        reportFaults();
    }

    void customerPages_data() { languageRows(); }
    void customerPages()
    {
        pointAtShop();
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/customers"_s);
        CustomerListScreen *customers = nullptr;
        // loadCount() > 0 is asked as well, because a list whose first request has not begun is
        // also not loading and would pass too early.
        QTRY_VERIFY_WITH_TIMEOUT((customers = program.page()->findChild<CustomerListScreen *>())
                && customers->isVisible() && customers->loadCount() > 0 && !customers->isLoading(),
            30000);
        shoot(program, u"customers"_s);
        // Both customers are copied now, by their position in the short list. The rows added below
        // change what the list holds, and the forms and the detail page still need these two.
        const Customer wholesale = customers->customers().at(1);
        const Customer member = customers->customers().constLast();
        // A full page: the cards scroll, the list keeps the page's height, nothing under the add
        // button, no sideways bar.
        QSqlQuery add(m_shop->database());
        // arg() fills each %1 with the number padded to two digits, so the third row gets a name
        // ending in 03 and points written as 03, which SQL reads as 3.
        for (int i = 1; i <= 12; ++i)
            QVERIFY(add.exec(QStringLiteral("INSERT INTO customers (name, phone, email, total_points, created_at, "
                                            "updated_at) VALUES ('ลูกค้าทดสอบ %1', '08900000%1', "
                                            "'customer%1@example.com', %1, '2026-12-18 09:00:00', "
                                            "'2026-12-18 09:00:00')")
                                 .arg(i, 2, 10, QLatin1Char('0'))));
        // The rows went straight into the database, unnoticed by the program, so the list has to
        // be told to load again.
        testseam::named<QToolButton>(program.page(), u"customerRefreshButton"_s)->click();
        // At least two customers were there before and twelve were added, yet ten are expected:
        // the list holds one page and not the whole table.
        QTRY_VERIFY_WITH_TIMEOUT(!customers->isLoading() && customers->customers().size() == 10, 30000);
        shoot(program, u"customers_full_page"_s);
        shootPushed(program, new CustomerFormScreen(program.scope(), std::nullopt), u"customer_form"_s);
        shootPushed(program, new CustomerFormScreen(program.scope(), wholesale), u"customer_form_edit"_s);
        auto *detail = new CustomerDetailScreen(program.scope(), member);
        program.nav().push(detail);
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && program.scope().get<CustomerProvider>().pointsPagination()
                && !program.scope().get<CustomerProvider>().isLoadingPoints(),
            30000);
        shoot(program, u"customer_detail"_s);
        auto *detailTabs = testseam::named<QTabWidget>(detail, u"customerDetailTabs"_s);
        QVERIFY(detailTabs);
        detailTabs->setCurrentIndex(1);
        shoot(program, u"customer_points"_s);
        // A manual adjustment kept awaiting the server's answer: shown above the history with its re-send.
        const QString keptPoints = u"manual_points:"_s + QString::number(member.id);
        PendingWriteStore::keep(keptPoints, u"k-3"_s,
            QJsonObject { { u"description"_s, u"แต้มคืนลูกค้า"_s }, { u"points"_s, 50 } }, u"ปรับแต้ม +50 แต้ม"_s);
        QTRY_VERIFY(testseam::named<QWidget>(detail, u"pointsKeptBanner"_s)->isVisible());
        shoot(program, u"customer_points_kept"_s);
        PendingWriteStore::end(keptPoints);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoadingCredit(), 30000);
        detailTabs->setCurrentIndex(2);
        shoot(program, u"customer_credit"_s);
        program.nav().pop();
        CustomerSelectionDialog *choice = CustomerSelectionDialog::open(program.scope(), program.page());
        // As with the customer list, a finished fetch is asked for besides the end of loading, so
        // that the dialog is not pictured before its first answer.
        QTRY_VERIFY_WITH_TIMEOUT(choice->selection().fetchCount() > 0 && !choice->selection().isLoading(), 30000);
        shootDialog(choice, u"customer_selection"_s);
        choice->close();
        QSqlDatabase shopDb = m_shop->database();
        // Seeded after the customer pictures and before the report opens, so the report finds the
        // packages on its first load.
        standin::CustomerPackageReportRoutes::seedDemo(shopDb);
        program.nav().pushNamed(u"/customer-package-report"_s);
        CustomerPackageReportScreen *report = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((report = program.page()->findChild<CustomerPackageReportScreen *>())
                && report->isVisible() && report->state().packagesTab().loads > 0
                && !report->state().packagesTab().loading,
            30000);
        shoot(program, u"customer_package_report"_s);
        auto *reportTabs = testseam::named<QTabWidget>(report, u"packageReportTabs"_s);
        QVERIFY(reportTabs);
        reportTabs->setCurrentIndex(1);

        QTRY_VERIFY_WITH_TIMEOUT(
            report->state().usageLogsTab().loads > 0 && !report->state().usageLogsTab().loading, 30000);
        shoot(program, u"customer_usage_logs"_s);
        program.nav().pushNamed(u"/customer-import"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<CustomerImportScreen *>(), 30000);
        shoot(program, u"customer_import"_s);
        reportFaults();
    }

    // The promotion list (a switched-off and an ended promotion among the first page), the form
    // in create and edit mode for types 3, 7 and 8 with field messages shown, and the package
    // picker.
    void promotionPages_data() { languageRows(); }
    void promotionPages()
    {
        pointAtShop();
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/promotions"_s);
        PromotionProvider &promotions = program.scope().get<PromotionProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<PromotionListScreen *>() && !promotions.isLoading()
                && !promotions.promotions().isEmpty(),
            30000);
        shoot(program, u"promotions"_s);
        shootListEnd(program, u"promotions_end"_s, u"promotionCreateButton"_s);

        // Shared by create mode, which passes no promotion, and edit mode. As the lambda returns
        // the form, it cannot use QVERIFY, whose plain return would not compile here; the callers
        // check isOpening() themselves.
        const auto openForm = [&](std::optional<Promotion> promotion) {
            auto *form = new PromotionFormScreen(program.scope(), promotion);
            program.nav().push(form);
            QTest::qWaitFor([form] { return form->isVisible() && !form->state().isOpening(); }, 30000);
            // Kept at the bottom, where the condition editor is.
            QScrollBar *bar = form->findChild<QScrollArea *>()->verticalScrollBar();
            // Choosing a type or adding a row changes the form's height. Following each change of
            // range keeps the bottom in view without another scroll before each shot.
            QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
            bar->setValue(bar->maximum());
            return form;
        };
        // Create mode, type 3 with an unchanged new row saved: the messages under its fields.
        PromotionFormScreen *create = openForm(std::nullopt);
        QVERIFY(!create->state().isOpening());
        auto *typeField = testseam::named<FormField>(create, u"promotionTypeField"_s);
        QVERIFY(typeField);
        typeField->comboBox()->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the
        // user, so it is emitted by hand. The index is the type less one: 2 for type 3, and
        // further down 6 for type 7 and 7 for type 8.
        Q_EMIT typeField->comboBox()->activated(2);
        create->findChild<QPushButton *>(u"promotionAddRow"_s)->click();
        // The outcome of submit() is not looked at, since the save is meant to be refused. The
        // check that follows waits for the message under the name field.
        tasktest::run(create->submit());
        QTRY_VERIFY(create->fieldMessage(PromotionFormState::kNameKey).has_value());
        shoot(program, u"promotion_form_type3"_s);
        // Type 7 with a set of two products.
        typeField->comboBox()->setCurrentIndex(6);
        Q_EMIT typeField->comboBox()->activated(6);
        create->findChild<QPushButton *>(u"promotionAddRow"_s)->click();
        const QList<Product> products = create->state().products();
        // Products 0 and 1 go into the set of type 7, and product 2 is the one sold under type 8,
        // so at least three are needed.
        QVERIFY(products.size() >= 3);
        create->state().addToSet(0, products.at(0).id, products.at(0).name);
        create->state().addToSet(0, products.at(1).id, products.at(1).name);
        shoot(program, u"promotion_form_type7"_s);
        // Type 8 with a product to sell and one row; the package picker over the rest.
        typeField->comboBox()->setCurrentIndex(7);
        Q_EMIT typeField->comboBox()->activated(7);
        create->state().setSellProduct(products.at(2));
        create->state().addPackageProduct(products.at(0));
        shoot(program, u"promotion_form_type8"_s);
        // Unlike the state's method of the same name, which adds a given product, this one opens
        // the picker. It is started detached because running it to its end would mean waiting for
        // a dialog that has yet to be pictured.
        core::runDetached(create->addPackageProduct(), u"screenshots"_s);
        PromotionPickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = program.window.findChild<PromotionPickerDialog *>()) && picker->isVisible());
        shootDialog(picker, u"promotion_package_picker"_s);
        program.nav().pop();

        // Edit mode: the stored type-3, type-7 and type-8 promotions of the demo.
        const QList<Promotion> stored = StorageService::loadList<Promotion>(StorageService::Family::Promotions);
        // The ids belong to the demo data, so a change there has to be followed here. An id
        // missing from storage fails the check before found is dereferenced.
        for (const qint64 id : { 4, 8, 9 }) {
            const auto found
                = std::find_if(stored.cbegin(), stored.cend(), [id](const Promotion &p) { return p.id == id; });
            QVERIFY(found != stored.cend());
            QVERIFY(!openForm(*found)->state().isOpening());
            // The number in the picture's name is read from the promotion itself, for example
            // promotion_form_edit_type3, so it follows the stored type and not the id.
            shoot(program, u"promotion_form_edit_type%1"_s.arg(found->promotionType));
            // Each form is closed before the next opens, so every round starts again from the same
            // page.
            program.nav().pop();
        }
        reportFaults();
    }
};

// This file has its own main(), as the reports' file does, so the two are built as separate test
// programs.
QTEST_MAIN(TestScreenshotsSales)
#include "tst_screenshots_sales.moc"
