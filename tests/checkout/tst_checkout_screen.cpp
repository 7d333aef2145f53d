// The checkout page in the program's own tree of holders against the stand-in shop: a cart
// filled through the cart's API, paid in cash and by a second method, posted, the stand-in's
// stock lowered and the page closed; the amount field's rules, the quick amounts and the
// add-payment button's wait; a confirmation that arrives twice posts once.
#include "../api/api_test_support.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "core/app_scope.h"
#include "providers/checkout/checkout_state.h"
#include "providers/login/auth_provider.h"
#include "providers/selling/cart_provider.h"
#include "routes/shop_settings_routes.h"
#include "screens/checkout/checkout_screen.h"
#include "services/storage/cache_manager.h"
#include "services/storage/storage_service.h"
#include "shell/app_objects.h"
#include "standin_server.h"
#include "store_fixture.h"
#include "utils/number_format.h"
#include "widgets/dialogs/debt_payment_dialog.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Adds up all locations, so the effect of a sale shows wherever the goods were taken from. A
// product without stock rows gives an SQL NULL, read as 0, while a failed query gives NaN.
double stockOf(standin::StandinServer &shop, qint64 productId)
{
    QSqlQuery query(shop.database());
    query.exec(u"SELECT SUM(quantity) FROM location_stock WHERE product_id = "_s + QString::number(productId));
    return query.next() ? query.value(0).toDouble() : qQNaN();
}

// Reads the shop's own table. A failed query gives -1 and so cannot pass for "no sale".
qint64 salesCount(standin::StandinServer &shop)
{
    QSqlQuery query(shop.database());
    query.exec(u"SELECT COUNT(*) FROM sales"_s);
    return query.next() ? query.value(0).toLongLong() : -1;
}

// The stored record of the shop's last sale.
QJsonObject lastSale(standin::StandinServer &shop)
{
    // The newest sale is the one with the highest id. Without any sale the result is an empty
    // object, whose fields read as 0 or as empty text.
    QSqlQuery query(shop.database());
    query.exec(u"SELECT record FROM sales ORDER BY id DESC LIMIT 1"_s);
    return query.next() ? QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object() : QJsonObject();
}

// The change the shop files with the payment rows of its last sale, summed by method id.
QMap<qint64, double> changeByMethod(standin::StandinServer &shop)
{
    // Reads the payment rows and not the sale's JSON record, so a test can compare the two places
    // in which the shop keeps the change.
    QSqlQuery query(shop.database());
    query.exec(u"SELECT payment_method_id, change_amount FROM sale_payments"
               " WHERE sale_id = (SELECT MAX(id) FROM sales)"_s);
    // Amounts are added up per method because one sale can hold two rows of the same method, such
    // as two cash payments; a plain assignment would keep only the last.
    QMap<qint64, double> found;
    while (query.next())
        found[query.value(0).toLongLong()] += query.value(1).toDouble();
    return found;
}

using Paid = QList<std::pair<qint64, double>>; // method id, amount

} // namespace

// Every test function and data row gets a new shop, scope and host from init(), so sales counts
// start from the shop's initial data and an expected count of 1 means the sale made in that test.
class TestCheckoutScreen final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<storetest::StoreFixture> m_stores;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;

    CartProvider &cart() const { return m_scope->get<CartProvider>(); }

    // A cart of two waters at 60 (no VAT) with the shop's payment methods loaded.
    void fillCart()
    {
        QVERIFY(tasktest::run(cart().loadPaymentMethods()).done);
        // Asks for a loaded list before the tests use it; the split payment test takes the entry
        // at index 1 by position.
        QVERIFY(!cart().paymentMethods().isEmpty());
        cart().addItem(1, u"น้ำดื่ม"_s, false, 60);
        cart().updateItemQuantity(1, 2);
        // Runs the recalculation to its end, so that the total of 2 x 60 = 120 is in place before
        // a page or a payment uses it.
        QVERIFY(tasktest::run(cart().recalculateCartImmediate(false)).done);
        QVERIFY(qAbs(cart().grandTotal() - 120) < 1e-9);
    }

    CheckoutScreen *openCheckout()
    {
        m_host->show(new QLabel(u"counter"_s), u"/pos"_s);
        CheckoutScreen *screen = CheckoutScreen::open(*m_scope, m_host->nav);
        // The macro's plain return does not compile in a function with a return value, hence the
        // lambda. If the wait fails, the test is marked as failed but the screen is still
        // returned.
        [&] { QTRY_VERIFY(screen->isVisible() && screen->state().selectedMethod()); }();
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        // Needs both the scope and the cache, and keeps working with them, so they are created
        // before it and released after the host in cleanup().
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>();
        const auto done = tasktest::run(m_scope->get<AuthProvider>().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s));
        QCOMPARE(done.value, std::optional<bool>(true));
    }
    void cleanup()
    {
        // The pages go before the scope whose providers they use, and the shop goes after both.
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        m_stores.reset();
    }

    void cashAndASecondMethodPayOneSale()
    {
        fillCart();
        // The stock is read before the sale, so the check afterwards does not depend on the amount
        // the demo shop starts with.
        const double before = stockOf(*m_shop, 1);
        CheckoutScreen *screen = openCheckout();
        CheckoutState &state = screen->state();
        // The page preselects the method with id 1, the cash method in these tests, so the first
        // amount can be typed without choosing a method.
        QCOMPARE(state.selectedMethod()->id, 1);
        // 50 in cash with the add button, after its wait.
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        auto *addPaymentButton = testseam::named<QPushButton>(screen, u"checkoutAddPayment"_s);
        auto *confirmButton = testseam::named<QPushButton>(screen, u"checkoutConfirm"_s);
        QVERIFY(amountField && addPaymentButton && confirmButton);
        QTest::keyClicks(amountField, u"50"_s);
        QCOMPARE(state.amountText(), u"50"_s);
        // 50 is less than the 120 due, so it is not added by itself, and directly after the typing
        // the button must still be hidden.
        QVERIFY(!addPaymentButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(addPaymentButton->isVisible(), 10000);
        QTest::mouseClick(addPaymentButton, Qt::LeftButton);
        QTRY_COMPARE(cart().payments().size(), 1);
        // With 50 of 120 paid the sale cannot be confirmed yet.
        QVERIFY(!confirmButton->isEnabled());
        // The rest by the second method.
        const PaymentMethod second = cart().paymentMethods().at(1);
        state.selectMethod(second);
        // The field must have been emptied when the first payment was added: typing appends, and a
        // leftover "50" would make this "5070" and not the missing 70.
        QTest::keyClicks(amountField, u"70"_s);
        QTRY_VERIFY_WITH_TIMEOUT(addPaymentButton->isVisible(), 10000);
        QTest::mouseClick(addPaymentButton, Qt::LeftButton);
        QTRY_COMPARE(cart().payments().size(), 2);
        QTRY_VERIFY(confirmButton->isEnabled());
        m_host->screenshot(u"checkout-split"_s);

        // The page is watched through a QPointer because it may be deleted while the test waits
        // for it to close.
        QPointer<CheckoutScreen> alive(screen);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!alive || !alive->isVisible(), 20000);
        QCOMPARE(m_host->routeName(), u"/pos"_s);
        QCOMPARE(salesCount(*m_shop), 1);
        // Both pieces of the cart line have to leave the stock, not one for the line.
        QCOMPARE(stockOf(*m_shop, 1), before - 2);
        QVERIFY(cart().items().isEmpty());
        QSqlQuery query(m_shop->database());
        query.exec(u"SELECT record FROM sales"_s);
        QVERIFY(query.next());
        const QJsonObject sale = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
        QCOMPARE(sale.value(u"payments").toArray().size(), 2);
        // The payments are stored in the order in which they were added, with the name the shop
        // gave the method.
        QCOMPARE(sale.value(u"payments").toArray().at(1)[u"method_name"].toString(), second.name);
        // The received amount is the sum of both payments, 50 + 70.
        QCOMPARE(sale.value(u"received_amount").toDouble(), 120.0);
    }

    void anAmountCoveringTheDueIsAddedAtOnceAndOnlyOnce()
    {
        fillCart();
        CheckoutScreen *screen = openCheckout();
        CheckoutState &state = screen->state();
        // editAmount() returns false for a text it refuses, here one with three decimals and then
        // one that is no number.
        QVERIFY(!state.editAmount(u"1.234"_s)); // at most two decimals
        QVERIFY(!state.editAmount(u"a"_s));
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        QVERIFY(amountField);
        // "120" covers the due and adds the payment. The "5" typed after it changes that payment
        // to 1205 instead of adding another.
        QTest::keyClicks(amountField, u"1205"_s);
        QTRY_COMPARE(cart().payments().size(), 1);
        // Added when "120" covered the due, then it followed the typing: what was typed is paid.
        QCOMPARE(cart().payments().first().amount, 1205.0);
        // 1205 received less the 120 due.
        QCOMPARE(state.changeAmount(), std::optional<double>(1085));
        // Back at "120" the same payment follows down to 120. The checks after it do not wait, so
        // the cart must be up to date as soon as the key has been handled.
        QTest::keyClick(amountField, Qt::Key_Backspace);
        QCOMPARE(cart().payments().size(), 1);
        QCOMPARE(cart().payments().first().amount, 120.0);
        QTest::keyClicks(amountField, u"0"_s);
        QCOMPARE(cart().payments().size(), 1);
        QCOMPARE(cart().payments().first().amount, 1200.0);
        QCOMPARE(state.changeAmount(), std::optional<double>(1080));
        // Two confirmations at once post one sale, of the amount the field says.
        auto first = tasktest::start(state.handleCheckout());
        // Started while the first confirmation is still running, as happens with a double click or
        // an Enter key that repeats.
        auto second = tasktest::start(state.handleCheckout());
        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 20000);
        QVERIFY(*first->value);
        // The second call ends with false instead of waiting and posting again, so the caller can
        // tell which of the two made the sale.
        QVERIFY(!*second->value);
        QCOMPARE(salesCount(*m_shop), 1);
        const QJsonObject sale = lastSale(*m_shop);
        QCOMPARE(sale.value(u"received_amount").toDouble(), 1200.0);
        QCOMPARE(sale.value(u"change_amount").toDouble(), 1080.0);
        // The payment row holds the full 1200 handed over and not the 120 that was due; the change
        // is stored beside it.
        QCOMPARE(sale.value(u"payments").toArray().at(0)[u"amount"].toDouble(), 1200.0);
    }

    // Emptying the field takes its payment away; typing again adds it once more.
    void anEmptiedFieldTakesItsPaymentAway()
    {
        fillCart();
        CheckoutScreen *screen = openCheckout();
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        QVERIFY(amountField);
        // With 120 due, "1" and "15" are too little, so the payment is added with the last digit.
        QTest::keyClicks(amountField, u"150"_s);
        QTRY_COMPARE(cart().payments().size(), 1);
        // The text goes from "150" to "15", to "1" and to empty. The check after the loop does not
        // wait, so the payment must be gone with the last key.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(amountField, Qt::Key_Backspace);
        QCOMPARE(cart().payments().size(), 0);
        QTest::keyClicks(amountField, u"200"_s);
        QTRY_COMPARE(cart().payments().size(), 1);
        // The payment is made from the newly typed text, with nothing kept from the 150 before.
        QCOMPARE(cart().payments().first().amount, 200.0);
    }

    // A transfer or a card pays no more than what is left: a digit that would pass it is not
    // taken, and the field says why.
    void aNonCashAmountNeverPassesWhatIsLeft()
    {
        fillCart();
        CheckoutScreen *screen = openCheckout();
        CheckoutState &state = screen->state();
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        auto *error = testseam::named<QLabel>(screen, u"checkoutAmountError"_s);
        QVERIFY(amountField && error);
        // The cash goes straight into the cart without the field, which leaves 120 - 20 = 100 for
        // the transfer.
        cart().addPayment(1, u"เงินสด"_s, 20);
        // Looks for a method that is neither cash nor debt, since those two follow other rules.
        // The Payment of 0 is built only to ask isCash(). The loop does not stop at a match, so
        // the last suitable method is used.
        std::optional<PaymentMethod> transfer;
        for (const PaymentMethod &method : cart().paymentMethods())
            if (!Payment { method.id, method.name, 0 }.isCash() && !CheckoutState::isDebtMethod(method.name))
                transfer = method;
        QVERIFY(transfer);
        state.selectMethod(*transfer);
        QTest::keyClicks(amountField, u"101"_s); // 100 is left
        // "1" and "10" are taken, but "101" would pass the 100 left, so the last digit is dropped
        // and the earlier text stays.
        QCOMPARE(amountField->text(), u"10"_s);
        QCOMPARE(state.amountText(), u"10"_s);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"ยอดชำระเกินยอดคงเหลือ"_s);
        // "100" is exactly what is left and is accepted, which also takes the error away.
        QTest::keyClick(amountField, Qt::Key_0);
        QCOMPARE(state.amountText(), u"100"_s);
        QTRY_VERIFY(!error->isVisible());
        QCOMPARE(state.changeAmount(), std::nullopt); // a transfer gives no change
    }

    // The change is the typed cash less what the other payments leave to pay, on the screen,
    // in the stand-in's sale and with the cash row there (it leaves the drawer).
    void splitChangeIsWhatTheOtherPaymentsLeave_data()
    {
        // The cart is worth 401.90 in every row. The payments in "before" are already made when
        // the cash is typed.
        QTest::addColumn<Paid>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("change");
        // 500 - 401.90 = 98.10, with nothing paid before.
        QTest::newRow("cash alone") << Paid {} << u"500"_s << 98.10;
        // The QR payment leaves 401.90 - 201.90 = 200 to pay, so a 500 note gives 300 back.
        QTest::newRow("QR then a 500 note") << Paid { { 3, 201.90 } } << u"500"_s << 300.00;
        // 100 + 1.90 are already paid and 300 is left, so 1000 in cash gives 700 back. This row
        // ends with two cash payments, the case changeByMethod() adds up.
        QTest::newRow("transfer and cash, then more cash") << Paid { { 2, 100 }, { 1, 1.9 } } << u"1000"_s << 700.00;
        // 1.90 by QR leaves 400, so a 500 note gives 100 back.
        QTest::newRow("small QR, a 500 note") << Paid { { 3, 1.9 } } << u"500"_s << 100.00;
    }
    void splitChangeIsWhatTheOtherPaymentsLeave()
    {
        QFETCH(Paid, before);
        QFETCH(QString, typed);
        QFETCH(double, change);
        QVERIFY(tasktest::run(cart().loadPaymentMethods()).done);
        cart().addItem(1, u"น้ำดื่ม"_s, false, 401.9);
        QVERIFY(tasktest::run(cart().recalculateCartImmediate(false)).done);
        QCOMPARE(cart().grandTotal(), 401.9);
        CheckoutScreen *screen = openCheckout();
        CheckoutState &state = screen->state();
        // The earlier payments are put straight into the cart, with the names from the shop's
        // list. An id the shop does not know adds nothing, and the size check below then fails.
        for (const auto &[method, amount] : before) {
            for (const PaymentMethod &known : cart().paymentMethods())
                if (known.id == method)
                    cart().addPayment(known.id, known.name, amount);
        }
        QCOMPARE(cart().payments().size(), before.size());
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        auto *confirmButton = testseam::named<QPushButton>(screen, u"checkoutConfirm"_s);
        QVERIFY(amountField && confirmButton);
        // No method is selected here, so the amount goes to the preselected cash method. Each
        // typed amount covers what is left, so it is added without the button.
        QTest::keyClicks(amountField, typed);
        QTRY_COMPARE(cart().payments().size(), before.size() + 1); // the typed cash, added by itself
        // No change is an empty optional, read as 0 here so that it can be compared with the
        // expected number.
        QCOMPARE(state.changeAmount().value_or(0), change);
        auto *changeBox = screen->findChild<QLabel *>(u"checkoutChange"_s);
        QCOMPARE(changeBox->isVisible(), change > 0);
        if (change > 0)
            QVERIFY2(changeBox->text().contains(numfmt::formatFixed(change, 2)), qPrintable(changeBox->text()));
        QCOMPARE(state.remaining(), 0.0); // overpaid is no debt
        // ... but the summary shows what was paid beyond the amount due as a negative remainder.
        auto *paidLine = testseam::named<QLabel>(screen, u"checkoutPaid"_s);
        QVERIFY(paidLine);
        // For the row "cash alone" the line must end with the remainder -98.10, whereas
        // state.remaining() stops at 0.
        QTRY_VERIFY2(paidLine->text().endsWith(u"Remaining: "_s + numfmt::formatCounterBaht(-change)),
            qPrintable(paidLine->text()));
        // One row is enough for the picture. It has two payments, so two remove buttons must
        // exist, and the last of them must be visible before the screenshot is taken.
        if (QTest::currentDataTag() == QByteArray("QR then a 500 note")) {
            QTRY_COMPARE(screen->findChildren<QPushButton *>(u"checkoutRemovePayment"_s).size(), 2);
            QTRY_VERIFY(screen->findChildren<QPushButton *>(u"checkoutRemovePayment"_s).constLast()->isVisible());
            m_host->screenshot(u"checkout-split-change"_s);
        }

        QPointer<CheckoutScreen> alive(screen);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!alive || !alive->isVisible(), 20000);
        const QJsonObject sale = lastSale(*m_shop);
        QCOMPARE(sale.value(u"change_amount").toDouble(), change);
        // The total stays the price of the goods; neither the overpaid cash nor the change moves
        // it.
        QCOMPARE(sale.value(u"total").toDouble(), 401.9);
        const QMap<qint64, double> rows = changeByMethod(*m_shop);
        QCOMPARE(rows.value(1), change); // with the cash
        // Adds up the change filed with methods other than cash. It has to be 0: change booked to
        // a transfer would leave the drawer's count wrong by that amount.
        double elsewhere = 0;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            elsewhere += it.key() == 1 ? 0 : it.value();
        QCOMPARE(elsewhere, 0.0);
    }

    // The shop files the VAT the counter shows: the shop's rate, prices with or without VAT, each
    // line rounded, shared by the bill discount; the net is what is left of the total.
    void theStoredVatIsTheCounters_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("included");
        QTest::addColumn<QList<CartItem>>("lines");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        // Builds a cart line directly, so each row can choose its quantity, price and VAT mark
        // without going through the cart's API.
        const auto item = [](qint64 id, double quantity, double price, bool taxed) {
            CartItem line;
            line.productId = id;
            line.productName = u"สินค้า"_s;
            line.quantity = quantity;
            line.price = price;
            line.useTax = taxed;
            return line;
        };
        // The VAT inside 421.90 is 421.90 x 7 / 107 = 27.60. The discount leaves 401.90 of 421.90,
        // and 27.60 x 401.90 / 421.90 gives 26.29.
        QTest::newRow("7 % included, 20 off")
            << u"7"_s << u"true"_s << QList<CartItem> { item(1, 1, 421.9, true) } << 20.0 << 26.29 << 401.9;
        // VAT comes on top here: 3 x 100 = 300, and 7 % of it is 21, so 321 is to be paid.
        QTest::newRow("7 % added") << u"7"_s << u"false"_s << QList<CartItem> { item(1, 3, 100, true) } << 0.0 << 21.0
                                   << 321.0;
        // Only the first line carries VAT: 111.10 x 10 / 110 = 10.10. The bill falls from 141.10
        // to 131.10, and 10.10 x 131.10 / 141.10 gives 9.38.
        QTest::newRow("10 %, a line without VAT, 10 off")
            << u"10"_s << u"true"_s << QList<CartItem> { item(1, 2, 55.55, true), item(2, 1, 30, false) } << 10.0
            << 9.38 << 131.1;
        // Rounded line by line the VAT is 0.70 + 0.03 + 0.03 = 0.76. Worked out on the whole 11.70
        // it would be 0.77, so this row tells the two ways apart.
        QTest::newRow("rounded per line")
            << u"7"_s << u"true"_s
            << QList<CartItem> { item(1, 1, 10.7, true), item(2, 1, 0.5, true), item(3, 1, 0.5, true) } << 0.0 << 0.76
            << 11.7;
        // At a rate of 0 a line marked for VAT carries none, and the discount simply comes off:
        // 99.99 - 5 = 94.99.
        QTest::newRow("no VAT") << u"0"_s << u"true"_s << QList<CartItem> { item(1, 1, 99.99, true) } << 5.0 << 0.0
                                << 94.99;
    }
    void theStoredVatIsTheCounters()
    {
        QFETCH(QString, rate);
        QFETCH(QString, included);
        QFETCH(QList<CartItem>, lines);
        QFETCH(double, discount);
        QFETCH(double, tax);
        QFETCH(double, total);
        QString error;
        // The rate and the price rule are stored twice, in the shop here and in the program's own
        // storage below. Both sides work out the VAT, and they can agree only with the same
        // settings.
        QVERIFY2(standin::ShopSettingsRoutes::store(*m_shop, u"vat_rate"_s, rate, &error), qPrintable(error));
        QVERIFY2(
            standin::ShopSettingsRoutes::store(*m_shop, u"price_includes_tax"_s, included, &error), qPrintable(error));
        StorageService::saveShopSettings(
            { ShopSettings(1, u"vat_rate"_s, {}, rate), ShopSettings(2, u"price_includes_tax"_s, {}, included) });
        // The shop taxes a line by its own catalogue: make it agree with the lines.
        for (const CartItem &line : std::as_const(lines)) {
            QSqlQuery query(m_shop->database());
            QVERIFY(query.exec(u"UPDATE products SET use_tax = "_s + QString::number(line.useTax ? 1 : 0)
                + u" WHERE id = "_s + QString::number(line.productId)));
        }
        // items() gives access to the cart's own list, so this replaces the lines without any
        // recalculation; the totals are right only after the call below.
        cart().items() = lines;
        if (discount > 0)
            cart().addAmountDiscount(discount);
        QVERIFY(tasktest::run(cart().recalculateCartImmediate(false)).done);
        // The cart's figure is rounded to two decimals as it is shown, and this rounded value is
        // what the shop's record is compared with.
        const double shownTax = numfmt::roundTo(cart().taxAfterDiscount(), 2);
        QCOMPARE(shownTax, tax);
        QCOMPARE(numfmt::roundTo(cart().grandTotal(), 2), total);
        // 1000 in cash covers the total of every row, so the sale is not refused for a short
        // payment.
        cart().addPayment(1, u"เงินสด"_s, 1000);
        // The sale is completed through the cart itself, with no checkout page involved.
        const auto sale = tasktest::run(cart().completeSale(std::nullopt));
        QVERIFY2(sale.value && *sale.value, qPrintable(cart().errorMessage().value_or(QString())));
        const QJsonObject stored = lastSale(*m_shop);
        QCOMPARE(stored.value(u"tax").toDouble(), shownTax);
        QCOMPARE(stored.value(u"total").toDouble(), total);
        // What the receipt prints adds up: the net and its VAT make the total.
        QCOMPARE(numfmt::toSatang(stored.value(u"subtotal").toDouble() + stored.value(u"tax").toDouble()),
            numfmt::toSatang(total));
    }

    void quickAmountsAddUp()
    {
        fillCart();
        CheckoutScreen *screen = openCheckout();
        CheckoutState &state = screen->state();
        const QList<double> presets = state.presetAmounts();
        // The first preset is the exact amount due and the fixed ones follow, so the list depends
        // on the cart's total.
        QCOMPARE(presets, (QList<double> { 120, 5, 10, 20, 50, 100, 500, 1000 }));
        // A preset equal to the due gets the label for exact payment; another one shows its value
        // in baht.
        QCOMPARE(CheckoutState::presetLabel(120, 120), u"รับพอดี"_s);
        QCOMPARE(CheckoutState::presetLabel(20, 120), u"฿20"_s);
        state.tapPreset(20);
        // The second tap adds to the first, 20 + 20 = 40, instead of replacing it.
        state.tapPreset(20);
        QCOMPARE(state.amountText(), u"40.00"_s);
        QCOMPARE(cart().receivedAmount(), 40.0);
        // 40 does not cover the due of 120, so it counts as received but is not yet a payment, and
        // right after the tap the add button is still hidden.
        QVERIFY(cart().payments().isEmpty());
        QVERIFY(!state.addButtonShown());
    }

    // Pay later through the dialog's own confirm button: its answer reaches the checkout, so the
    // payment stays with its customer, due date and purchase order; cancelling drops the payment.
    void payLaterKeepsTheDialogsAnswer()
    {
        fillCart();
        CheckoutScreen *screen = openCheckout();
        CheckoutState &state = screen->state();
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        QVERIFY(amountField);
        PaymentMethod debt;

        // The method is made up here instead of being taken from the shop's list.
        // CheckoutState::isDebtMethod() is given nothing but the name, so the name matters and the
        // id may be any.
        debt.id = 99;
        debt.name = u"ติดหนี้"_s;
        const auto openDialog = [&] {
            state.selectMethod(debt);
            QTest::keyClicks(amountField, u"120"_s); // covers the due: added at once
            QPointer<DebtPaymentDialog> dialog;
            // The macros return without a value while the outer lambda returns the dialog, so they
            // get a lambda of their own. After a failed wait the pointer may be null, which the
            // callers check.
            [&] {
                // The search is part of the condition and so is repeated on each poll, until the
                // dialog has been created and is visible.
                QTRY_VERIFY((dialog = screen->findChild<DebtPaymentDialog *>()) && dialog->isVisible());
                auto *customers = testseam::named<QComboBox>(dialog, u"debtCustomer"_s);
                QVERIFY(customers);
                // The customers arrive from the shop after the dialog has opened. The test picks
                // entry 1, so it needs more than one entry.
                QTRY_VERIFY_WITH_TIMEOUT(customers->isEnabled() && customers->count() > 1, 20000);
            }();
            return dialog;
        };

        QPointer<DebtPaymentDialog> cancelled = openDialog();
        QVERIFY(cancelled);
        QTest::mouseClick(cancelled->findChild<QPushButton *>(u"debtCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!cancelled);
        QTRY_VERIFY(cart().payments().isEmpty());
        // Both the state and the field are emptied, so that the second round types "120" from
        // nothing and not behind the old text.
        state.editAmount(QString());
        amountField->clear();
        QCOMPARE(state.amountText(), QString());

        QPointer<DebtPaymentDialog> dialog = openDialog();
        QVERIFY(dialog);
        auto *customers = testseam::named<QComboBox>(dialog, u"debtCustomer"_s);
        auto *confirm = testseam::named<QPushButton>(dialog, u"debtConfirm"_s);
        QVERIFY(customers && confirm);
        // The id is read while the dialog exists; it is needed after the dialog has been deleted.
        const qint64 customerId = customers->itemData(1).toLongLong();
        customers->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by
        // the user, so the signal is emitted by hand to act as the cashier's pick.
        emit customers->activated(1);
        // The blanks round the number must be trimmed, as the check of saleNote1() at the end
        // shows.
        dialog->findChild<QLineEdit *>(u"debtPurchaseOrder"_s)->setText(u" PO-77 "_s);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // The due date reaches the cart only after the dialog's answer has been handled, so its
        // presence shows that the answer arrived.
        QTRY_VERIFY_WITH_TIMEOUT(cart().debtDueDate().has_value(), 20000);
        QTRY_VERIFY(!dialog);
        // Unlike after a cancel, the payment stays, once and with its full amount.
        QCOMPARE(cart().payments().size(), 1);
        QCOMPARE(cart().payments().first().amount, 120.0);
        QTRY_VERIFY(cart().selectedCustomer() && cart().selectedCustomer()->id == customerId);
        QCOMPARE(cart().saleNote1(), std::optional<QString>(u"PO-77"_s));
    }

    void aShortPaymentIsRefused()
    {
        fillCart();
        CheckoutScreen *screen = openCheckout();
        cart().addPayment(1, u"เงินสด"_s, 100);
        // Calls the checkout directly instead of clicking confirm, so the rule is tested in the
        // state itself and not through a disabled button. 100 of 120 has been paid.
        const auto done = tasktest::run(screen->state().handleCheckout());
        QVERIFY(!*done.value);
        QCOMPARE(salesCount(*m_shop), 0);
        // The refusal must also be told to the cashier; a silent false would leave the page
        // standing without a reason.
        QVERIFY(m_host->snackBars->isShowing());
    }
};

QTEST_MAIN(TestCheckoutScreen)
#include "tst_checkout_screen.moc"
