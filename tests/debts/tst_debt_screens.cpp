// The debt screens in the whole program's window against the stand-in shop: a cashier's sale on
// credit found by a manager among the debts due soon, paid in part on its detail, two overdue
// debts paid at once, the debt's A4 invoice and dot-matrix form saved, and a payment's A4
// receipt saved from the payment list's detail (the PDFs' text read back).
#include "../common/named_widget.h"
#include "../common/pdf_pages.h"
#include "../common/pdf_text.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "core/clock.h"
#include "printing/print_fonts.h"
#include "providers/debts/debt_detail_state.h"
#include "providers/debts/debt_filter_dialog_state.h"
#include "providers/debts/debt_list_state.h"
#include "providers/debts/debt_payment_detail_state.h"
#include "providers/debts/debt_payment_list_state.h"
#include "screens/debts/debt_detail_screen.h"
#include "screens/debts/debt_dialogs.h"
#include "screens/debts/debt_list_screen.h"
#include "screens/debts/debt_payment_detail_screen.h"
#include "screens/debts/debt_payment_list_screen.h"
#include "screens/debts/debt_tab.h"
#include "services/debts/debt_service.h"
#include "services/login/auth_service.h"
#include "services/sales/sale_service.h"
#include "standin_server.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/tap_row.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString pdfTextOf(const QString &path)
{
    QString text;
    for (const QString &page : pdftext::pagesOf(path))
        text += page + u'\n';
    return text;
}

// The card of the tab whose bill reads `bill`.
TapRow *cardOf(DebtTab *tab, const QString &bill)
{
    // Looks the cards up afresh on each call. A hidden card doesn't count, and Qt treats a card as
    // hidden while its tab is not the current one, so the tab has to be opened before anything can
    // be found in it.
    for (TapRow *card : tab->findChildren<TapRow *>(u"debtCard"_s)) {
        auto *label = card->findChild<QLabel *>(u"debtCardBill"_s);
        if (label && label->text() == bill && card->isVisible())
            return card;
    }
    return nullptr;
}

// Finds a dialog by its type among the window's descendants at any depth, skipping those that
// exist but are hidden. It returns null while none is up, which lets the callers poll it after a
// click.
template <class Dialog> Dialog *openDialog(QWidget &window)
{
    for (Dialog *dialog : window.findChildren<Dialog *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Each test function gets a shop of its own from init() and loses it in cleanup(), so debts paid
// in one test are still owed in the next. The device and the program are locals of the test
// function, so they are gone before the shop is.
class TstDebtScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;

    std::unique_ptr<standin::StandinServer> m_shop;
    QTemporaryDir m_temp;

    QVariant cell(const QString &sql) { return standintest::cell(*m_shop, sql); }

    // A sale of 2 x 55 on credit, due in 3 days, as the checkout posts it after the pay-later
    // dialog, by the cashier on a device of its own.
    QString cashierSellsOnCredit()
    {
        // The counter's device lasts until this function returns, so the test creates the
        // manager's device after it is gone. The order matters: the device, the shop's address,
        // the login, then the sale under that login.
        authtest::DeviceWorld counter;
        standintest::pointAt(*m_shop, u"demo"_s);
        // QVERIFY contains a bare return and can't be used in a function that returns a string. A
        // failed login or sale therefore comes back as an empty bill number, which the caller
        // checks.
        if (authtest::run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure)
            return {};
        SaleRequest request;
        CartItem item;
        item.productId = 4;
        item.quantity = 2;
        item.price = 55;
        request.items = { item };
        // 2 x 55 = 110. The pay-later payment below carries the same 110, so the whole sale is
        // owed and the payment dialog later proposes 110.00.
        request.total = 110;
        request.customerId = 3;
        // Reckoned from the program's clock and not written as a fixed date, so the debt falls
        // inside the 7-day window of the due-soon tab on whatever day the test runs.
        request.dueDate = core::Clock::now().date().addDays(3).toString(Qt::ISODate);
        request.saleNote1 = u"PO-2026-17"_s;
        Payment later;
        later.methodId = 4; // the demo's "ติดหนี้"
        later.amount = 110;
        request.payments = { later };
        const auto sold = authtest::run(SaleService().createSale(request));
        return sold.value ? sold.value->billNumber.value_or(QString()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        screentest::applyLook();
        PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR"));
        QVERIFY(m_temp.isValid());
    }
    // QtTest runs this before each test function and skips the function if a check here fails, so
    // the tests can count on a started shop.
    void init()
    {
        standin::StandinOptions options;
        options.demoDebts = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    void aCreditSaleIsFollowedPaidAndPrinted()
    {
        const QString bill = cashierSellsOnCredit();
        QVERIFY(!bill.isEmpty());

        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        // A failed check inside logIn() returns from logIn() alone, so the test has to ask for the
        // result itself before it goes on with a window that nobody is logged in to.
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/debts"_s);
        DebtListScreen *list = nullptr;
        // The pointer is assigned inside the polled condition: each round looks again, and the
        // result of the successful round stays in `list` for the rest of the test. The && keeps
        // isVisible() from being called on null.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<DebtListScreen *>()) && list->isVisible(), 15000);
        auto *tabs = testseam::named<QTabWidget>(list, u"debtTabs"_s);
        auto *all = testseam::named<DebtTab>(list, u"allDebtsTab"_s);
        auto *overdue = testseam::named<DebtTab>(list, u"overdueDebtsTab"_s);
        auto *dueSoon = testseam::named<DebtTab>(list, u"dueSoonDebtsTab"_s);
        QVERIFY(tabs && all && overdue && dueSoon);
        QTRY_VERIFY_WITH_TIMEOUT(!all->state().isLoading(), 15000);
        program.screenshot(u"debts_all"_s);

        // Among the debts due within 7 days.
        tabs->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(dueSoon->state().face() == DebtTabState::Face::rows, 15000);
        TapRow *card = nullptr;
        QTRY_VERIFY((card = cardOf(dueSoon, bill)));
        // The sale is due 3 calendar days from today, yet the card is expected to say 2 more days,
        // so this label doesn't show the plain difference between the two dates.
        QCOMPARE(card->findChild<QLabel *>(u"debtCardDays"_s)->text(), u"อีก 2 วัน"_s);
        program.screenshot(u"debts_due_soon"_s);
        tabs->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(overdue->state().face() == DebtTabState::Face::rows, 15000);
        program.screenshot(u"debts_overdue"_s);
        // The click below needs a visible card, so its tab is made current again. `card` was found
        // before the tabs were switched, which relies on the due-soon tab keeping its cards while
        // another tab is in front.
        tabs->setCurrentIndex(2);

        // Paid in part on its detail.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 6));
        DebtDetailScreen *detail = nullptr;
        // qobject_cast gives null while the list is still the current page, and the face turns to
        // shown once the record is there, so both are awaited before the title is read.
        QTRY_VERIFY_WITH_TIMEOUT((detail = qobject_cast<DebtDetailScreen *>(program.page()))
                && detail->state().face() == DebtDetailState::Face::shown,
            15000);
        QCOMPARE(detail->state().title(), bill);
        QPushButton *payButton = testseam::named<QPushButton>(detail, u"debtPayButton"_s);
        QVERIFY(payButton);
        program.screenshot(u"debt_detail"_s);
        QTest::mouseClick(payButton, Qt::LeftButton);
        DebtPaymentAmountDialog *pay = nullptr;
        QTRY_VERIFY((pay = openDialog<DebtPaymentAmountDialog>(program.window)));
        auto *amount = testseam::named<QLineEdit>(pay, u"debtPaymentAmount"_s);
        auto *payType = testseam::named<QComboBox>(pay, u"debtPaymentType"_s);
        auto *payConfirm = testseam::named<QPushButton>(pay, u"debtPaymentPay"_s);
        QVERIFY(amount && payType && payConfirm);
        QCOMPARE(amount->text(), u"110.00"_s);
        // Without the clear, the keys would be added to the proposed 110.00. The amount is typed
        // key by key so the field can refuse single characters: of 40.505 the third decimal is
        // dropped.
        amount->clear();
        QTest::keyClicks(amount, u"40.505"_s);
        QCOMPARE(amount->text(), u"40.50"_s);
        payType->setCurrentIndex(2);
        pay->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/debt_payment_dialog.png"_s);
        QTest::mouseClick(payConfirm, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"บันทึกการชำระเงินสำเร็จ"_s, 15000);
        // A payment makes the detail load its debt again, so the face is awaited once more before
        // the figures are read: 110 - 40.50 leaves 69.50, and the status becomes "partial".
        QTRY_VERIFY_WITH_TIMEOUT(detail->state().face() == DebtDetailState::Face::shown, 15000);
        QCOMPARE(detail->state().remaining(), 69.5);
        QCOMPARE(detail->state().record()->value(u"status").toString(), u"partial"_s);

        // Its A4 invoice and its dot-matrix form.
        const QString invoice = m_temp.filePath(u"invoice_"_s + bill + u".pdf"_s);
        auto *pdfAction = testseam::named<QToolButton>(detail, u"debtPdfAction"_s);
        auto *dotMatrixAction = testseam::named<QToolButton>(detail, u"debtDotMatrixAction"_s);
        auto *documentAction = testseam::named<QToolButton>(detail, u"debtDocumentAction"_s);
        QVERIFY(pdfAction && dotMatrixAction && documentAction);
        // The path has to be handed over before the click, because the click is what leads to the
        // question for a file name.
        PdfSaveDialog::setNextAnswer(invoice);
        QTest::mouseClick(pdfAction, Qt::LeftButton);
        // The file can exist before it is completely written, so the action being enabled again is
        // awaited too. The failure message gives the snack bar's text and the captured log lines
        // containing "rror", which matches both "Error" and "error".
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(invoice) && pdfAction->isEnabled(),
            qPrintable(program.snackText() + u'\n' + apitest::capturedLines().filter(u"rror"_s).join(u'\n')), 60000);
        // The success message may already have gone by now, so an empty snack bar is accepted as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT(program.snackText().isEmpty() || program.snackText() == u"✅ สร้าง PDF สำเร็จ"_s, 15000);
        const QString invoiceText = pdfTextOf(invoice);
        for (const QString &expected : { bill, u"110.00"_s, u"มานี มีหนี้"_s })
            QVERIFY2(pdftext::has(invoiceText, expected), qPrintable(expected + u" missing from:\n"_s + invoiceText));
        const QString form = m_temp.filePath(u"invoice_dotmatrix_"_s + bill + u".pdf"_s);
        PdfSaveDialog::setNextAnswer(form);
        QTest::mouseClick(dotMatrixAction, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(form) && dotMatrixAction->isEnabled(), 60000);
        QVERIFY(pdftext::has(pdfTextOf(form), bill));
        // A cancelled save is no success.
        QTRY_VERIFY(pdfAction->isEnabled());
        PdfSaveDialog::setNextAnswer(QString());
        QTest::mouseClick(pdfAction, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(pdfAction->isEnabled() && program.snackText().isEmpty(), 30000);

        // The goods-document action waits for goods documents: only with instant stock off.
        QVERIFY(!documentAction->isVisible());
        // Back to the list, whose page stayed alive under the detail: `tabs` and `all` are used
        // again without being looked up anew.
        program.app->navigator().pop();

        // Two overdue debts paid at once from every debt.
        tabs->setCurrentIndex(0);
        QTRY_VERIFY(all->isVisible());
        QStringList overdueBills;
        QSqlQuery query(m_shop->database());
        // In the order of the list, the newest first.
        query.exec(u"SELECT bill_number FROM sales WHERE id IN (1, 2) ORDER BY id DESC"_s);
        while (query.next())
            overdueBills << query.value(0).toString();
        QCOMPARE(overdueBills.size(), 2);
        for (const QString &overdueBill : overdueBills) {
            TapRow *overdueCard = nullptr;
            QTRY_VERIFY((overdueCard = cardOf(all, overdueBill)));
            // The click goes to the check box inside the card, which ticks the debt. A click on
            // the card itself opens the detail, as above.
            QTest::mouseClick(overdueCard->findChild<QCheckBox *>(u"debtCardCheck"_s), Qt::LeftButton);
        }
        QCOMPARE(all->state().selection().size(), 2);
        QPushButton *bulk = nullptr;
        QTRY_VERIFY((bulk = all->findChild<QPushButton *>(u"debtBulkPay"_s)) && bulk->isVisible());
        program.screenshot(u"debts_all_two_ticked"_s);
        QTest::mouseClick(bulk, Qt::LeftButton);
        BulkPaymentDialog *bulkDialog = nullptr;
        QTRY_VERIFY((bulkDialog = openDialog<BulkPaymentDialog>(program.window)));
        QCOMPARE(bulkDialog->findChild<QLabel *>(u"bulkPaymentAmount"_s)->text(), u"฿1,179.00"_s);
        QCOMPARE(bulkDialog->findChild<QLabel *>(u"bulkPaymentCount"_s)->text(), u"จำนวน 2 รายการ"_s);
        bulkDialog->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/debt_bulk_payment.png"_s);
        QPushButton *bulkPay = testseam::named<QPushButton>(bulkDialog, u"bulkPaymentPay"_s);
        QVERIFY(bulkPay);
        QTest::mouseClick(bulkPay, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"บันทึกการชำระเงิน 2 รายการสำเร็จ"_s, 15000);
        // A finished bulk payment empties the selection and reloads the list. Both are awaited so
        // that the tab is at rest before the test moves on.
        QTRY_VERIFY(all->state().selection().isEmpty() && !all->state().isLoading());
        // The record is stored as JSON text and searched as text, so the match depends on its
        // being written without spaces around the colon.
        QVERIFY(cell(u"SELECT record FROM sales WHERE id = 1"_s).toString().contains(u"\"status\":\"completed\""_s));
        QVERIFY(cell(u"SELECT record FROM sales WHERE id = 2"_s).toString().contains(u"\"status\":\"completed\""_s));

        // The payments, and the bulk payment's A4 receipt.
        program.app->navigator().pushNamed(u"/debt-payments"_s);
        DebtPaymentListScreen *payments = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((payments = program.page()->findChild<DebtPaymentListScreen *>())
                && payments->state().face() == DebtPaymentListState::Face::rows,
            15000);
        program.screenshot(u"debt_payments"_s);
        // This test has made two payments itself, the 40.50 on the detail and the bulk one. The
        // demo shop can hold payments of its own, so the count is a lower bound.
        QVERIFY(payments->state().payments().size() >= 2);
        TapRow *newest = nullptr;
        QTRY_VERIFY((newest = payments->findChildren<TapRow *>(u"debtPaymentCard"_s).value(0)) && newest->isVisible());
        // The card names the first bill and counts the rest, so two paid bills give "+1".
        QCOMPARE(
            newest->findChild<QLabel *>(u"debtPaymentBills"_s)->text(), u"เลขที่บิล: "_s + overdueBills[0] + u" +1 อื่นๆ"_s);
        QTest::mouseClick(newest, Qt::LeftButton, {}, QPoint(newest->width() / 2, 4));
        DebtPaymentDetailScreen *receipt = nullptr;
        // The customer is loaded apart from the payment, so the shown face alone doesn't mean that
        // the customer has arrived.
        QTRY_VERIFY_WITH_TIMEOUT((receipt = qobject_cast<DebtPaymentDetailScreen *>(program.page()))
                && receipt->state().face() == DebtPaymentDetailState::Face::shown
                && !receipt->state().isLoadingCustomer(),
            15000);
        QVERIFY(receipt->state().customer());
        program.screenshot(u"debt_payment_detail"_s);
        const QString number = receipt->state().record()->value(u"debt_payment_number").toString();
        const QString receiptPath = m_temp.filePath(receipt->state().receiptFileName());
        QCOMPARE(receipt->state().receiptFileName(), u"payment_receipt_"_s + number + u".pdf"_s);
        PdfSaveDialog::setNextAnswer(receiptPath);
        auto *print = testseam::named<QToolButton>(receipt, u"debtPaymentPrint"_s);
        QVERIFY(print);
        QVERIFY(print->isVisible());
        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(receiptPath) && print->isVisible(), 60000);
        const QString receiptText = pdfTextOf(receiptPath);
        for (const QString &expected : { number, overdueBills[0], overdueBills[1], u"1,179.00"_s })
            QVERIFY2(pdftext::has(receiptText, expected), qPrintable(expected + u" missing from:\n"_s + receiptText));
    }

    // The sale and its payment go through the services under the login made in the window. The
    // detail screen is then opened straight on the new payment, without passing through the list.
    void aPaymentsSaleBoxShowsItsDiscount()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"supervisor"_s, u"supervisor1234"_s);
        if (QTest::currentTestFailed())
            return;
        // 10 x 50 with 50 off, on credit, paid at once.
        SaleRequest request;
        CartItem item;
        item.productId = 5;
        item.quantity = 10;
        item.price = 50;
        request.items = { item };
        Discount off;
        off.amount = 50;
        off.description = u"ลดท้ายบิล"_s;
        request.hasDiscount = true;
        request.discountList = { off };
        // 10 x 50 = 500, less 50 = 450: the total is the amount after the discount, and the
        // pay-later payment below is for the same 450.
        request.total = 450;
        request.customerId = 1;
        request.dueDate = core::Clock::now().date().addDays(10).toString(Qt::ISODate);
        Payment later;
        later.methodId = 4;
        later.amount = 450;
        request.payments = { later };
        const auto sold = authtest::run(SaleService().createSale(request));
        QVERIFY2(sold.value && sold.value->id, qPrintable(sold.failureText()));
        // A server takes a debt only from a customer; a record that has lost its customer since
        // (as an older shop's may) is read all the same.
        QSqlQuery forget(m_shop->database());
        // The customer is held twice, in the column and inside the JSON record, so both are
        // cleared. Otherwise one of them would still name a customer.
        QVERIFY(forget.exec(u"UPDATE sales SET customer_id = NULL, record = json_remove(record, '$.customer_id',"
                            " '$.customer') WHERE id = "_s
            + QString::number(*sold.value->id)));
        const auto paid = authtest::run(DebtService().createDebtPayment(2, 450, 450, *sold.value->id));
        QVERIFY2(paid.value, qPrintable(paid.failureText()));

        auto *receipt = new DebtPaymentDetailScreen(program.scope(), paid.value->value(u"id").toInteger());
        program.app->navigator().push(receipt);
        QTRY_VERIFY_WITH_TIMEOUT(receipt->state().face() == DebtPaymentDetailState::Face::shown, 15000);
        // The value labels share one object name, so a row is told apart by its accessible name. A
        // row that isn't on the screen gives an empty string, which is how the check of the plain
        // total below confirms that the row is absent.
        const auto valueOf = [receipt](const QString &label) -> QString {
            for (QLabel *value : receipt->findChildren<QLabel *>(u"debtValue"_s)) {
                if (value->accessibleName() == label)
                    return value->text();
            }
            return QString();
        };
        QTRY_COMPARE(valueOf(u"ยอดก่อนส่วนลด"_s), u"฿500.00"_s);
        QCOMPARE(valueOf(u"ส่วนลด"_s), u"฿50.00"_s);
        QCOMPARE(valueOf(u"ยอดหลังส่วนลด"_s), u"฿450.00"_s);
        QCOMPARE(valueOf(u"ยอดรวม"_s), QString());
        QCOMPARE(valueOf(u"ยอดชำระ"_s), u"฿450.00"_s);
        QCOMPARE(valueOf(u"เลขที่ใบเสร็จรับเงิน"_s), paid.value->value(u"debt_payment_number").toString());
        // A sale without a customer: no customer card.
        QVERIFY(!receipt->state().customer());
        QVERIFY(!receipt->findChild<QWidget *>(u"debtPaymentCustomerCard"_s));
    }

    void theFilterDialogAppliesItsChoices()
    {
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/debts"_s);
        DebtListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<DebtListScreen *>()) && list->isVisible(), 15000);
        auto *all = testseam::named<DebtTab>(list, u"allDebtsTab"_s);
        QVERIFY(all);
        QTRY_VERIFY_WITH_TIMEOUT(all->state().face() == DebtTabState::Face::rows, 15000);
        auto *filterButton = testseam::named<QToolButton>(all, u"debtFilterButton"_s);
        QVERIFY(filterButton);
        QVERIFY(filterButton->isVisible());
        QTest::mouseClick(filterButton, Qt::LeftButton);
        DebtFilterDialog *filter = nullptr;
        // Done in two steps: the dialog first has to exist, with the log lines about "Debt" shown
        // if it doesn't, and then it has to be visible.
        QTRY_VERIFY2(program.window.findChild<DebtFilterDialog *>(),
            qPrintable(apitest::capturedLines().filter(u"Debt"_s).join(u'\n')));
        QTRY_VERIFY((filter = openDialog<DebtFilterDialog>(program.window)));
        auto *status = testseam::named<QComboBox>(filter, u"debtFilterStatus"_s);
        auto *search = testseam::named<QLineEdit>(filter, u"debtFilterCustomer"_s);
        auto *results = testseam::named<QListWidget>(filter, u"debtFilterResultList"_s);
        auto *apply = testseam::named<QPushButton>(filter, u"debtFilterApply"_s);
        QVERIFY(status && search && results && apply);
        status->setCurrentIndex(2); // "ชำระบางส่วน"
        // As typed (the test keyboard has no Thai keys).
        for (const QString &typed : { u"ร้"_s, u"ร้าน"_s }) {
            // setText() doesn't emit textEdited, which QLineEdit keeps for edits by the user, so
            // the test emits it by hand. The first text is two characters long, too short to start
            // a search, and the second is four.
            search->setText(typed);
            Q_EMIT search->textEdited(typed);
        }
        QTRY_VERIFY_WITH_TIMEOUT(results->count() == 1 && !filter->form().isSearching(), 15000);
        filter->grab().save(QCoreApplication::applicationDirPath() + u"/screenshots/debt_filter.png"_s);
        // An item view receives its mouse events on the viewport, and visualItemRect() answers in
        // the viewport's coordinates, so the click goes there and not to the list widget.
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(0)).center());
        QCOMPARE(filter->form().filters().customerId, std::optional<qint64>(2));
        QTest::mouseClick(apply, Qt::LeftButton);

        // Partly paid debts of ร้านส่งดี: none in the demo shop.
        QTRY_VERIFY_WITH_TIMEOUT(all->state().face() == DebtTabState::Face::empty, 15000);
        QCOMPARE(all->state().chips().size(), 2);
        const QList<QPushButton *> chips = all->findChildren<QPushButton *>(u"debtFilterChip"_s);
        QCOMPARE(chips.size(), 2);
        QTest::mouseClick(chips.first(), Qt::LeftButton); // the status chip
        QTRY_VERIFY_WITH_TIMEOUT(all->state().face() == DebtTabState::Face::rows, 15000);
        // Removing the status chip reloads the tab without the dialog. The customer filter stays,
        // and customer 2 has three debts.
        QCOMPARE(all->state().totalDebts(), 3);
    }
};

QTEST_MAIN(TstDebtScreens)
#include "tst_debt_screens.moc"
