// One pass of the automatic promotions: the choice of the promotion of each type (switched on,
// strictly within its period, its weekday and time filter, the newest), each type's amounts and
// descriptions and hints, the recognition of the pass's own lines by their promotion, and the
// cap that keeps the total from going below zero.
#include "models/promotions/promotion.h"
#include "services/selling/auto_promotion_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// The macro specialises a Qt template, so it must stand at global scope and ahead of the test
// columns that carry lists of these two types.
Q_DECLARE_METATYPE(Promotion)
Q_DECLARE_METATYPE(CartItem)

namespace {

// A local time that serves as "now" for most tests; the promotions' dates are offsets from it, so
// nothing depends on the real clock.
const QDateTime kMonday10 = QDateTime(QDate(2024, 3, 4), QTime(10, 0)); // a Monday

// Malformed text yields an empty object and no error, so a typing slip in a row's JSON shows up as
// a promotion without conditions.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The period reaches ten days to each side of kMonday10, so the promotion is running unless a test
// moves a date. The enabled flag keeps its default, which the tests rely on being on.
Promotion promotion(qint64 id, qint64 type, const QByteArray &conditions, QDateTime created = kMonday10.addDays(-30))
{
    Promotion p;
    p.id = id;
    p.promotionType = type;
    p.jsonPromoText = parse(conditions);
    p.startDate = kMonday10.addDays(-10);
    p.endDate = kMonday10.addDays(10);
    p.createdAt = created;
    return p;
}

// Quantity is a double because weighed goods are sold in fractions. A line without a group or
// category is not counted by the promotions that ask for one.
CartItem line(qint64 productId, double price, double quantity, std::optional<qint64> group = std::nullopt,
    std::optional<qint64> category = std::nullopt)
{
    CartItem item;
    item.productId = productId;
    item.price = price;
    item.quantity = quantity;
    item.productGroupId = group;
    item.categoryId = category;
    return item;
}

double sumOf(const QList<CartItem> &items)
{
    double sum = 0;
    for (const CartItem &item : items)
        sum += item.price * item.quantity;
    return sum;
}

// Runs the engine once on a fresh input. The gross total is computed from the items, before any
// discount, so the two cannot disagree.
AutoPromotionResult pass(const QList<Promotion> &promotions, const QList<CartItem> &items,
    const QList<Discount> &discounts = {}, QDateTime now = kMonday10)
{
    AutoPromotionInput input;
    input.items = items;
    input.discounts = discounts;
    input.promotions = promotions;
    input.now = now;
    input.grossTotal = sumOf(items);
    // Only product 1 has a name. The others return nothing, which makes the engine write "สินค้า
    // ID 2"; the category lookup below does the same for "หมวดหมู่ ID 4".
    input.productName = [](qint64 id) -> std::optional<QString> {
        if (id == 1)
            return u"โค้ก"_s;
        return std::nullopt;
    };
    input.groupName = [](qint64) -> std::optional<QString> { return u"เสื้อ"_s; };
    input.categoryName = [](qint64) -> std::optional<QString> { return std::nullopt; };
    return AutoPromotionEngine::run(input);
}

// Joins text and amount so that one comparison covers both, and the order of the lines too.
// QString::number keeps six significant digits, so the amounts in the rows must stay short.
QStringList descriptions(const AutoPromotionResult &result)
{
    QStringList texts;
    for (const Discount &d : result.discounts)
        texts.append(d.description + u" = "_s + QString::number(d.amount));
    return texts;
}

Promotion filtered(const QByteArray &filter)
{
    Promotion p = promotion(1, 7, "{}");
    p.secondFilterJsonText = parse(filter);
    return p;
}

} // namespace

class TestAutoPromotions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeFilter_data()
    {
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("valid");
        const QByteArray monday = R"({"apply_days":["monday"],"time_range":{"start":"09:00","end":"17:00"}})";
        QTest::newRow("at start") << monday << QDateTime(QDate(2024, 3, 4), QTime(9, 0)) << true;
        // The time is compared by the minute and the end minute is included: 17:00:59 still counts
        // as 17:00, while 17:01 is out.
        QTest::newRow("end minute, late seconds") << monday << QDateTime(QDate(2024, 3, 4), QTime(17, 0, 59)) << true;
        QTest::newRow("a minute after") << monday << QDateTime(QDate(2024, 3, 4), QTime(17, 1)) << false;
        QTest::newRow("tuesday") << monday << QDateTime(QDate(2024, 3, 5), QTime(10, 0)) << false;
        // A range whose end comes before its start does not wrap past midnight: 23:00 is later
        // than 02:00 and is refused.
        QTest::newRow("overnight range") << QByteArray(
            R"({"apply_days":["monday"],"time_range":{"start":"22:00","end":"02:00"}})")
                                         << QDateTime(QDate(2024, 3, 4), QTime(23, 0)) << false;
        // A start that cannot be read drops the whole range, its end included: 20:00 is past 17:00
        // and is still accepted.
        QTest::newRow("start without colon")
            << QByteArray(R"({"apply_days":["monday"],"time_range":{"start":"0900","end":"17:00"}})")
            << QDateTime(QDate(2024, 3, 4), QTime(20, 0)) << true;
        // An empty list of days matches no day, which differs from a filter that has no such list,
        // as in the row below.
        QTest::newRow("no days listed") << QByteArray(
            R"({"apply_days":[],"time_range":{"start":"00:00","end":"23:59"}})")
                                        << kMonday10 << false;
        QTest::newRow("anytime") << QByteArray(R"({"time":"anytime"})") << kMonday10 << true;
        // Without a time range the days are not consulted, so a Monday passes a filter that lists
        // only Sunday.
        QTest::newRow("no range") << QByteArray(R"({"apply_days":["sunday"]})") << kMonday10 << true;
    }
    void timeFilter()
    {
        QFETCH(QByteArray, filter);
        QFETCH(QDateTime, now);
        QFETCH(bool, valid);
        QCOMPARE(AutoPromotionEngine::isPromotionTimeValid(filtered(filter), now), valid);
    }

    void choiceOfThePromotion()
    {
        Promotion older = promotion(1, 3, "{}", kMonday10.addDays(-20));
        Promotion newer = promotion(2, 3, "{}", kMonday10.addDays(-5));
        // Creation date decides, not the position in the list: the promotion made 5 days ago wins
        // over the one made 20 days ago.
        QCOMPARE(AutoPromotionEngine::choose({ older, newer }, 3, kMonday10)->id, 2);
        Promotion twin = promotion(3, 3, "{}", kMonday10.addDays(-5));
        QCOMPARE(AutoPromotionEngine::choose({ newer, twin }, 3, kMonday10)->id, 2); // the earlier of equal dates
        newer.isEnable = false;
        // A promotion switched off is passed over before the dates are compared, so the older one
        // takes its place instead of none being chosen.
        QCOMPARE(AutoPromotionEngine::choose({ older, newer }, 3, kMonday10)->id, 1);
        older.endDate = kMonday10; // strictly after now, to the instant
        QVERIFY(!AutoPromotionEngine::choose({ older }, 3, kMonday10));
        // The end is put one millisecond ahead so that only the start, equal to now, can be the
        // cause of the refusal.
        older.endDate = kMonday10.addMSecs(1);
        older.startDate = kMonday10;
        QVERIFY(!AutoPromotionEngine::choose({ older }, 3, kMonday10));
        older.startDate = kMonday10.addMSecs(-1);
        QVERIFY(AutoPromotionEngine::choose({ older }, 3, kMonday10));
        // An instant in UTC compares as the same instant.
        older.endDate = kMonday10.toUTC();
        QVERIFY(!AutoPromotionEngine::choose({ older }, 3, kMonday10));
    }

    // The number at the head of a row's name is the promotion type. Each row gives the promotions
    // and the cart, then the exact lines and hints expected from one pass.
    void typeCases_data()
    {
        QTest::addColumn<QList<Promotion>>("promotions");
        QTest::addColumn<QList<CartItem>>("items");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("hints");
        const QByteArray sameFree = R"({"conditions":[{"condition_product_id":1,"condition_qty":2,
            "action_product_id":1,"discount_type":"percent","discount_amount":100}]})";
        const auto three = [](const QByteArray &c) { return QList { promotion(10, 3, c) }; };
        // When the bought and the free product are the same, a set is 2 + 1 = 3 pieces: five
        // pieces hold one whole set, so one piece at 15 is free.
        QTest::newRow("3 same, five pieces") << three(sameFree) << QList { line(1, 15, 5) }
                                             << QStringList { u"โปร โค้ก ซื้อ 2 แถม 1 = 15"_s } << QStringList();
        // Six pieces hold two sets of three, giving 2 * 15 = 30, and the text gains the count
        // "(x2)".
        QTest::newRow("3 same, six pieces") << three(sameFree) << QList { line(1, 15, 6) }
                                            << QStringList { u"โปร โค้ก ซื้อ 2 แถม 1 (x2) = 30"_s } << QStringList();
        // The two pieces to buy are there but the third, which would be free, is not: no line,
        // only the hint to take one more.
        QTest::newRow("3 same, two pieces: hint") << three(sameFree) << QList { line(1, 15, 2) } << QStringList()
                                                  << QStringList { u"💡 แนะนำ: หยิบ โค้ก เพิ่มเพื่อรับส่วนลด"_s };
        const QByteArray cross = R"({"conditions":[{"condition_product_id":1,"condition_qty":2,
            "action_product_id":2,"discount_type":"baht","discount_amount":5}]})";
        // Four pieces meet the condition 4 / 2 = 2 times, but only one piece of product 2 is there
        // to discount, so the amount is 1 * 5 and not 10.
        QTest::newRow("3 cross, k limited by the action line")
            << three(cross) << QList { line(1, 15, 4), line(2, 20, 1) }
            << QStringList { u"โปร โค้ก 2 ลด สินค้า ID 2 5.00 บาท = 5"_s } << QStringList();
        // The action line counts in whole pieces, and 0.5 holds none. The line is still produced,
        // with amount 0.
        QTest::newRow("3 cross, weighed action line gives 0")
            << three(cross) << QList { line(1, 15, 2), line(2, 20, 0.5) }
            << QStringList { u"โปร โค้ก 2 ลด สินค้า ID 2 5.00 บาท = 0"_s } << QStringList();
        // With no action line there is nothing to reduce, so the pass gives a hint that names how
        // often the condition is met, 4 / 2 = 2.
        QTest::newRow("3 cross, action missing: hint")
            << three(cross) << QList { line(1, 15, 4) } << QStringList()
            << QStringList { u"💡 แนะนำ: หยิบ สินค้า ID 2 เพื่อรับส่วนลด (ครบเงื่อนไข 2 ครั้ง)"_s };
        // A negative quantity to reach is skipped, whether the product is in the cart or not (the
        // product missing once made the pass read a line that is not there).
        const QByteArray sameNegative = R"({"conditions":[{"condition_product_id":1,"condition_qty":-1,
            "action_product_id":1,"discount_type":"percent","discount_amount":100}]})";
        QTest::newRow("3 same, qty -1, product absent")
            << three(sameNegative) << QList { line(2, 20, 1) } << QStringList() << QStringList();
        QTest::newRow("3 same, qty -1, product present")
            << three(sameNegative) << QList { line(1, 15, 3) } << QStringList() << QStringList();
        // The second condition carries no discount_type and is read as percent: three pieces make
        // one set, and 100% of 15 is 15.
        QTest::newRow("3 skips only the bad condition")
            << three(R"({"conditions":[{"condition_product_id":1,"condition_qty":-2,"action_product_id":1},
                {"condition_product_id":1,"condition_qty":2,"action_product_id":1,"discount_amount":100}]})")
            << QList { line(1, 15, 3) } << QStringList { u"โปร โค้ก ซื้อ 2 แถม 1 = 15"_s } << QStringList();
        // Here the condition's fields stand directly in the object, without a "conditions" list;
        // the engine reads both forms, as the type 6 rows below also show.
        QTest::newRow("4 with qty -1 skipped")
            << QList { promotion(11, 4, R"({"condition_product_group_id":7,"condition_qty":-1,"discount_amount":50})") }
            << QList { line(1, 100, 1, 7) } << QStringList() << QStringList();
        // The object is built by hand because JSON text has no way to write infinity. An amount
        // that is not finite must yield no line, or it would spoil the totals.
        Promotion endless = promotion(12, 6, "{}");
        endless.jsonPromoText = QJsonObject { { u"condition_product_category_id"_s, 4 },
            { u"discount_type"_s, u"baht"_s }, { u"discount_amount"_s, qInf() } };
        QTest::newRow("6 with an endless amount skipped")
            << QList { endless } << QList { line(1, 100, 2, std::nullopt, 4) } << QStringList() << QStringList();
        // A quantity of 0 would be met by any cart, so it gives neither a line nor a hint.
        QTest::newRow("3 cross with qty 0 adds nothing")
            << three(R"({"condition_product_id":1,"condition_qty":0,"action_product_id":2})")
            << QList { line(1, 15, 4), line(2, 20, 1) } << QStringList() << QStringList();
        const QByteArray group = R"({"conditions":[{"condition_product_group_id":7,"condition_qty":2,
            "discount_type":"percent","discount_amount":50}]})";
        // Pieces are counted over the whole group, whatever the product: 1 + 1 + 1 reaches 2 + 1.
        // The cheapest piece is the one reduced, 50% of 60 = 30.
        QTest::newRow("4 cheapest of three")
            << QList { promotion(11, 4, group) } << QList { line(1, 100, 1, 7), line(2, 80, 1, 7), line(3, 60, 1, 7) }
            << QStringList { u"โปร เสื้อ 2 ชิ้น ลดชิ้นถัดไป 50% = 30"_s } << QStringList();
        // Six pieces make two sets, so the two cheapest pieces are reduced. Both cost 60, which
        // gives 30 + 30.
        QTest::newRow("4 two of each") << QList { promotion(11, 4, group) }
                                       << QList { line(1, 100, 2, 7), line(2, 80, 2, 7), line(3, 60, 2, 7) }
                                       << QStringList { u"โปร เสื้อ 2 ชิ้น ลดชิ้นถัดไป 50% (x2) = 60"_s } << QStringList();
        QTest::newRow("4 one short: hint") << QList { promotion(11, 4, group) } << QList { line(1, 100, 2, 7) }
                                           << QStringList() << QStringList { u"💡 แนะนำ: หยิบ เสื้อ เพิ่มเพื่อรับส่วนลด"_s };
        // Type 6 multiplies by the quantity as it is, fractions included: 2.5 * 5 = 12.5. The
        // cross promotion above rounds down to whole pieces instead.
        QTest::newRow("6 baht per kilogram")
            << QList { promotion(
                   12, 6, R"({"condition_product_category_id":4,"discount_type":"baht","discount_amount":5})") }
            << QList { line(1, 100, 2.5, std::nullopt, 4) }
            << QStringList { u"โปร หมวดหมู่ ID 4 ลดชิ้นละ 5.00 บาท = 12.5"_s } << QStringList();
        // Only the line in category 4 is reduced, 10% of 2 * 100; the line without a category adds
        // nothing.
        QTest::newRow("6 percent") << QList { promotion(
            12, 6, R"({"condition_product_category_id":4,"discount_amount":10})") }
                                   << QList { line(1, 100, 2, std::nullopt, 4), line(2, 50, 1) }
                                   << QStringList { u"โปร หมวดหมู่ ID 4 ลด 10% = 20"_s } << QStringList();
        // The cart holds the set twice, yet the amount of 20 is given a single time.
        QTest::newRow("7 once however many sets")
            << QList { promotion(13, 7, R"({"product_set":[1,2],"discount_amount":20})") }
            << QList { line(1, 50, 2), line(2, 50, 2) } << QStringList { u"สินค้าจัดเซต ลด 20.00 บาท = 20"_s }
            << QStringList();
        QTest::newRow("7 incomplete set") << QList { promotion(13, 7, R"({"product_set":[1,2],"discount_amount":20})") }
                                          << QList { line(1, 50, 2) } << QStringList() << QStringList();
        const QByteArray tiers = R"({"conditions":[{"purchase_amount":500,"discount":5},
            {"purchase_amount":1000,"discount":10}]})";
        // The highest tier reached is used alone, on the whole total: 10% of 1200 = 120, without
        // the 5% of the lower tier added.
        QTest::newRow("2 at 1200") << QList { promotion(14, 2, tiers) } << QList { line(1, 1200, 1) }
                                   << QStringList { u"โปรยอดซื้อ 1000 ลด 10% = 120"_s } << QStringList();
        QTest::newRow("2 at 800") << QList { promotion(14, 2, tiers) } << QList { line(1, 800, 1) }
                                  << QStringList { u"โปรยอดซื้อ 500 ลด 5% = 40"_s } << QStringList();
        QTest::newRow("2 at 400") << QList { promotion(14, 2, tiers) } << QList { line(1, 400, 1) } << QStringList()
                                  << QStringList();
        // The text rounds 12.5 to 13 but the amount uses the exact percent: 12.5% of 200 = 25,
        // where 13% would give 26.
        QTest::newRow("2 fractional percent shown whole")
            << QList { promotion(14, 2, R"({"purchase_amount":100,"discount":12.5})") } << QList { line(1, 200, 1) }
            << QStringList { u"โปรยอดซื้อ 100 ลด 13% = 25"_s } << QStringList();
        // The category's 10% is taken from the line's full price, 2 * 15 = 30, which gives 3. The
        // type 3 line comes first in the result.
        QTest::newRow("3 cross and 6 together")
            << QList { promotion(10, 3, cross),
                   promotion(12, 6, R"({"condition_product_category_id":4,"discount_amount":10})") }
            << QList { line(1, 15, 2, std::nullopt, 4), line(2, 20, 1) }
            << QStringList { u"โปร โค้ก 2 ลด สินค้า ID 2 5.00 บาท = 5"_s, u"โปร หมวดหมู่ ID 4 ลด 10% = 3"_s }
            << QStringList();
    }
    void typeCases()
    {
        QFETCH(QList<Promotion>, promotions);
        QFETCH(QList<CartItem>, items);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, hints);
        const AutoPromotionResult result = pass(promotions, items);
        QCOMPARE(descriptions(result), lines);
        QCOMPARE(result.hints, hints);
        // Each row starts without discounts, so every line is the pass's own and must carry its
        // promotion's id and type; the id is what lets a later pass recognise it.
        for (const Discount &d : result.discounts)
            QVERIFY(d.promotionId != 0 && d.promotionType);
    }

    // Each of the type-3 and type-4 steps that reaches its conditions replaces the cart's message
    // with its own hints: a type-4 step without hints after a type-3 hint leaves none.
    void hintStepsEachReplaceTheMessage()
    {
        const QByteArray same = R"({"condition_product_id":1,"condition_qty":2,"action_product_id":1,
            "discount_type":"percent","discount_amount":100})";
        const QByteArray group = R"({"condition_product_group_id":7,"condition_qty":2,
            "discount_type":"percent","discount_amount":50})";
        const QString hint = u"💡 แนะนำ: หยิบ โค้ก เพิ่มเพื่อรับส่วนลด"_s;
        // Two pieces reach the quantity to buy but leave none to be free, which is the case that
        // gives a hint.
        const QList<CartItem> twoCokes { line(1, 15, 2) };
        QCOMPARE(pass({ promotion(10, 3, same) }, twoCokes).hintSteps, QList<QStringList> { { hint } });
        // The cart has no line of group 7, so the type 4 step adds an empty entry. That entry must
        // be present, since it is what clears the earlier hint.
        QCOMPARE(pass({ promotion(10, 3, same), promotion(11, 4, group) }, twoCokes).hintSteps,
            (QList<QStringList> { { hint }, {} }));
        // Type 6 is not a hint step, so the list itself is empty. This differs from a list holding
        // one empty entry, which would replace the message.
        QCOMPARE(pass({ promotion(12, 6, R"({"condition_product_category_id":4,"discount_amount":10})") }, twoCokes)
                     .hintSteps,
            QList<QStringList>());
    }

    void linesAreKnownByTheirPromotion()
    {
        // A set of one product is complete with a single piece, so every pass with this promotion
        // on adds its line of 20.
        const Promotion set = promotion(13, 7, R"({"product_set":[1],"discount_amount":20})");
        const QList<CartItem> items { line(1, 100, 1) };
        // A manual discount whose text looks like a set line is left alone.
        const Discount lookalike { std::nullopt, 3, u"สินค้าจัดเซต ลด 3.00 บาท"_s, 0, std::nullopt };
        // A line of this promotion kept by a held bill without its text is replaced, not doubled.
        const Discount renamed { std::nullopt, 20, u"set"_s, 13, std::nullopt };
        // Both discounts enter the pass together: the one with promotion id 0 is kept, while the
        // one with id 13 makes way for a fresh line of the same amount.
        const AutoPromotionResult result = pass({ set }, items, { lookalike, renamed });
        QCOMPARE(
            descriptions(result), (QStringList { u"สินค้าจัดเซต ลด 3.00 บาท = 3"_s, u"สินค้าจัดเซต ลด 20.00 บาท = 20"_s }));
        // A point discount of a type-5 promotion is not the pass's own.
        Promotion points = promotion(20, 5, "{}");
        const Discount redeemed { std::nullopt, 10, u"แลกแต้ม"_s, 20, std::nullopt };
        // The promotion with id 20 is in the list, so its type can be looked up and is seen to be
        // 5: the redeemed line stays and the set's line joins it.
        QCOMPARE(pass({ set, points }, items, { redeemed }).discounts.size(), 2);
        // Switching the promotion off removes its line on the next pass; an empty cache leaves it.
        Promotion off = set.copyWith(false);
        // The earlier result holds the lookalike and the set's line. A promotion that is switched
        // off must still be passed in, because its id is what marks the line for removal; only the
        // lookalike is left.
        QVERIFY(pass({ off }, items, result.discounts).discounts.size() == 1);
        // With no promotions given, the id 13 matches nothing, so neither line is removed.
        QCOMPARE(pass({}, items, result.discounts).discounts.size(), 2);
    }

    void automaticAmountsNeverPassTheTotal()
    {
        const Promotion set = promotion(13, 7, R"({"product_set":[1],"discount_amount":80})");
        // A purchase amount of 0 is reached by any total, so this tier would give 50% of 100 = 50
        // if no cap applied.
        const Promotion tier = promotion(14, 2, R"({"purchase_amount":0,"discount":50})");
        const Discount manual { std::nullopt, 60, u"ส่วนลด 60.00 บาท"_s, 0, std::nullopt };
        // The manual discount uses up its share first, then the set, then the tier. The set's text
        // still says 80.00 though its amount is cut to 40, and the tier's line stays in the result
        // at 0.
        const AutoPromotionResult result = pass({ set, tier }, { line(1, 100, 1) }, { manual });
        // 100 - 60 leaves 40: the set takes it all and the tier gets nothing.
        QCOMPARE(descriptions(result),
            (QStringList { u"ส่วนลด 60.00 บาท = 60"_s, u"สินค้าจัดเซต ลด 80.00 บาท = 40"_s, u"โปรยอดซื้อ 0 ลด 50% = 0"_s }));
    }
};

// The test creates no windows, so a QCoreApplication is enough. The moc include below supplies the
// meta-object code of the class defined in this source.
QTEST_GUILESS_MAIN(TestAutoPromotions)
#include "tst_auto_promotions.moc"
