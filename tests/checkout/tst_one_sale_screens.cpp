// One sale per checkout in the program's own screens and tree of holders, against the stand-in
// behind a proxy that loses the answer: the checkout page's confirm after a gateway error finds
// the sale and closes; after a dropped connection whose look-up fails too it keeps the cart, and
// the counter of the next start finishes the recorded sale (offering its receipt) or gives the
// cart back to pay again, in a message of its queue that goes once that cart is gone.
#include "../auth/auth_test_support.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "core/app_scope.h"
#include "forwarding_proxy.h"
#include "providers/checkout/checkout_state.h"
#include "providers/login/auth_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "screens/checkout/checkout_screen.h"
#include "screens/selling/pos_screen.h"
#include "services/selling/pending_sale_store.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "standin_server.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testsupport::ForwardingProxy;
using Action = ForwardingProxy::Action;

class TstOneSaleScreens final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_world;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<ForwardingProxy> m_proxy;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;

    CartProvider &cart() const { return m_scope->get<CartProvider>(); }

    qint64 salesCount()
    {
        QSqlQuery query(m_shop->database());
        query.exec(u"SELECT COUNT(*) FROM sales"_s);
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    // The program's holders and a window, signed in as the cashier.
    void startProgram()
    {
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>(QSize(1366, 768));
        const auto done = authtest::run(m_scope->get<AuthProvider>().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s));
        QCOMPARE(done.value, std::optional<bool>(true));
    }

    // As a restart: the window and holders go, with the stores' process state; the device stays.
    void restartProgram()
    {
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        authtest::DeviceWorld::forgetStores();
        startProgram();
    }

    // Pays the cart of three of product 1 in cash at the checkout page and confirms it.
    QPointer<CheckoutScreen> payAtCheckout()
    {
        [&] { QVERIFY(authtest::runVoid(cart().loadPaymentMethods()).value); }();
        cart().addItem(1, u"น้ำดื่ม"_s, false, 12);
        cart().updateItemQuantity(1, 3);
        [&] { QVERIFY(authtest::runVoid(cart().recalculateCartImmediate(false)).value); }();
        m_host->show(new QLabel(u"counter"_s), u"/pos"_s);
        CheckoutScreen *screen = CheckoutScreen::open(*m_scope, m_host->nav);
        [&] { QTRY_VERIFY(screen->isVisible() && screen->state().selectedMethod()); }();
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        auto *confirmButton = testseam::named<QPushButton>(screen, u"checkoutConfirm"_s);
        [&] { QVERIFY(amountField && confirmButton); }();
        if (!amountField || !confirmButton)
            return nullptr;
        QTest::keyClicks(amountField, u"36"_s);

        [&] { QTRY_VERIFY_WITH_TIMEOUT(confirmButton->isEnabled(), 10000); }();
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        return screen;
    }

    POSScreen *openCounter()
    {
        auto *counter = new POSScreen(*m_scope);
        m_host->show(counter, u"/pos"_s);
        return counter;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }

    void init()
    {
        m_world = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        m_proxy = std::make_unique<ForwardingProxy>(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(m_proxy->baseUrl().toString() + u"/api"_s, u"demo"_s);
        BaseApiService::setTimeoutsForTests(2s, 2s);
        startProgram();
    }

    void cleanup()
    {
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_proxy.reset();
        m_shop.reset();
        m_world.reset();
    }

    void gatewayErrorAfterTheRecord_findsTheSaleAndCloses()
    {
        m_proxy->enqueue("POST", "/api/sales", Action::replace(504, "<html>504</html>", "text/html"));
        const QPointer<CheckoutScreen> screen = payAtCheckout();
        QTRY_VERIFY_WITH_TIMEOUT(!screen || !screen->isVisible(), 20000);
        QCOMPARE(salesCount(), 1);
        QCOMPARE(m_proxy->answeredCount("POST", "/api/sales"), 1);
        QVERIFY(cart().items().isEmpty());
        // The receipt step ran, so the record is gone.
        QTRY_VERIFY(!PendingSaleStore::load());
    }

    void droppedConnection_theNextStartFinishesTheRecordedSale()
    {
        m_proxy->enqueue("POST", "/api/sales", Action::dropAfterAnswer());
        m_proxy->enqueue("GET", "/api/sales", Action::replace(503, "{}"));
        const QPointer<CheckoutScreen> screen = payAtCheckout();
        QTRY_VERIFY_WITH_TIMEOUT(screen && !screen->state().isCheckingOut(), 20000);
        QVERIFY(screen->isVisible());
        QCOMPARE(cart().items().size(), 1);
        QVERIFY(PendingSaleStore::load());
        QCOMPARE(salesCount(), 1);

        restartProgram();
        openCounter();
        QTRY_VERIFY_WITH_TIMEOUT(
            m_host->snackBars->isShowing() && m_host->snackBars->currentText().startsWith(u"การขายครั้งก่อนถูกบันทึกแล้ว"_s),
            20000);
        QCOMPARE(m_host->snackBars->currentActionLabel(), u"พิมพ์ใบเสร็จ"_s);
        m_host->screenshot(u"counter-recovered-sale"_s);
        QVERIFY(cart().items().isEmpty());
        QVERIFY(!PendingSaleStore::load());
        QCOMPARE(salesCount(), 1);
    }

    void droppedBeforeTheServer_theNextStartGivesTheCartBack()
    {
        m_proxy->enqueue("POST", "/api/sales", Action::dropBeforeSending());
        m_proxy->enqueue("GET", "/api/sales", Action::replace(503, "{}"));
        const QPointer<CheckoutScreen> screen = payAtCheckout();
        QTRY_VERIFY_WITH_TIMEOUT(screen && !screen->state().isCheckingOut(), 20000);
        QCOMPARE(salesCount(), 0);

        restartProgram();
        openCounter();
        QTRY_VERIFY_WITH_TIMEOUT(cart().items().size() == 1, 20000);
        QCOMPARE(cart().items().first().quantity, 3.0);
        QTRY_VERIFY(m_host->snackBars->currentText().contains(u"กรุณาชำระเงินอีกครั้ง"_s));
        QVERIFY(!PendingSaleStore::load());
        QCOMPARE(salesCount(), 0);
        // Once that cart is gone, so is the message asking to pay it again.
        QVERIFY(authtest::runVoid(cart().clearCart()).value);
        QTRY_VERIFY(
            !m_host->snackBars->isShowing() || !m_host->snackBars->currentText().contains(u"กรุณาชำระเงินอีกครั้ง"_s));
    }
};

QTEST_MAIN(TstOneSaleScreens)
#include "tst_one_sale_screens.moc"
