// The sales history in the whole program's window against the stand-in shop: a manager finds
// yesterday's sale in "/sales" (bill number, date range), opens it, reprints it on the stand-in's
// network printer through the host's channel (no drawer pulse) and refunds part of it. Also the detail's tax row with
// the shop's own VAT rate and the refund's refusal of an amount below 0. Screenshots go to build/tests/screenshots.
#include "../common/named_widget.h"
#include "../common/whole_program.h"
#include "../runner/channel_fixture.h"
#include "answers_out_of_order.h"
#include "config/local_mode_config.h"
#include "core/ui/snack_bar_host.h"
#include "devices/escpos_printer_server.h"
#include "printing/print_fonts.h"
#include "providers/login/auth_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/sales/refund_state.h"
#include "providers/settings/settings_provider.h"
#include "routes/debt_routes.h"
#include "screens/login/login_screen.h"
#include "screens/sales/refund_screen.h"
#include "screens/sales/sale_detail_screen.h"
#include "screens/sales/sale_list_model.h"
#include "screens/sales/sales_list_screen.h"
#include "services/sales/sale_service.h"
#include "shell/my_app.h"
#include "standin_server.h"
#include "widgets/pagination_controls.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

} // namespace

class TstSalesScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;

    // Defaults to the manager account; shopRateAndRefundShare() passes the admin one, because it
    // goes on to change a shop setting.
    static void logIn(Program &program, const QString &user = QStringLiteral("manager"),
        const QString &password = QStringLiteral("manager1234"))
    {
        programtest::logIn(program, user, password);
    }

    // A sale of three of product 1 at 50 baht, moved back by `daysAgo` days.
    Sale recordYesterday(int daysAgo = 1)
    {
        // Three pieces at 50 make 150; 200 is handed over, so 50 goes back as change. Tests rely
        // on these numbers: each call takes 3 from the stock of product 1, and one piece refunds
        // as 50.
        SaleRequest request;
        CartItem item;
        item.productId = 1;
        item.quantity = 3;
        item.price = 50;
        request.items = { item };
        request.total = 150;
        request.receivedAmount = 200;
        request.changeAmount = 50;
        Payment cash;
        cash.methodId = 1;
        cash.amount = 200; // tendered: the change comes out of it
        request.payments = { cash };
        const auto sale = authtest::run(SaleService().createSale(request));
        // On failure the reason goes to the test log and an empty Sale is returned, so callers
        // must check its id before they use it.
        if (!sale.value) {
            qWarning("%s", qPrintable(sale.failureText()));
            return {};
        }
        // With 0 the sale keeps the time the shop gave it, which is how a test gets a sale of
        // today.
        if (daysAgo == 0)
            return *sale.value;
        // The shift is made in local time and then written as UTC text with milliseconds, so
        // "yesterday" means the same clock time one local day back.
        const QString yesterday = QDateTime::currentDateTime().addDays(-daysAgo).toUTC().toString(Qt::ISODateWithMs);
        QSqlQuery query(m_shop->database());
        // The sale's time is held twice, in the created_at column and inside the JSON record. The
        // record is read, changed and written back whole, so its other fields survive.
        query.exec(u"SELECT record FROM sales WHERE id = "_s + QString::number(*sale.value->id));
        query.next();
        QJsonObject record = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
        record.insert(u"created_at"_s, yesterday);
        // Both copies change in one statement. If only one moved, a filter on the column and a
        // reader of the record could disagree about the sale's day.
        query.prepare(u"UPDATE sales SET created_at = ?, record = ? WHERE id = ?"_s);
        query.addBindValue(yesterday);
        query.addBindValue(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
        query.addBindValue(*sale.value->id);
        query.exec();
        // This is the sale as it was created, before the move: its id and bill number are good to
        // use, but any time it carries is not the shifted one.
        return *sale.value;
    }

    // Reads the stock at the default location only, straight from the shop's table. A product
    // without a row there gives NaN rather than 0, so a missing row is not mistaken for sold-out
    // stock.
    double stockOf(qint64 productId)
    {
        QSqlQuery query(m_shop->database());
        query.exec(u"SELECT quantity FROM location_stock WHERE product_id = "_s + QString::number(productId)
            + u" AND stock_location_id = (SELECT id FROM stock_locations WHERE is_default = 1)"_s);
        return query.next() ? query.value(0).toDouble() : qQNaN();
    }

    // Made anew by init() and dropped by cleanup() for each test, so sales, stock and settings do
    // not carry over from one test to the next.
    std::unique_ptr<authtest::DeviceWorld> m_device;
    // creditSaleRefundedOffItsDebt() replaces this with a server that has other options; whoever
    // does so must start it and store its address again.
    std::unique_ptr<standin::StandinServer> m_shop;
    // Lives as long as the test object, unlike the two above, and is deleted with it; the
    // printer's output goes into a folder below it.
    QTemporaryDir m_temp;

private Q_SLOTS:
    // Runs once, before the first init(): the look and the print fonts are set up here and serve
    // all the tests.
    void initTestCase()
    {
        screentest::applyLook();
        PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR"));
        QVERIFY(m_temp.isValid());
    }
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        // The server has to be running before the next line, which stores its address for the
        // program to use.
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        // Torn down in the reverse order of init(). The Program is a local of each test, so it is
        // already gone by now.
        m_shop.reset();
        m_device.reset();
    }

    // A manager finds yesterday's sale by its date, reprints it on the network printer and
    // refunds one of its three pieces; the shop records the refund and the piece is back in stock.
    void findReprintAndRefundYesterdaysSale()
    {
        // The printer and the channel host are declared before the Program, so they are destroyed
        // after it and are still there while the program shuts down.
        standin::EscPosPrinterOptions options;
        options.folder = m_temp.filePath(u"printed"_s);
        standin::EscPosPrinterServer printer(options);
        QVERIFY2(printer.start(), qPrintable(printer.errorString()));
        ChannelFixture host(PrinterSdk::create());

        Program program;
        logIn(program);
        // Taken before any sale, so the later checks are differences and do not depend on how much
        // stock the shop starts with.
        const double before = stockOf(1);
        const Sale sale = recordYesterday();
        QVERIFY(sale.id);
        const Sale today = recordYesterday(0);
        QVERIFY(today.id);
        // Two sales of three pieces each: 6 fewer than before.
        QCOMPARE(stockOf(1), before - 6);
        // The port is known only once the printer has started, so the address is put together here
        // from the running server.
        QVERIFY(program.scope().get<PrinterProvider>().addPrinter(
            SavedPrinter(u"Counter"_s, PrinterConnectionType::lan, u"127.0.0.1:"_s + QString::number(printer.port()))));

        // The list opens on the last 7 days of the manager's own sales, newest first.
        program.app->navigator().pushNamed(u"/sales"_s);
        SalesListScreen *list = nullptr;
        // The list screen sits inside the page rather than being the page, so it is looked up as a
        // child; the detail and refund screens further down are the page itself.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.page() && (list = program.page()->findChild<SalesListScreen *>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->model()->rowCount() == 2, 20000);
        // Today's sale must come first although both sales were made moments apart: the order
        // follows the moved created_at.
        QCOMPARE(list->model()->records().first().billNumber, today.billNumber);
        program.screenshot(u"sales_list"_s);

        // A bill number narrows the list; the field's clear button brings every sale back at once.
        auto *filterToggle = testseam::named<QToolButton>(list, u"salesFilterToggle"_s);
        auto *billField = testseam::named<QLineEdit>(list, u"salesBillField"_s);
        QVERIFY(filterToggle && billField);
        // The bill field is hidden until the filter area is opened, and it has to be visible
        // before it can take focus and keys.
        QTest::mouseClick(filterToggle, Qt::LeftButton);
        QTRY_VERIFY(billField->isVisible());
        billField->setFocus();
        QTest::keyClicks(billField, *sale.billNumber);
        QTest::keyClick(billField, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->model()->rowCount() == 1, 20000);
        QCOMPARE(list->model()->records().first().id, sale.id);
        // This is the object name Qt itself gives the clear action inside a QLineEdit. It is
        // internal to Qt, so a Qt upgrade that renames it would make the check below fail.
        auto *clear = billField->findChild<QAction *>(u"_q_qlineeditclearaction"_s);
        QVERIFY(clear);
        QToolButton *clearButton = nullptr;
        // The action is not a widget and cannot be clicked, so the tool button that shows it is
        // found through its default action.
        for (QToolButton *button : billField->findChildren<QToolButton *>())
            if (button->defaultAction() == clear)
                clearButton = button;
        QVERIFY(clearButton);
        QTRY_VERIFY(clearButton->isVisible());
        QTest::mouseClick(clearButton, Qt::LeftButton);
        // Checked without waiting: the click itself must start the reload, with no Return key. The
        // next line then waits for both sales to be back.
        QVERIFY(list->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->model()->rowCount() == 2, 20000);
        // The filter must hold no bill number at all, not merely show an empty field.
        QVERIFY(!list->filter().billNumber);

        // Yesterday alone, picked in the date dialog.
        auto *dateButton = testseam::named<QPushButton>(list, u"salesDateButton"_s);
        QVERIFY(dateButton);
        QTest::mouseClick(dateButton, Qt::LeftButton);
        QDialog *dates = nullptr;
        QTRY_VERIFY((dates = list->findChild<QDialog *>()) != nullptr && dates->isVisible());
        const QDate yesterday = QDate::currentDate().addDays(-1);
        // Every date field in the dialog gets the same day, so the range starts and ends on
        // yesterday and leaves today's sale out.
        for (QDateEdit *edit : dates->findChildren<QDateEdit *>())
            edit->setDate(yesterday);
        QTest::mouseClick(dates->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The start date is part of the condition, so the wait ends only when the new range is in
        // force and its single sale has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(
            !list->isLoading() && list->model()->rowCount() == 1 && list->filter().startDate == yesterday, 20000);
        QCOMPARE(list->model()->records().first().id, sale.id);

        // The row opens the detail, which reprints the receipt on the network printer.
        auto *listView = testseam::named<QListView>(list, u"salesList"_s);
        QVERIFY(listView);
        // visualRect() answers in the viewport's coordinates, which is why the click goes to the
        // viewport and not to the list view.
        const QRect row = listView->visualRect(list->model()->index(0));
        QTest::mouseClick(listView->viewport(), Qt::LeftButton, {}, row.center());
        SaleDetailScreen *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = qobject_cast<SaleDetailScreen *>(program.page())) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading() && detail->sale(), 20000);
        // The row reads "tax (7%)", the rate in force when no test has changed it;
        // shopRateAndRefundShare() checks the same row at 10%.
        QVERIFY(detail->shownTexts().contains(u"ภาษี (7%)"_s));
        auto *refundButton = testseam::named<QToolButton>(detail, u"saleRefund"_s);
        auto *assignButton = testseam::named<QToolButton>(detail, u"saleAssignCustomer"_s);
        auto *printButton = testseam::named<QToolButton>(detail, u"salePrintReceipt"_s);
        QVERIFY(refundButton && assignButton && printButton);
        QVERIFY(refundButton->isVisible() && assignButton->isVisible());
        program.screenshot(u"sale_detail"_s);
        QTest::mouseClick(printButton, Qt::LeftButton);
        // Also checked without waiting: the button must be disabled as soon as printing starts, so
        // a second click cannot send a second receipt.
        QVERIFY(detail->isPrinting() && !printButton->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(printer.jobs().size(), 1, 60000);
        // Looks at what the printer logged for the job, not at what the program meant to send.
        QVERIFY(!printer.jobs().first().job.log.contains(u"drawer pin 0 on 25 off 25"_s));
        // The printer can have the whole job before the screen hears that it is done, so the
        // return to the idle state needs a wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isPrinting() && printButton->isEnabled(), 30000);

        // One of the three pieces comes back, paid out in cash.
        QTest::mouseClick(refundButton, Qt::LeftButton);
        RefundScreen *refund = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((refund = qobject_cast<RefundScreen *>(program.page())) != nullptr, 10000);
        QTRY_VERIFY(refund->isVisible());
        auto *line = refund->findChild<QWidget *>(u"refundOriginalLine"_s);
        QVERIFY(line);
        QTest::mouseClick(line, Qt::LeftButton);
        QDialog *quantity = nullptr;
        QTRY_VERIFY((quantity = testseam::shownDialog<QDialog>(*refund, u"refundQuantityDialog"_s)) != nullptr);
        auto *field = quantity->findChild<QLineEdit *>(u"refundQuantityField"_s);
        // Selects what the field already holds, so the typed 1 replaces it instead of being added
        // to it.
        field->selectAll();
        QTest::keyClicks(field, u"1"_s);
        QTest::mouseClick(quantity->findChild<QPushButton *>(u"refundQuantitySave"_s), Qt::LeftButton);
        auto *confirmButton = testseam::named<QPushButton>(refund, u"refundConfirm"_s);
        QVERIFY(confirmButton);
        // The amount may be read only after the calculation has arrived. One piece at 50 gives the
        // 50.00 checked next.
        QTRY_VERIFY_WITH_TIMEOUT(refund->state().calculation() && confirmButton->isVisible(), 20000);
        QCOMPARE(refund->state().refundAmount(), 50.0);
        program.screenshot(u"sale_refund"_s);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QDialog *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (confirm = refund->findChild<QDialog *>(u"refundConfirmDialog"_s)) != nullptr && confirm->isVisible(),
            20000);
        QTest::mouseClick(confirm->findChild<QPushButton *>(u"refundConfirmYes"_s), Qt::LeftButton);
        // A finished refund leads back to the list. The depth of 1 checked below shows that the
        // detail and refund screens are no longer stacked on it.
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/sales"_s, 20000);
        // The message reads "refund succeeded:" followed by the new bill's number; only the RF
        // prefix is fixed, so only the start is compared.
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().startsWith(u"คืนเงินสำเร็จ: RF"_s), 10000);
        QCOMPARE(program.app->navigator().depth(), 1);
        // The fresh list shows the refund bill first, with its negative total.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<SalesListScreen *>()) != nullptr
                && !list->isLoading() && list->model()->rowCount() == 3,
            20000);
        const Sale refunded = list->model()->records().first();
        QVERIFY(refunded.billNumber && refunded.billNumber->startsWith(u"RF"_s));
        QVERIFY(refunded.isRefund);
        QCOMPARE(refunded.total, -50.0);

        // Six pieces were sold and one came back: before - 6 + 1.
        QCOMPARE(stockOf(1), before - 5);
        // Asks the shop for the original sale again: of its 3 pieces, 1 is now refunded and 2 can
        // still be.
        const auto recorded = authtest::run(SaleService().getSale(*sale.id));
        QVERIFY2(recorded.value, qPrintable(recorded.failureText()));
        QCOMPARE(recorded.value->items.size(), 1);
        QCOMPARE(recorded.value->items.first().refundedQuantity, 1.0);
        QCOMPARE(recorded.value->items.first().availableToRefund, 2.0);
    }

    // A sale of three pieces at 50.00 and a carton of 24 at 340.00. The carton comes back as a
    // carton (its price, its 24 bottles to stock); three pieces chosen, then lowered to one and
    // confirmed at once, are paid out as one piece: the dialog shows what is posted.
    // Two date ranges answered out of order: the list keeps the sales the newer one asked for.
    void aSlowerOlderRangeDoesNotReplaceTheNewer()
    {
        Program program;
        logIn(program);
        QVERIFY(recordYesterday().id);
        QVERIFY(recordYesterday(0).id);
        program.app->navigator().pushNamed(u"/sales"_s);
        SalesListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            program.page() && (list = program.page()->findChild<SalesListScreen *>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->model()->rowCount() == 2, 20000);

        // Put in between only after the list has loaded directly, so the proxy sees just the
        // requests the two range changes cause.
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        // The older range holds no sale; the newer one, wide of midnight in any zone, holds both.
        const QDate today = QDate::currentDate();
        // The arguments are the request to hold back, the older action, the newer action and the
        // condition for being done. If the late answer to the 2021 range won, the list would end
        // with 0 rows instead of 2. An empty string means success.
        const QString failure = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/sales", [list] { list->setDateRange(QDate(2021, 1, 1), QDate(2021, 1, 2)); },
                [list, today] { list->setDateRange(today.addDays(-30), today.addDays(1)); },
                [list] { return !list->isLoading() && list->model()->rowCount() == 2; } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The filter must belong to the newer range as well, so that the rows and the dates shown
        // above them agree.
        QCOMPARE(list->filter().startDate, std::optional<QDate>(today.addDays(-30)));
    }

    // A sale paid 30 in cash and 70 on the customer's debt, 20 of which is paid: its detail still
    // offers the refund, whose dialog starts on the pay-later method; the 40.00 refunded comes off
    // the 50 still owed, and the message says so.
    void creditSaleRefundedOffItsDebt()
    {
        standin::StandinOptions options;
        options.demoDebts = true; // the pay-later method "ติดหนี้" (id 4)
        // Takes the place of the server from init(), which is destroyed here. The new address must
        // be stored before the Program below is built, or the program would look for the old
        // server.
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        logIn(program);
        SaleRequest request;
        CartItem first;
        first.productId = 1;
        first.quantity = 1;
        first.price = 40;
        CartItem second = first;
        second.productId = 2;
        // The two lines cost 40 and 60, so the amount refunded tells which one was chosen.
        second.price = 60;
        request.items = { first, second };
        request.total = request.receivedAmount = 100;
        // 30 in cash and 70 on the pay-later method add up to the total of 100; the debt is tied
        // to the customer and the due date set below.
        request.payments = { Payment { 1, u"เงินสด"_s, 30 }, Payment { 4, u"ติดหนี้"_s, 70 } };
        request.customerId = 1;
        request.dueDate = u"2030-12-31"_s;
        const auto recorded = authtest::run(SaleService().createSale(request));
        QVERIFY2(recorded.value && recorded.value->id, qPrintable(recorded.failureText()));
        const qint64 saleId = *recorded.value->id;
        QSqlDatabase shopDb = m_shop->database();
        // Pays 20 of the 70 by calling the shop's own route code on its database, without the
        // program. The result holds a JSON object only on success, hence the check on its type. 50
        // is still owed afterwards.
        QVERIFY2(
            std::holds_alternative<QJsonObject>(standin::DebtRoutes::pay(shopDb,
                QJsonObject { { u"sale_ids"_s, QJsonArray { saleId } }, { u"amount"_s, 20 }, { u"payment_type"_s, 3 } },
                std::nullopt)),
            "the debt payment was refused");
        program.app->navigator().push(new SaleDetailScreen(program.scope(), saleId));
        QToolButton *refundButton = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(program.page()
                && (refundButton = program.page()->findChild<QToolButton *>(u"saleRefund"_s))
                && refundButton->isVisible(),
            20000);
        QTest::mouseClick(refundButton, Qt::LeftButton);
        RefundScreen *refund = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((refund = program.window.findChild<RefundScreen *>()) && refund->isVisible(), 20000);
        const qint64 saleIdShown = saleId;
        QTRY_COMPARE(refund->findChildren<QWidget *>(u"refundOriginalLine"_s).size(), 2);
        // The first line is the one at 40. Its quantity dialog is saved as it opens, with nothing
        // typed, so the quantity it proposes, 1, is taken.
        QTest::mouseClick(refund->findChildren<QWidget *>(u"refundOriginalLine"_s).first(), Qt::LeftButton);
        QDialog *quantity = nullptr;
        QTRY_VERIFY((quantity = testseam::shownDialog<QDialog>(*refund, u"refundQuantityDialog"_s)) != nullptr);
        QTest::mouseClick(quantity->findChild<QPushButton *>(u"refundQuantitySave"_s), Qt::LeftButton);
        auto *confirmButton = testseam::named<QPushButton>(refund, u"refundConfirm"_s);
        QVERIFY(confirmButton);
        // Waits until the calculation matches the current choice, not merely until there is one,
        // so the amount read next cannot be an earlier one.
        QTRY_VERIFY_WITH_TIMEOUT(refund->state().isCalculationCurrent() && confirmButton->isVisible(), 20000);
        QCOMPARE(refund->state().refundAmount(), 40.0);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QDialog *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (confirm = refund->findChild<QDialog *>(u"refundConfirmDialog"_s)) != nullptr && confirm->isVisible(),
            20000);
        QRadioButton *checked = nullptr;
        // Finds the payment method selected when the dialog opens; nothing has been clicked in it,
        // so this is the preselected one.
        for (QRadioButton *radio : confirm->findChildren<QRadioButton *>())
            if (radio->isChecked())
                checked = radio;
        QVERIFY(checked);
        QCOMPARE(checked->text(), u"ติดหนี้"_s);
        program.screenshot(u"sale_refund_of_a_debt"_s);
        QTest::mouseClick(confirm->findChild<QPushButton *>(u"refundConfirmYes"_s), Qt::LeftButton);
        // The message ends with "debt reduced by 40.00 baht, money returned 0.00 baht": the refund
        // is smaller than the 50 owed, so no cash is paid out. The bill number varies, so only the
        // end is compared.
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().endsWith(u" ลดยอดหนี้ 40.00 บาท คืนเงิน 0.00 บาท"_s), 20000);
        QSqlQuery owed(m_shop->database());
        QVERIFY(owed.exec(u"SELECT json_extract(record, '$.remaining_amount') FROM sales WHERE id = "_s
            + QString::number(saleIdShown)));
        QVERIFY(owed.next());
        // 70 on debt, less 20 paid, less 40 refunded, leaves 10.
        QCOMPARE(owed.value(0).toDouble(), 10.0);
    }

    // Sells the same product on two lines, loose pieces and a carton, so the refund has to keep
    // price and stock units apart by line and not by product.
    void cartonRefundedAndQuantityLoweredAtOnce()
    {
        Program program;
        logIn(program);
        const double before = stockOf(1);
        SaleRequest request;
        CartItem pieces;
        pieces.productId = 1;
        pieces.quantity = 3;
        pieces.price = 50;
        CartItem carton;
        carton.productId = 1;
        // For the carton, quantity and price count cartons, while quantityPerPackage says how many
        // pieces each takes from stock.
        carton.quantity = 1;
        carton.price = 340;
        carton.packagingId = 2;
        carton.packagingName = u"ลัง 24"_s;
        carton.quantityPerPackage = 24;
        carton.pricePerPackage = 340;
        request.items = { pieces, carton };
        // 3 x 50 + 340 = 490.
        request.total = request.receivedAmount = 490;
        Payment cash;
        cash.methodId = 1;
        cash.amount = 490;
        request.payments = { cash };
        const auto recorded = authtest::run(SaleService().createSale(request));
        QVERIFY2(recorded.value && recorded.value->id, qPrintable(recorded.failureText()));
        // 3 loose pieces and 24 from the carton leave the stock: 27.
        QCOMPARE(stockOf(1), before - 27);
        // Read back from the shop, so the refund screen works on the sale as stored and not on the
        // request above.
        const Sale sale = *authtest::run(SaleService().getSale(*recorded.value->id)).value;
        auto *refund = new RefundScreen(program.scope(), sale);
        program.app->navigator().push(refund);
        QTRY_VERIFY(refund->isVisible());

        // Picks a line by its place in the sale (0 the pieces, 1 the carton) and saves a quantity
        // for it. With waitForPricing false it returns right after the save, while the new price
        // may still be on its way.
        const auto choose = [refund](int row, const QString &quantity, bool waitForPricing) {
            QTRY_COMPARE(refund->findChildren<QWidget *>(u"refundOriginalLine"_s).size(), 2);
            const QList<QWidget *> lines = refund->findChildren<QWidget *>(u"refundOriginalLine"_s);
            QTest::mouseClick(lines.at(row), Qt::LeftButton);
            QDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = testseam::shownDialog<QDialog>(*refund, u"refundQuantityDialog"_s)) != nullptr);
            auto *field = dialog->findChild<QLineEdit *>(u"refundQuantityField"_s);
            field->selectAll();
            QTest::keyClicks(field, quantity);
            QTest::mouseClick(dialog->findChild<QPushButton *>(u"refundQuantitySave"_s), Qt::LeftButton);
            if (waitForPricing)
                QTRY_VERIFY_WITH_TIMEOUT(refund->state().isCalculationCurrent(), 20000);
        };
        choose(1, u"1"_s, true);
        QVERIFY(refund->findChild<QWidget *>(u"refundBill"_s)->findChild<QLabel *>() != nullptr);
        QStringList billTexts;
        // The texts are collected so that a failed check can print the whole refund bill. The
        // carton must appear at its own price of 340.00 and under its packaging name, not as 24
        // pieces at 50.
        for (QLabel *label : refund->findChild<QWidget *>(u"refundBill"_s)->findChildren<QLabel *>())
            billTexts << label->text();
        QVERIFY2(billTexts.contains(u"-340.00"_s), qPrintable(billTexts.join(u" | ")));
        QVERIFY2(billTexts.join(u" ").contains(u"(ลัง 24)"_s), qPrintable(billTexts.join(u" | ")));
        program.screenshot(u"sale_refund_carton"_s);
        // Both lines in full: 340 + 150 = 490. This becomes the outdated amount that the next step
        // must not pay out.
        choose(0, u"3"_s, true);
        QCOMPARE(refund->state().refundAmount(), 490.0);
        auto *confirmButton = testseam::named<QPushButton>(refund, u"refundConfirm"_s);
        QVERIFY(confirmButton);
        // Lowers 3 to 1 and clicks confirm without waiting for the price, so the last amount known
        // can still be the 490.
        choose(0, u"1"_s, false);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QDialog *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (confirm = refund->findChild<QDialog *>(u"refundConfirmDialog"_s)) != nullptr && confirm->isVisible(),
            20000);
        // 340 + 50 = 390: the dialog must show the amount for the lowered quantity.
        QCOMPARE(confirm->findChild<QLabel *>(u"refundConfirmAmount"_s)->text(), u"฿390.00"_s);
        QTest::mouseClick(confirm->findChild<QPushButton *>(u"refundConfirmYes"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/sales"_s, 20000);

        QSqlQuery rows(m_shop->database());
        // Refund bills are told apart by their RF prefix. There must be exactly one, so the
        // confirmation posted a single refund.
        QVERIFY(rows.exec(u"SELECT record FROM sales WHERE bill_number LIKE 'RF%'"_s));
        QVERIFY(rows.next());
        const QJsonObject bill = QJsonDocument::fromJson(rows.value(0).toString().toUtf8()).object();
        QVERIFY(!rows.next());
        // The bill's total is negative, while the payment on it states the same sum as a positive
        // amount.
        QCOMPARE(bill.value(u"total"_s).toDouble(), -390.0);
        QCOMPARE(bill.value(u"payments"_s).toArray().first().toObject().value(u"amount"_s).toDouble(), 390.0);
        QCOMPARE(stockOf(1), before - 27 + 24 + 1);
    }

    // The tax row names the shop's rate; a refund takes its lines' share of the sale's discount,
    // ticked, whatever is tapped.
    void shopRateAndRefundShare()
    {
        Program program;
        logIn(program, u"admin"_s, u"admin1234"_s);
        SettingsProvider &settings = program.scope().get<SettingsProvider>();
        // Set before the detail screen is built, so the screen has the new rate when it loads.
        QVERIFY(*authtest::run(settings.updateSetting(u"vat_rate"_s, u"10"_s)).value);
        Sale sale = recordYesterday();
        QVERIFY(sale.id);
        auto *detail = new SaleDetailScreen(program.scope(), *sale.id);
        program.app->navigator().push(detail);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading() && detail->sale(), 20000);
        QVERIFY2(detail->shownTexts().contains(u"ภาษี (10%)"_s), qPrintable(detail->shownTexts().join(u" | ")));

        // The discount is added only to this copy of the sale, which is handed to the refund
        // screen directly; the sale stored in the shop has none.
        Discount big;
        big.id = 4;
        big.amount = 60;
        big.description = u"ลดพิเศษ"_s;
        sale.discounts = { big };
        sale.hasDiscount = true;
        auto *refund = new RefundScreen(program.scope(), sale);
        program.app->navigator().push(refund);
        refund->state().setQuantity(0, 1);
        QVERIFY(authtest::run(refund->state().calculate()).value);
        // Asks to switch the discount off. It must still be selected afterwards, because the
        // refund's share of it is not the user's to choose.
        refund->state().toggleDiscount(big);
        QVERIFY(refund->state().isDiscountSelected(big));
        // One of three units of a bill of 150.00 that came to 210.00 before its 60.00 off.
        QCOMPARE(refund->state().blocker(), RefundState::Blocker::none);
        // 210 over three units is 70 each, and a third of the 60 discount is 20, so one unit
        // refunds 70 - 20 = 50.
        QCOMPARE(refund->state().refundAmount(), 50.0);
        QTRY_VERIFY(refund->findChild<QWidget *>(u"refundBill"_s));
        QStringList shown;
        for (const QLabel *label : refund->findChild<QWidget *>(u"refundBill"_s)->findChildren<QLabel *>())
            shown << label->text();
        // The share carries a plus sign here because the refund bill counts money paid back as
        // negative, and the discount lowers it.
        QVERIFY2(shown.contains(u"+20.00"_s), qPrintable(shown.join(u" | ")));
        // The original bill's discount row keeps the bill's 60.00 and shows the same share.
        QTRY_VERIFY(refund->findChild<QWidget *>(u"refundDiscount"_s));
        shown.clear();
        for (const QLabel *label : refund->findChild<QWidget *>(u"refundDiscount"_s)->findChildren<QLabel *>())
            shown << label->text();
        // The row shows two amounts: "share of the returned items" at -20.00, and the full -60.00
        // of the original bill.
        QVERIFY2(
            shown.contains(u"ส่วนของรายการที่คืน -20.00"_s) && shown.contains(u"-60.00"_s), qPrintable(shown.join(u" | ")));
    }
};

// Supplies main() with the application object and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstSalesScreens)
#include "tst_sales_screens.moc"
