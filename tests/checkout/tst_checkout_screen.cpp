// The checkout page in the program's own tree of holders against the stand-in shop: a cart
// filled through the cart's API, paid in cash and by a second method, posted, the stand-in's
// stock lowered and the page closed; the amount field's rules, the quick amounts and the
// add-payment button's wait; a confirmation that arrives twice posts once.
#include "../api/api_test_support.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "core/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/cart_provider.h"
#include "providers/checkout_state.h"
#include "screens/checkout/checkout_screen.h"
#include "services/cache_manager.h"
#include "shell/app_objects.h"
#include "standin_server.h"
#include "store_fixture.h"
#include "widgets/dialogs/debt_payment_dialog.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

double stockOf(standin::StandinServer &shop, qint64 productId)
{
    QSqlQuery query(shop.database());
    query.exec(u"SELECT SUM(quantity) FROM location_stock WHERE product_id = "_s + QString::number(productId));
    return query.next() ? query.value(0).toDouble() : qQNaN();
}

qint64 salesCount(standin::StandinServer &shop)
{
    QSqlQuery query(shop.database());
    query.exec(u"SELECT COUNT(*) FROM sales"_s);
    return query.next() ? query.value(0).toLongLong() : -1;
}

} // namespace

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
        QVERIFY(!cart().paymentMethods().isEmpty());
        cart().addItem(1, u"น้ำดื่ม"_s, false, 60);
        cart().updateItemQuantity(1, 2);
        QVERIFY(tasktest::run(cart().recalculateCartImmediate(false)).done);
        QVERIFY(qAbs(cart().grandTotal() - 120) < 1e-9);
    }

    CheckoutScreen *openCheckout()
    {
        m_host->show(new QLabel(u"counter"_s), u"/pos"_s);
        CheckoutScreen *screen = CheckoutScreen::open(*m_scope, m_host->nav);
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
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>();
        const auto done = tasktest::run(m_scope->get<AuthProvider>().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s));
        QCOMPARE(done.value, std::optional<bool>(true));
    }
    void cleanup()
    {
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        m_stores.reset();
    }

    void cashAndASecondMethodPayOneSale()
    {
        fillCart();
        const double before = stockOf(*m_shop, 1);
        CheckoutScreen *screen = openCheckout();
        CheckoutState &state = screen->state();
        QCOMPARE(state.selectedMethod()->id, 1);
        // 50 in cash with the add button, after its wait.
        QTest::keyClicks(screen->amountField(), u"50"_s);
        QCOMPARE(state.amountText(), u"50"_s);
        QVERIFY(!screen->addPaymentButton()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(screen->addPaymentButton()->isVisible(), 10000);
        QTest::mouseClick(screen->addPaymentButton(), Qt::LeftButton);
        QTRY_COMPARE(cart().payments().size(), 1);
        QVERIFY(!screen->confirmButton()->isEnabled());
        // The rest by the second method.
        const PaymentMethod second = cart().paymentMethods().at(1);
        state.selectMethod(second);
        QTest::keyClicks(screen->amountField(), u"70"_s);
        QTRY_VERIFY_WITH_TIMEOUT(screen->addPaymentButton()->isVisible(), 10000);
        QTest::mouseClick(screen->addPaymentButton(), Qt::LeftButton);
        QTRY_COMPARE(cart().payments().size(), 2);
        QTRY_VERIFY(screen->confirmButton()->isEnabled());
        m_host->screenshot(u"checkout-split"_s);

        QPointer<CheckoutScreen> alive(screen);
        QTest::mouseClick(screen->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!alive || !alive->isVisible(), 20000);
        QCOMPARE(m_host->routeName(), u"/pos"_s);
        QCOMPARE(salesCount(*m_shop), 1);
        QCOMPARE(stockOf(*m_shop, 1), before - 2);
        QVERIFY(cart().items().isEmpty());
        QSqlQuery query(m_shop->database());
        query.exec(u"SELECT record FROM sales"_s);
        QVERIFY(query.next());
        const QJsonObject sale = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
        QCOMPARE(sale.value(u"payments").toArray().size(), 2);
        QCOMPARE(sale.value(u"payments").toArray().at(1)[u"method_name"].toString(), second.name);
        QCOMPARE(sale.value(u"received_amount").toDouble(), 120.0);
    }

    void anAmountCoveringTheDueIsAddedAtOnceAndOnlyOnce()
    {
        fillCart();
        CheckoutScreen *screen = openCheckout();
        CheckoutState &state = screen->state();
        QVERIFY(!state.editAmount(u"1.234"_s)); // at most two decimals
        QVERIFY(!state.editAmount(u"a"_s));
        QTest::keyClicks(screen->amountField(), u"1205"_s);
        QTRY_COMPARE(cart().payments().size(), 1);
        QCOMPARE(cart().payments().first().amount, 120.0); // the first text that covered the due
        QCOMPARE(state.changeAmount(), std::optional<double>(1085));
        QTest::keyClick(screen->amountField(), Qt::Key_Backspace);
        QCOMPARE(cart().payments().size(), 1);
        // Two confirmations at once post one sale.
        auto first = tasktest::start(state.handleCheckout());
        auto second = tasktest::start(state.handleCheckout());
        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 20000);
        QVERIFY(*first->value);
        QVERIFY(!*second->value);
        QCOMPARE(salesCount(*m_shop), 1);
    }

    void quickAmountsAddUp()
    {
        fillCart();
        CheckoutScreen *screen = openCheckout();
        CheckoutState &state = screen->state();
        const QList<double> presets = state.presetAmounts();
        QCOMPARE(presets, (QList<double> { 120, 5, 10, 20, 50, 100, 500, 1000 }));
        QCOMPARE(CheckoutState::presetLabel(120, 120), u"รับพอดี"_s);
        QCOMPARE(CheckoutState::presetLabel(20, 120), u"฿20"_s);
        state.tapPreset(20);
        state.tapPreset(20);
        QCOMPARE(state.amountText(), u"40.00"_s);
        QCOMPARE(cart().receivedAmount(), 40.0);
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
        PaymentMethod debt;
        debt.id = 99;
        debt.name = u"ติดหนี้"_s;
        const auto openDialog = [&] {
            state.selectMethod(debt);
            QTest::keyClicks(screen->amountField(), u"120"_s); // covers the due: added at once
            QPointer<DebtPaymentDialog> dialog;
            [&] {
                QTRY_VERIFY((dialog = screen->findChild<DebtPaymentDialog *>()) && dialog->isVisible());
                QTRY_VERIFY_WITH_TIMEOUT(
                    dialog->customerBox()->isEnabled() && dialog->customerBox()->count() > 1, 20000);
            }();
            return dialog;
        };

        QPointer<DebtPaymentDialog> cancelled = openDialog();
        QVERIFY(cancelled);
        QTest::mouseClick(cancelled->findChild<QPushButton *>(u"debtCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!cancelled);
        QTRY_VERIFY(cart().payments().isEmpty());
        state.editAmount(QString());
        screen->amountField()->clear();
        QCOMPARE(state.amountText(), QString());

        QPointer<DebtPaymentDialog> dialog = openDialog();
        QVERIFY(dialog);
        QComboBox *customers = dialog->customerBox();
        const qint64 customerId = customers->itemData(1).toLongLong();
        customers->setCurrentIndex(1);
        emit customers->activated(1);
        dialog->findChild<QLineEdit *>(u"debtPurchaseOrder"_s)->setText(u" PO-77 "_s);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(cart().debtDueDate().has_value(), 20000);
        QTRY_VERIFY(!dialog);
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
        const auto done = tasktest::run(screen->state().handleCheckout());
        QVERIFY(!*done.value);
        QCOMPARE(salesCount(*m_shop), 0);
        QVERIFY(m_host->snackBars->isShowing());
    }
};

QTEST_MAIN(TestCheckoutScreen)
#include "tst_checkout_screen.moc"
