// The sale records' lenient readers and their forms, the held bill's stored form, and the
// device's VAT calculation with the server reply's checks.
#include "core/clock.h"
#include "core/json_reader.h"
#include "models/sales/sale.h"
#include "models/selling/cart_calculation.h"
#include "models/selling/held_bill.h"
#include "models/settings/shop_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Feeds small JSON texts and hand-built cart lines to the sale, held bill and cart records, and
// checks what they read, write and calculate. Slots ending in _data fill a table that Qt Test runs
// through the slot of the same name, one row at a time, with columns fetched by name and type. Bad
// input splits two ways: loose single values fall back to a default, while wrong shapes and the
// stricter records throw core::JsonError. The VAT table turns settings entries into VatSettings
// and compares the rounded summary. The slots share no state, so each one builds its own input.
Q_DECLARE_METATYPE(ShopSettings)
Q_DECLARE_METATYPE(CartItem)

namespace {

// Text that does not parse, or whose root is not an object, comes back as an empty object, so a
// mistyped fixture tests the defaults instead of stopping the test.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Sets only these five members and leaves the rest at their defaults; the checks on which keys a
// form contains depend on that. The product id is 1 for every line.
CartItem line(double price, double quantity, bool useTax)
{
    CartItem item;
    item.productId = 1;
    item.price = price;
    item.quantity = quantity;
    item.useTax = useTax;
    return item;
}

// A null string leaves its entry out of the list, which is how a row says that the shop never
// stored the setting. An empty but non-null string would still be added.
QList<ShopSettings> settings(const QString &rate, const QString &includes)
{
    QList<ShopSettings> list;
    if (!rate.isNull())
        list.append(ShopSettings(1, u"vat_rate"_s, {}, rate));
    if (!includes.isNull())
        list.append(ShopSettings(2, u"price_includes_tax"_s, {}, includes));
    return list;
}

} // namespace

class TestCartRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row names the member to look at and the value it should hold, so one test body serves
    // members of different types.
    void lineReadsLeniently_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("quantity text") << QByteArray(R"({"quantity":"2.5"})") << u"quantity"_s << QVariant(2.5);
        QTest::newRow("quantity junk") << QByteArray(R"({"quantity":"abc"})") << u"quantity"_s << QVariant(0.0);
        // A JSON number loses its fraction, 12.9 to 12, but the text "12.5" in the next row is no
        // whole number and gives 0 instead of 12.
        QTest::newRow("id real truncated") << QByteArray(R"({"product_id":12.9})") << u"productId"_s << QVariant(12);
        QTest::newRow("id fractional text") << QByteArray(R"({"product_id":"12.5"})") << u"productId"_s << QVariant(0);
        QTest::newRow("id text") << QByteArray(R"({"product_id":"12"})") << u"productId"_s << QVariant(12);
        // The tax flag accepts true, the number 1 and the word in capitals, yet the text "1"
        // counts as false. The weight flag is stricter: even the text "true" leaves it false.
        QTest::newRow("use_tax TRUE") << QByteArray(R"({"use_tax":"TRUE"})") << u"useTax"_s << QVariant(true);
        QTest::newRow("use_tax 1") << QByteArray(R"({"use_tax":1})") << u"useTax"_s << QVariant(true);
        QTest::newRow("use_tax true") << QByteArray(R"({"use_tax":true})") << u"useTax"_s << QVariant(true);
        QTest::newRow("use_tax text 1") << QByteArray(R"({"use_tax":"1"})") << u"useTax"_s << QVariant(false);
        QTest::newRow("use_tax missing") << QByteArray(R"({})") << u"useTax"_s << QVariant(false);
        QTest::newRow("is_weight text") << QByteArray(R"({"is_weight":"true"})") << u"isWeight"_s << QVariant(false);
        QTest::newRow("name number") << QByteArray(R"({"product_name":5})") << u"productName"_s << QVariant(u"5"_s);
    }
    void lineReadsLeniently()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const CartItem item = CartItem::fromJson(QJsonDocument::fromJson(json).object());
        // Collects the members under the names used in the table. A name missing here yields an
        // invalid QVariant, so a new row for another member needs an entry in this hash too.
        const QHash<QString, QVariant> fields { { u"quantity"_s, item.quantity },
            { u"productId"_s, qint64(item.productId) }, { u"useTax"_s, item.useTax }, { u"isWeight"_s, item.isWeight },
            { u"productName"_s, item.productName } };
        QCOMPARE(fields.value(field), expected);
    }

    void saleReadsDefaultsAndCustomer()
    {
        // An empty date and an unreadable one both leave the optional unset; neither makes the
        // sale unreadable.
        const Sale plain = Sale::fromJson(parse(R"({"created_at":"", "due_date":"not a date"})"));
        QCOMPARE(plain.status, u"pending"_s);
        QVERIFY(!plain.createdAt);
        QVERIFY(!plain.dueDate);
        QCOMPARE(Sale::fromJson(parse(R"({"status":3})")).status, u"3"_s);

        // A null customer leaves the three customer details unset, but the id is still taken from
        // the sale's own customer_id, here from text.
        const Sale nullCustomer = Sale::fromJson(parse(R"({"customer":null,"customer_id":"7"})"));
        QCOMPARE(nullCustomer.customerId, std::optional<qint64>(7));
        QVERIFY(!nullCustomer.customerName && !nullCustomer.customerPhone && !nullCustomer.customerTotalPoints);

        // Numbers and numeric text are mixed on purpose: the discounts 5 and "2.5" must add up to
        // 7.5, and the line of 2 at 10 must total 20.
        const Sale full = Sale::fromJson(parse(R"({"customer":{"name":"ก","phone":"08","total_points":"12.5"},
            "items":[{"product_id":1,"price":10,"quantity":2}],"discounts":[{"amount":5},{"amount":"2.5"}],
            "refund_info":{"refundable":true},"created_at":"2024-01-15T14:30:45Z"})"));
        QCOMPARE(full.customerName, std::optional<QString>(u"ก"_s));
        QCOMPARE(full.customerTotalPoints, std::optional<double>(12.5));
        QCOMPARE(full.items.size(), 1);
        QCOMPARE(full.items.first().total(), 20.0);
        QCOMPARE(full.totalDiscount(), 7.5);
        QVERIFY(full.refundInfo && full.refundInfo->refundable);
        // Compared in UTC, so the check holds whatever time zone the record keeps the moment in.
        QCOMPARE(full.createdAt->toUTC(), QDateTime(QDate(2024, 1, 15), QTime(14, 30, 45), Qt::UTC));
    }

    void saleRefusesListsOfTheWrongShape_data()
    {
        // Leniency ends at structure: a list or object of the wrong kind throws, where a loose
        // single value would fall back. An empty object in place of a list is refused as well.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("items text") << QByteArray(R"({"items":"x"})");
        QTest::newRow("payment not object") << QByteArray(R"({"payments":[1]})");
        QTest::newRow("discounts object") << QByteArray(R"({"discounts":{}})");
        QTest::newRow("refund_info list") << QByteArray(R"({"refund_info":[]})");
    }
    void saleRefusesListsOfTheWrongShape()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Sale::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void derivedValuesAndForms()
    {
        CartItem item = line(45, 2, true);
        // Without packaging the stock falls by the quantity itself. The box holds 12 pieces, so
        // the same quantity of 2 takes 2 × 12 = 24 from stock, while the product id stays and the
        // price becomes 500.
        QCOMPARE(item.actualStockDeduction(), 2.0);
        const CartItem box = item.copyWithPackaging(3, u"โหล"_s, 500, 500, 12);
        QCOMPARE(box.actualStockDeduction(), 24.0);
        QCOMPARE(box.productId, item.productId);
        QCOMPARE(box.price, 500.0);

        // An original price of 50 against a price of 45 is not enough to make the line special; it
        // also needs the id of an applied price list.
        item.originalPrice = 50;
        QVERIFY(!item.isSpecialPrice());
        item.appliedPricelistId = 2;
        QVERIFY(item.isSpecialPrice());

        // QJsonObject returns its keys sorted, so the expected names are in alphabetical order.
        // The tax flag is true on this line and still not written.
        QCOMPARE(line(10, 1, true).toJson().keys(), (QStringList { u"price"_s, u"product_id"_s, u"quantity"_s }));
        const QJsonObject boxForm = box.toJson();
        QCOMPARE(boxForm.value(u"packaging_id").toInteger(), 3);
        QCOMPARE(boxForm.value(u"quantity_per_package").toDouble(), 12.0);
        QVERIFY(!boxForm.contains(u"product_name") && !boxForm.contains(u"use_tax"));

        // A discount without an id leaves the key out, whereas a promotion id of 0 is written as
        // 0.
        const QJsonObject manual = Discount { std::nullopt, 10, u"ส่วนลด 10.00 บาท"_s, 0 }.toJson();
        QCOMPARE(manual.value(u"promotion_id").toInteger(), 0);
        QVERIFY(!manual.contains(u"id"));

        Sale sale;
        sale.items = { line(10, 1, true) };
        QVERIFY(!sale.toJson().contains(u"discount_list") && !sale.toJson().contains(u"has_discount"));
        sale.discounts = { Discount { 4, 1, u"x"_s, 9 } };
        sale.hasDiscount = true;
        // The entry must carry the promotion id 9, not the discount's own id 4; different numbers
        // keep the two from being confused.
        QCOMPARE(
            sale.toJson().value(u"discount_list").toArray().first().toObject().value(u"promotion_id").toInteger(), 9);
    }

    void heldBillKeepsWhatResumingNeeds()
    {
        // Supplies a fixed present moment for formattedTime, so the expected texts do not depend
        // on the day the test runs.
        const core::TestClock clock(QDateTime(QDate(2024, 1, 15), QTime(14, 30)));
        HeldBill bill;
        bill.holdNumber = 4;
        bill.createdAt = QDateTime(QDate(2024, 1, 15), QTime(9, 5, 1, 123));
        CartItem weighed = line(80, 1.5, true);
        weighed.productName = u"หมู"_s;
        weighed.isWeight = true;
        weighed.categoryId = 3;
        bill.items = { weighed, line(10, 2, false) };
        bill.payments = { Payment { 1, u"เงินสด"_s, 50 } };
        bill.discounts = { Discount { std::nullopt, 20, u"แต้ม"_s, 5 } };
        bill.pointsToDeduct = 200;
        bill.packageUsage = QJsonObject { { u"package_id"_s, 7 } };
        bill.pricelistId = 3;

        // The bill passes through JSON text and back, not just through an object in memory, so the
        // check covers what survives being written out. The time keeps its milliseconds and has no
        // zone suffix.
        const QJsonObject stored = bill.toJson();
        QCOMPARE(stored.value(u"created_at").toString(), u"2024-01-15T09:05:01.123"_s);
        const HeldBill back = HeldBill::fromJson(QJsonDocument::fromJson(QJsonDocument(stored).toJson()).object());
        QCOMPARE(back.holdNumber, 4);
        QCOMPARE(back.createdAt, bill.createdAt);
        QCOMPARE(back.items.first().productName, u"หมู"_s);
        QVERIFY(back.items.first().useTax && back.items.first().isWeight);
        QCOMPARE(back.items.first().categoryId, std::optional<qint64>(3));
        QCOMPARE(back.payments.first().methodName, u"เงินสด"_s);
        QCOMPARE(back.discounts.first().promotionId, 5);
        QCOMPARE(back.pointsToDeduct, 200);
        QCOMPARE(back.packageUsage->value(u"package_id").toInteger(), 7);
        QCOMPARE(back.pricelistId, std::optional<qint64>(3));
        // Counts quantities, not lines: 1.5 of the weighed product and 2 of the other make 3.5.
        QCOMPARE(back.itemsCount(), 3.5);
        QCOMPARE(back.formattedTime(clock.current()), u"09:05"_s);
        // A bill from the current day shows only its time; this one, from another day, gets day
        // and month in front without leading zeros.
        bill.createdAt = QDateTime(QDate(2023, 1, 5), QTime(14, 30));
        QCOMPARE(bill.formattedTime(clock.current()), u"5/1 14:30"_s);

        // Unlike the sale's readers, the held bill does not convert numeric text: "4" is refused
        // for the hold number and for the subtotal.
        QVERIFY_THROWS_EXCEPTION(core::JsonError, HeldBill::fromJson(parse(R"({"hold_number":"4"})")));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, HeldBill::fromJson(parse(R"({"subtotal":"4"})")));
    }

    void vatTable_data()
    {
        QTest::addColumn<QList<ShopSettings>>("shop");
        QTest::addColumn<QList<CartItem>>("items");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("gross");
        const QString none;
        QTest::newRow("with VAT 107") << settings(u"7"_s, u"true"_s) << QList { line(107, 1, true) } << 100.0 << 7.0
                                      << 107.0;
        // With the tax inside the price, the net is 100 / 1.07 = 93.457..., rounded to 93.46, and
        // the VAT is 6.542..., rounded to 6.54.
        QTest::newRow("with VAT 100") << settings(u"7"_s, u"true"_s) << QList { line(100, 1, true) } << 93.46 << 6.54
                                      << 100.0;
        // Both lines count towards the net, 100 + 2 × 50 = 200, but only the taxed 100 bears VAT,
        // so 7 is added.
        QTest::newRow("without VAT, untaxed line")
            << settings(u"7"_s, u"false"_s) << QList { line(100, 1, true), line(50, 2, false) } << 200.0 << 7.0
            << 207.0;
        // With no settings at all the result is that of 7 percent included in the price. An
        // unreadable rate with the second setting absent, as in the next row, ends at the same
        // figures.
        QTest::newRow("no settings") << QList<ShopSettings>() << QList { line(107, 1, true) } << 100.0 << 7.0 << 107.0;
        QTest::newRow("rate not a number")
            << settings(u"abc"_s, none) << QList { line(107, 1, true) } << 100.0 << 7.0 << 107.0;
        // Both "1" and "TRUE" must mean that prices include tax. Read as excluded, 107 would gain
        // 7.49 and the gross would be 114.49.
        QTest::newRow("includes as 1") << settings(u"7"_s, u"1"_s) << QList { line(107, 1, true) } << 100.0 << 7.0
                                       << 107.0;
        QTest::newRow("includes as TRUE")
            << settings(u"7"_s, u"TRUE"_s) << QList { line(107, 1, true) } << 100.0 << 7.0 << 107.0;
        QTest::newRow("use-tax off") << settings(u"7"_s, u"true"_s) << QList { line(99.99, 3, false) } << 299.97 << 0.0
                                     << 299.97;
        // 1.234 kg at 89: 109.826 gross; net 102.641..., VAT 7.184...
        QTest::newRow("weighed with VAT")
            << settings(u"7"_s, u"true"_s) << QList { line(89, 1.234, true) } << 102.64 << 7.18 << 109.83;
        // 0.375 kg at 7: 2.625 excluded, VAT 0.18375 -> 0.18, gross 2.80875 -> 2.81; net 2.625 -> 2.63
        QTest::newRow("weighed without VAT, half up")
            << settings(u"7"_s, u"false"_s) << QList { line(7, 0.375, true) } << 2.63 << 0.18 << 2.81;
        QTest::newRow("rate 7.5 with VAT")
            << settings(u"7.5"_s, u"true"_s) << QList { line(215, 1, true) } << 200.0 << 15.0 << 215.0;
        QTest::newRow("rate 7.5 without VAT")
            << settings(u"7.5"_s, u"false"_s) << QList { line(100, 1, true) } << 100.0 << 7.5 << 107.5;
        // Each line rounds before the sum: three lines of 10 with VAT are 9.35 + 0.65 each.
        QTest::newRow("rounding per line")
            << settings(u"7"_s, u"true"_s) << QList { line(10, 1, true), line(10, 1, true), line(10, 1, true) } << 28.05
            << 1.95 << 30.0;
        // Each line splits into 1.00 net and 0.07 VAT, so forty of them give 40.00, 2.80 and
        // 42.80, with no visible drift from adding many binary fractions.
        QList<CartItem> many;
        for (int i = 0; i < 40; ++i)
            many.append(line(1.07, 1, true));
        QTest::newRow("many lines") << settings(u"7"_s, u"true"_s) << many << 40.0 << 2.8 << 42.8;
        // The list holds each setting twice. Had the first pair won, 10 percent on top of 107
        // would give a gross of 117.70.
        QTest::newRow("later entry wins") << (settings(u"10"_s, u"false"_s) + settings(u"7"_s, u"true"_s))
                                          << QList { line(107, 1, true) } << 100.0 << 7.0 << 107.0;
    }
    void vatTable()
    {
        QFETCH(QList<ShopSettings>, shop);
        QFETCH(QList<CartItem>, items);
        QFETCH(double, net);
        QFETCH(double, vat);
        QFETCH(double, gross);
        const CartSummary summary = CartCalculation::local(items, VatSettings::from(shop)).summary;
        QCOMPARE(summary.subtotal, net);
        // QCOMPARE allows doubles a small relative difference, which is no margin at all around
        // zero: the untaxed row needs a tax of exactly 0.
        QCOMPARE(summary.tax, vat);
        QCOMPARE(summary.total, gross);
    }

    void localCalculationRefusesImpossibleRates()
    {
        // At -100 percent with tax included, the divisor 1 + rate / 100 becomes 0, so no net price
        // exists and the calculation has to throw.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            CartCalculation::local({ line(10, 1, true) }, VatSettings::from(settings(u"-100"_s, u"true"_s))));
    }

    void serverReplyIsChecked_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("valid");
        // A fragment without its outer braces, completed in the first row. Its quantity is text
        // and must be accepted, although a product id as text is refused further down.
        const QByteArray good = R"("items":[{"product_id":1,"quantity":"2"}],"vat_info":{"rate":7})";
        QTest::newRow("good") << QByteArray("{" + good + R"(,"summary":{"subtotal":"93.46","tax":6.54,"total":100}})")
                              << true;
        QTest::newRow("items missing") << QByteArray(R"({"summary":{},"vat_info":{}})") << false;
        QTest::newRow("product id text") << QByteArray(R"({"items":[{"product_id":"1"}],"summary":{},"vat_info":{}})")
                                         << false;
        QTest::newRow("summary missing") << QByteArray(R"({"items":[],"vat_info":{}})") << false;
        QTest::newRow("item_count real") << QByteArray(R"({"items":[],"summary":{"item_count":1.5},"vat_info":{}})")
                                         << false;
        QTest::newRow("vat_info missing") << QByteArray(R"({"items":[],"summary":{}})") << false;
        QTest::newRow("mode not text") << QByteArray(R"({"items":[],"summary":{},"vat_info":{"mode":1}})") << false;
    }
    void serverReplyIsChecked()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, valid);
        const QJsonObject object = QJsonDocument::fromJson(data).object();
        // A refused reply has no summary to compare, so the row ends once the exception has been
        // seen.
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(core::JsonError, CartCalculation::fromJson(object));
            return;
        }
        const CartSummary summary = CartCalculation::fromJson(object).summary;
        // These figures belong to the table's single valid row; another valid row would need the
        // same summary or columns of its own.
        QCOMPARE(summary.subtotal, 93.46);
        QCOMPARE(summary.tax, 6.54);
        QCOMPARE(summary.total, 100.0);
    }
};

// Runs with a QCoreApplication only, so no test here may create a widget.
QTEST_GUILESS_MAIN(TestCartRecords)
#include "tst_cart_records.moc"
