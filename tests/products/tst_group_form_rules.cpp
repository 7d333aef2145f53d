// What the group creation form, the variant preview and the group edit screen decide without
// widgets: the preview rule and the field messages of a press, the cards' choice handed to the
// preview, the preview rows' counts, edits and the variants a confirmation sends, and the map of
// changes an edit saves.
#include "providers/product_groups/product_group_edit_state.h"
#include "providers/product_groups/product_group_form_state.h"
#include "providers/product_groups/variant_preview_state.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Only the id and the name are set; the other fields keep their defaults, because the offered()
// checks look at nothing else.
Attribute attribute(qint64 id, const QString &name)
{
    Attribute a;
    a.id = id;
    a.name = name;
    return a;
}

// Builds a small form that the preview rule accepts: a name, a category and one complete card. The
// price is left alone, so its initial text "0" has to count as filled. The order matters: the card
// must exist before index 0 can be addressed, and the attribute is chosen before the value because
// choosing an attribute empties the card's values.
ProductGroupFormState filledForm()
{
    ProductGroupFormState form;
    form.name = u"เสื้อ"_s;
    form.categoryId = 1;
    form.addCard();
    form.chooseAttribute(0, 7);
    form.setValueChosen(0, 3, true);
    return form;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data", so the two must be renamed together.
class TstGroupFormRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void previewRule()
    {
        ProductGroupFormState form = filledForm();
        QVERIFY(form.canPreview()); // the price's "0" counts as filled
        // A name of spaces alone counts as blank, so the rule must look at the trimmed text. The
        // price below is treated the same way.
        form.name = u"   "_s;
        QVERIFY(!form.canPreview());
        form = filledForm();
        form.basePriceText = u" "_s;
        QVERIFY(!form.canPreview());
        form = filledForm();
        // From here the steps build on one form. The complete first card does not make up for an
        // incomplete second one, and the preview opens again only when card 1 is removed.
        form.addCard(); // a card without an attribute
        QVERIFY(!form.canPreview());
        form.chooseAttribute(1, 8); // an attribute without a chosen value
        QVERIFY(!form.canPreview());
        form.removeCard(1);
        QVERIFY(form.canPreview());
        form.chooseAttribute(0, 7); // the same attribute again empties its values
        QVERIFY(form.cards().at(0).valueIds.isEmpty());
        QVERIFY(!form.canPreview());
    }

    // An empty message column means the price is accepted.
    void priceMessages_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << u"0"_s << QString();
        QTest::newRow("decimal") << u" 12.5 "_s << QString();
        QTest::newRow("negative") << u"-5"_s << u"กรุณากรอกราคาที่ถูกต้อง"_s;
        QTest::newRow("letters") << u"abc"_s << u"กรุณากรอกราคาที่ถูกต้อง"_s;
        // Blank text gets its own message, so the blank check has to come before the number check;
        // otherwise spaces would be reported as an invalid price.
        QTest::newRow("spaces") << u"   "_s << u"กรุณากรอกราคา"_s;
    }
    // Puts the same text through both validators. The creation form's wording is compared exactly,
    // while for the edit screen only the presence of a message must agree, so the two may word it
    // differently but may not differ on which prices pass.
    void priceMessages()
    {
        QFETCH(QString, price);
        ProductGroupFormState form = filledForm();
        form.basePriceText = price;
        QTEST(form.validate().basePrice, "message");
        // The entries go in as name, description, price text and category. Name and category are
        // filled so that the price is the field under test.
        ProductGroupEditState::Entries entries { u"x"_s, {}, price, 1 };
        const QString editMessage = ProductGroupEditState::validate(entries).basePrice;
        QCOMPARE(editMessage.isEmpty(), form.validate().basePrice.isEmpty());
    }

    // The edit page asks for a category only when its dropdown has nothing chosen; an id the
    // loaded list lacks (0) still counts as chosen.
    void editCategoryMessage()
    {
        QCOMPARE(ProductGroupEditState::validate({ u"x"_s, {}, u"1"_s, std::nullopt }).category, u"กรุณาเลือกหมวดหมู่"_s);
        QVERIFY(ProductGroupEditState::validate({ u"x"_s, {}, u"1"_s, 0 }).category.isEmpty());
        // With no category chosen, the map of changes stays empty: an absent category is left out
        // and not sent as a change.
        ProductGroup group;
        QVERIFY(ProductGroupEditState::changes(group, { group.name, {}, u"0"_s, std::nullopt }).isEmpty());
    }

    // Values go in choosing order; a card's dropdown leaves out what other cards hold; removing
    // the first card keeps the others with their values.
    void cardsHandOverTheChoice()
    {
        ProductGroupFormState form = filledForm();
        form.addCard();
        form.chooseAttribute(1, 8);
        // The ids are chosen out of numeric order on purpose. After 10 is taken back, choosing
        // order gives 12, 11, whereas a sorted list would give 11, 12 and fail below.
        for (const qint64 id : { 12, 10, 11 })
            form.setValueChosen(1, id, true);
        form.setValueChosen(1, 10, false);
        form.addCard();
        const QList<Attribute> all { attribute(7, u"สี"_s), attribute(8, u"ไซส์"_s) };
        // Card 2 has no attribute yet, and cards 0 and 1 hold 7 and 8, so nothing is left to offer
        // it.
        QVERIFY(form.offered(2, all).isEmpty());
        // Card 1 is still offered its own attribute 8, or its dropdown could not show the current
        // choice; only 7, held by card 0, is left out.
        QCOMPARE(form.offered(1, all).size(), 1);
        QCOMPARE(form.offered(1, all).at(0).id, 8);
        // The higher index goes first, because removing a card moves the later ones down by one.
        // The card with attribute 8 then ends up at index 0.
        form.removeCard(2);
        form.removeCard(0);
        const QList<ProductGroupAttribute> chosen = form.chosenAttributes();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).attributeId, 8);
        QCOMPARE(chosen.at(0).valueIds, QList<qint64>({ 12, 11 }));
        // A description of spaces alone becomes no description, not an empty text.
        form.description = u"  "_s;
        QVERIFY(!form.trimmedDescription());
    }

    void previewRows()
    {
        // Six variants at 100.0, of which only V0 comes with a proposed cost, so both the given
        // and the missing cost are covered.
        ProductGroupPreviewResponse preview;
        for (int i = 0; i < 6; ++i)
            preview.variants.append(ProductVariantPreview {
                u"V%1"_s.arg(i), 100.0, i == 0 ? std::optional<double>(30.0) : std::nullopt, {}, true });
        preview.totalVariants = 6;
        VariantPreviewState state;
        state.fill(preview);
        QCOMPARE(state.selectedCount(), 6);
        QVERIFY(state.allSelected());
        // Filling selects all six rows; taking out rows 2 and 4 leaves V0, V1, V3 and V5.
        state.setSelected(2, false);
        state.setSelected(4, false);
        QCOMPARE(state.selectedCount(), 4);
        QCOMPARE(state.profit(1), 100.0); // no proposed cost: the whole price
        state.setCostText(1, u"120"_s);
        // 100 minus 120: a cost above the price gives a negative profit, which is not cut off at
        // zero.
        QCOMPARE(state.profit(1), -20.0);
        state.setPriceText(1, u""_s); // an emptied field keeps the last value
        QCOMPARE(state.rows().at(1).price, 100.0);
        state.setPriceText(1, u"12.34"_s);
        QCOMPARE(state.rows().at(1).price, 12.34);

        // The variants sent keep the order of the rows, but their indexes close up: sent.at(2) is
        // V3, not row 2.
        const QList<ProductVariantPreview> sent = state.selectedVariants();
        QCOMPARE(sent.size(), 4);
        QStringList names;
        for (const ProductVariantPreview &v : sent) {
            names << v.name;
            QVERIFY(v.cost.has_value()); // every variant carries a cost
        }
        QCOMPARE(names, QStringList({ u"V0"_s, u"V1"_s, u"V3"_s, u"V5"_s }));
        // V3 never had a cost, proposed or typed, so it is sent with 0.0.
        QCOMPARE(sent.at(2).cost, std::optional<double>(0.0));
        // From a partial selection the toggle selects everything; only from a full selection does
        // it clear all rows.
        state.toggleAll();
        QVERIFY(state.allSelected());
        state.toggleAll();
        QCOMPARE(state.selectedCount(), 0);
        QVERIFY(state.selectedVariants().isEmpty());
    }

    void keptMoneyText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The extra decimal is cut, not rounded. What is kept is the leading part that reads as an
        // amount, so a text that starts with anything but a digit leaves nothing.
        QTest::newRow("three decimals") << u"12.345"_s << u"12.34"_s;
        QTest::newRow("minus") << u"-"_s << QString();
        QTest::newRow("negative") << u"-5"_s << QString();
        // The lone point has to survive, or nobody could type on to 7.5.
        QTest::newRow("trailing point") << u"7."_s << u"7."_s;
        QTest::newRow("letters after") << u"9ab"_s << u"9"_s;
    }
    void keptMoneyText()
    {
        QFETCH(QString, typed);
        QTEST(VariantPreviewState::keptMoneyText(typed), "kept");
    }

    // Each row: the entries changed from a group priced at `basePrice`, and the keys then sent.
    void editChanges_data()
    {
        QTest::addColumn<double>("basePrice");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("price");
        QTest::addColumn<qint64>("category");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("nothing") << 100.0 << u"เสื้อ"_s << u"ผ้าฝ้าย"_s << u"100.00"_s << qint64(2) << QStringList();
        QTest::newRow("one satang up") << 100.0 << u"เสื้อ"_s << u"ผ้าฝ้าย"_s << u"100.01"_s << qint64(2)
                                       << QStringList({ u"base_price"_s });
        // In binary, 10.01 minus 10 is slightly less than 0.01, while 100.01 minus 100 is slightly
        // more. A plain test for a difference of at least 0.01 would pass the row above and miss
        // this one.
        QTest::newRow("one satang on ten")
            << 10.0 << u"เสื้อ"_s << u"ผ้าฝ้าย"_s << u"10.01"_s << qint64(2) << QStringList({ u"base_price"_s });
        // The difference of 0.001 is below one satang, so no price is sent.
        QTest::newRow("same price typed longer")
            << 100.0 << u"เสื้อ"_s << u"ผ้าฝ้าย"_s << u"100.001"_s << qint64(2) << QStringList();
        QTest::newRow("category alone") << 100.0 << u"เสื้อ"_s << u"ผ้าฝ้าย"_s << u"100"_s << qint64(5)
                                        << QStringList({ u"category_id"_s });
        QTest::newRow("description emptied")
            << 100.0 << u"เสื้อ"_s << u"  "_s << u"100"_s << qint64(2) << QStringList({ u"description"_s });
        QTest::newRow("name trimmed") << 100.0 << u"  เสื้อ  "_s << u"ผ้าฝ้าย"_s << u"100"_s << qint64(2) << QStringList();
        QTest::newRow("name changed") << 100.0 << u" เสื้อยืด "_s << u"ผ้าฝ้าย"_s << u"100"_s << qint64(2)
                                      << QStringList({ u"name"_s });
    }
    void editChanges()
    {
        QFETCH(double, basePrice);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, price);
        QFETCH(qint64, category);
        QFETCH(QStringList, keys);
        ProductGroup group;
        group.name = u"เสื้อ"_s;
        group.description = u"ผ้าฝ้าย"_s;
        group.basePrice = basePrice;
        group.categoryId = 2;
        const QJsonObject sent = ProductGroupEditState::changes(group, { name, description, price, category });
        // QJsonObject returns its keys sorted, so the expected list is sorted too and rows may
        // name keys in any order.
        QStringList expected = keys;
        expected.sort();
        QCOMPARE(sent.keys(), expected);
        if (sent.contains(u"name"_s))
            QCOMPARE(sent.value(u"name"_s).toString(), name.trimmed());
        // toString() gives an empty text for a null as well, so this accepts either form of an
        // emptied description.
        if (sent.contains(u"description"_s))
            QCOMPARE(sent.value(u"description"_s).toString(), QString());
    }

    // Whole periods of 24 hours, not calendar days; the time's own clock fields.
    void editDates_data()
    {
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<QString>("text");
        // Measured from 16/03/2026 10:00, this is 11:00 on the 15th, yet less than one full period
        // ago, so it still reads as today.
        QTest::newRow("23 hours, yesterday's date") << 23 << u"วันนี้ 11:00"_s;
        // 30 hours hold one whole period, hence yesterday; 50 hours hold two, hence the full date.
        QTest::newRow("30 hours") << 30 << u"เมื่อวาน 04:00"_s;
        QTest::newRow("50 hours") << 50 << u"14/03/2026 08:00"_s;
        QTest::newRow("ten hours ahead") << -10 << u"วันนี้ 20:00"_s;
        QTest::newRow("two days ahead") << -48 << u"18/03/2026 10:00"_s;
    }
    void editDates()
    {
        QFETCH(int, hoursAgo);
        const QDateTime now(QDate(2026, 3, 16), QTime(10, 0));
        // The current time is passed in, so the result does not depend on the day of the run.
        // Negative hours give a later time: -10 adds 36000 seconds.
        QTEST(ProductGroupEditState::dateText(now.addSecs(-hoursAgo * 3600), now), "text");
    }

    // Opening and saving without touching anything must send nothing. The group has no
    // description, so its untouched entry must compare as equal to none, and "120.00" must read
    // back as 120.0.
    void editWithoutDescriptionStaysUnchanged()
    {
        ProductGroup group;
        group.name = u"แก้ว"_s;
        group.basePrice = 120.0;
        const ProductGroupEditState::Entries entries = ProductGroupEditState::entriesOf(group);
        QCOMPARE(entries.basePriceText, u"120.00"_s);
        QVERIFY(ProductGroupEditState::changes(group, entries).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstGroupFormRules)
#include "tst_group_form_rules.moc"
