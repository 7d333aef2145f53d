// A screen's context in the cart: a product refused by the stock lock (the shop's settings from
// the stand-in) is told in red on the window's snack bar, and the context ends with the screen.
#include "../auth/auth_test_support.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../support/wait_for.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "services/login/auth_service.h"
#include "standin_server.h"
#include "widgets/cart_screen_context.h"

#include <QTest>

using namespace Qt::StringLiterals;
using authtest::run;
using authtest::runVoid;

class TestCartScreenContext final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusalShowsOnTheScreensSnackBar()
    {
        authtest::DeviceWorld world;
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"manager"_s, u"manager1234"_s)).failure);
        SettingsProvider settings;
        QVERIFY(run(settings.updateSetting(u"show_pos_stock"_s, u"Enabled"_s)).value);
        QVERIFY(run(settings.updateSetting(u"lock_zero_product"_s, u"Enabled"_s)).value);
        StockQuantityProvider stock;
        // One piece in stock lets the first add through and makes the second the one refused.
        stock.loadStockQuantities({ { { u"product_id"_s, 1 }, { u"current_quantity"_s, 1 } } });
        Product water;
        water.id = 1;
        water.name = u"น้ำดื่ม"_s;
        water.price = 10;

        screentest::ScreenHost host;
        QPointer<QWidget> page = host.show(new QWidget);
        CartProvider cart;
        cart.setSettingsProvider(&settings);
        cart.setUiContext(CartScreenContext::make(page, stock));
        cart.addProduct(water);
        QVERIFY(!host.snackBars->isShowing());
        cart.addProduct(water);
        // The refused add must leave the quantity as it was, not only show a message.
        QCOMPARE(cart.items().first().quantity, 1.0);
        QVERIFY(host.snackBars->isShowing());
        QCOMPARE(host.snackBars->currentText(), u"สินค้าหมด: น้ำดื่ม (สต็อกคงเหลือ: 1)"_s);
        QCOMPARE(host.snackBars->currentKind(), core::SnackBarHost::Kind::Error);
        // The message has to disappear by itself within the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(!host.snackBars->isShowing(), testsupport::kWaitLimitMs);

        // Nobody tells the cart that the page is gone; its context must turn empty through the
        // deletion alone.
        delete page.data();
        QVERIFY(!cart.uiContext());
        cart.addProduct(water); // no screen, no lock
        QCOMPARE(cart.items().first().quantity, 2.0);
    }
};

QTEST_MAIN(TestCartScreenContext)
#include "tst_cart_screen_context.moc"
