// The decisions of the pin management screen: which positions the search and the only-filled
// switch let through (an empty position is never found), the grid's columns by width, the
// counter and the empty text, the kind of each card, and what the picker offers and finds.
#include "providers/pins/pin_management_state.h"
#include "providers/pins/product_pin_provider.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/product_provider.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The position doubles as the pin's id. A pin without a name also gets no product id and so counts
// as empty. The product id is kept apart from the position (12 gives 512), so a search that
// matched product ids by mistake would show up: 5 must not find position 12.
ProductPin pinAt(qint64 position, std::optional<QString> name = std::nullopt, qint64 type = ProductPin::kProductType)
{
    ProductPin pin;
    pin.id = position;
    pin.type = type;
    if (name) {
        pin.productId = 500 + position;
        pin.productName = name;
    }
    return pin;
}

// Keeps the order of the pins, so comparing the result checks the order of the filter's output as
// well as its content.
QList<qint64> positionsOf(const QList<ProductPin> &pins)
{
    QList<qint64> positions;
    for (const ProductPin &pin : pins)
        positions << pin.id;
    return positions;
}

// The defaults describe a product the picker offers, general and active, so a call names only what
// should rule a product out.
Product productOf(
    qint64 id, const QString &name, std::optional<QString> barcode, qint64 type = Product::kGeneral, bool active = true)
{
    Product product;
    product.id = id;
    product.name = name;
    product.barcode = std::move(barcode);
    product.productType = type;
    product.isActive = active;
    return product;
}

ProductGroup groupOf(qint64 id, const QString &name, bool generated)
{
    ProductGroup group;
    group.id = id;
    group.name = name;
    group.isVariantsGenerated = generated;
    return group;
}

} // namespace

// Most decisions are tested as static functions on hand-built pins, products and groups, with no
// loading involved. Only the empty text and the counter need a state object, built on providers
// that hold nothing yet.
class TstPinManagementState final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtersFindFilledPositionsByNumberOrName_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("onlyFilled");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("no filter: every position")
            << QString() << false << QList<qint64> { 5, 12, 13, 112, 125, 212, 300 };
        // Filled means having a product id, not a name: position 5 has an id but no name and
        // stays, while 13 has neither and is dropped.
        QTest::newRow("only filled") << QString() << true << QList<qint64> { 5, 12, 112, 125, 212, 300 };
        // 13 is empty, 300 is named "Milk 12oz", 5 has no name at all.
        QTest::newRow("12: numbers and names, never empty")
            << u"12"_s << false << QList<qint64> { 12, 112, 125, 212, 300 };
        QTest::newRow("name ignoring case") << u"COLA"_s << false << QList<qint64> { 12 };
        // Position 5 matches the number but has no name, so a search skips it although the
        // only-filled switch lets it through. Position 125 matches by its digits.
        QTest::newRow("a number needs a name") << u"5"_s << false << QList<qint64> { 125 };
        QTest::newRow("nothing") << u"zzz"_s << true << QList<qint64> {};
    }
    void filtersFindFilledPositionsByNumberOrName()
    {
        QFETCH(QString, search);
        QFETCH(bool, onlyFilled);
        QFETCH(QList<qint64>, shown);
        ProductPin nameless = pinAt(5);
        nameless.productId = 77;
        const QList<ProductPin> pins { nameless, pinAt(12, u"Cola"_s), pinAt(13), pinAt(112, u"Tea"_s),
            pinAt(125, u"Shirts"_s, ProductPin::kGroupType), pinAt(212, u"Water"_s), pinAt(300, u"Milk 12oz"_s) };
        QCOMPARE(positionsOf(PinManagementState::filter(pins, search, onlyFilled)), shown);
    }

    // Each pair of rows sits on both sides of a limit and shows that the limit belongs to the
    // narrower layout: 600 still gives 4 columns, 601 gives 6.
    void columnsFollowTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("600") << 600 << 4;
        QTest::newRow("601") << 601 << 6;
        QTest::newRow("900") << 900 << 6;
        QTest::newRow("901") << 901 << 8;
        QTest::newRow("1200") << 1200 << 8;
        QTest::newRow("1201") << 1201 << 10;
    }
    void columnsFollowTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(PinManagementState::columnsFor(width), columns);
    }

    void cardKindsAndTheUnpinQuestion()
    {
        using Kind = PinManagementState::CardKind;
        ProductPin emptyGroup = pinAt(1);
        emptyGroup.type = ProductPin::kGroupType;
        // Emptiness is decided before the type: a group pin with nothing in it is drawn as an
        // empty card, not as a group.
        QCOMPARE(PinManagementState::kindOf(emptyGroup), Kind::empty);
        QCOMPARE(PinManagementState::kindOf(pinAt(2, u"Shirts"_s, ProductPin::kGroupType)), Kind::group);
        // Type 7 stands for a type that is not the group type; a filled pin of that sort falls
        // back to the product card.
        QCOMPARE(PinManagementState::kindOf(pinAt(3, u"Cola"_s, 7)), Kind::product);
        QCOMPARE(PinManagementState::unpinQuestion(pinAt(12, u"Cola"_s)),
            u"คุณต้องการยกเลิกการปักหมุด \"Cola\" ที่ตำแหน่ง 12 หรือไม่?"_s);
    }

    void emptyTextTellsAFilterFromNothingPinned()
    {
        // The providers are declared before the state that is built on them, so they are destroyed
        // after it.
        ProductPinProvider pins;
        ProductProvider products;
        ProductGroupProvider groups;
        PinManagementState state(pins, products, groups);
        QCOMPARE(state.face(), PinManagementState::Face::empty);
        QCOMPARE(state.counterText(), u"ปัก: 0/300"_s);
        QCOMPARE(state.emptyText(), u"ยังไม่มีการปักหมุดสินค้า"_s);
        state.setOnlyFilled(true);
        QCOMPARE(state.emptyText(), u"ไม่พบข้อมูลที่ค้นหา"_s);
        // The switch goes back off first, so that the search text alone has to bring up the
        // not-found wording.
        state.setOnlyFilled(false);
        state.setSearchText(u"x"_s);
        QCOMPARE(state.emptyText(), u"ไม่พบข้อมูลที่ค้นหา"_s);
    }

    void pickerOffersActiveGeneralGoodsAndGeneratedGroups()
    {
        const QList<Product> catalogue { productOf(1, u"Cola"_s, u"8850000000011"_s),
            productOf(2, u"Cocoa powder"_s, std::nullopt, Product::kRawMaterial),
            productOf(3, u"Old cola"_s, std::nullopt, Product::kGeneral, false),
            productOf(4, u"Iced cocoa"_s, std::nullopt, 4), productOf(5, u"Service"_s, std::nullopt, 2),
            productOf(6, u"Water"_s, u"ABC-12"_s) };
        const QList<ProductGroup> groups { groupOf(1, u"T-shirts"_s, false), groupOf(2, u"Polo shirts"_s, true) };
        const PinManagementState::Offer offer = PinManagementState::offerOf(catalogue, groups);
        QList<qint64> offered;
        for (const Product &product : offer.products)
            offered << product.id;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. Products 2, 4 and 5 fall out by type and 3 because it is inactive.
        QCOMPARE(offered, (QList<qint64> { 1, 6 }));
        QCOMPARE(offer.groups.size(), 1);
        QCOMPARE(offer.groups.constFirst().id, 2);

        // Rows into the offered lists: by name or barcode ignoring case; all for an empty search.
        QCOMPARE(PinManagementState::matchingProducts(offer.products, QString()), (QList<qsizetype> { 0, 1 }));
        // The results are row numbers in the offered list, not product ids: row 0 is product 1 and
        // row 1 is product 6. They hold only for the list that was passed in.
        QCOMPARE(PinManagementState::matchingProducts(offer.products, u"COLA"_s), (QList<qsizetype> { 0 }));
        QCOMPARE(PinManagementState::matchingProducts(offer.products, u"abc"_s), (QList<qsizetype> { 1 }));
        QCOMPARE(PinManagementState::matchingProducts(offer.products, u"0011"_s), (QList<qsizetype> { 0 }));
        QCOMPARE(PinManagementState::matchingProducts(offer.products, u"tea"_s), QList<qsizetype> {});
        // This searches the full group list, not the offer, so row 0 appears although that group
        // is not generated. Matching looks at names only; leaving out such groups is the work of
        // offerOf, which has to run first.
        QCOMPARE(PinManagementState::matchingGroups(groups, u"SHIRT"_s), (QList<qsizetype> { 0, 1 }));
        QCOMPARE(PinManagementState::matchingGroups(groups, u"polo"_s), (QList<qsizetype> { 1 }));
    }
};

// These decisions need no window or picture, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TstPinManagementState)
#include "tst_pin_management_state.moc"
