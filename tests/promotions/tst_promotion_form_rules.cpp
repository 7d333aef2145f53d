// The promotion form's rules without a window or a server: the condition document of each type
// (names never written, a type outside 1 to 8 written as type 2), the time filter, the field
// checks and the save's refusals in their order, a stored promotion read back, the end date as
// the end of its day against the counter's validity check, and the pickers' exclusions.
#include "core/app_scope.h"
#include "models/promotions/promotion.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/promotions/promotion_form_state.h"
#include "providers/promotions/promotion_list_state.h"
#include "providers/promotions/promotion_provider.h"
#include "services/selling/auto_promotion_engine.h"
#include "utils/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using Field = PromotionFormState::Field;

namespace {

// Each factory ignores the scope it is handed and makes a provider with its default constructor,
// so no test starts from loaded products, groups, categories or promotions. The forms are built on
// this same scope, so the registration has to come before the first of them.
void registerProviders(core::AppScope &scope)
{
    scope.registerFactory<ProductProvider>(
        u"ProductProvider"_s, [](core::AppScope &) { return std::make_unique<ProductProvider>(); });
    scope.registerFactory<ProductGroupProvider>(
        u"ProductGroupProvider"_s, [](core::AppScope &) { return std::make_unique<ProductGroupProvider>(); });
    scope.registerFactory<CategoryProvider>(
        u"CategoryProvider"_s, [](core::AppScope &) { return std::make_unique<CategoryProvider>(); });
    scope.registerFactory<PromotionProvider>(
        u"PromotionProvider"_s, [](core::AppScope &) { return std::make_unique<PromotionProvider>(); });
}

// Malformed text raises no error here: fromJson gives a null document and object() turns that into
// an empty object. A typo in a literal therefore shows up as a failed comparison in the test, or
// as a form loaded with nothing.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Only the id and a name made from it are set, since the exclusions and the package document work
// on ids; every other field keeps its default.
Product product(qint64 id)
{
    Product p;
    p.id = id;
    p.name = u"สินค้า %1"_s.arg(id);
    return p;
}

} // namespace

// One scope serves the whole class, while each test builds its own form states on it, so rows,
// texts and dates do not carry over from one test to the next. Qt Test runs initTestCase before
// the first test, which is what fills the scope.
class TstPromotionFormRules final : public QObject
{
    Q_OBJECT

    core::AppScope m_scope;

    // Builds a form for a new promotion, nullopt standing for "nothing stored". The type is set
    // before the caller adds anything, because a change of type drops package rows and the product
    // to sell.
    std::unique_ptr<PromotionFormState> form(int type)
    {
        auto state = std::make_unique<PromotionFormState>(m_scope, std::nullopt);
        state->setType(type);
        return state;
    }

private Q_SLOTS:
    void initTestCase() { registerProviders(m_scope); }

    // Each type's document: its keys, ids as integers or null, reals keeping ".0" as sent, names
    // never written.
    void documentOfEachType_data()
    {
        // Column names and types must match the QFETCH calls in documentOfEachType. "sent" is
        // compared byte for byte, so the order of keys, the ".0" endings and the nulls all count.
        // Type 8 has no row here because its document has another shape, tested in
        // packageDocument.
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("sent");
        // The second element in each expected document is the row the test leaves untouched, so it
        // pins the defaults of that type: here 0 points and a null product.
        QTest::newRow("1 points for a product, none chosen in the second row")
            << 1 << QByteArray(R"({"conditions":[{"point":30,"product_id":5},{"point":0,"product_id":null}]})");
        QTest::newRow("2 a minimum and a discount")
            << 2
            << QByteArray(
                   R"({"conditions":[{"discount":10.0,"purchase_amount":500.0},{"discount":0.0,"purchase_amount":0.0}]})");
        // The id given to setItem lands in condition_product_id and the one given to setAction in
        // action_product_id. An untouched row has quantity 1 and "percent".
        QTest::newRow("3 products and a fixed discount")
            << 3
            << QByteArray(
                   R"({"conditions":[{"action_product_id":6,"condition_product_id":5,"condition_qty":2,"discount_amount":12.5,"discount_type":"fixed"},)"
                   R"({"action_product_id":null,"condition_product_id":null,"condition_qty":1,"discount_amount":0.0,"discount_type":"percent"}]})");
        // The same setItem id 5 is written as a group here and as a category for type 6; the type
        // alone decides the key.
        QTest::newRow("4 a group and a fixed discount")
            << 4
            << QByteArray(
                   R"({"conditions":[{"condition_product_group_id":5,"condition_qty":2,"discount_amount":12.5,"discount_type":"fixed"},)"
                   R"({"condition_product_group_id":null,"condition_qty":1,"discount_amount":0.0,"discount_type":"percent"}]})");
        // The test sets "fixed" on this row too, but type 5 writes no discount_type.
        QTest::newRow("5 points for baht")
            << 5
            << QByteArray(R"({"conditions":[{"discount_amount":12.5,"point":30},{"discount_amount":0.0,"point":0}]})");
        QTest::newRow("6 a category")
            << 6
            << QByteArray(
                   R"({"conditions":[{"condition_product_category_id":5,"discount_amount":12.5,"discount_type":"fixed"},)"
                   R"({"condition_product_category_id":null,"discount_amount":0.0,"discount_type":"percent"}]})");
        // The set keeps the order of adding, 6 then 5, and the second adding of 6 neither repeats
        // it nor moves it to the end.
        QTest::newRow("7 a set in its order")
            << 7
            << QByteArray(
                   R"({"conditions":[{"discount_amount":20.0,"product_set":[6,5]},{"discount_amount":0.0,"product_set":[]}]})");
        QTest::newRow("9 outside 1 to 8 is written as type 2")
            << 9
            << QByteArray(
                   R"({"conditions":[{"discount":10.0,"purchase_amount":500.0},{"discount":0.0,"purchase_amount":0.0}]})");
    }
    void documentOfEachType()
    {
        // Every type gets the same inputs, including texts it has no use for, so the comparison
        // also shows that each document takes just its own keys.
        QFETCH(int, type);
        QFETCH(QByteArray, sent);
        auto state = form(type);
        // Two rows: index 0 is filled below, index 1 stays as it was created.
        state->addRow();
        state->addRow();
        state->setItem(0, 5, u"น้ำดื่ม"_s);
        state->setAction(0, 6, u"ชาเขียว"_s);
        state->addToSet(0, 6, u"ชาเขียว"_s);
        state->addToSet(0, 5, u"น้ำดื่ม"_s);
        state->addToSet(0, 6, u"ชาเขียว"_s); // already in the set
        state->setDiscountType(0, u"fixed"_s);
        state->setText(0, Field::Points, u"30"_s);
        state->setText(0, Field::Purchase, u"500"_s);
        state->setText(0, Field::Discount, u"10"_s);
        state->setText(0, Field::Qty, u"2"_s);
        // Type 7 gets a whole amount so that the expected "20.0" exercises the real-number writing
        // of discount_amount; 12.5 would look the same either way.
        state->setText(0, Field::Amount, type == 7 ? u"20"_s : u"12.5"_s);
        // Keys whose whole values are written with ".0": 500 becomes 500.0. "point" and
        // "condition_qty" are not listed and stay 30 and 2. The set belongs to the writer, so it
        // must be passed again for the second comparison.
        const QSet<QString> reals { u"purchase_amount"_s, u"discount"_s, u"discount_amount"_s, u"qty"_s };
        QCOMPARE(jsontext::write(state->buildJsonPromoText(), reals), sent);

        // Read back into a form, the same document is written again.
        Promotion stored;
        // For the type 9 row the stored type stays 9 while its document has the shape of type 2,
        // so reading must fall back in the same way as writing.
        stored.promotionType = type;
        stored.jsonPromoText = state->buildJsonPromoText();
        PromotionFormState again(m_scope, stored);
        again.loadPromotion(stored);
        // The untouched row with its null ids must survive the reading too, not be skipped as
        // empty.
        QCOMPARE(again.rows().size(), 2);
        QCOMPARE(jsontext::write(again.buildJsonPromoText(), reals), sent);
    }

    void packageDocument()
    {
        auto state = form(8);
        // 365 is the period before any text is entered.
        QCOMPARE(state->periodOfUse(), 365);
        state->setPeriodText(u"30"_s);
        state->addPackageProduct(product(12));
        state->setPackageQtyText(0, u"2"_s);
        // Only "qty" is written as a real: the quantity 2 becomes 2.0 while the period stays a
        // plain 30.
        const QSet<QString> reals { u"qty"_s };
        QCOMPARE(jsontext::write(state->buildJsonPromoText(), reals),
            QByteArray(R"({"period_of_use":30,"product_list":[{"product_id":12,"qty":2.0}]})"));
        // A text that is no whole number keeps 365; changing the type keeps the period, drops the rows.
        state->setPeriodText(u"x"_s);
        // The bad text replaces the earlier 30 with the default; it does not leave the last good
        // value in place.
        QCOMPARE(state->periodOfUse(), 365);
        state->setPeriodText(u"30"_s);
        // Goes away from type 8 and back, so both effects of a type change can be read on the
        // package form.
        state->setType(3);
        state->setType(8);
        QVERIFY(state->packageRows().isEmpty());
        QCOMPARE(state->periodOfUse(), 30);
    }

    void timeFilter()
    {
        auto state = form(2);
        QCOMPARE(state->buildSecondFilterJson(), std::optional<QJsonObject>(parse(R"({"time":"anytime"})")));
        state->setTimeFilterType(u"select"_s);
        QCOMPARE(state->buildSecondFilterJson(), std::nullopt); // no day ticked: no key at all
        // Sunday is ticked first, yet the document below lists saturday first: the order of the
        // days does not follow the order of ticking.
        state->setDayTicked(u"sunday"_s, true);
        state->setDayTicked(u"saturday"_s, true);
        state->setStartTime(QTime(10, 0));
        state->setEndTime(QTime(14, 30));
        QCOMPARE(state->buildSecondFilterJson(),
            std::optional<QJsonObject>(
                parse(R"({"apply_days":["saturday","sunday"],"time_range":{"start":"10:00","end":"14:30"}})")));
        // Back to "anytime" and again "select": the days and times are still there.
        state->setTimeFilterType(u"anytime"_s);
        // "anytime" only hides the choice. The optional is read directly on the next line, which
        // relies on the two ticked days still being there; with none it would be empty.
        state->setTimeFilterType(u"select"_s);
        QCOMPARE(state->buildSecondFilterJson()->value(u"apply_days"_s).toArray().size(), 2);
    }

    // A stored filter read back: "8:5" reads as 08:05, the days as texts; one without a time
    // range opens in "anytime".
    void storedFilterReadBack()
    {
        Promotion stored;
        stored.id = 4;
        stored.promotionType = 2;
        // The start is stored without leading zeros on purpose; it is checked through the rebuilt
        // document, where it must come out padded to two digits.
        stored.secondFilterJsonText
            = parse(R"({"apply_days":["friday","monday"],"time_range":{"start":"8:5","end":"17:00"}})");
        PromotionFormState state(m_scope, stored);
        state.loadPromotion(stored);
        QCOMPARE(state.timeFilterType(), u"select"_s);
        QCOMPARE(
            state.buildSecondFilterJson()->value(u"time_range"_s).toObject().value(u"start"_s).toString(), u"08:05"_s);
        // Only the filter is replaced and a second form is built, so nothing read from the first
        // filter can influence the result.
        stored.secondFilterJsonText = parse(R"({"apply_days":["friday"]})");
        PromotionFormState other(m_scope, stored);
        other.loadPromotion(stored);
        QCOMPARE(other.timeFilterType(), u"anytime"_s);
    }

    // The field messages, each the first failing test of its field.
    void fieldMessages_data()
    {
        QTest::addColumn<int>("type");
        // The field travels as an int and is cast back to Field in fieldMessages.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("discountType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const int points = int(Field::Points), qty = int(Field::Qty), amount = int(Field::Amount);
        const int purchase = int(Field::Purchase), discount = int(Field::Discount);
        // A text of blanks alone counts as empty and gets the "please fill in" message, not the
        // "more than 0" one.
        QTest::newRow("points empty") << 1 << points << u"percent"_s << u" "_s << u"กรุณากรอกจำนวนแต้ม"_s;
        QTest::newRow("points 0") << 5 << points << u"percent"_s << u"0"_s << u"จำนวนแต้มต้องมากกว่า 0"_s;
        // Points must be a whole number, and 2.5 gets the same message as 0.
        QTest::newRow("points 2.5") << 1 << points << u"percent"_s << u"2.5"_s << u"จำนวนแต้มต้องมากกว่า 0"_s;
        QTest::newRow("qty 0") << 4 << qty << u"percent"_s << u"0"_s << u"จำนวนต้องมากกว่า 0"_s;
        QTest::newRow("purchase empty") << 2 << purchase << u"percent"_s << QString() << u"กรุณากรอกยอดซื้อ"_s;
        QTest::newRow("discount 0") << 2 << discount << u"percent"_s << u"0"_s << u"ส่วนลดต้องมากกว่า 0"_s;
        // The limit of 100 is inclusive: 150 is refused and 100 in the next row passes. An empty
        // expected message means that the field has no error.
        QTest::newRow("discount 150 refused") << 2 << discount << u"percent"_s << u"150"_s << u"เปอร์เซ็นต์ต้องไม่เกิน 100"_s;
        QTest::newRow("discount 100 passes") << 2 << discount << u"percent"_s << u"100"_s << QString();
        // Types 3 and 4 refuse the same zero amount with different wordings, so each needs its own
        // row.
        QTest::newRow("type 3 amount 0.000") << 3 << amount << u"percent"_s << u"0.000"_s << u"จำนวนต้องมากกว่า 0"_s;
        QTest::newRow("type 4 amount 0") << 4 << amount << u"percent"_s << u"0"_s << u"จำนวนการลดต้องมากกว่า 0"_s;
        // The cap applies to percentages only: 100.5 is refused here as a percent, and passes in
        // the next row as a fixed amount.
        QTest::newRow("type 6 percent 100.5") << 6 << amount << u"percent"_s << u"100.5"_s << u"เปอร์เซ็นต์ต้องไม่เกิน 100"_s;
        QTest::newRow("type 3 fixed 100.5 passes") << 3 << amount << u"fixed"_s << u"100.5"_s << QString();
        QTest::newRow("type 5 amount empty") << 5 << amount << u"percent"_s << QString() << u"กรุณากรอกจำนวนเงินที่ลด"_s;
        QTest::newRow("type 5 amount -1") << 5 << amount << u"percent"_s << u"-1"_s << u"จำนวนเงินต้องมากกว่า 0"_s;
        // The amount 5 is valid in itself; the complaint about the empty set is reported under the
        // amount field and comes before the amount is judged.
        QTest::newRow("type 7 without products") << 7 << amount << u"percent"_s << u"5"_s << u"กรุณาเพิ่มสินค้าในเซตก่อน"_s;
    }
    void fieldMessages()
    {
        QFETCH(int, type);
        QFETCH(int, field);
        QFETCH(QString, discountType);
        QFETCH(QString, text);
        auto state = form(type);
        state->setName(u"โปร"_s);
        state->addRow();
        state->setDiscountType(0, discountType);
        state->setText(0, Field(field), text);
        // QTEST compares against the "message" column. Looking up a key without an error yields an
        // empty string, which is how the passing rows succeed.
        QTEST(state->fieldErrors().value(PromotionFormState::fieldKey(0, Field(field))), "message");
    }

    // A new row's texts: type 3 shows 1 and 0.000, type 2 and 5 their whole amounts plainly.
    void newRowTexts()
    {
        auto three = form(3);
        three->addRow();
        QCOMPARE(three->rows().at(0).texts.value(Field::Qty), u"1"_s);
        QCOMPARE(three->rows().at(0).texts.value(Field::Amount), u"0.000"_s);
        QVERIFY(three->rows().at(0).isPercent());
        // initialText takes the type, the field and a row, so it can be checked without a form.
        // The amount 20 reads "20" for type 5 but "20.000" for type 6, and 20.5 keeps its fraction
        // for type 5.
        PromotionFormState::Row twenty;
        twenty.amount = 20;
        QCOMPARE(PromotionFormState::initialText(5, Field::Amount, twenty), u"20"_s);
        QCOMPARE(PromotionFormState::initialText(6, Field::Amount, twenty), u"20.000"_s);
        twenty.amount = 20.5;
        QCOMPARE(PromotionFormState::initialText(5, Field::Amount, twenty), u"20.5"_s);
    }

    // The save's refusals after the field checks, in their order.
    void refusalsInOrder()
    {
        // Each step repairs just what the last refusal named, so the next check in line becomes
        // visible. Type 8 passes through the dates, then the package rows, then the product to
        // sell; an empty text means nothing is left to refuse.
        auto state = form(8);
        state->setName(u"แพคเกจ"_s);
        QCOMPARE(state->refusal(), u"กรุณาเลือกวันที่เริ่มต้นและวันที่สิ้นสุด"_s);
        state->setStartDay(QDate(2026, 3, 10));
        state->setEndDay(QDate(2026, 3, 9));
        QCOMPARE(state->refusal(), u"วันที่สิ้นสุดต้องมากกว่าหรือเท่ากับวันที่เริ่มต้น"_s);
        state->setEndDay(QDate(2026, 3, 10)); // the same day passes
        QCOMPARE(state->refusal(), u"กรุณาเพิ่มสินค้าในแพคเกจอย่างน้อย 1 รายการ"_s);
        state->addPackageProduct(product(3));
        QCOMPARE(state->refusal(), u"กรุณาเลือกสินค้าสำหรับขายแพคเกจ"_s);
        state->setSellProduct(product(4));
        QVERIFY(state->refusal().isEmpty());
        state->setPackageQtyText(0, QString());
        QCOMPARE(state->fieldErrors().value(PromotionFormState::packageQtyKey(0)), u"กรอกจำนวน"_s);
        // A package quantity may be a fraction, so 0.5 clears the error, while the period must be
        // whole days, so 30.5 is refused.
        state->setPackageQtyText(0, u"0.5"_s);
        state->setPeriodText(u"30.5"_s);
        QCOMPARE(state->fieldErrors().value(PromotionFormState::kPeriodKey), u"ระยะเวลาต้องมากกว่า 0 วัน"_s);
        QVERIFY(!state->fieldErrors().contains(PromotionFormState::packageQtyKey(0)));
        state->setName(u"  "_s);
        QCOMPARE(state->fieldErrors().value(PromotionFormState::kNameKey), u"กรุณากรอกชื่อโปรโมชั่น"_s);

        // No name is set on this form and refusal() still gets as far as the missing condition:
        // the name is reported by fieldErrors() and not by refusal().
        auto two = form(2);
        two->setStartDay(QDate(2026, 3, 10));
        two->setEndDay(QDate(2026, 3, 10));
        QCOMPARE(two->refusal(), u"กรุณาเพิ่มเงื่อนไขส่วนลดอย่างน้อย 1 รายการ"_s);
        // Types 1 to 7 leave no product to sell behind.
        auto eight = form(8);
        eight->setSellProduct(product(4));
        eight->setType(3);
        QCOMPARE(eight->sellProductId(), std::nullopt);
    }

    // A promotion picked to end on a day still applies at the counter on that whole day, and one
    // of a single day applies that day.
    void endDateCoversItsDay()
    {
        auto state = form(2);
        state->setStartDay(QDate(2026, 3, 31));
        // Start and end are the same day, the tightest case: with an end stored as midnight at the
        // start of that day, the 21:30 check below would fail.
        state->setEndDay(QDate(2026, 3, 31));
        Promotion promotion;
        promotion.promotionType = 2;
        promotion.startDate = *state->start();
        promotion.endDate = *state->end();
        // An "anytime" filter leaves the dates alone to decide the outcome.
        promotion.secondFilterJsonText = parse(R"({"time":"anytime"})");
        const QList<Promotion> list { promotion };
        QVERIFY(AutoPromotionEngine::choose(list, 2, QDateTime(QDate(2026, 3, 31), QTime(21, 30))));
        QVERIFY(AutoPromotionEngine::choose(list, 2, QDateTime(QDate(2026, 3, 31), QTime(0, 0, 1))));
        // One second into the next day the promotion must be over, so the end may not spill past
        // its own day.
        QVERIFY(!AutoPromotionEngine::choose(list, 2, QDateTime(QDate(2026, 4, 1), QTime(0, 0, 1))));
    }

    // The package picker leaves out the product to sell and the rows; the sell-product picker
    // leaves out the rows.
    void pickerExclusions()
    {
        const QList<Product> products { product(1), product(2), product(3), product(4) };
        // The result holds positions in the list, not ids. Leaving out ids 2 and 4 keeps products
        // 1 and 3, which sit at positions 0 and 2.
        QCOMPARE(PromotionFormState::candidates(products, { 2, 4 }), (QList<qsizetype> { 0, 2 }));
        QCOMPARE(PromotionFormState::candidates(products, {}).size(), 4);
        QVERIFY(PromotionFormState::candidates(products, { 1, 2, 3, 4 }).isEmpty());
    }

    // Loaded back: rows from the document with their read defaults; a product the list lacks
    // keeps its id (and shows its placeholder); a package without a period shows 365.
    void storedDocumentsReadBack()
    {
        Promotion stored;
        stored.id = 7;
        stored.promotionType = 3;
        // Quantity and discount type are left out of this document so that the read defaults
        // apply.
        stored.jsonPromoText
            = parse(R"({"conditions":[{"condition_product_id":99,"action_product_id":98,"discount_amount":5}]})");
        PromotionFormState state(m_scope, stored);
        state.loadPromotion(stored);
        QCOMPARE(state.rows().size(), 1);
        QCOMPARE(state.rows().at(0).texts.value(Field::Qty), u"0"_s); // no "condition_qty": 0
        QCOMPARE(state.rows().at(0).itemName, std::nullopt);
        // A missing quantity reads as 0, not as the 1 of a new row, so the form asks for it to be
        // corrected before saving.
        QCOMPARE(state.fieldErrors().value(PromotionFormState::fieldKey(0, Field::Qty)), u"จำนวนต้องมากกว่า 0"_s);
        // The unknown product is written back under its stored id 99, so opening and saving a
        // promotion does not lose the reference.
        QCOMPARE(state.buildJsonPromoText()
                     .value(u"conditions"_s)
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(u"condition_product_id"_s)
                     .toInteger(),
            99);

        // The same stored object is turned into a package; the type, product to sell and document
        // are replaced before a new form reads it.
        stored.promotionType = 8;
        stored.sellProductId = 5;
        stored.jsonPromoText = parse(R"({"product_list":[{"product_id":12,"qty":2}]})");
        PromotionFormState package(m_scope, stored);
        package.loadPromotion(stored);
        QCOMPARE(package.periodOfUse(), 365);
        QCOMPARE(package.packageRows().size(), 1);
        QCOMPARE(package.packageRows().at(0).productName, std::nullopt);
        // A stored quantity is shown with three decimals, though 2 was stored.
        QCOMPARE(package.packageRows().at(0).qtyText, u"2.000"_s);
        // Unlike the package row, whose name stays empty, the product to sell gets the text
        // "Unknown" when its id cannot be resolved.
        QCOMPARE(package.sellProductName(), std::optional<QString>(u"Unknown"_s));
    }

    void listTexts()
    {
        // The list has no label of its own for type 8 and shows the "not specified" text, although
        // the form does handle that type.
        QCOMPARE(PromotionListState::typeLabel(8), u"ไม่ระบุ"_s);
        QCOMPARE(PromotionListState::typeLabel(2), u"ส่วนลดตามเงื่อนไขยอดซื้อ"_s);
        // The tone depends on both the status text and the flag: "active" with false is a warning,
        // and with true a success. An expired status, also in capitals, is neutral even with true.
        QCOMPARE(PromotionListState::statusTone(u"active"_s, false), u"warning"_s);
        QCOMPARE(PromotionListState::statusTone(u"EXPIRED"_s, true), u"neutral"_s);
        QCOMPARE(PromotionListState::statusTone(u"active"_s, true), u"success"_s);
        QCOMPARE(PromotionListState::toggleQuestion(u"ลด"_s, true), u"คุณต้องการปิดการใช้งานโปรโมชั่น \"ลด\" หรือไม่?"_s);
        // With no message supplied a fixed failure text is used; the delete below shows the
        // supplied message as it stands.
        QCOMPARE(PromotionListState::toggleOutcome(false, std::nullopt, false), u"เปิดการใช้งานโปรโมชั่นไม่สำเร็จ"_s);
        QCOMPARE(PromotionListState::deleteOutcome(false, u"เกิดข้อผิดพลาด: x"_s), u"เกิดข้อผิดพลาด: x"_s);
    }
};

QTEST_GUILESS_MAIN(TstPromotionFormRules)
#include "tst_promotion_form_rules.moc"
