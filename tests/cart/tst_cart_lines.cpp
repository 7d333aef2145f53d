// The cart's lines made from catalogue products: merging, pricing by the sale's or the customer's
// price list, re-pricing from product records, the stock check against the counter's stock on hand
// with the shop's settings from the stand-in, and the payment methods' load with its fall-backs.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "../support/wait_for.h"
#include "core/clock.h"
#include "models/products/product.h"
#include "models/promotions/promotion.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "services/login/auth_service.h"
#include "services/storage/storage_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using authtest::DeviceWorld;
using authtest::run;
using authtest::runVoid;

namespace {

// The name is built from the id because the stock messages are later compared word for word with
// it. Without listPrices the product carries no list price, so its normal price is what a line can
// fall back on.
Product product(qint64 id, double price, QList<std::pair<qint64, double>> listPrices = {})
{
    Product p;
    p.id = id;
    p.name = u"สินค้า "_s + QString::number(id);
    p.price = price;
    for (const auto &[list, listed] : listPrices) {
        ProductPricelistPrice entry;
        entry.pricelistId = list;
        entry.price = listed;
        p.pricelistPrices.append(entry);
    }
    return p;
}

// A null list gives a real customer with neither a list id nor a list name. The name VIP is set on
// purpose beside an id: the pricing rows expect another label on the line, which shows that the
// customer's own list name is not copied there.
Customer customerWithList(std::optional<qint64> list)
{
    Customer c;
    c.id = 7;
    c.name = u"ลูกค้า"_s;
    c.pricelistId = list;
    c.pricelistName = list ? std::optional<QString>(u"VIP"_s) : std::nullopt;
    return c;
}

// The quantity counts packs, so the stock taken is packs times perPack: one pack of 12 takes 12
// base units. The packagingId is what sets this line apart from a plain line of the same product.
CartItem packagingLine(qint64 productId, double packs, double perPack)
{
    CartItem item;
    item.productId = productId;
    item.productName = u"แพ็ค"_s;
    item.price = 100;
    item.quantity = packs;
    item.packagingId = 4;
    item.pricePerPackage = 100;
    item.quantityPerPackage = perPack;
    return item;
}

// A negative number stands for no id. Zero passes through as an id, so pricing() must deal with
// its own meaning of 0 before it calls this.
std::optional<qint64> optionalId(qint64 id)
{
    return id < 0 ? std::nullopt : std::optional<qint64>(id);
}

} // namespace

// The tests fill a cart in two ways. The add methods go through pricing, merging and the stock
// check, while appending to items() reaches the list directly and skips them, which is how
// packaging lines get in.
class TestCartLines final : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceWorld> m_world;

private Q_SLOTS:
    // Qt Test runs this before each test function and before each row of a data-driven one, so no
    // row sees what another has stored.
    void init() { m_world = std::make_unique<DeviceWorld>(); }
    void cleanup() { m_world.reset(); }

    // Three adds of one product give a single line of 1 + 1 + 0.5 = 2.5 pieces, and the package of
    // the same product stays at 1.
    void productsMergeIntoPlainLinesOnly()
    {
        CartProvider cart;
        QSignalSpy changes(&cart, &CartProvider::changed);
        Product tea = product(1, 25);
        tea.useTax = false;
        tea.isWeight = true;
        tea.productType = Product::kService;
        tea.productGroupId = 3;
        tea.categoryId = 5;
        cart.items().append(packagingLine(1, 1, 12)); // a packaging line of the same product comes first
        cart.addProduct(tea);
        cart.addProduct(tea);
        cart.addProductWithQuantity(tea, 0.5);
        QCOMPARE(cart.items().size(), 2);
        QCOMPARE(cart.items().at(0).quantity, 1.0);
        // This refers into the list's own storage. Read it before the serial number adds further
        // down, since growing the list may move the lines.
        const CartItem &plain = cart.items().at(1);
        QCOMPARE(plain.quantity, 2.5);
        QCOMPARE(plain.price, 25.0);
        // With no price list in play the line has no normal price to remember, so these fields
        // must stay empty instead of repeating 25.
        QVERIFY(!plain.originalPrice && !plain.appliedPricelistId && !plain.pricelistName && !plain.imageUrl);
        QVERIFY(!plain.useTax && plain.isWeight);
        QCOMPARE(plain.productType, std::optional<qint64>(Product::kService));
        QCOMPARE(plain.productGroupId, std::optional<qint64>(3));
        QCOMPARE(plain.categoryId, std::optional<qint64>(5));
        // One signal for each of the three adds. The direct append of the package raised none.
        QCOMPARE(changes.size(), 3);

        const QStringList serials { u"SN-1"_s, u"SN-2"_s };
        // Lines with serial numbers do not merge, neither with the plain line nor with each other:
        // two adds take the cart from 2 lines to 4.
        cart.addProductWithSerialNumbers(tea, serials, 2);
        cart.addProductWithSerialNumbers(tea, { u"SN-3"_s }, 1);
        QCOMPARE(cart.items().size(), 4);
        QCOMPARE(cart.items().at(2).serialNumbers, serials);
        QCOMPARE(cart.items().at(2).quantity, 2.0);
        // The lines' change starts the paused calculation.
        QTRY_VERIFY_WITH_TIMEOUT(cart.lastCalculation().has_value(), testsupport::kWaitLimitMs);
    }

    void pricing_data()
    {
        // The ids in the rows are written with LL because Qt Test wants a value of exactly the
        // column's type, and a plain int is not a qint64.
        QTest::addColumn<qint64>("selectedList"); // -1: none chosen for the sale
        QTest::addColumn<qint64>("customerList"); // -1: no customer; 0: a customer without a list
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("applied");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("keepsNormalPrice");
        // The product costs 100; list 2 sells it at 80, list 3 at 90, list 4 has no price for it.
        QTest::newRow("no list") << -1LL << -1LL << 100.0 << -1LL << QString() << false;
        QTest::newRow("customer without a list") << -1LL << 0LL << 100.0 << -1LL << QString() << false;
        QTest::newRow("chosen list") << 2LL << -1LL << 80.0 << 2LL << u"ราคาส่ง"_s << true;
        // A list without a price for the product still marks the line: the price stays 100, yet
        // the list's id, its label and the normal price are recorded.
        QTest::newRow("chosen list without the product") << 4LL << -1LL << 100.0 << 4LL << u"ราคาส่ง"_s << true;
        QTest::newRow("customer's list") << -1LL << 3LL << 90.0 << 3LL << u"Customer Pricelist"_s << true;
        QTest::newRow("customer's list without the product")
            << -1LL << 4LL << 100.0 << 4LL << u"Customer Pricelist"_s << true;
        // Both lists have a price here, 80 and 90, so the result tells which one was used.
        QTest::newRow("the chosen list wins") << 2LL << 3LL << 80.0 << 2LL << u"ราคาส่ง"_s << true;
    }

    // The customer and the list are set before the product is added, because the line takes its
    // price and labels as it is made.
    void pricing()
    {
        QFETCH(qint64, selectedList);
        QFETCH(qint64, customerList);
        QFETCH(double, price);
        QFETCH(qint64, applied);
        QFETCH(QString, label);
        QFETCH(bool, keepsNormalPrice);
        CartProvider cart;
        if (customerList >= 0)
            cart.setSelectedCustomer(customerWithList(customerList == 0 ? std::nullopt : optionalId(customerList)));
        if (selectedList >= 0)
            cart.setSelectedPricelist(selectedList, u"ราคาส่ง"_s);
        // List 4 is missing from these prices, which is what the rows without the product rely on.
        cart.addProduct(product(1, 100, { { 2, 80 }, { 3, 90 } }));
        const CartItem &item = cart.items().first();
        QCOMPARE(item.price, price);
        QCOMPARE(item.appliedPricelistId, optionalId(applied));
        // A line without a label and a row with an empty one compare as equal here. Whether a list
        // was applied is settled by the id above.
        QCOMPARE(item.pricelistName.value_or(QString()), label);
        QCOMPARE(item.originalPrice, keepsNormalPrice ? std::optional<double>(100) : std::nullopt);
    }

    // Four lines cover the cases: a record with a list price, a record without one, a product
    // missing from the records, and a package.
    void repricingFromProducts()
    {
        CartProvider cart;
        cart.addProduct(product(1, 100));
        cart.addProduct(product(2, 50));
        cart.addProduct(product(9, 10));
        cart.items().append(packagingLine(1, 1, 12));
        cart.setSelectedPricelist(2, u"ราคาส่ง"_s);
        // Product 2 was added at 50 and its record now says 55, so a re-priced line can be told
        // from one left alone.
        const QList<Product> records { product(1, 100, { { 2, 80 } }), product(2, 55) };
        QVERIFY(runVoid(cart.recalculateCartPricesWithProducts(records)).value);
        // The reference is to the cart's own list, so the checks after the second re-pricing read
        // the new values through it.
        const QList<CartItem> &items = cart.items();
        QCOMPARE(items.at(0).price, 80.0);
        QCOMPARE(items.at(0).originalPrice, std::optional<double>(100));
        QCOMPARE(items.at(1).price, 55.0); // the record's normal price, no list price
        // Re-pricing differs from adding here: without a list price the line gets the list's id
        // and label but no normal price, while a freshly added line would keep one.
        QVERIFY(!items.at(1).originalPrice);
        QCOMPARE(items.at(1).appliedPricelistId, std::optional<qint64>(2));
        QCOMPARE(items.at(1).pricelistName, std::optional<QString>(u"ราคาส่ง"_s));
        // The chosen list does not reach a line whose product has no record. It keeps its price of
        // 10 and stays unlabelled.
        QVERIFY(!items.at(2).appliedPricelistId); // not among the records
        QCOMPARE(items.at(3).price, 100.0); // the package keeps its price
        QVERIFY(!items.at(3).appliedPricelistId);
        QVERIFY(cart.lastCalculation()); // calculated at once, not after the pause
        QCOMPARE(cart.total(), 80.0 + 55 + 10 + 100);

        // With the list taken away, the same records bring back 100 and clear what the list had
        // left on the line.
        cart.setSelectedPricelist(std::nullopt, std::nullopt);
        QVERIFY(runVoid(cart.recalculateCartPricesWithProducts(records)).value);
        QCOMPARE(items.at(0).price, 100.0);
        QVERIFY(!items.at(0).originalPrice && !items.at(0).appliedPricelistId && !items.at(0).pricelistName);
    }

    // The check needs both settings switched on, a known stock and a living screen. The steps
    // below add or remove these conditions one after another, so their order matters.
    void stockCheckAgainstTheCounterStock()
    {
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"manager"_s, u"manager1234"_s)).failure);
        SettingsProvider settings;
        QVERIFY(runVoid(settings.loadSettings(true)).value);
        StockQuantityProvider stock;
        // Product 8 is left out on purpose: a product with unknown stock is tried near the end.
        stock.loadStockQuantities({ { { u"product_id"_s, 1 }, { u"current_quantity"_s, 5 } },
            { { u"product_id"_s, 2 }, { u"current_quantity"_s, 5.4 } },
            { { u"product_id"_s, 3 }, { u"current_quantity"_s, 12 } } });
        QObject screen;
        QStringList shown;
        CartProvider cart;
        cart.setSettingsProvider(&settings);
        // The context is tied to the life of the screen object. The message callback notes text
        // and duration together, so "/3000" below means shown for 3000 ms. The last member, the
        // callback for hints, is left empty.
        cart.setUiContext(CartUiContext { &screen, &stock,
            [&shown](const QString &text, int durationMs) { shown.append(text + u'/' + QString::number(durationMs)); },
            {} });
        const Product five = product(1, 10);
        const Product fivePointFour = product(2, 10);
        const Product dozen = product(3, 10);
        // The lines start at the edge of the stock: 5 of 5, 5 of 5.4, and one package holding 12
        // of 12.
        cart.addProductWithQuantity(five, 5);
        cart.addProductWithQuantity(fivePointFour, 5);
        cart.items().append(packagingLine(3, 1, 12));

        // The shop's seeded settings leave the lock off: any add passes.
        cart.addProduct(five);
        QCOMPARE(cart.items().first().quantity, 6.0);
        // Back to 5, so that the next add again asks for a sixth piece of five.
        cart.updateItemQuantityAt(0, 5);
        QVERIFY(run(settings.updateSetting(u"show_pos_stock"_s, u"Enabled"_s)).value);
        cart.addProduct(five); // only one of the two switched on
        QCOMPARE(cart.items().first().quantity, 6.0);
        cart.updateItemQuantityAt(0, 5);
        // The other setting was written as "Enabled" and this one in capitals, so the check must
        // accept both spellings.
        QVERIFY(run(settings.updateSetting(u"lock_zero_product"_s, u"ENABLED"_s)).value);

        // 5 in the cart and 1 more make 6, above the stock of 5. The add is refused whole: the
        // message is set and shown, and the line stays at 5.
        cart.addProduct(five);
        QCOMPARE(cart.errorMessage().value_or(QString()), u"สินค้าหมด: สินค้า 1 (สต็อกคงเหลือ: 5)"_s);
        QCOMPARE(shown, QStringList { u"สินค้าหมด: สินค้า 1 (สต็อกคงเหลือ: 5)/3000"_s });
        QCOMPARE(cart.items().first().quantity, 5.0);
        cart.addProduct(fivePointFour); // 0.4 left
        // The message gives the stock of 5.4 as 5, without its fraction.
        QCOMPARE(cart.errorMessage().value_or(QString()), u"สินค้าหมด: สินค้า 2 (สต็อกคงเหลือ: 5)"_s);
        // 5 + 0.4 reaches exactly 5.4, and taking the last of the stock is allowed.
        cart.addProductWithQuantity(fivePointFour, 0.4);
        QCOMPARE(cart.items().at(1).quantity, 5.4);
        // A package of 12 takes the whole stock of 12 in base units.
        cart.addProduct(dozen);
        QCOMPARE(cart.items().size(), 3);
        // Adding by serial number makes a line of its own but is held to the same stock, already
        // used up by the package.
        cart.addProductWithSerialNumbers(dozen, { u"SN"_s }, 1);
        QCOMPARE(cart.items().size(), 3);
        // The four refusals were product 1, product 2 and product 3 twice. The adds that passed
        // showed nothing.
        QCOMPARE(shown.size(), 4);

        // This has the id of the product whose stock is used up, but services are not held to
        // stock, so it merges into that line and makes 6.
        Product service = product(1, 10);
        service.productType = Product::kService;
        cart.addProduct(service);
        QCOMPARE(cart.items().first().quantity, 6.0);
        cart.addProduct(product(8, 10)); // not in the stock cache
        QCOMPARE(cart.items().size(), 4);
        {
            // The inner block destroys this screen while the stock provider lives on, so the
            // change in behaviour afterwards comes from the screen alone.
            QObject otherScreen;
            cart.setUiContext(CartUiContext { &otherScreen, &stock, {}, {} });
        }
        cart.addProduct(dozen); // the screen that lent the context is gone
        // Without a living screen the stock check does not apply, and the product refused twice
        // before now gets its plain line.
        QCOMPARE(cart.items().size(), 5);
        QCOMPARE(shown.size(), 4);
    }

    void hintsNeedTheScreensContext()
    {
        Promotion buyTwo;
        buyTwo.id = 10;
        buyTwo.promotionType = 3;
        // Buying two of product 1 takes 100 percent off a further piece of the same product, which
        // makes the third one free.
        buyTwo.jsonPromoText = QJsonObject { { u"condition_product_id"_s, 1 }, { u"condition_qty"_s, 2 },
            { u"action_product_id"_s, 1 }, { u"discount_type"_s, u"percent"_s }, { u"discount_amount"_s, 100 } };
        // A day on either side keeps the promotion running whatever the time of the test.
        buyTwo.startDate = QDateTime::currentDateTime().addDays(-1);
        buyTwo.endDate = QDateTime::currentDateTime().addDays(1);
        buyTwo.createdAt = buyTwo.startDate;
        // The cart reads its promotions from the store, so the list must be saved before the
        // calculation.
        StorageService::saveList(StorageService::Family::Promotions, QJsonArray { buyTwo.toJson() });
        CartProvider cart;
        QSignalSpy hints(&cart, &CartProvider::promotionHints);
        cart.addProductWithQuantity(product(1, 15), 2); // one short of the free piece
        QVERIFY(runVoid(cart.recalculateCartImmediate()).value);
        // The same cart gives a hint below, so nothing but the absent context keeps it quiet here.
        QVERIFY(!cart.errorMessage());

        // Held by pointer so that the test can destroy the screen at a chosen moment.
        auto screen = std::make_unique<QObject>();
        QStringList shown;
        // The stock provider may be null, since hints do not use it.
        cart.setUiContext(CartUiContext { screen.get(), nullptr, {}, [&shown](const QString &text, int durationMs) {
                                             shown.append(text + u'/' + QString::number(durationMs));
                                         } });
        QVERIFY(runVoid(cart.recalculateCartImmediate()).value);
        // The hint's text is already in errorMessage() when the calculation ends. The signal and
        // the callback follow from the event loop, so they have to be waited for.
        const QString hint = cart.errorMessage().value_or(QString());
        QVERIFY2(hint.startsWith(u"💡"_s), qPrintable(hint));
        QTRY_COMPARE_WITH_TIMEOUT(hints.size(), 1, testsupport::kWaitLimitMs);
        QCOMPARE(hints.first().first().toString(), hint);
        QCOMPARE(shown, QStringList { hint + u"/5000"_s });

        // The screen closes before the frame: nothing is shown.
        QVERIFY(runVoid(cart.recalculateCartImmediate()).value);
        // The screen must go before the event loop runs again, or the waiting hint would still
        // find it and be shown.
        screen.reset();
        bool frameRan = false; // zero-time callbacks run in order: the hint's would come first
        QTimer::singleShot(0, this, [&frameRan] { frameRan = true; });
        QTRY_VERIFY_WITH_TIMEOUT(frameRan, testsupport::kWaitLimitMs);
        QCOMPARE(hints.size(), 1);
        QCOMPARE(shown.size(), 1);
    }

    void paymentMethodsFromTheStoreOrTheServer()
    {
        // The age of a stored list is measured on this clock, so a day can pass without waiting.
        core::TestClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        QVERIFY(!run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
        // The id 40 and a list of one tell the stored methods from the server's three.
        PaymentMethod kept;
        kept.id = 40;
        kept.name = u"บัตรเครดิต"_s;

        // A fresh empty list and a stale one are both replaced by the server's.
        StorageService::saveList(StorageService::Family::PaymentMethods, QList<PaymentMethod> {});
        CartProvider cart;
        QSignalSpy changes(&cart, &CartProvider::changed);
        QVERIFY(runVoid(cart.loadPaymentMethods()).value);
        QCOMPARE(cart.paymentMethods().size(), 3);
        QCOMPARE(cart.paymentMethods().first().name, u"เงินสด"_s);
        StorageService::saveList(StorageService::Family::PaymentMethods, QList<PaymentMethod> { kept });
        clock.advanceSecs(24 * 3600);
        QVERIFY(runVoid(cart.loadPaymentMethods()).value);
        QCOMPARE(cart.paymentMethods().size(), 3);
        // The server's answer is also written to the store, replacing the stale entry.
        QCOMPARE(StorageService::loadList<PaymentMethod>(StorageService::Family::PaymentMethods).size(), 3);
        QVERIFY(!cart.errorMessage());
        QVERIFY(changes.size() >= 2);

        // A fresh stored list is taken without asking the server.
        StorageService::saveList(StorageService::Family::PaymentMethods, QList<PaymentMethod> { kept });
        // With the server stopped, a load that asked it would leave an error message, so the empty
        // one below proves that the store was enough.
        shop.stop();
        QVERIFY(runVoid(cart.loadPaymentMethods()).value);
        QCOMPARE(cart.paymentMethods().size(), 1);
        QVERIFY(!cart.errorMessage());

        // Stale, and the server gone: the stored list stays, with the failure told.
        clock.advanceSecs(24 * 3600);
        // A new cart holds no methods in memory, so the one it ends up with must come from the
        // store.
        CartProvider fresh;
        // The load still completes when the server cannot be reached. The failure is told through
        // errorMessage().
        QVERIFY(runVoid(fresh.loadPaymentMethods()).value);
        QVERIFY(fresh.errorMessage().value_or(QString()).startsWith(u"Failed to load payment methods: "_s));
        QCOMPARE(fresh.paymentMethods().size(), 1);
        QCOMPARE(fresh.paymentMethods().first().id, 40);
    }
};

// This starts an application object without a display. The timers and queued calls in these tests
// need its event loop.
QTEST_GUILESS_MAIN(TestCartLines)
#include "tst_cart_lines.moc"
