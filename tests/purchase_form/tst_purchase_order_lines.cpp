// The purchase order form's line dialogs without a window: the line editor's packaging arithmetic
// (a pack's price and count turned into base units and a cost per piece, a rounded pack count
// never multiplied back, switching units), what the product picker offers and takes, and the
// new-product dialog's fields, rules and record; the form's line cards and the product a scanned
// code names.
#include "providers/purchasing/purchase_order_form_state.h"
#include "providers/purchasing/purchase_order_line_state.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Line = PurchaseOrderItem;
using Saved = PurchaseOrderLineEdit::Saved;

namespace {

// Each unit belongs to product 1, the same id plainLine() gives its line, so units and lines in
// these tests describe one product.
ProductPackaging unit(qint64 id, const QString &name, double perPackage, double price = 0)
{
    ProductPackaging packaging;
    packaging.id = id;
    packaging.productId = 1;
    packaging.name = name;
    packaging.quantityPerPackage = perPackage;
    packaging.pricePerPackage = price;
    return packaging;
}

// The water's units: a pack of 12 (id 7), a box of 48 (id 8), and a broken unit of 0 per package.
QList<ProductPackaging> waterUnits()
{
    // The pack prices of 110 and 400 differ on purpose from what the rows expect: a line bought at
    // 120 per pack must keep showing 120, and a price worked out for the box must come from the
    // cost per piece, not from the 400 here.
    return { unit(7, u"แพ็ค 12"_s, 12, 110), unit(8, u"ลัง 48"_s, 48, 400), unit(9, u"เสีย"_s, 0) };
}

// The cost is per piece, or per kg when weighed. The packaging fields stay unset, which makes this
// a line in the base unit.
Line plainLine(double quantity, double cost, bool weighed = false)
{
    Line line;
    line.productId = 1;
    line.productName = u"น้ำดื่ม"_s;
    line.isWeight = weighed;
    line.quantity = quantity;
    line.unitPrice = cost;
    return line;
}

// The quantity is in pieces, not packs, and the unit price is worked out from the pack: 120 for 12
// gives 10 a piece. perPackage must not be 0. Only the unit's name, price and size are set, no
// unit id.
Line packedLine(double quantity, const QString &name, double price, double perPackage)
{
    Line line = plainLine(quantity, price / perPackage);
    line.packagingName = name;
    line.pricePerPackage = price;
    line.quantityPerPackage = perPackage;
    return line;
}

// The barcode stays unset here; tests that look up by code fill it in themselves.
Product product(qint64 id, const QString &name, qint64 type, bool active = true)
{
    Product p;
    p.id = id;
    p.name = name;
    p.productType = type;
    p.isActive = active;
    return p;
}

} // namespace

// Slots ending in _data build the rows, and the slot of the same name without the suffix runs once
// per row, so a new case needs only a new row.
class TstPurchaseOrderLines final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Steps: "q:<typed quantity>", "p:<typed price>", "u:<unit id>" or "u:-" for the base unit.
    void lineEditor_data()
    {
        // QFETCH and QTEST find these columns by name and type, so both sides must change
        // together. A Saved value reads: quantity in pieces, cost per piece, unit name, price per
        // pack, pieces per pack. An empty optional means save() refuses.
        QTest::addColumn<Line>("line");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("quantityText");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<std::optional<Saved>>("saved");

        // The unit is chosen before anything is typed, so both typed values count in packs: 2 x 12
        // = 24 pieces and 120 / 12 = 10 a piece. The line's own 1 piece at 8 is replaced.
        QTest::newRow("two packs of 12 at 120")
            << plainLine(1, 8) << QStringList { u"u:7"_s, u"q:2"_s, u"p:120"_s } << u"2"_s << u"120"_s
            << std::optional<Saved>(Saved { 24, 10, u"แพ็ค 12"_s, 120, 12 });
        // 24 / 12 opens as 2.00 packs, and the price is the line's 120, not the 110 listed for
        // that unit today.
        QTest::newRow("a packed line opens in its pack")
            << packedLine(24, u"แพ็ค 12"_s, 120, 12) << QStringList {} << u"2.00"_s << u"120.0"_s
            << std::optional<Saved>(Saved { 24, 10, u"แพ็ค 12"_s, 120, 12 });
        // 15.996 / 12 = 1.333, shown as 1.33. Multiplying the shown text back would save 15.96 and
        // lose stock merely by opening and saving the line.
        QTest::newRow("1.333 packs saved untouched stay 15.996")
            << packedLine(15.996, u"แพ็ค 12"_s, 120, 12) << QStringList {} << u"1.33"_s << u"120.0"_s
            << std::optional<Saved>(Saved { 15.996, 10, u"แพ็ค 12"_s, 120, 12 });
        // The box in between would show 15.996 / 48, about 0.33; going on from that rounded text
        // would shift the quantity, so each switch has to start from the pieces. The price text
        // also returns to 120.0 as on opening, not to the two-decimal form a worked-out price
        // gets, such as 384.00.
        QTest::newRow("switched between units untouched keeps its base")
            << packedLine(15.996, u"แพ็ค 12"_s, 120, 12) << QStringList { u"u:8"_s, u"u:7"_s } << u"1.33"_s << u"120.0"_s
            << std::optional<Saved>(Saved { 15.996, 10, u"แพ็ค 12"_s, 120, 12 });
        // Once a count is typed the saved pieces no longer apply: 1.5 x 12 = 18. The untouched
        // price stays.
        QTest::newRow("typed pack count counts in its pack")
            << packedLine(15.996, u"แพ็ค 12"_s, 120, 12) << QStringList { u"q:1.5"_s } << u"1.5"_s << u"120.0"_s
            << std::optional<Saved>(Saved { 18, 10, u"แพ็ค 12"_s, 120, 12 });
        // The 5 packs typed would be 60 pieces, yet the base unit goes back to the line's 24. Its
        // cost is the 8 passed to setPackagings(), not the line's 10, and the unit's name, price
        // and size are cleared.
        QTest::newRow("base unit: catalogue cost and the saved quantity, whatever was typed")
            << packedLine(24, u"แพ็ค 12"_s, 120, 12) << QStringList { u"q:5"_s, u"u:-"_s } << u"24"_s << u"8.00"_s
            << std::optional<Saved>(Saved { 24, 8, QString(), 0, 0 });
        // Here the count typed in pieces does carry over: 24 / 48 = 0.50 box. The price follows
        // the cost per piece, 8 x 48 = 384.
        QTest::newRow("24 typed, then a pack of 12, then a box of 48")
            << plainLine(1, 8) << QStringList { u"q:24"_s, u"u:7"_s, u"u:8"_s } << u"0.50"_s << u"384.00"_s
            << std::optional<Saved>(Saved { 24, 8, u"ลัง 48"_s, 384, 48 });
        // The shown count is cut, not rounded: 15.996 reads 15, not 16. Saving takes the exact
        // value as long as nothing is typed.
        QTest::newRow("a plain fraction shown whole is saved exact")
            << plainLine(15.996, 10) << QStringList {} << u"15"_s << u"10.0"_s
            << std::optional<Saved>(Saved { 15.996, 10, QString(), 0, 0 });
        // Typed text stays as typed and is not padded to 1.500.
        QTest::newRow("a weighed line shows three decimals")
            << plainLine(1.25, 80, true) << QStringList { u"q:1.5"_s } << u"1.5"_s << u"80.0"_s
            << std::optional<Saved>(Saved { 1.5, 80, QString(), 0, 0 });
        // A price per package would otherwise be taken as the cost of one piece.
        QTest::newRow("a unit the product lost is shown and saved in pieces") << packedLine(24, u"แพ็ค 6"_s, 60,
            6) << QStringList {} << u"24"_s << u"10.0"_s << std::optional<Saved>(Saved { 24, 10, QString(), 0, 0 });
        // The refused text stays in the field, so the user can correct it.
        QTest::newRow("quantity 0 is refused")
            << plainLine(3, 8) << QStringList { u"q:0"_s } << u"0"_s << u"8.0"_s << std::optional<Saved>();
        QTest::newRow("a price that is no number is refused")
            << plainLine(3, 8) << QStringList { u"p:abc"_s } << u"3"_s << u"abc"_s << std::optional<Saved>();
        // The line is not weighed, yet a typed fraction is kept up to three decimals; only the
        // opening text is cut to whole pieces.
        QTest::newRow("digits beyond three decimals are dropped")
            << plainLine(3, 8) << QStringList { u"q:2.12345"_s } << u"2.123"_s << u"8.0"_s
            << std::optional<Saved>(Saved { 2.123, 8, QString(), 0, 0 });
    }
    void lineEditor()
    {
        QFETCH(Line, line);
        QFETCH(QStringList, steps);
        PurchaseOrderLineEdit edit(line);
        // This comes before the steps because the "u:" ids are looked up among these units. The
        // second argument is the cost the base unit falls back to.
        edit.setPackagings(waterUnits(), 8);
        QCOMPARE(edit.packagings().size(), 2); // the unit of 0 per package is not offered
        for (const QString &step : std::as_const(steps)) {
            const QString value = step.mid(2);
            if (step.startsWith(u"q:"))
                edit.typeQuantity(value);
            else if (step.startsWith(u"p:"))
                edit.typePrice(value);
            else
                edit.choose(value == u"-" ? std::nullopt : std::optional<qint64>(value.toLongLong()));
        }
        QTEST(edit.quantityText(), "quantityText");
        QTEST(edit.priceText(), "priceText");
        QTEST(edit.save(), "saved");
    }

    void lineEditorTexts()
    {
        PurchaseOrderLineEdit edit(packedLine(24, u"แพ็ค 12"_s, 120, 12));
        edit.setPackagings(waterUnits(), 8);
        // The line carries no unit id, so the editor finds unit 7 from what the line stores. Price
        // cannot be the key: the line has 120, the unit 110.
        QCOMPARE(edit.selectedId(), std::optional<qint64>(7));
        QCOMPARE(edit.quantityLabel(), u"จำนวน (แพ็ค 12)"_s);
        QCOMPARE(edit.quantitySuffix(), u"แพ็ค 12"_s);
        QCOMPARE(edit.quantityNote(), u"กรอกจำนวน แพ็ค 12 (จะถูกแปลงเป็นชิ้น)"_s);
        QCOMPARE(edit.priceLabel(), u"ราคาต่อ แพ็ค 12"_s);
        QCOMPARE(edit.priceNote(), u"ราคาต่อ 1 แพ็ค 12"_s);
        edit.choose(std::nullopt);
        QCOMPARE(edit.quantityLabel(), u"จำนวน"_s);
        QCOMPARE(edit.quantitySuffix(), u"ชิ้น"_s);
        QCOMPARE(edit.priceLabel(), u"ราคาต่อหน่วย"_s);
        QVERIFY(edit.quantityNote().isEmpty() && edit.priceNote().isEmpty());
        PurchaseOrderLineEdit weighed(plainLine(1.25, 80, true));
        // With no units at all the line stays in its base unit. A weighed line still has a note
        // there, unlike the line of pieces above.
        weighed.setPackagings({}, 80);
        QCOMPARE(weighed.quantityText(), u"1.250"_s);
        QCOMPARE(weighed.quantitySuffix(), u"kg"_s);
        QCOMPARE(weighed.quantityNote(), u"สินค้าชั่งน้ำหนัก - รองรับทศนิยม 3 ตำแหน่ง"_s);
    }

    void productPicker()
    {
        const QList<Product> catalogue { product(1, u"Water Bottle"_s, Product::kGeneral),
            product(2, u"Delivery"_s, Product::kService), product(3, u"Old Water"_s, Product::kGeneral, false),
            product(4, u"Sugar sack"_s, Product::kRawMaterial), product(5, u"Gift set"_s, Product::kBom) };
        const QList<Product> offered = purchaseorderlines::offeredProducts(catalogue);
        QList<qint64> ids;
        for (const Product &p : offered)
            ids << p.id;
        // The parentheses are needed: without them the macro would split its arguments at the
        // comma inside the braces. Service, inactive and bundle products drop out, and the
        // catalogue order is kept.
        QCOMPARE(ids, (QList<qint64> { 1, 4 }));
        // The search ignores case. "Old Water" would match too, but it was already removed from
        // the offered list.
        QCOMPARE(purchaseorderlines::matching(offered, u"wATER"_s).size(), 1);
        QCOMPARE(purchaseorderlines::matching(offered, QString()).size(), 2);
        QVERIFY(purchaseorderlines::matching(offered, u"Delivery"_s).isEmpty());

        // Pieces lose their fraction without rounding up, weighed goods keep three decimals, and a
        // second decimal point ends the number.
        QCOMPARE(purchaseorderlines::pickerQuantityText(u"12.5"_s, false), u"12"_s);
        QCOMPARE(purchaseorderlines::pickerQuantityText(u"1.2345"_s, true), u"1.234"_s);
        QCOMPARE(purchaseorderlines::pickerQuantityText(u"1.2.3"_s, true), u"1.2"_s);
        const std::optional<purchaseorderlines::Picked> line = purchaseorderlines::picked(u"3"_s, u"12.5"_s);
        QVERIFY(line && line->quantity == 3 && line->unitCost == 12.5);
        QVERIFY(!purchaseorderlines::picked(u"0"_s, u"12.5"_s));
        QVERIFY(!purchaseorderlines::picked(u"3"_s, QString()));
        QVERIFY(!purchaseorderlines::picked(u"3"_s, u"inf"_s));
    }

    void lineCards_data()
    {
        QTest::addColumn<Line>("line");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("packagingChip");
        QTest::addColumn<QString>("quantityChip");
        QTest::addColumn<QString>("packages");
        Line unnamed = plainLine(3, 8);
        unnamed.productId = 42;
        // Without a name the title falls back to the product id.
        unnamed.productName.reset();
        unnamed.total = 24;
        QTest::newRow("plain, no name") << unnamed << u"สินค้า ID: 42"_s << QString() << u"จำนวน: 3 ชิ้น"_s << QString();
        // The card cuts pieces as the editor does, 15.996 to 15, but works out the packs from the
        // exact value: 15.996 / 12 = 1.33.
        QTest::newRow("packed") << packedLine(15.996, u"แพ็ค 12"_s, 120, 12) << u"น้ำดื่ม"_s << u"แพ็ค 12 (12 ชิ้น/แพ็ค)"_s
                                << u"จำนวน: 15 ชิ้น"_s << u"(1.33 แพ็ค 12)"_s;
        Line noCount = packedLine(6, u"แพ็ค 6"_s, 60, 6);
        // With a name but no size there is nothing to divide by: the chip shows 0 and the pack
        // count is left out.
        noCount.quantityPerPackage.reset();
        QTest::newRow("packed without its size")
            << noCount << u"น้ำดื่ม"_s << u"แพ็ค 6 (0 ชิ้น/แพ็ค)"_s << u"จำนวน: 6 ชิ้น"_s << QString();
        QTest::newRow("weighed") << plainLine(1.25, 80, true) << u"น้ำดื่ม"_s << QString() << u"จำนวน: 1.250 kg"_s
                                 << QString();
    }
    void lineCards()
    {
        QFETCH(Line, line);
        QTEST(PurchaseOrderFormState::lineTitle(line), "title");
        QTEST(PurchaseOrderFormState::packagingChip(line), "packagingChip");
        QTEST(PurchaseOrderFormState::quantityChip(line), "quantityChip");
        QTEST(PurchaseOrderFormState::packageCount(line), "packages");
    }

    void scannedCodeNamesAProduct()
    {
        // The service shares its code with the goods and comes first in the list, so a plain first
        // match would return the wrong product. The goods' code also has spaces around it, which
        // the comparison must ignore.
        Product service = product(1, u"Gift wrap"_s, Product::kService);
        service.barcode = u"885001"_s;
        Product goods = product(2, u"Gift box"_s, Product::kGeneral);
        goods.barcode = u" 885001 "_s;
        Product bom = product(3, u"Gift set"_s, Product::kBom);
        bom.barcode = u"885002"_s;
        const QList<Product> catalogue { service, goods, bom };
        QCOMPARE(PurchaseOrderFormState::productForCode(catalogue, u"885001"_s)->id, 2);
        // A bundle can be found by its code although the picker does not offer it.
        QCOMPARE(PurchaseOrderFormState::productForCode(catalogue, u"885002"_s)->id, 3);
        QVERIFY(!PurchaseOrderFormState::productForCode(catalogue, u"885003"_s));
    }

    void newProductFieldsAndRules()
    {
        // With no lookup result only the scanned code and a quantity of 1 are filled in.
        const purchaseorderlines::NewProductFields bare = purchaseorderlines::newProductFields(u"885000"_s, {});
        QCOMPARE(bare.barcode, u"885000"_s);
        QVERIFY(bare.name.isEmpty() && bare.price.isEmpty() && bare.cost.isEmpty() && !bare.categoryId);
        QCOMPARE(bare.quantity, u"1"_s);
        const purchaseorderlines::LookedUp found { u"Green Tea"_s, u"885000"_s, 25.0, 25.0, std::nullopt };
        purchaseorderlines::NewProductFields fields = purchaseorderlines::newProductFields(u"885000"_s, found);
        QCOMPARE(fields.name, u"Green Tea"_s);
        QCOMPARE(fields.price, u"25.0"_s);
        QCOMPARE(fields.cost, u"25.0"_s);

        // Each check returns the message to show, or nullopt when the value passes.
        QCOMPARE(purchaseorderlines::checkNewName(u"  "_s), std::optional<QString>(u"กรุณากรอกชื่อสินค้า"_s));
        QCOMPARE(purchaseorderlines::checkNewPrice(u"0"_s), std::optional<QString>(u"ราคาต้องมากกว่า 0"_s));
        QCOMPARE(purchaseorderlines::checkNewPrice(u"x"_s), std::optional<QString>(u"ราคาต้องมากกว่า 0"_s));
        QCOMPARE(purchaseorderlines::checkNewCost(u""_s), std::optional<QString>(u"ราคาไม่ถูกต้อง"_s));
        QCOMPARE(purchaseorderlines::checkNewCost(u"-1"_s), std::optional<QString>(u"ราคาไม่ถูกต้อง"_s));
        // A cost of 0 is allowed, while a selling price of 0 is not.
        QCOMPARE(purchaseorderlines::checkNewCost(u"0"_s), std::nullopt);
        QCOMPARE(purchaseorderlines::checkNewQuantity(u"0"_s), std::optional<QString>(u"จำนวนต้องมากกว่า 0"_s));
        // The starting quantity must be a whole number, so 1.5 gets the same message as 0.
        QCOMPARE(purchaseorderlines::checkNewQuantity(u"1.5"_s), std::optional<QString>(u"จำนวนต้องมากกว่า 0"_s));
        QCOMPARE(purchaseorderlines::checkNewQuantity(u"6"_s), std::nullopt);

        // The spaces show that the name is trimmed in the record, and the new cost tells it apart
        // from the price of 25.
        fields.name = u" Green Tea "_s;
        fields.cost = u"18.5"_s;
        fields.categoryId = 3;
        // The time is passed in rather than read from the clock, so createdAt can be compared
        // exactly.
        const QDateTime now(QDate(2026, 12, 16), QTime(9, 0));
        const Product made = purchaseorderlines::newProduct(fields, now);
        QCOMPARE(made.id, 0);
        QCOMPARE(made.name, u"Green Tea"_s);
        QCOMPARE(made.barcode, std::optional<QString>(u"885000"_s));
        QCOMPARE(made.price, 25.0);
        QCOMPARE(made.cost, 18.5);
        QCOMPARE(made.categoryId, 3);
        QCOMPARE(made.productType, Product::kGeneral);
        QVERIFY(made.isActive && made.useTax && !made.isWeight && !made.isSerial && !made.hasPackage);
        QCOMPARE(made.createdAt, now);
        // The quantity is converted apart from the product record, for use on the order line.
        QCOMPARE(purchaseorderlines::newProductQuantity(u"6"_s), 6.0);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstPurchaseOrderLines)
#include "tst_purchase_order_lines.moc"
