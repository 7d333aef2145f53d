// The selling screen's decisions without widgets: the line editor's limits and the order its
// saving follows, the totals box's rows, and which tiles the product grid shows with their price
// lines and stock badge.
#include "api_test_support.h"
#include "store_fixture.h"

#include "models/selling/product_group_variants.h"
#include "models/settings/shop_settings.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_line_edit.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/cart_totals_rows.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "screens/selling/product_grid_model.h"
#include "services/storage/storage_service.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QTest>

using namespace Qt::StringLiterals;
using tasktest::run;

namespace {

// Exercises the selling rules directly on the classes behind the screen, with no window. Editing
// tests build a CartLineEdit on a cart line, feed it text as a field would, and read back the
// number it kept; only save() is handed the CartProvider. Grid tests store products as JSON, let a
// ProductProvider load them, and build a ProductGridModel on that provider. The order matters
// there: products are stored before the load and loaded before the model is read. After that the
// model is asked again following each change of search, category or pins.
CartItem line(double quantity, bool weighed = false, std::optional<qint64> type = 1)
{
    // The price of 20 equals the normal price handed to the editors built on this line, so a
    // refused price edit shows up as 20.0.
    CartItem item;
    item.productId = 1;
    item.productName = u"ชาเขียว"_s;
    item.price = 20;
    item.quantity = quantity;
    item.isWeight = weighed;
    item.productType = type;
    return item;
}

// Derives the fields from the id so that expected values can be worked out by hand: product(3,
// ...) costs 30, has barcode "B3" and falls in category 1. Without a group the product stands
// alone; with one it is a variant.
Product product(qint64 id, const QString &name, std::optional<qint64> group = std::nullopt)
{
    Product p;
    p.id = id;
    p.name = name;
    p.barcode = u"B"_s + QString::number(id);
    p.price = 10 * id;
    // Odd ids go to category 1 and even ids to 2. The category check in groupTilesAndVariants
    // needs this: its Mug has id 4, so choosing category 2 leaves the Mug.
    p.categoryId = id % 2 ? 1 : 2;
    p.productGroupId = group;
    // A set date and time, so the stored JSON does not depend on when the test runs.
    p.createdAt = p.updatedAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
    return p;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test, and for a data-driven test around
// each data row, so every case starts with a StoreFixture of its own.
class TstSellingLogic final : public QObject
{
    Q_OBJECT

    std::unique_ptr<storetest::StoreFixture> m_stores;

private Q_SLOTS:
    void init() { m_stores = std::make_unique<storetest::StoreFixture>(); }
    void cleanup()
    {
        // The settings' background refresh may still be under way: it ends here, so that no
        // request is left open when the program ends (Qt's network thread may then keep its parts).
        QVERIFY(testsupport::waitFor(
            [] { return BaseApiService::networkManager().findChildren<QNetworkReply *>().isEmpty(); }));
        // The fixture goes after the wait, when no network reply is left that could still deliver
        // into it.
        m_stores.reset();
    }

    // Values are streamed in the order of the columns, and QFETCH must name the same column with
    // the same type. The first two rows separate the two reasons for decimals: the weighed row has
    // type 1, the hours row is not weighed but has type 2.
    void quantityShownByKind_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("weighed 1.25 kg") << 1.25 << true << 1 << u"1.250"_s;
        QTest::newRow("hours 1.5") << 1.5 << false << 2 << u"1.500"_s;
        QTest::newRow("pieces 3") << 3.0 << false << 1 << u"3"_s;
        QTest::newRow("pieces are never rounded up") << 2.9 << false << 1 << u"2"_s;
    }
    // The cart's label and the editor's opening text are checked against one expected string, so
    // the two cannot drift apart.
    void quantityShownByKind()
    {
        QFETCH(double, quantity);
        QFETCH(bool, weighed);
        QFETCH(int, type);
        QFETCH(QString, shown);
        const CartItem item = line(quantity, weighed, type);
        QCOMPARE(CartLineEdit::quantityLabel(item), shown);
        const CartLineEdit edit(item, 0, {}, 20.0);
        QCOMPARE(edit.quantityText(), shown);
        // Decimals are allowed when either condition holds, which is the same rule that decides
        // between three decimals and none in the text.
        QCOMPARE(edit.decimalMode(), weighed || type == 2);
    }

    // One editor runs through the whole sequence, so each check starts from what the one before
    // left. The setters report nothing when they refuse a value; the refusal shows only in
    // quantity() or price() staying as it was.
    void editsKeepTheirLimits()
    {
        CartLineEdit pieces(line(1), 0, {}, 20.0);
        // A step returns the new text for the field, or nullopt when no step was possible. At 1
        // there is nothing to step down to; from there the quantity goes to 2 and back to 1.
        QCOMPARE(pieces.stepDown(), std::nullopt); // never below 1
        QCOMPARE(pieces.stepUp(), u"2"_s);
        QCOMPARE(pieces.stepDown(), u"1"_s);
        pieces.setQuantityText(u"0"_s);
        QCOMPARE(pieces.quantity(), 1.0);
        pieces.setQuantityText(u"5"_s);
        QCOMPARE(pieces.quantity(), 5.0);
        pieces.setQuantityText(QString()); // an empty field counts as 1
        QCOMPARE(pieces.quantity(), 1.0);
        // A negative price and a text that is no number both leave 20 in place. Zero is accepted
        // below, so a line can be free although its quantity cannot be 0.
        pieces.setPriceText(u"-3"_s);
        QCOMPARE(pieces.price(), 20.0);
        pieces.setPriceText(u"abc"_s);
        QCOMPARE(pieces.price(), 20.0);
        pieces.setPriceText(u"0"_s);
        QCOMPARE(pieces.price(), 0.0);

        // For a weighed line zero is refused too, but the fallback is visible here: 1.25 stays and
        // is not replaced by 1.
        CartLineEdit kilos(line(1.25, true), 0, {}, 20.0);
        kilos.setQuantityText(u"0.000"_s);
        QCOMPARE(kilos.quantity(), 1.25);
        kilos.setQuantityText(u"1.5"_s);
        QCOMPARE(kilos.quantity(), 1.5);
        // A number typed as far as its decimal point already counts, as 1, replacing the 1.5
        // before it.
        kilos.setQuantityText(u"1."_s);
        QCOMPARE(kilos.quantity(), 1.0);
    }

    // Past the largest quantity or price the previous value stays, as for any value out of range
    // (a scan typed into the field once made a bill of about 3 × 10^25 baht).
    void editsKeepTheirUpperBounds_data()
    {
        // The kept columns hold the typed value where it is accepted, and the starting 4 or 20
        // where it is refused.
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("keptQuantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("keptPrice");
        // Both bounds are inclusive: 99999 and 1,000,000,000 are taken as typed.
        QTest::newRow("at the bounds") << false << u"99999"_s << 99999.0 << u"1000000000"_s << 1e9;
        // The smallest steps over the bounds: one piece more, and 0.01 more on the price.
        QTest::newRow("past the bounds") << false << u"100000"_s << 4.0 << u"1000000000.01"_s << 20.0;
        QTest::newRow("a scanned code") << false << u"8851000984638"_s << 4.0 << u"8851000984638"_s << 20.0;
        // Weighed lines share the bound of 99999, and here 0.001 more is already too much. The
        // price of 5 lies within its limits, so it changes even when the quantity beside it is
        // refused.
        QTest::newRow("kilograms at the bound") << true << u"99999.000"_s << 99999.0 << u"5"_s << 5.0;
        QTest::newRow("kilograms past the bound") << true << u"99999.001"_s << 4.0 << u"5"_s << 5.0;
    }
    void editsKeepTheirUpperBounds()
    {
        QFETCH(bool, weighed);
        QFETCH(QString, quantity);
        QFETCH(double, keptQuantity);
        QFETCH(QString, price);
        QFETCH(double, keptPrice);
        // Starting at 4 keeps the outcomes apart: a refused 100000 must leave 4, neither the 1 of
        // an empty field nor a value cut down to 99999.
        CartLineEdit edit(line(4, weighed), 0, {}, 20.0);
        edit.setQuantityText(quantity);
        edit.setPriceText(price);
        QCOMPARE(edit.quantity(), keptQuantity);
        QCOMPARE(edit.price(), keptPrice);
    }

    // The upper counterpart of stepping down at 1: 99998 goes to 99999, and the next step returns
    // nullopt and leaves the quantity alone.
    void theStepperStopsAtTheLargestQuantity()
    {
        CartLineEdit edit(line(99998), 0, {}, 20.0);
        QCOMPARE(edit.stepUp(), u"99999"_s);
        QCOMPARE(edit.stepUp(), std::nullopt);
        QCOMPARE(edit.quantity(), 99999.0);
    }

    // One cart line passes through four saves. Each editor is built anew from the cart's line, so
    // it opens on what the previous save left there.
    void savingFollowsItsOrder()
    {
        CartProvider cart;
        cart.addItem(1, u"ชาเขียว"_s, true, 20);
        cart.updateItemQuantityAt(0, 2);
        // Price 20 with an original price of 25 and a price list id makes this a line with a
        // special price, the state that the unit and price changes below must clear.
        cart.items()[0].appliedPricelistId = 2;
        cart.items()[0].originalPrice = 25;
        const QList<CartLineEdit::UnitOption> units { { 7, u"แพ็ค"_s, 120, 6 } };

        // A unit, then a price back to the normal one: the line leaves its special price.
        CartLineEdit edit(cart.items().at(0), 0, units, 25.0);
        // chooseUnit() returns the text for the price field. Id 7 gives the unit's price of 120;
        // id 0, used further down, stands for no packaging and gives the 25 passed to the
        // constructor, not the line's former 20.
        QCOMPARE(edit.chooseUnit(7), u"120.00"_s);
        // Collects what save() reports through its callback. It must stay empty both for the
        // change of unit here and for the serial numbers at the end.
        QList<double> quantities;
        edit.save(cart, [&quantities](double q) { quantities << q; });
        QVERIFY(quantities.isEmpty());
        QCOMPARE(cart.items().at(0).packagingId, 7);
        QCOMPARE(cart.items().at(0).price, 120.0);
        CartLineEdit back(cart.items().at(0), 0, units, 25.0);
        QCOMPARE(back.chooseUnit(0), u"25.00"_s);
        back.save(cart, {});
        QCOMPARE(cart.items().at(0).packagingId, 0);
        QCOMPARE(cart.items().at(0).price, 25.0);
        QVERIFY(!cart.items().at(0).isSpecialPrice());

        // Notes: A then B is stored "A, B" and read back as both.
        CartLineEdit notes(cart.items().at(0), 0, {}, 25.0);
        notes.toggleNote(u"A"_s);
        notes.toggleNote(u"B"_s);
        // Only spaces are refused. " A " is trimmed and returns true although the list does not
        // grow, so the result says that the text was usable, not that a note was added.
        QVERIFY(!notes.addTypedNote(u"   "_s));
        QVERIFY(notes.addTypedNote(u" A "_s)); // already chosen: not twice
        notes.save(cart, {});
        QCOMPARE(cart.items().at(0).orderNote, u"A, B"_s);
        QCOMPARE(CartLineEdit(cart.items().at(0), 0, {}, 25.0).notes(), QStringList({ u"A"_s, u"B"_s }));

        // Serial numbers changed with the price: only the serial numbers are applied.
        cart.items()[0].isSerial = true;
        // Two serial numbers match the quantity of 2 set at the start of the test.
        cart.items()[0].serialNumbers = { u"S1"_s, u"S2"_s };
        CartLineEdit serials(cart.items().at(0), 0, {}, 25.0);
        // The returned text is the quantity that follows from the serial numbers: one left of two
        // gives "1".
        QCOMPARE(serials.setSerialNumbers({ u"S1"_s }), u"1"_s);
        serials.setPriceText(u"99"_s);
        // Both changes are pending here, and the serial numbers win: the cart's price stays 25,
        // not 99, and the callback is not called although the count went from 2 to 1.
        serials.save(cart, [&quantities](double q) { quantities << q; });
        QCOMPARE(cart.items().at(0).serialNumbers, QStringList { u"S1"_s });
        QCOMPARE(cart.items().at(0).price, 25.0);
        QVERIFY(quantities.isEmpty());
    }

    // The editor's second argument is the line's index in the cart. The product id could not tell
    // these lines apart, since both hold product 8.
    void aSerialEditLandsOnItsOwnLine()
    {
        // Two lines of one serial product (1 and 2 units): editing the second leaves the first.
        CartProvider cart;
        Product phone;
        phone.id = 8;
        phone.name = u"โทรศัพท์"_s;
        phone.price = 100;
        phone.isSerial = true;
        cart.addProductWithSerialNumbers(phone, { u"A1"_s }, 1);
        // The quantity passed along equals the number of serial numbers, 2 for this line.
        cart.addProductWithSerialNumbers(phone, { u"B1"_s, u"B2"_s }, 2);
        CartLineEdit second(cart.items().at(1), 1, {}, 100.0);
        // B2 is swapped for B3, so the list changes while the count, and with it the quantity,
        // stays 2.
        second.setSerialNumbers({ u"B1"_s, u"B3"_s });
        second.save(cart, {});
        QCOMPARE(cart.items().at(0).serialNumbers, QStringList { u"A1"_s });
        QCOMPARE(cart.items().at(0).quantity, 1.0);
        QCOMPARE(cart.items().at(1).serialNumbers, QStringList({ u"B1"_s, u"B3"_s }));
        QCOMPARE(cart.items().at(1).quantity, 2.0);
    }

    void totalsRows()
    {
        CartProvider cart;
        // Flattens each row into "label suffix=amount" text and reads the cart at every call, so
        // it is called again after the cart has changed.
        auto labels = [&cart](double vat) {
            QStringList out;
            for (const CartTotalsRow &r : CartTotalsRows::rows(cart, vat, 1))
                out << r.label + r.suffix + u'=' + r.amount;
            return out;
        };
        // An empty cart has the total row alone, with no subtotal or tax.
        QCOMPARE(labels(7), QStringList { u"total=฿0.00"_s });
        QCOMPARE(CartTotalsRows::checkoutLabel(u"ชำระเงิน"_s, 0), u"ชำระเงิน (0)"_s);
        // Three products of two pieces each: the checkout label must count the 3 lines, not the 6
        // pieces.
        for (int i = 1; i <= 3; ++i) {
            cart.addItem(i, u"x"_s, true, 10);
            cart.updateItemQuantityAt(i - 1, 2);
        }
        QCOMPARE(CartTotalsRows::checkoutLabel(u"ชำระเงิน"_s, cart.items().size()), u"ชำระเงิน (3)"_s);
        // The calculation runs to its end before the totals are read.
        run(cart.recalculateCartImmediate(false));
        QVERIFY(cart.hasVatItems());
        // A rate of 7.5 is shown as "8%", a whole number. The expected subtotal and total come
        // from the cart itself, so this checks the rows' order, labels and format rather than the
        // sums.
        const QStringList rows = labels(7.5);
        QCOMPARE(rows.first(), u"subtotal=฿"_s + numfmt::formatFixed(cart.subtotal(), 2));
        QVERIFY2(rows.at(1).startsWith(u"tax (8%)="_s), qPrintable(rows.join(u", ")));
        QCOMPARE(rows.last(), u"total=฿"_s + numfmt::formatFixed(cart.grandTotal(), 2));
    }

    // The same four products are seen through no filter, a search, and pins. The model is never
    // told of a change; it follows the provider it was built on.
    void gridShowsTheModesTiles()
    {
        QJsonArray rows;
        for (const Product &p : { product(1, u"Blue Tea"_s), product(2, u"Green Tea"_s), product(3, u"Shirt L"_s, 9),
                 product(4, u"Raw"_s) }) {
            QJsonObject o = p.toJson();
            // product() leaves the product type alone, so the raw material's type is written into
            // its JSON.
            if (p.id == 4)
                o[u"product_type"_s] = 5;
            rows.append(o);
        }
        StorageService::saveProducts(rows);
        ProductProvider products;
        run(products.loadProducts());
        ProductGridModel model(products);
        // Reads the tiles from the model at each call, in the order the grid has them.
        auto names = [&model] {
            QStringList out;
            for (int i = 0; i < model.rowCount(); ++i)
                out << model.productAt(i).name;
            return out;
        };
        QCOMPARE(names(), QStringList({ u"Blue Tea"_s, u"Green Tea"_s })); // no variant, no raw material
        products.setSearchQuery(u"shirt"_s);
        QVERIFY(names().isEmpty()); // a variant only through its group
        QCOMPARE(model.emptyText(), u"No products found"_s);

        ProductPin raw;
        raw.productId = 4;
        ProductPin variant;
        variant.productId = 3;
        ProductPin missing;
        missing.productId = 99;
        products.setSearchQuery(QString());
        // An empty list of pins is still the favourites view and has a text of its own. Pins that
        // match no product, as in the next step, give a different one.
        products.setFavoriteFilter({});
        QCOMPARE(model.emptyText(), u"ยังไม่มีสินค้าโปรด"_s);
        products.setFavoriteFilter({ missing });
        QCOMPARE(model.emptyText(), u"ไม่พบสินค้าที่ปักหมุด"_s);
        // The tiles follow the order of the pins, not of the catalogue, where product 3 comes
        // before 4. The pin for product 99 is skipped without leaving a gap.
        products.setFavoriteFilter({ raw, missing, variant });
        QCOMPARE(names(), QStringList({ u"Raw"_s, u"Shirt L"_s })); // pinned: shown whatever they are
        // The pins are still set, yet neither tea is pinned: a search looks through the catalogue.
        products.setSearchQuery(u"tea"_s);
        QCOMPARE(names(), QStringList({ u"Blue Tea"_s, u"Green Tea"_s }));
        products.setSearchQuery(u"zzz"_s);
        QCOMPARE(model.emptyText(), u"ไม่พบสินค้าที่ค้นหา"_s);
    }

    // A catalogue large enough for the rest of the tiles to come from a worker: its search, made
    // through the catalogue's search form, shows what comparing every name and barcode shows.
    void largeGridSearchShowsWhatEveryNameShows()
    {
        QJsonArray rows;
        // Every third name is in capitals, so the search must ignore letter case. The names that
        // hold "tea 1" are those whose number starts with 1: 1 + 10 + 100 + 1000 = 1111 of 3000.
        for (int i = 1; i <= 3000; ++i)
            rows.append(product(i, (i % 3 ? u"Tea "_s : u"GREEN TEA "_s) + QString::number(i)).toJson());
        StorageService::saveProducts(rows);
        ProductProvider products;
        run(products.loadProducts());
        ProductGridModel model(products);
        products.setSearchQuery(u"tea 1"_s);
        // The plain filter over the loaded products is the measure for the model's result.
        const QList<Product> expected = ProductProvider::filterProducts(products.products(), products.filter());
        QVERIFY(expected.size() > 200);
        // Waits for the full count, because the later tiles arrive after the search is set. Only
        // then are the ids compared, one by one, which also checks the order.
        QTRY_COMPARE(model.rowCount(), int(expected.size()));
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.productAt(i).id, expected.at(i).id);
    }

    void groupTilesAndVariants()
    {
        QJsonArray rows;
        // The first three products belong to group 9 and show through its tile; the Mug has no
        // group.
        for (const Product &p : { product(1, u"Shirt Blue S"_s, 9), product(2, u"Shirt Red L"_s, 9),
                 product(3, u"Shirt Blue L"_s, 9), product(4, u"Mug"_s) })
            rows.append(p.toJson());
        StorageService::saveProducts(rows);
        ProductProvider products;
        run(products.loadProducts());
        const auto group = [](qint64 id, const QString &name, bool generated, qint64 category) {
            ProductGroup g;
            g.id = id;
            g.name = name;
            g.isVariantsGenerated = generated;
            g.categoryId = category;
            g.basePrice = 199.0;
            // Colour lists Blue only, though one of the products is red. The choice of "Red" at
            // the end still finds it, since variants() compares with product names and not with
            // these values.
            g.attributes = QList<ProductGroupAttributeInfo> {
                { 1, u"Size"_s, 0, 2,
                    QList<AttributeValueInfo> {
                        { 1, u"S"_s, std::nullopt, std::nullopt }, { 2, u"L"_s, std::nullopt, std::nullopt } } },
                { 2, u"Colour"_s, 1, 1, QList<AttributeValueInfo> { { 3, u"Blue"_s, std::nullopt, std::nullopt } } }
            };
            return g;
        };
        ProductGridModel model(products);
        // Group 8 differs in not being generated, which keeps it out of the grid until it is
        // pinned.
        model.setGroups({ group(9, u"Shirt"_s, true, 3), group(8, u"Draft"_s, false, 3) });
        auto names = [&model] {
            QStringList out;
            for (int i = 0; i < model.rowCount(); ++i)
                out << (model.isGroupAt(i) ? u"group:"_s + model.groupAt(i).name : model.productAt(i).name);
            return out;
        };
        QCOMPARE(names(), QStringList({ u"group:Shirt"_s, u"Mug"_s })); // groups first, no variants alone
        // The group tile's price is the group's own basePrice of 199, not a price of one of its
        // variants.
        QCOMPARE(model.index(0).data(ProductGridModel::PriceTextRole).toString(), u"฿199.00"_s);
        Category other;
        other.id = 2;
        products.setSelectedCategory(other);
        QCOMPARE(names(), QStringList({ u"Mug"_s })); // the group's category is 3
        // Category 2 is still selected, while the group is in category 3.
        products.setSearchQuery(u"shirt"_s); // a search ignores the category
        QCOMPARE(names(), QStringList({ u"group:Shirt"_s }));
        ProductPin pinned;
        pinned.productId = 8;
        // With this type the pin's productId is read as a group id, 8 for the Draft group.
        pinned.type = ProductPin::kGroupType;
        products.setSearchQuery(QString());
        products.setFavoriteFilter({ pinned }); // a pin shows even a group not generated
        QCOMPARE(names(), QStringList({ u"group:Draft"_s }));

        const ProductGroup shirt = group(9, u"Shirt"_s, true, 3);
        QCOMPARE(ProductGroupVariants::attributes(shirt).size(), 2);
        const auto variantNames = [&](const ProductGroupVariants::Choices &choices) {
            QStringList out;
            for (const Product &p : ProductGroupVariants::variants(products.products(), 9, choices))
                out << p.name;
            return out;
        };
        QCOMPARE(variantNames({}).size(), 3);
        // "L" matches any name holding the letter, "Blue" included: the match is on the name.
        QCOMPARE(variantNames({ { u"Size"_s, u"L"_s } }),
            QStringList({ u"Shirt Blue S"_s, u"Shirt Red L"_s, u"Shirt Blue L"_s }));
        // Choices must all match. "S" alone fits all three names through "Shirt"; "Red" then
        // leaves one.
        QCOMPARE(variantNames({ { u"Size"_s, u"S"_s }, { u"Colour"_s, u"Red"_s } }), QStringList({ u"Shirt Red L"_s }));
        // nullopt leaves an attribute open, and "blue" matches "Blue" whatever the letter case.
        QCOMPARE(variantNames({ { u"Size"_s, std::nullopt }, { u"Colour"_s, u"blue"_s } }),
            QStringList({ u"Shirt Blue S"_s, u"Shirt Blue L"_s }));
    }

    void tilePricesAndStockBadge()
    {
        Product tea = product(1, u"Tea"_s);
        ProductPricelistPrice special;
        special.pricelistId = 2;
        special.id = 1;
        special.pricelistName = u"ส่ง"_s;
        special.price = 10; // equal to the price: still a second line
        special.createdAt = special.updatedAt = tea.createdAt;
        tea.pricelistPrices = { special };
        StorageService::saveProducts(QJsonArray { tea.toJson() });
        // The mixed case checks that the setting's value is compared without regard to case.
        StorageService::saveShopSettings({ ShopSettings(1, u"show_pos_stock"_s, QString(), u"EnAbLed"_s) });
        ProductProvider products;
        run(products.loadProducts());
        CartProvider cart;
        SettingsProvider settings;
        run(settings.loadSettings());
        StockQuantityProvider stock;
        // The other grid tests leave these three out; they supply the chosen price list, the badge
        // setting and the stock figures.
        ProductGridModel model(products, &cart, &settings, &stock);
        // The index can be reused because no row is added or removed below, and data() asks the
        // model afresh at each call.
        const QModelIndex first = model.index(0);
        QCOMPARE(first.data(ProductGridModel::PriceTextRole).toString(), u"฿10.00"_s);
        QVERIFY(!first.data(ProductGridModel::SpecialPriceTextRole).isValid());
        cart.setSelectedPricelist(2, u"ส่ง"_s);
        QCOMPARE(first.data(ProductGridModel::SpecialPriceTextRole).toString(), u"฿10.00"_s);
        QVERIFY(!first.data(ProductGridModel::BadgeTextRole).isValid()); // nothing cached for it

        stock.loadStockQuantities({ QJsonObject { { u"product_id"_s, 1 }, { u"current_quantity"_s, 5 } } });
        QCOMPARE(first.data(ProductGridModel::BadgeTextRole).toString(), u"5"_s);
        QCOMPARE(first.data(ProductGridModel::BadgeToneRole).toString(), u"positive"_s);
        cart.addItem(1, u"Tea"_s, true, 10);
        // The line becomes a packaging unit of 6 pieces, so a quantity of 2 takes 12 from stock.
        // The badge shows 5 - 12 = -7, the stock left after this cart.
        cart.updateItemPackagingAt(0, 60, 3, u"แพ็ค"_s, 60, 6);
        cart.updateItemQuantityAt(0, 2);
        QCOMPARE(first.data(ProductGridModel::BadgeTextRole).toString(), u"-7"_s);
        QCOMPARE(first.data(ProductGridModel::BadgeToneRole).toString(), u"negative"_s);
    }
};

// Runs on a QCoreApplication without a GUI, so no widget may be created in these tests. The moc
// file below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstSellingLogic)
#include "tst_selling_logic.moc"
