// The running selling screen against the stand-in shop: three codes scanned with the keyboard
// fill the cart (two products and a packaging unit), the grid follows the category picker and
// the search field, the line editor and the remove confirmation change the cart, the search
// dialog picks a stored product; pictures of the screen for review.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "api_test_support.h"
#include "store_fixture.h"
#include "variant_chip.h"
#include "wait_for.h"

#include "config/barcode_lookup_config.h"
#include "config/local_mode_config.h"
#include "core/app_scope.h"
#include "core/clock.h"
#include "core/ui/snack_bar_host.h"
#include "models/promotions/promotion.h"
#include "providers/checkout/checkout_state.h"
#include "providers/notes/product_note_provider.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "screens/checkout/checkout_screen.h"
#include "screens/selling/auto_product_creation_dialog.h"
#include "screens/selling/cart_line_editor.h"
#include "screens/selling/cart_line_model.h"
#include "screens/selling/cart_panel.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/pricelist_selector.h"
#include "screens/selling/product_grid.h"
#include "screens/selling/product_grid_model.h"
#include "screens/selling/product_group_variant_dialog.h"
#include "screens/selling/product_search_dialog.h"
#include "services/api/base_api_service.h"
#include "services/products/barcode_lookup_service.h"
#include "services/products/packaging_cache_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/storage_service.h"
#include "shell/app_objects.h"
#include "standin_client.h"
#include "standin_server.h"
#include "utils/number_format.h"
#include "widgets/question_dialog.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tasktest::run;

class TstSellingScreen final : public QObject
{
    Q_OBJECT

    std::unique_ptr<storetest::StoreFixture> m_stores;
    // Made once with the test object, so each server that init() starts is given the same data
    // folder.
    QTemporaryDir m_files;
    std::unique_ptr<standin::StandinServer> m_shop;
    StandinClient m_client;
    // Holds the providers. References from get() are good only as long as this scope, which
    // matters in the test that replaces it halfway.
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;
    // Handed to m_host in show() and not deleted by the tests. It must be set anew whenever a new
    // host is made.
    POSScreen *m_screen = nullptr;

    // Types a code as a keyboard scanner does: the characters in quick succession, then Return.
    void scanInto(QWidget *target, const QString &code)
    {
        QTest::keyClicks(target, code);
        QTest::keyClick(target, Qt::Key_Return);
    }

    // Scans the first product and taps the pay button: the checkout page, once it shows on the
    // window's own navigator (null when it did not).
    CheckoutScreen *scanAndPay()
    {
        CartProvider &cart = m_scope->get<CartProvider>();
        auto *productGrid = testseam::named<ProductGrid>(m_screen, u"productGrid"_s);
        // Missing widgets are reported by a null result: QVERIFY returns without a value, so it
        // cannot be used in a function that returns a pointer.
        if (!productGrid)
            return nullptr;
        auto *grid = testseam::named<QListView>(productGrid, u"productGridView"_s);
        auto *pay
            = testseam::named<QPushButton>(testseam::named<CartPanel>(m_screen, u"cartPanel"_s), u"checkoutButton"_s);
        if (!grid || !pay)
            return nullptr;
        // init() has waited for the products, so there is a first one. Its barcode is optional and
        // must be set for this to work.
        scanInto(grid, *m_scope->get<ProductProvider>().products().at(0).barcode);
        // Waits for the line first and then for the button, since the button may become enabled
        // later than the cart fills.
        if (!QTest::qWaitFor([&] { return cart.items().size() == 1; }, 15000)
            || !QTest::qWaitFor([&] { return pay->isEnabled(); }, 15000))
            return nullptr;
        pay->click();
        CheckoutScreen *checkout = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                // The page counts as shown once it is a visible CheckoutScreen with a payment
                // method selected. The pointer can be set before that, so only the result of the
                // wait decides whether it is returned.
                checkout = qobject_cast<CheckoutScreen *>(m_host->page());
                return checkout && checkout->isVisible() && checkout->state().selectedMethod();
            },
            15000);
        return shown ? checkout : nullptr;
    }

    // Dialogs are windows of their own: saved beside the window's pictures.
    static void saveDialog(QWidget *dialog, const QString &name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
        QDir().mkpath(dir);
        // Widgets a dialog made just now are shown by the event loop.
        QCoreApplication::processEvents();
        // A second pass gives the events set off by the first one their turn before the picture is
        // taken.
        QCoreApplication::processEvents();
        // grab() paints the widget itself, so the dialog need not be in front of other windows.
        dialog->grab().save(dir + u'/' + name + u".png"_s);
    }

    // Brings the grid to the category picker's second entry and waits for its tiles. Tests that
    // tap tiles by row call this first.
    void showAll()
    {
        QComboBox *picker = testseam::named<QComboBox>(m_screen, u"categoryPicker"_s);
        QVERIFY(picker);
        // The categories arrive after the screen shows, so index 1 is chosen only when the picker
        // has been filled.
        QTRY_VERIFY_WITH_TIMEOUT(picker->count() > 2, 15000);
        picker->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        Q_EMIT picker->activated(1);
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->gridModel()->rowCount() > 5, 15000);
    }

private Q_SLOTS:
    // Runs once before the first init(), so the look is in place before any window is made.
    void initTestCase() { screentest::applyLook(); }

    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        // Ten seconds is less than the 15 seconds the waits below allow, so a stuck request ends
        // before the wait for its result does.
        BaseApiService::setTimeoutsForTests(10s, 10s);
        standin::StandinOptions options;
        options.dataFolder = m_files.path();
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        // The token is stored before any provider exists, so that their first requests can already
        // carry it.
        const QString token = m_client.login(*m_shop);
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
        standintest::pointAt(*m_shop, u"demo"_s);
        BarcodeLookupConfig::setForTests(m_shop->baseUrl().toString() + u"/barcode-db/api"_s);
        // Loaded before the screen is built; threeScansFillTheCart scans the code of a packaging
        // unit.
        run(PackagingCacheService().loadPackagings());
        // The scope comes after the server, token and addresses are set, because the objects
        // registered in it work with them.
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        // The window size decides where the message bar and the cart panel lie, which several
        // tests compare.
        m_host = std::make_unique<screentest::ScreenHost>(QSize(1366, 768));
        m_screen = new POSScreen(*m_scope);
        m_host->show(m_screen, u"/pos"_s);
        // The products show before their copy is stored on a worker; the load ends after it, so a
        // test that writes the stored catalogue is not overwritten by the first load's copy.
        const ProductProvider &products = m_scope->get<ProductProvider>();
        // Both conditions are needed: the list can be filled while the load is still storing its
        // copy.
        QTRY_VERIFY_WITH_TIMEOUT(!products.products().isEmpty() && !products.isLoading(), 15000);
    }

    void cleanup()
    {
        // The window goes first because its screen was built on the scope's objects. The server
        // stops only after the providers that talk to it are gone.
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        // These settings live outside the test's own objects, so they are put back by hand and do
        // not reach the next test.
        BarcodeLookupConfig::setForTests({});
        LocalModeConfig::resetForTests();
        BaseApiService::resetTimeouts();
        m_stores.reset();
    }

    void threeScansFillTheCart()
    {
        CartProvider &cart = m_scope->get<CartProvider>();
        const QList<Product> &products = m_scope->get<ProductProvider>().products();
        // Copies, not references, so the expected ids and barcodes stay as they are if the
        // provider's list changes during the scans.
        const Product first = products.at(0);
        const Product second = products.at(1);
        m_host->screenshot(u"selling-empty-cart"_s);
        auto *pay
            = testseam::named<QPushButton>(testseam::named<CartPanel>(m_screen, u"cartPanel"_s), u"checkoutButton"_s);
        QVERIFY(pay);
        // With an empty cart there is nothing to pay.
        QCOMPARE(pay->isEnabled(), false);

        // No field holds the focus: the wedge still hears the scanner.
        auto *productGrid = testseam::named<ProductGrid>(m_screen, u"productGrid"_s);
        QVERIFY(productGrid);
        // The keys go to the list view, which is not a text field, so the code can reach the cart
        // only through the scanner handling.
        QWidget *grid = testseam::named<QListView>(productGrid, u"productGridView"_s);
        QVERIFY(grid);
        scanInto(grid, *first.barcode);
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().size(), 1, 15000);
        // The message after the scan leaves the total and the pay button in sight.
        core::SnackBarHost *bar = m_host->snackBars;
        QTRY_VERIFY(bar->isShowing() && bar->isVisible());
        auto *counterCart = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QVERIFY(counterCart);
        // The panel's rectangle is mapped to the window's coordinates so that it can be compared
        // with the bar's geometry.
        const QRect cartArea(counterCart->mapTo(&m_host->window, QPoint(0, 0)), counterCart->size());
        QVERIFY2(!bar->geometry().intersects(cartArea), qPrintable(bar->currentText()));
        m_host->screenshot(u"selling-scan-message"_s);
        scanInto(grid, *second.barcode);
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().size(), 2, 15000);
        // The code of a packaging unit: its line carries the unit's own name and price of 90, as
        // checked below.
        scanInto(grid, u"8850000000607"_s);
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().size(), 3, 15000);
        // Lines stand in the order of the scans.
        QCOMPARE(cart.items().at(0).productId, first.id);
        QCOMPARE(cart.items().at(1).productId, second.id);
        QCOMPARE(cart.items().at(2).packagingName, u"แพ็ค 6"_s);
        QCOMPARE(cart.items().at(2).price, 90.0);
        // Waited for separately, as the panel's rows may follow the cart a little later.
        QTRY_COMPARE_WITH_TIMEOUT(counterCart->lineModel()->rowCount(), 3, 15000);
        QCOMPARE(pay->isEnabled(), true);
        // The button shows the number of lines, 3 at this point.
        QVERIFY(pay->text().endsWith(u"(3)"_s));

        // The same code again merges into its line.
        scanInto(grid, *first.barcode);
        // The quantity of the first line goes from 1 to 2 and the number of lines stays 3.
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().at(0).quantity, 2.0, 15000);
        QCOMPARE(cart.items().size(), 3);
    }

    // A message a tool tells (the customer picked) before any of the counter's own is placed as
    // they are, and one told while the counter was hidden moves aside when it shows: the total
    // and the pay button stay in sight.
    void aToolsMessageLeavesTheTotalInSight()
    {
        auto *panel = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QVERIFY(panel);
        // No scan or tap comes before this message, so the bar's place cannot depend on an earlier
        // message of the counter.
        core::showSnack(m_screen, u"ลูกค้า: มานี มีหนี้ (0833333333)"_s, core::SnackKind::Success);
        core::SnackBarHost *bar = m_host->snackBars;
        QTRY_VERIFY(bar->isShowing() && bar->isVisible());
        const QRect cartArea(panel->mapTo(&m_host->window, QPoint(0, 0)), panel->size());
        QVERIFY2(!bar->geometry().intersects(cartArea), qPrintable(bar->currentText()));

        // Told while the counter was out of sight (the receipt's warning as the checkout closes),
        // it moves aside when the counter comes back.
        bar->dismiss();
        // The first message has been dismissed, so isShowing() below speaks for the second one.
        m_screen->hide();
        core::showSnack(m_screen, u"บันทึกการขายแล้ว แต่ยังไม่ได้ตั้งค่าเครื่องพิมพ์ใบเสร็จ"_s, core::SnackKind::Warning);
        QTRY_VERIFY(bar->isShowing());
        // While the counter is hidden the bar may cover the cart's area. This check makes the next
        // one meaningful: the bar really has to move.
        QVERIFY(bar->geometry().intersects(cartArea));
        m_screen->show();
        // No new message is sent; showing the screen again is enough to move the bar.
        QTRY_VERIFY2(!bar->geometry().intersects(cartArea), qPrintable(bar->currentText()));
    }

    // A buy-two-get-one promotion speaks at the counter: one piece short, its hint by the
    // product's own name in the orange bar for five seconds, clear of the total and the pay
    // button; with the free piece, its line by that name.
    void promotionHintsAtTheCounter()
    {
        CartProvider &cart = m_scope->get<CartProvider>();
        const Product product = m_scope->get<ProductProvider>().products().at(0);
        Promotion buyTwo;
        buyTwo.id = 10;
        // The condition and the reward name the same product: with 2 pieces bought, another one
        // gets 100 percent off, so 3 pieces make the full offer.
        buyTwo.promotionType = 3;
        buyTwo.jsonPromoText = QJsonObject { { u"condition_product_id"_s, product.id }, { u"condition_qty"_s, 2 },
            { u"action_product_id"_s, product.id }, { u"discount_type"_s, u"percent"_s },
            { u"discount_amount"_s, 100 } };
        // From yesterday to tomorrow by the program's own clock, so the promotion is in force
        // whenever the test runs.
        buyTwo.startDate = core::Clock::now().addDays(-1);
        buyTwo.endDate = core::Clock::now().addDays(1);
        buyTwo.createdAt = buyTwo.startDate;
        // Stored on the device before the first tap, so it is there when the cart is first
        // calculated.
        StorageService::saveList(StorageService::Family::Promotions, QJsonArray { buyTwo.toJson() });

        m_screen->onProductTap(product);
        // Two taps give a quantity of 2: the condition is met but the free piece is not yet in the
        // cart, which is when the hint is due.
        m_screen->onProductTap(product);
        const QString hint = u"💡 แนะนำ: หยิบ "_s + product.name + u" เพิ่มเพื่อรับส่วนลด"_s;
        core::SnackBarHost *bar = m_host->snackBars;
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentText(), hint, 15000);
        QCOMPARE(bar->currentKind(), core::SnackBarHost::Kind::Warning);
        // The hint travels as the cart's error message, so both the bar and the cart must hold the
        // same text.
        QCOMPARE(cart.errorMessage().value_or(QString()), hint);
        QVERIFY(bar->isVisible());
        auto *panel = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QVERIFY(panel);
        // Here the total and the button are checked one by one, not the whole cart panel as in the
        // scan test.
        for (const QString &name : { u"cartGrandTotal"_s, u"checkoutButton"_s }) {
            auto *part = testseam::named<QWidget>(panel, name);
            QVERIFY2(part && part->isVisible(), qPrintable(name));
            const QRect area(part->mapTo(&m_host->window, QPoint(0, 0)), part->size());
            QVERIFY2(!bar->geometry().intersects(area), qPrintable(name));
        }
        m_host->screenshot(u"selling-promotion-hint"_s);
        // The passes after each change repeat the hint: it is not queued again behind itself.
        QCOMPARE(m_screen->queuedMessages(), 0);

        // The third piece completes the offer: the discount line takes the place of the hint, and
        // the cart's error message is cleared.
        m_screen->onProductTap(product);
        const QString line = u"โปร "_s + product.name + u" ซื้อ 2 แถม 1"_s;
        QTRY_VERIFY_WITH_TIMEOUT(!cart.discounts().isEmpty() && cart.discounts().first().description == line, 15000);
        QVERIFY(!cart.errorMessage());
    }

    // A cart brought back at start is priced before the counter's products have come: its
    // promotion line must still end up naming the product, not its id.
    void aCartBroughtBackNamesItsPromotionsProducts()
    {
        const Product product = m_scope->get<ProductProvider>().products().at(0);
        Promotion buyTwo;
        buyTwo.id = 11;
        buyTwo.promotionType = 3;
        buyTwo.jsonPromoText = QJsonObject { { u"condition_product_id"_s, product.id }, { u"condition_qty"_s, 2 },
            { u"action_product_id"_s, product.id }, { u"discount_type"_s, u"percent"_s },
            { u"discount_amount"_s, 100 } };
        buyTwo.startDate = core::Clock::now().addDays(-1);
        buyTwo.endDate = core::Clock::now().addDays(1);
        buyTwo.createdAt = buyTwo.startDate;
        StorageService::saveList(StorageService::Family::Promotions, QJsonArray { buyTwo.toJson() });
        // The expected line holds the product's name; a line built from the id would not match.
        const QString named = u"โปร "_s + product.name + u" ซื้อ 2 แถม 1"_s;
        // The cart comes back only to the same user on the same open shift.
        BaseApiService::storeUserData(QJsonObject { { u"id"_s, 1 }, { u"username"_s, u"admin"_s } });
        // User and shift are set before the cart is filled, because the cart is kept for this pair
        // and given back only to it.
        const auto opened = run(m_scope->get<ShiftProvider>().openShift(std::nullopt, 0));
        QVERIFY2(opened.value, qPrintable(opened.failureText()));
        {
            // The braces end the life of this cart reference before the scope it belongs to is
            // replaced below.
            CartProvider &cart = m_scope->get<CartProvider>();
            for (int i = 0; i < 3; ++i)
                m_screen->onProductTap(product);
            QTRY_VERIFY_WITH_TIMEOUT(
                !cart.discounts().isEmpty() && cart.discounts().first().description == named, 15000);
            // Waits until the kept cart is written; without this the restart could find an older
            // cart or none.
            QVERIFY(run(cart.flushKeptCart()).done);
        }
        // The program starts again on the kept cart.
        m_host.reset();
        // The old window is already gone. The stores and the server are left running, since a
        // restart of the program would find them unchanged.
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>(QSize(1366, 768));
        // m_screen pointed into the old window and is set again for the new one.
        m_screen = new POSScreen(*m_scope);
        m_host->show(m_screen, u"/pos"_s);
        CartProvider &cart = m_scope->get<CartProvider>();
        // One line, since the three taps on the same product had merged into a quantity of 3.
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_scope->get<ProductProvider>().isLoading(), 15000);
        // Returns an empty text while there is no discount, so the wait below can poll without
        // reading the first entry of an empty list.
        const auto line
            = [&cart] { return cart.discounts().isEmpty() ? QString() : cart.discounts().first().description; };
        // Waited for after the products are loaded, because the first pricing may have happened
        // without their names.
        QTRY_COMPARE_WITH_TIMEOUT(line(), named, 15000);
    }

    // The pay button takes the filled cart to the checkout page on the window's own navigator.
    void thePayButtonOpensTheCheckout()
    {
        QVERIFY(scanAndPay());
        // Going to the checkout leaves the cart's line in place.
        QCOMPARE(m_scope->get<CartProvider>().items().size(), 1);
    }

    // The cashier types "201.90" at a scanner's pace into the checkout's amount field: the keys
    // are the field's, no code is looked up and no product dialog opens; a scan with the focus
    // elsewhere on the same page still reaches the cart.
    void anAmountTypedAtTheCheckoutIsNoScan()
    {
        CartProvider &cart = m_scope->get<CartProvider>();
        // Another product than the one scanAndPay() scans, so the scan below makes a new line and
        // not a higher quantity.
        const Product second = m_scope->get<ProductProvider>().products().at(1);
        CheckoutScreen *checkout = scanAndPay();
        QVERIFY(checkout);

        auto *amountField = testseam::named<QLineEdit>(checkout, u"checkoutAmount"_s);
        QVERIFY(amountField);
        amountField->setFocus();
        // 40 milliseconds between keys, fast enough to look like a scanner. The whole text must
        // still arrive in the field.
        QTest::keyClicks(amountField, u"201.90"_s, Qt::NoModifier, 40);
        QCOMPARE(amountField->text(), u"201.90"_s);
        // Any payment method's button will do: it takes the focus but no text.
        auto *method = checkout->findChild<QRadioButton *>();
        QVERIFY(method);
        method->setFocus();
        QTRY_VERIFY(method->hasFocus());
        // No Return is sent this time, yet the code must still reach the cart.
        QTest::keyClicks(method, *second.barcode);
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().size(), 2, 15000);
        QCOMPARE(cart.items().at(1).productId, second.id);
        // Checked after the second scan has been resolved, which leaves time for a dialog caused
        // by the amount to appear.
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<AutoProductCreationDialog *>(window) || !window->isVisible(), "a product dialog");
        // The code scanned on the radio button must not have leaked into the amount field.
        QCOMPARE(amountField->text(), u"201.90"_s);
    }

    // Both effects are wanted from one scan: the code stays in the field as a search, and the
    // product lands in the cart.
    void aScanIntoTheSearchFieldIsTypedAndResolved()
    {
        CartProvider &cart = m_scope->get<CartProvider>();
        const Product first = m_scope->get<ProductProvider>().products().at(0);
        auto *searchField = testseam::named<QLineEdit>(m_screen, u"productSearchField"_s);
        QVERIFY(searchField);
        searchField->setFocus();
        scanInto(searchField, *first.barcode);
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().size(), 1, 15000);
        QCOMPARE(searchField->text(), *first.barcode);
        QCOMPARE(m_scope->get<ProductProvider>().searchQuery(), *first.barcode);
        // The full barcode narrows the grid to a single tile. The wait allows for a search that is
        // applied a moment after typing.
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->gridModel()->rowCount(), 1, 15000);
    }

    void gridTapsAndThirtyLines()
    {
        showAll();
        CartProvider &cart = m_scope->get<CartProvider>();
        ProductGridModel *model = m_screen->gridModel();
        // At most 30, or fewer if the category has fewer tiles. The later steps need at least two,
        // and showAll() waits for more than five.
        const int lines = std::min(30, model->rowCount());
        for (int row = 0; row < lines; ++row)
            testseam::named<ProductGrid>(m_screen, u"productGrid"_s)->tapRow(row);
        // Read without waiting: a tap adds its line at once, and each tile gives a line of its
        // own.
        QCOMPARE(cart.items().size(), qsizetype(lines));
        auto *cartPanel = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QVERIFY(cartPanel);
        QTRY_COMPARE_WITH_TIMEOUT(cartPanel->lineModel()->rowCount(), lines, 15000);
        // The calculation must be over before the signal spies are attached, or its changes would
        // be counted with those of the edits below.
        QTRY_VERIFY_WITH_TIMEOUT(!cart.isCalculating() && cart.lastCalculation().has_value(), 15000);
        m_host->screenshot(u"selling-30-lines"_s);

        // The panel follows the cart by change: a changed line is one changed row, a removed line
        // one removed row; a recalculation adds or drops no row.
        CartLineModel *rows = cartPanel->lineModel();
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        // Remembered to show later that removing row 0 moves this line up into its place.
        const QString secondName = rows->index(1).data(CartLineModel::NameRole).toString();
        cart.updateItemQuantityAt(1, 3);
        // One signal, sent before updateItemQuantityAt() returns. Its first two arguments are the
        // first and last changed index, both in row 1.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        // Compares the last character only, so whatever the row puts before the number does not
        // matter.
        QCOMPARE(rows->index(1).data(CartLineModel::QuantityRole).toString().right(1), u"3"_s);
        cart.removeItemAt(0);
        QCOMPARE(removed.size(), 1);
        // rowsRemoved carries the parent, then the first and last row; 0 and 0 mean that the top
        // row alone went.
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.at(0).at(2).toInt(), 0);
        QCOMPARE(rows->rowCount(), lines - 1);
        QCOMPARE(rows->index(0).data(CartLineModel::NameRole).toString(), secondName);
        // The counts are read again once the recalculation has ended: no further row was removed,
        // none inserted, and the model was not reset.
        QTRY_VERIFY_WITH_TIMEOUT(!cart.isCalculating(), 15000);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(reset.size(), 0);
    }

    void theListEasesToTheNewestLine()
    {
        showAll();
        CartProvider &cart = m_scope->get<CartProvider>();
        auto *grid = testseam::named<ProductGrid>(m_screen, u"productGrid"_s);
        const int products = m_screen->gridModel()->rowCount();
        auto *cartPanel = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QScrollBar *bar = testseam::named<QListView>(cartPanel, u"cartLines"_s)->verticalScrollBar();
        auto *scroll = testseam::named<QPropertyAnimation>(cartPanel, u"cartScroll"_s);
        QVERIFY(grid && cartPanel && bar && scroll);
        // Enough lines for the list to scroll, and two products left for new lines.
        const int lines = std::min(30, products - 2);
        for (int row = 0; row < lines; ++row)
            grid->tapRow(row);
        // At rest means all three: nothing is being calculated, the animation has stopped and the
        // list stands at its end.
        const auto settled = [&] {
            return !cart.isCalculating() && scroll->state() == QAbstractAnimation::Stopped
                && bar->value() == bar->maximum();
        };
        // A maximum above 0 means that the lines no longer fit, without which there would be
        // nothing to scroll.
        QTRY_VERIFY_WITH_TIMEOUT(settled() && bar->maximum() > 0, 15000);

        // A new line: the list eases down to it through the values between, not in one jump.
        const int before = bar->value();
        // Attached only when the list is at rest, so it records the values of this one movement.
        QSignalSpy moved(bar, &QScrollBar::valueChanged);
        grid->tapRow(lines);
        QTRY_COMPARE(scroll->state(), QAbstractAnimation::Running);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 15000);
        QVERIFY(bar->value() > before);
        // A jump would give a single change of value; three or more show that the list passed
        // through positions between.
        QVERIFY2(moved.size() >= 3, qPrintable(QString::number(moved.size())));
        // The values may repeat but must not go back, so the movement runs down without bouncing.
        for (qsizetype i = 1; i < moved.size(); ++i)
            QVERIFY(moved.at(i).at(0).toInt() >= moved.at(i - 1).at(0).toInt());

        // The cashier scrolls while it eases: it stops where the cashier put it.
        grid->tapRow(lines + 1);
        QTRY_COMPARE(scroll->state(), QAbstractAnimation::Running);
        // triggerAction() acts like the cashier's own page-up, because it emits actionTriggered,
        // which setValue() does not. It is sent while the animation is running.
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        // Read without a wait: the animation must stop at once, or its next step would pull the
        // list down again.
        QCOMPARE(scroll->state(), QAbstractAnimation::Stopped);
        QVERIFY(bar->value() < bar->maximum());
    }

    void lineEditorChangesTheLine()
    {
        showAll();
        CartProvider &cart = m_scope->get<CartProvider>();
        auto *productGrid = testseam::named<ProductGrid>(m_screen, u"productGrid"_s);
        QVERIFY(productGrid);
        productGrid->tapRow(0);
        auto *cartPanel = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QVERIFY(cartPanel);
        QTRY_COMPARE_WITH_TIMEOUT(cartPanel->lineModel()->rowCount(), 1, 15000);
        testseam::named<CartPanel>(m_screen, u"cartPanel"_s)->openEditor(0);
        CartLineEditor *editor = nullptr;
        // The editor is looked up again at each poll, and the assignment inside the condition
        // leaves it in the variable once it exists.
        QTRY_VERIFY_WITH_TIMEOUT((editor = m_screen->findChild<CartLineEditor *>()) != nullptr, 15000);
        auto *minus = testseam::named<QPushButton>(editor, u"stepperMinus"_s);
        auto *plus = testseam::named<QPushButton>(editor, u"stepperPlus"_s);
        auto *quantity = testseam::named<QLineEdit>(editor, u"quantityField"_s);
        auto *price = testseam::named<QLineEdit>(editor, u"priceField"_s);
        auto *total = testseam::named<QLabel>(editor, u"editorTotal"_s);
        auto *save = testseam::named<QPushButton>(editor, u"saveLineButton"_s);
        QVERIFY(minus && plus && quantity && price && total && save);
        minus->click(); // stays at 1
        QCOMPARE(quantity->text(), u"1"_s);
        plus->click();
        // The minus click had no effect, so two steps from 1 give a quantity of 3.
        plus->click();
        // The letter is typed as key events, so that the field's own input check applies;
        // setText() in the next line bypasses typing.
        QTest::keyClicks(price, u"x"_s); // not a number: the field keeps its price
        price->setText(u"15.5"_s);
        // The total follows the fields before anything is saved: 3 × 15.5 = 46.50.
        QCOMPARE(total->text(), u"฿46.50"_s);
        saveDialog(editor, u"selling-line-editor"_s);
        save->click();
        // Read right after the click: saving writes quantity and price to the cart at once.
        QCOMPARE(cart.items().at(0).quantity, 3.0);
        QCOMPARE(cart.items().at(0).price, 15.5);

        // Delete asks first; cancelling keeps the line, confirming removes it.
        cartPanel->confirmRemove(0);
        QuestionDialog *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (box = m_screen->findChild<QuestionDialog *>(u"removeItemDialog"_s)) != nullptr && box->isVisible(), 15000);
        box->reject();
        // Waits until the first box is deleted; otherwise the next search by name could find it in
        // place of the new one.
        QTRY_VERIFY(!m_screen->findChild<QuestionDialog *>(u"removeItemDialog"_s));
        QCOMPARE(cart.items().size(), 1);
        cartPanel->confirmRemove(0);
        QTRY_VERIFY_WITH_TIMEOUT(
            (box = m_screen->findChild<QuestionDialog *>(u"removeItemDialog"_s)) != nullptr && box->isVisible(), 15000);
        // The button is clicked, not accept() called, so its connection to the removal is checked
        // as well.
        box->findChild<QPushButton *>(u"confirmRemoveButton"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(cart.items().isEmpty(), 15000);
    }

    void orderNotesOnlyInCafeMode()
    {
        showAll();
        CartProvider &cart = m_scope->get<CartProvider>();
        auto *productGrid = testseam::named<ProductGrid>(m_screen, u"productGrid"_s);
        QVERIFY(productGrid);
        productGrid->tapRow(0);
        auto *cartPanel = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QVERIFY(cartPanel);
        QTRY_COMPARE_WITH_TIMEOUT(cartPanel->lineModel()->rowCount(), 1, 15000);
        // Opens the editor of the first line and waits for it. The result is null if none appears,
        // which the callers check.
        auto openEditor = [this]() -> CartLineEditor * {
            testseam::named<CartPanel>(m_screen, u"cartPanel"_s)->openEditor(0);
            CartLineEditor *editor = nullptr;
            testsupport::waitFor([&] { return (editor = m_screen->findChild<CartLineEditor *>()) != nullptr; });
            return editor;
        };
        CartLineEditor *plainEditor = openEditor();
        QVERIFY(plainEditor);
        // Looks for the widget itself: without the cafe mode it is not made at all, rather than
        // hidden.
        QVERIFY(plainEditor->findChildren<QWidget *>(u"orderNotes"_s).isEmpty());
        auto *plainSave = testseam::named<QPushButton>(plainEditor, u"saveLineButton"_s);
        QVERIFY(plainSave);
        plainSave->click();
        // The first editor must be gone before openEditor() is called again, since that takes the
        // first editor it finds.
        QTRY_VERIFY(!m_screen->findChild<CartLineEditor *>());
        // Saving an editor without notes leaves the note unset, not an empty text.
        QCOMPARE(cart.items().at(0).orderNote, std::nullopt);

        SettingsProvider &settings = m_scope->get<SettingsProvider>();
        // The value is an optional that holds the outcome, so this checks both that the task ended
        // and that it returned true.
        QCOMPARE(run(settings.updateSetting(u"cafe_mode"_s, u"enabled"_s)).value, std::optional<bool>(true));
        // The mode and the notes are both in place before the next editor is opened.
        run(m_scope->get<ProductNoteProvider>().loadNotes(true));
        CartLineEditor *editor = openEditor();
        QVERIFY(editor && testseam::named<QWidget>(editor, u"orderNotes"_s));
        auto *noteField = testseam::named<QLineEdit>(editor, u"orderNoteField"_s);
        auto *save = testseam::named<QPushButton>(editor, u"saveLineButton"_s);
        QVERIFY(noteField && save);
        QList<QPushButton *> presets;
        // The number is waited for because the preset buttons may be added after the editor shows.
        QTRY_VERIFY((presets = editor->findChildren<QPushButton *>(u"presetNote"_s)).size() == 3);
        presets.at(2)->click(); // ไม่ใส่น้ำแข็ง
        noteField->setText(u"แยกน้ำ"_s);
        // Return takes the typed text as a note and empties the field for the next one, without
        // closing the editor.
        QTest::keyClick(noteField, Qt::Key_Return);
        // The notes keep the order in which they were chosen, preset or typed.
        QCOMPARE(editor->edit().notes(), QStringList({ u"ไม่ใส่น้ำแข็ง"_s, u"แยกน้ำ"_s }));
        QVERIFY(noteField->text().isEmpty());
        saveDialog(editor, u"selling-line-editor-notes"_s);
        save->click();

        // The cart stores the notes as one text, joined by a comma and a space.
        QCOMPARE(cart.items().at(0).orderNote, u"ไม่ใส่น้ำแข็ง, แยกน้ำ"_s);
    }

    void aPriceListReprisesTheCart()
    {
        showAll();
        CartProvider &cart = m_scope->get<CartProvider>();
        PricelistSelector *selector = testseam::named<PricelistSelector>(m_screen, u"pricelistSelector"_s);
        QVERIFY(selector);
        // More than one option is needed: the normal price and at least one real list.
        QTRY_VERIFY_WITH_TIMEOUT(!selector->isLoading() && selector->options().size() > 1, 15000);
        auto *productGrid = testseam::named<ProductGrid>(m_screen, u"productGrid"_s);
        QVERIFY(productGrid);
        productGrid->tapRow(0);
        // Row 0 again, the tile just tapped, so this is the product of the cart's only line.
        const Product tapped = m_screen->gridModel()->productAt(0);
        // A list whose price for the product differs from its normal price.
        QJsonObject list;
        qint64 listId = 0;
        std::optional<double> special;
        for (const QJsonObject &option : selector->options()) {
            const QJsonValue id = option.value(u"id"_s);
            // An option without a numeric id is no price list to choose here, such as the entry
            // for the normal price.
            if (!id.isDouble())
                continue;
            special = tapped.getPriceFromPricelist(qint64(id.toDouble()));
            // A list may have no price for the product, or the same one. Neither would show
            // whether the cart was repriced, so the search goes on.
            if (special && *special != tapped.price) {
                list = option;
                listId = qint64(id.toDouble());
                break;
            }
        }
        // listId is still 0 when no list fitted. The test stops here, before special is used
        // below.
        QVERIFY2(listId > 0,
            qPrintable(u"no list prices %1 differently; it has %2 list prices"_s.arg(tapped.name)
                           .arg(tapped.pricelistPrices.size())));
        QCOMPARE(cart.items().at(0).price, tapped.price);

        // run() waits for the choice to be carried through, so the cart's line can be read
        // straight after it.
        QVERIFY(run(selector->choose(listId)).value);
        QCOMPARE(cart.items().at(0).price, *special);
        // The normal price is kept beside the special one, which is what allows the way back
        // further down.
        QCOMPARE(cart.items().at(0).originalPrice, tapped.price);
        QVERIFY(cart.items().at(0).isSpecialPrice());
        auto *pricelistBox = testseam::named<QComboBox>(selector, u"pricelistBox"_s);
        QVERIFY(pricelistBox);
        QCOMPARE(pricelistBox->currentText(), list.value(u"name"_s).toString());
        // The tile shows the list's price under the struck-through one.
        QCOMPARE(m_screen->gridModel()->index(0).data(ProductGridModel::SpecialPriceTextRole).toString(),
            numfmt::formatCounterBaht(*special));

        // Back to the normal price: the line loses its special price.
        QVERIFY(run(selector->choose(std::nullopt)).value);
        // nullopt chooses the normal price: the line returns to it and the box shows its label.
        QCOMPARE(cart.items().at(0).price, tapped.price);
        QVERIFY(!cart.items().at(0).isSpecialPrice());
        QCOMPARE(pricelistBox->currentText(), u"ราคาปกติ"_s);
    }

    void creationDialogChecksAndCreates()
    {
        // Suggested values fill the form; the checks run only on "เพิ่มสินค้า".
        {
            // With no stored categories the form cannot offer a choice. It shows a notice in place
            // of the box, and the category check has something to refuse.
            StorageService::clearCategories();
            AutoProductCreationDialog empty(m_scope->get<ProductProvider>(), u"AB12"_s, std::nullopt, 35.0, true);
            auto *price = testseam::named<QLineEdit>(&empty, u"priceField"_s);
            auto *barcode = testseam::named<QLineEdit>(&empty, u"barcodeField"_s);
            auto *name = testseam::named<QLineEdit>(&empty, u"nameField"_s);
            auto *error = testseam::named<QLabel>(&empty, u"formError"_s);
            QVERIFY(price && barcode && name && error);
            QCOMPARE(price->text(), u"35.00"_s);
            QCOMPARE(barcode->text(), u"AB12"_s); // as scanned, letters included
            QVERIFY(empty.findChild<QLabel *>(u"noCategoriesBox"_s));
            QVERIFY(empty.findChildren<QComboBox *>(u"categoryBox"_s).isEmpty());
            // The value only says that the task came to its end, not that a product was made. The
            // outcome is in the error text and in createdProduct().
            QVERIFY(run(empty.createProduct()).value);
            QCOMPARE(error->text(), u"กรุณากรอกชื่อสินค้า"_s);
            // This text means that no product data was found. It is not blank, but it is refused
            // as a name with a message of its own.
            name->setText(u"ไม่พบข้อมูลสินค้า"_s);
            QVERIFY(run(empty.createProduct()).value);
            QCOMPARE(error->text(), u"กรุณากรอกชื่อสินค้าที่ถูกต้อง"_s);
            // With the name accepted, the next check speaks. The form reports one error at a time,
            // the name before the category.
            name->setText(u"ขนม"_s);
            QVERIFY(run(empty.createProduct()).value);
            QCOMPARE(error->text(), u"กรุณาเลือกหมวดหมู่"_s);
            QVERIFY(!empty.createdProduct());
        }
        // An empty price and an unreadable one have different messages, while an empty cost is no
        // error.
        QCOMPARE(AutoProductCreationDialog::checkPrice(QString()), u"กรุณากรอกราคา"_s);
        QCOMPARE(AutoProductCreationDialog::checkPrice(u"."_s), u"ราคาไม่ถูกต้อง"_s);
        QCOMPARE(AutoProductCreationDialog::checkCost(QString()), std::nullopt);

        // With the device's categories, the product is stored, registered outside and loaded.
        run(m_scope->get<CategoryProvider>().loadCategories());
        const QString code = u"7700112233"_s;
        // No suggested name or price this time, so the fields are filled as a cashier would do it.
        AutoProductCreationDialog dialog(m_scope->get<ProductProvider>(), code, std::nullopt, std::nullopt, false);
        auto *name = testseam::named<QLineEdit>(&dialog, u"nameField"_s);
        auto *price = testseam::named<QLineEdit>(&dialog, u"priceField"_s);
        auto *cost = testseam::named<QLineEdit>(&dialog, u"costField"_s);
        auto *error = testseam::named<QLabel>(&dialog, u"formError"_s);
        QVERIFY(testseam::named<QComboBox>(&dialog, u"categoryBox"_s));
        QVERIFY(name && price && cost && error);
        name->setText(u"  ขนมใหม่ "_s);
        // Typed key by key, so the field refuses the last digit: 12.345 becomes 12.34, cut and not
        // rounded.
        QTest::keyClicks(price, u"12.345"_s); // two decimals at most
        QCOMPARE(price->text(), u"12.34"_s);
        cost->clear(); // an empty cost is 0
        QVERIFY(run(dialog.createProduct()).value);
        // The form's own error text is shown if no product was made.
        QVERIFY2(dialog.createdProduct(), qPrintable(error->text()));

        // The spaces around the typed name are gone.
        QCOMPARE(dialog.createdProduct()->name, u"ขนมใหม่"_s);
        QVERIFY(dialog.createdProduct()->id > 0);
        QCOMPARE(dialog.createdProduct()->cost, 0.0);
        // Asks the lookup service for the same code, to show that the product was registered there
        // too. The price comes back as text.
        const auto outside = run(BarcodeLookupService::searchBarcode(code));
        QVERIFY(outside.value && outside.value->found);
        QCOMPARE(outside.value->price, u"12.34"_s);
        // The new product must also be in the provider's list, without this test asking for a
        // reload.
        bool loaded = false;
        for (const Product &p : m_scope->get<ProductProvider>().products())
            loaded = loaded || p.barcode == code;
        QVERIFY(loaded);
    }

    void variantDialogNarrowsAndHandsOver()
    {
        QList<Product> products;
        // Two active variants and an inactive one. The blue one that is inactive would raise the
        // count to 3 if it were let through.
        for (const auto &[id, name, active] : { std::tuple { 1, u"Shirt Blue S"_s, true },
                 std::tuple { 2, u"Shirt Red L"_s, true }, std::tuple { 3, u"Shirt Blue XL"_s, false } }) {
            Product p;
            p.id = id;
            p.name = name;
            p.isActive = active;
            p.productGroupId = 9;
            products << p;
        }
        ProductGroup group;
        group.id = 9;
        group.name = u"Shirt"_s;
        group.attributes = QList<ProductGroupAttributeInfo> { { 1, u"Colour"_s, 0, 1,
            QList<AttributeValueInfo> { { 1, u"Red"_s, std::nullopt, std::nullopt } } } };
        QList<qint64> tapped;
        // Made with new and given the screen as its parent, so it can delete itself on closing.
        // The callback writes to the local list above, which outlives the dialog.
        auto *dialog = new ProductGroupVariantDialog(
            group, products, [&tapped](const Product &p) { tapped << p.id; }, *m_screen->gridModel(), m_screen);
        dialog->show();
        auto *count = testseam::named<QLabel>(dialog, u"variantCount"_s);
        QVERIFY(count);
        QCOMPARE(count->text(), u"พบ 2 สินค้า"_s); // the inactive one is left out
        // nullopt asks for the chip that stands for every value of the attribute; it is the one
        // checked at the start.
        QPushButton *all = varianttest::chip(dialog, u"Colour"_s, std::nullopt);
        QPushButton *red = varianttest::chip(dialog, u"Colour"_s, u"Red"_s);
        QVERIFY(all && red && all->isChecked());
        all->click(); // already selected: nothing changes
        QVERIFY(all->isChecked());
        // Of the two active products only "Shirt Red L" holds the value in its name.
        red->click();
        QCOMPARE(count->text(), u"พบ 1 สินค้า"_s);
        QVERIFY(red->isChecked() && !all->isChecked());
        // Clicking the chosen value works as a switch, so the count goes back from 1 to 2.
        red->click(); // the chosen value again clears it
        QCOMPARE(count->text(), u"พบ 2 สินค้า"_s);
        red->click();
        saveDialog(dialog, u"selling-variant-dialog"_s);
        // A QPointer turns null when its object is deleted, which a plain pointer would not show.
        QPointer<ProductGroupVariantDialog> alive(dialog);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Row 0 of the narrowed list is product 2, not the first product handed to the dialog.
        dialog->tapVariant(0);
        QCOMPARE(tapped, QList<qint64> { 2 });
        // Tapping a variant also closes the dialog. With WA_DeleteOnClose the deletion comes
        // through the event loop, so it is waited for.
        QTRY_VERIFY(alive.isNull());
    }

    void searchDialogPicksAStoredProduct()
    {
        m_screen->openProductSearch();
        ProductSearchDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_screen->findChild<ProductSearchDialog *>()) != nullptr, 15000);
        // The number of products offered without a search, used below to see that clearing the
        // field brings them all back.
        const int all = int(dialog->shown().size());
        QVERIFY(all > 5);
        const Product first = m_scope->get<ProductProvider>().products().at(0);
        auto *search = testseam::named<QLineEdit>(dialog, u"productSearchField"_s);
        auto *empty = testseam::named<QLabel>(dialog, u"productSearchEmpty"_s);
        QVERIFY(search && empty);
        // Part of a barcode, in any letter case, finds the product.
        search->setText(first.barcode->right(6));
        // Read without a wait, as the list is filtered while the text is being set.
        QVERIFY(!dialog->shown().isEmpty());
        QCOMPARE(dialog->shown().first().id, first.id);
        // A text that no product holds; the notice repeats it in quotation marks.
        search->setText(u"ไม่มีทางพบ"_s);
        QCOMPARE(empty->text(), u"ไม่พบสินค้า \"ไม่มีทางพบ\""_s);
        search->clear();
        QCOMPARE(int(dialog->shown().size()), all);
        saveDialog(dialog, u"selling-search-dialog"_s);
        // Choosing a row hands its product over to the screen, which puts it in the cart.
        dialog->choose(0);
        QTRY_COMPARE_WITH_TIMEOUT(m_scope->get<CartProvider>().items().size(), 1, 15000);
    }

    void theCountersSearchOffersOnlyWhatItSells()
    {
        // Stored beside the catalogue: an inactive product, a raw material and a service.
        QJsonArray stored = StorageService::loadProductsJson();
        // A stored product serves as the pattern, so the added ones have every field that a stored
        // product has and differ only in those set below.
        QJsonObject base = stored.at(0).toObject();
        const auto extra = [&base](qint64 id, const QString &name, bool active, qint64 type) {
            QJsonObject o = base;
            o[u"id"_s] = id;
            o[u"name"_s] = name;
            // "ZZ" is in both the name and the barcode, so one search finds all three and only the
            // dialog's own rule can leave one out.
            o[u"barcode"_s] = QString(u"ZZ"_s + QString::number(id));
            o[u"is_active"_s] = active;
            o[u"product_type"_s] = type;
            return o;
        };
        stored.append(extra(9001, u"ZZ เลิกขาย"_s, false, 1));
        stored.append(extra(9002, u"ZZ วัตถุดิบ"_s, true, 5));
        stored.append(extra(9003, u"ZZ บริการ"_s, true, 2));
        // Written before a dialog is opened, and after init() has waited for the first load to
        // finish storing.
        StorageService::saveProducts(stored);
        const auto namesFound = [](ProductSearchDialog &dialog) {
            QStringList names;
            auto *search = testseam::named<QLineEdit>(&dialog, u"productSearchField"_s);
            if (!search)
                return names; // not found: the comparison below fails
            // Small letters on purpose: the search ignores letter case.
            search->setText(u"zz"_s);

            for (const Product &p : dialog.shown())
                names << p.name;
            return names;
        };

        m_screen->openProductSearch();
        ProductSearchDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_screen->findChild<ProductSearchDialog *>()) != nullptr, 15000);
        // Only the service remains: the inactive product and the raw material (type 5) are not
        // sold at the counter.
        QCOMPARE(namesFound(*dialog), QStringList { u"ZZ บริการ"_s });
        dialog->reject();

        // The stock-counting form counts inactive products and raw materials, never services.
        ProductSearchDialog counting(ProductSearchDialog::Offer::StockCount);
        // The same stored products and the same search, with the other offer: the result is
        // exactly the two that the counter leaves out.
        QCOMPARE(namesFound(counting), QStringList({ u"ZZ เลิกขาย"_s, u"ZZ วัตถุดิบ"_s }));
    }
};

// Starts the tests with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstSellingScreen)
#include "tst_selling_screen.moc"
