// The counter's decisions on a scan or a chosen product, without a screen: where a weighing goes,
// a line with serial numbers, the serial lines the checkout still waits for, which dialog a
// chosen product asks for first, and the line a package unit's barcode adds to the cart.
#include "api_test_support.h"
#include "store_fixture.h"

#include "models/products/product.h"
#include "models/products/product_packaging.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/counter_scan_state.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tasktest::run;

namespace {

// The name is built from the id, so product 1 shows up in the view's record as "serial:สินค้า 1"
// or "weight:สินค้า 1", which is the text the expected values spell out.
Product product(qint64 id, double price, bool weighed = false, bool serial = false)
{
    Product p;
    p.id = id;
    p.name = u"สินค้า "_s + QString::number(id);
    p.price = price;
    p.isWeight = weighed;
    p.isSerial = serial;
    return p;
}

// The price is always 30, and isSerial stays at its default; a test that needs a serial line sets
// the flag itself.
CartItem cartLine(qint64 productId, double quantity, qint64 packagingId = 0)
{
    CartItem item;
    item.productId = productId;
    item.productName = u"สินค้า "_s + QString::number(productId);
    item.price = 30;
    item.quantity = quantity;
    item.packagingId = packagingId;
    return item;
}

// A view that records what the counter asked of it and answers the dialogs as told.
class RecordingView final : public CounterScanState::View
{
public:
    void showSuccessMessage(const QString &text) override { asked << u"success:"_s + text; }
    void showWarningMessage(const QString &text) override { asked << u"warning:"_s + text; }
    void showErrorMessage(const QString &text) override { asked << u"error:"_s + text; }
    void showLoadingMessage() override { asked << u"loading"_s; }
    void clearMessages() override { asked << u"clear"_s; }
    // Left out of the record on purpose: a test that compares `asked` sees dialogs and messages
    // only.
    void feedback(ScanFeedback) override { }
    // Answers at once from `serials` without awaiting anything, so the tests can read the cart
    // right after choose() with no event loop running.
    QCoro::Task<std::optional<QStringList>> askSerialNumbers(Product product) override
    {
        asked << u"serial:"_s + product.name;
        co_return serials;
    }
    QCoro::Task<std::optional<double>> askWeight(Product product) override
    {
        asked << u"weight:"_s + product.name;
        co_return weight;
    }
    // Answers as a cancelled dialog whatever the arguments; only the code is recorded.
    QCoro::Task<std::optional<Product>> askNewProduct(
        QString code, std::optional<QString>, std::optional<double>, bool) override
    {
        asked << u"create:"_s + code;
        co_return std::nullopt;
    }

    // Dialogs and messages share this one list in call order, so an unexpected message breaks a
    // comparison just as an unexpected dialog does.
    QStringList asked;
    // Empty optional: the dialog was cancelled. An empty list is a different answer: confirmed,
    // but with no numbers.
    std::optional<QStringList> serials;
    std::optional<double> weight;
};

// A counter over a real cart, with the scale switched on or off.
struct Counter
{
    // The body runs after `state` has been built, so the setting has to reach a state that already
    // holds its reference to the scale. With scaleOn false nothing is saved and the scale keeps
    // its default.
    explicit Counter(bool scaleOn = false)
    {
        if (scaleOn) {
            WeightScaleConfig config;
            config.enabled = true;
            run(scale.saveConfig(config));
        }
    }
    RecordingView view;
    CartProvider cart;
    ProductProvider products;
    WeightScaleProvider scale;
    // Must stay the last member: it is initialised from the four above, so they have to be
    // constructed before it and destroyed after it.
    CounterScanState state { view, cart, products, scale };
};

// The unit always belongs to product 1, so it has to be paired with product(1, ...).
ProductPackaging unit(qint64 id, double price, double perPackage)
{
    ProductPackaging u;
    u.id = id;
    u.productId = 1;
    u.name = u"แพ็ค "_s + QString::number(perPackage);
    u.pricePerPackage = price;
    u.quantityPerPackage = perPackage;
    return u;
}

} // namespace

class TstCounterScanState final : public QObject
{
    Q_OBJECT

    std::unique_ptr<storetest::StoreFixture> m_stores;

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, not just every test function, so a
    // scale switched on in one row does not carry over to a row that expects it off.
    void init() { m_stores = std::make_unique<storetest::StoreFixture>(); }
    void cleanup() { m_stores.reset(); }

    void weighingGoesToTheFirstLineOfItsProduct_data()
    {
        QTest::addColumn<qint64>("lineProduct"); // 0: an empty cart
        QTest::addColumn<qint64>("linePackaging");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("added");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("productQuantity"); // of product 1, all lines
        QTest::newRow("first weighing makes a line") << qint64(0) << qint64(0) << 80.0 << true << 1 << 0.5;
        QTest::newRow("second weighing adds to the line") << qint64(1) << qint64(0) << 80.0 << true << 1 << 1.75;
        // The waiting line has packaging 7 while the weighing has no packaging; it still joins
        // that line, 1.25 + 0.5 = 1.75, and no second line appears.
        QTest::newRow("whatever that line's unit") << qint64(1) << qint64(7) << 80.0 << true << 1 << 1.75;
        QTest::newRow("another product's line stays apart") << qint64(2) << qint64(0) << 80.0 << true << 2 << 0.5;
        QTest::newRow("a new line at a price below 0 is refused")
            << qint64(0) << qint64(0) << -1.0 << false << 0 << 0.0;
        // The price is checked only when a new line would be made. Here the line exists, so -1
        // does not stop the 0.5 from being added.
        QTest::newRow("an existing line takes it whatever the price")
            << qint64(1) << qint64(0) << -1.0 << true << 1 << 1.75;
    }
    void weighingGoesToTheFirstLineOfItsProduct()
    {
        QFETCH(qint64, lineProduct);
        QFETCH(qint64, linePackaging);
        QFETCH(double, price);
        QFETCH(bool, added);
        QFETCH(int, lines);
        QFETCH(double, productQuantity);
        Counter counter;
        // The line goes straight into the list, past the provider's own adding methods, so the
        // starting state depends on nothing but cartLine().
        if (lineProduct != 0)
            counter.cart.items().append(cartLine(lineProduct, 1.25, linePackaging));
        QCOMPARE(counter.state.addWeighing(product(1, price, true), 0.5), added);
        QCOMPARE(counter.cart.items().size(), lines);
        // Only product 1 is summed: in the row with product 2's line the cart holds 1.25 and 0.5,
        // and the result must be 0.5. The line count above tells joined from separate.
        double quantity = 0;
        for (const CartItem &item : counter.cart.items())
            if (item.productId == 1)
                quantity += item.quantity;
        QCOMPARE(quantity, productQuantity);
    }

    void chosenProductAsksItsDialogFirst_data()
    {
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<bool>("scaleOn");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<double>("quantity"); // of the line it made, 0 for none
        QTest::addColumn<int>("serialNumbers");
        // The scale is on here to show that it alone asks for nothing; the product must be weighed
        // as well.
        QTest::newRow("plain product: one unit") << false << false << true << QString() << 1.0 << 0;
        // The quantity follows from the answer: two serial numbers make a line of 2.
        QTest::newRow("serial product: its serial numbers") << false << true << false << u"serial:สินค้า 1"_s << 2.0 << 2;
        QTest::newRow("weighed, scale on: its weight") << true << false << true << u"weight:สินค้า 1"_s << 0.4 << 0;
        QTest::newRow("weighed, scale off: one unit") << true << false << false << QString() << 1.0 << 0;
    }
    void chosenProductAsksItsDialogFirst()
    {
        QFETCH(bool, weighed);
        QFETCH(bool, serial);
        QFETCH(bool, scaleOn);
        QFETCH(QString, asked);
        QFETCH(double, quantity);
        QFETCH(int, serialNumbers);
        Counter counter(scaleOn);
        QCOMPARE(counter.state.isWeightScaleEnabled(), scaleOn);
        // Both answers are ready in every row, so what decides the outcome is which dialog the
        // counter opens, not which answer happens to be there.
        counter.view.serials = QStringList { u"SN-1"_s, u"SN-2"_s };
        counter.view.weight = 0.4;
        counter.state.choose(product(1, 50, weighed, serial));
        // An exact match: an empty string means no dialog and no message, and "serial:..." means
        // that dialog alone.
        QCOMPARE(counter.view.asked.join(u'|'), asked);
        QCOMPARE(counter.cart.items().size(), 1);
        QCOMPARE(counter.cart.items().first().quantity, quantity);
        QCOMPARE(counter.cart.items().first().serialNumbers.size(), serialNumbers);
    }

    void cancelledDialogAddsNothing()
    {
        Counter counter(true);
        // `serials` and `weight` are still unset, so this dialog and the next one count as
        // cancelled.
        counter.state.choose(product(1, 50, false, true));
        counter.state.choose(product(2, 50, true));
        counter.view.weight = 0.0; // a weighing that reads nothing adds nothing
        counter.state.choose(product(3, 50, true));
        counter.view.serials = QStringList {};
        counter.state.choose(product(4, 50, false, true));
        // Four entries prove that each dialog was really opened and that no message was added, so
        // the empty cart comes from the answers.
        QCOMPARE(counter.view.asked.size(), 4);
        QVERIFY(counter.cart.items().isEmpty());
    }

    void serialLinesTheCheckoutWaitsFor_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("serialNumbers");
        QTest::addColumn<QString>("missing");
        QTest::newRow("all typed") << true << 2.0 << 2 << QString();
        QTest::newRow("one short") << true << 2.0 << 1 << u"สินค้า 1\n    ต้องการ 2 serial, มี 1 serial"_s;
        // Too many numbers hold the checkout up as well as too few; the text gives the needed
        // count first, then the count present.
        QTest::newRow("one too many") << true << 1.0 << 2 << u"สินค้า 1\n    ต้องการ 1 serial, มี 2 serial"_s;
        // 2.9 is cut down to 2, which two numbers satisfy; rounding to 3 would report the line.
        QTest::newRow("the whole part of the quantity counts") << true << 2.9 << 2 << QString();
        QTest::newRow("no serial product") << false << 3.0 << 0 << QString();
    }
    void serialLinesTheCheckoutWaitsFor()
    {
        QFETCH(bool, serial);
        QFETCH(double, quantity);
        QFETCH(int, serialNumbers);
        QFETCH(QString, missing);
        CartItem item = cartLine(1, quantity);
        item.isSerial = serial;
        for (int i = 0; i < serialNumbers; ++i)
            item.serialNumbers << u"SN-"_s + QString::number(i);
        // A static call on a plain list, so no Counter is needed. No incomplete line gives an
        // empty list, which joins to an empty string.
        QCOMPARE(CounterScanState::incompleteSerialLines({ item }).join(u'|'), missing);
    }

    void packageUnitMakesItsOwnLine()
    {
        Counter counter;
        CartProvider &cart = counter.cart;
        // The list is selected before anything is added, since the lines below are expected to
        // carry its id.
        cart.setSelectedPricelist(2, u"ขายส่ง"_s);
        Product p = product(1, 12);
        ProductPricelistPrice listed;
        listed.pricelistId = 2;
        listed.price = 10;
        p.pricelistPrices.append(listed);

        QVERIFY(cart.addPackageUnit(p, unit(7, 130, 12)));
        QCOMPARE(cart.items().size(), 1);
        // A copy, so these checks look at the line as it was after the first add.
        const CartItem pack = cart.items().first();
        QCOMPARE(pack.price, 130.0); // the unit's own price, which no price list changes
        QCOMPARE(pack.quantity, 1.0);
        QCOMPARE(pack.packagingId, qint64(7));
        QCOMPARE(pack.quantityPerPackage, 12.0);
        // The product's own price of 12, neither the unit's 130 nor the listed 10.
        QCOMPARE(pack.originalPrice, std::optional<double>(12.0));
        QCOMPARE(pack.appliedPricelistId, std::optional<qint64>(2));
        QCOMPARE(pack.pricelistName, std::optional<QString>(u"พิเศษ"_s));

        // The same unit again adds one to its line; another unit and a plain unit have their own.
        QVERIFY(cart.addPackageUnit(p, unit(7, 130, 12)));
        QVERIFY(cart.addPackageUnit(p, unit(8, 60, 6)));
        cart.addProduct(p);
        QCOMPARE(cart.items().size(), 3);
        // Four adds gave three lines, in the order each unit was first added: unit 7 twice, unit
        // 8, then the plain one.
        QCOMPARE(cart.items().at(0).quantity, 2.0);
        QCOMPARE(cart.items().at(1).packagingId, qint64(8));
        QCOMPARE(cart.items().at(2).packagingId, qint64(0));
        // Unlike the package units, the plain unit does take the selected list's price: 10 instead
        // of 12.
        QCOMPARE(cart.items().at(2).price, 10.0);

        // A unit priced below 0 is refused and the cart stays as it was.
        QVERIFY(!cart.addPackageUnit(p, unit(9, -5, 24)));
        QCOMPARE(cart.items().size(), 3);
        QVERIFY(cart.errorMessage().value_or(QString()).contains(u"ราคาสินค้าไม่ถูกต้อง"));

        // Without a price list the line carries no list.
        Counter plain;
        // `p` still has its listed price for list 2; with no list selected in this cart, that
        // price leaves no trace on the line.
        QVERIFY(plain.cart.addPackageUnit(p, unit(7, 130, 12)));
        QCOMPARE(plain.cart.items().first().appliedPricelistId, std::optional<qint64>());
        QCOMPARE(plain.cart.items().first().pricelistName, std::optional<QString>());
    }
};

// Runs on a QCoreApplication without widgets, which works because RecordingView stands in for
// every dialog.
QTEST_GUILESS_MAIN(TstCounterScanState)
#include "tst_counter_scan_state.moc"
