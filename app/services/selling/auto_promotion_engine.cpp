/*
 * Works out the discount lines that promotions give a cart without anyone choosing them, and the
 * hints telling what to add to earn one. For a promotion type, the engine chooses one running
 * promotion, takes out that type's earlier line and appends fresh ones computed from the cart. The
 * types are worked through in a fixed order on one shared result, and a last step trims the
 * automatic lines to what the total still allows. A failure inside a type's step or a single
 * condition is logged and the pass goes on with the rest.
 */
#include "services/selling/auto_promotion_engine.h"

#include "core/clock.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "models/promotions/promotion_conditions.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };

// The types the pass computes. cap trims lines of these types and treats other lines as fixed, so
// a type added to the pass belongs here too.
constexpr qint64 kAutomaticTypes[] = { 2, 3, 4, 6, 7 };

bool isAutomatic(qint64 type)
{
    return std::find(std::begin(kAutomaticTypes), std::end(kAutomaticTypes), type) != std::end(kAutomaticTypes);
}

// The name for a line's text. Without a lookup, an id or a result, or when the lookup throws, it
// is the prefix and the number: "สินค้า ID 12" for id 12, and 0 for a missing id. A name that
// cannot be loaded therefore does not cost the customer the discount.
QString nameOr(const std::function<std::optional<QString>(qint64)> &lookup, std::optional<qint64> id,
    const QString &prefix, const QString &what)
{
    const qint64 key = id.value_or(0);
    const QString fallback = prefix + QString::number(key);
    if (!lookup || !id)
        return fallback;
    try {
        return lookup(key).value_or(fallback);
    } catch (const std::exception &e) {
        kLog.warning(what + QString::fromUtf8(e.what()));
        return fallback;
    }
}

QString valueText(bool percent, double amount)
{
    if (percent)
        return numfmt::formatFixed(amount, 0) + u'%';
    return numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท");
}

// Empty for a single application; 3 gives " (x3)".
QString times(qint64 k)
{
    return k >= 2 ? QStringLiteral(" (x") + QString::number(k) + u')' : QString();
}

// What makes a condition unusable: a negative quantity to reach, or an amount that is no finite
// number. Such a condition from the server is left out (logged); 0 keeps its own handling.
template <class C> std::optional<QString> rangeProblem(const C &c)
{
    // Decided at compile time: a condition type without a conditionQty member skips this check.
    if constexpr (requires { c.conditionQty; }) {
        if (c.conditionQty < 0)
            return QStringLiteral("condition_qty is below 0");
    }
    // An infinite or NaN amount would spread into each product and sum made from it.
    if (!std::isfinite(c.discountAmount))
        return QStringLiteral("discount_amount is not a finite number");
    return std::nullopt;
}

// The conditions of a type-3, 4, 6 or 7 block: its "conditions" list, else the block itself as
// one condition; an unreadable element empties the list.
template <class C> QList<C> readConditions(const Promotion &promotion, qint64 type)
{
    QList<C> conditions;
    if (!promotion.jsonPromoText)
        return conditions;
    const QJsonObject &block = *promotion.jsonPromoText;
    try {
        const QJsonValue list = block.value(u"conditions");
        if (list.isArray()) {
            for (const QJsonValue &element : list.toArray()) {
                // Thrown to the catch below, so one bad element drops the whole list and a
                // promotion is not applied from a half-read one.
                if (!element.isObject())
                    throw core::JsonError(QStringLiteral("a condition is not an object"));
                conditions.append(C::fromJson(element.toObject()));
            }
        } else {
            conditions.append(C::fromJson(block));
        }
    } catch (const std::exception &e) {
        kLog.failure(QStringLiteral("Error parsing Type ") + QString::number(type) + QStringLiteral(" conditions: ")
            + QString::fromUtf8(e.what()));
        conditions.clear();
    }
    return conditions;
}

// The conditions the pass works with: those read, less the ones out of range.
template <class C> QList<C> conditionsOf(const Promotion &promotion, qint64 type)
{
    // Milder than readConditions: a condition out of range is left out alone and its neighbours
    // still count.
    QList<C> usable;
    for (const C &c : readConditions<C>(promotion, type)) {
        if (const std::optional<QString> problem = rangeProblem(c)) {
            kLog.warning(QStringLiteral("Type ") + QString::number(type) + QStringLiteral(" condition of promotion ")
                + QString::number(promotion.id) + QStringLiteral(" skipped: ") + *problem);
            continue;
        }
        usable.append(c);
    }
    return usable;
}

// One calculation over one cart. It keeps a reference to the input, which must outlive it, and
// builds the result in out.
class Pass final
{
public:
    explicit Pass(const AutoPromotionInput &input)
        : in(input)
    {
        // Starts from the cart's present discounts, so lines that no step takes out are carried
        // over.
        out.discounts = input.discounts;
    }

    // Fresh lines are appended in this order, which also decides who gets the remaining room first
    // in cap. cap runs last because it needs the finished list.
    AutoPromotionResult run()
    {
        step(3);
        step(4);
        step(6);
        step(7);
        typeTwo();
        cap();
        return out;
    }

private:
    void removeType(qint64 type)
    {
        // Goes by typeOf, so a line that carries no type of its own is still found through its
        // promotion. A discount without a promotion has no type and stays.
        out.discounts.removeIf(
            [&](const Discount &d) { return AutoPromotionEngine::typeOf(d, in.promotions) == type; });
    }

    void add(const Promotion &promotion, double amount, const QString &description)
    {
        Discount discount;
        // A percentage lands on fractions of a satang (5 % of 544.50 is 27.225): the line is that
        // amount rounded once, half away from zero, before anything adds it.
        discount.amount = numfmt::roundTo(amount, 2);
        discount.description = description;
        discount.promotionId = promotion.id;
        // Stored on the line because cap reads the type from there and does not look the promotion
        // up.
        discount.promotionType = promotion.promotionType;
        out.discounts.append(discount);
    }

    // Sums over matching lines, as a product may stand on several: 2 on one and 1 on another count
    // as 3. Quantities may be fractional.
    double quantityWhere(const std::function<bool(const CartItem &)> &match) const
    {
        double sum = 0;
        for (const CartItem &item : in.items) {
            if (match(item))
                sum += item.quantity;
        }
        return sum;
    }

    // The first matching line in cart order, whose price the discount is taken from. Null when
    // there is no id or no such line; the pointer leads into the input's items.
    const CartItem *firstLineOf(std::optional<qint64> productId) const
    {
        for (const CartItem &item : in.items) {
            if (productId && item.productId == *productId)
                return &item;
        }
        return nullptr;
    }

    void step(qint64 type)
    {
        try {
            const Promotion *promotion = AutoPromotionEngine::choose(in.promotions, type, in.now);
            // Done before the check for a promotion, so the line of a promotion that has ended
            // disappears even when nothing replaces it.
            removeType(type);
            if (!promotion)
                return;
            switch (type) {
            case 3: {
                const auto conditions = conditionsOf<ProductDiscountCondition>(*promotion, 3);
                hintStep(conditions.isEmpty(), [&] {
                    // Conditions are guarded one by one, so a failing one does not take the
                    // others' lines with it.
                    for (const auto &c : conditions)
                        guarded(3, [&] { typeThree(*promotion, c); });
                });
                break;
            }
            case 4: {
                const auto conditions = conditionsOf<ProductGroupDiscountCondition>(*promotion, 4);
                hintStep(conditions.isEmpty(), [&] {
                    for (const auto &c : conditions)
                        guarded(4, [&] { typeFour(*promotion, c); });
                });
                break;
            }
            case 6:
                for (const auto &c : conditionsOf<CategoryDiscountCondition>(*promotion, 6))
                    guarded(6, [&] { typeSix(*promotion, c); });
                break;
            case 7:
                for (const auto &c : conditionsOf<ProductSetDiscountCondition>(*promotion, 7))
                    guarded(7, [&] { typeSeven(*promotion, c); });
                break;
            }
        } catch (const std::exception &e) {
            kLog.failure(QStringLiteral("Error processing Type ") + QString::number(type)
                + QStringLiteral(" promotion: ") + QString::fromUtf8(e.what()));
        }
    }

    // A type-3 or type-4 step's conditions, its hints kept as the step's own.
    void hintStep(bool noConditions, const std::function<void()> &work)
    {
        if (noConditions)
            return;
        const qsizetype before = out.hints.size();
        out.hintSteps.append(QStringList());
        work();
        out.hintSteps.last() = out.hints.mid(before);
    }

    // Catches what a single condition throws; lines and hints that condition had already added
    // remain.
    void guarded(qint64 type, const std::function<void()> &work)
    {
        try {
            work();
        } catch (const std::exception &e) {
            kLog.failure(QStringLiteral("Error processing Type ") + QString::number(type)
                + QStringLiteral(" condition: ") + QString::fromUtf8(e.what()));
        }
    }

    QString productName(std::optional<qint64> id) const
    {
        return nameOr(in.productName, id, QStringLiteral("สินค้า ID "), QStringLiteral("Cannot load product names: "));
    }

    // Buying conditionQty of one product takes something off another, or off a further piece of
    // the same one. The two cases count differently how often the discount applies, and each can
    // end in a hint instead of a line.
    void typeThree(const Promotion &promotion, const ProductDiscountCondition &c)
    {
        const double have = quantityWhere(
            [&](const CartItem &i) { return c.conditionProductId && i.productId == *c.conditionProductId; });
        if (have < c.conditionQty)
            return;
        const QString a = productName(c.conditionProductId);
        const QString b = productName(c.actionProductId);
        const QString q = QString::number(c.conditionQty);
        // The discount for k pieces: 10 percent on a price of 50 with k = 2 is 10, and 5 baht with
        // k = 2 is also 10.
        const auto amountFor = [&](const CartItem &line, qint64 k) {
            return c.isPercent() ? line.price * k * c.discountAmount / 100 : c.discountAmount * k;
        };
        const QString general = QStringLiteral("โปร ") + a + u' ' + q + QStringLiteral(" ลด ") + b + u' '
            + valueText(c.isPercent(), c.discountAmount);
        if (c.conditionProductId == c.actionProductId) {
            // The discounted piece is itself one of the pieces in the cart, so a round takes
            // conditionQty + 1. With "buy 2", 5 pieces give 1 round and 6 give 2.
            const qint64 k = static_cast<qint64>(std::floor(have / (c.conditionQty + 1)));
            if (k == 0) {
                // The required quantity is reached but the further piece to be discounted is not
                // there yet.
                out.hints.append(QStringLiteral("💡 แนะนำ: หยิบ ") + b + QStringLiteral(" เพิ่มเพื่อรับส่วนลด"));
                return;
            }
            const CartItem *line = firstLineOf(c.conditionProductId);
            if (!line)
                return;
            // 100 percent off is worded as "buy so many, get 1 free"; the amount is calculated as
            // for any other percentage.
            const bool free = c.isPercent() && c.discountAmount == 100;
            add(promotion, amountFor(*line, k),
                (free ? QStringLiteral("โปร ") + a + QStringLiteral(" ซื้อ ") + q + QStringLiteral(" แถม 1") : general)
                    + times(k));
            return;
        }
        // Zero would divide by zero below. The throw ends only this condition, through guarded.
        // The same-product case does not need this, as it divides by one more.
        if (c.conditionQty == 0)
            throw std::runtime_error("condition_qty is 0");
        // Here the discounted product is a different one, so a round takes only conditionQty
        // pieces: with 2 required, 5 pieces give 2.
        qint64 k = static_cast<qint64>(std::floor(have / c.conditionQty));
        if (k == 0)
            return;
        const CartItem *line = firstLineOf(c.actionProductId);
        if (!line) {
            // The condition is met but the product to be discounted is not in the cart; the hint
            // tells how many times it would apply.
            out.hints.append(QStringLiteral("💡 แนะนำ: หยิบ ") + b + QStringLiteral(" เพื่อรับส่วนลด (ครบเงื่อนไข ")
                + QString::number(k) + QStringLiteral(" ครั้ง)"));
            return;
        }
        // No more pieces are discounted than that line holds: 3 rounds with 2 pieces there give 2.
        k = std::min(k, static_cast<qint64>(std::floor(line->quantity)));
        add(promotion, amountFor(*line, k), general + times(k));
    }

    // Like the same-product case of typeThree, but pieces of different products in the group count
    // together.
    void typeFour(const Promotion &promotion, const ProductGroupDiscountCondition &c)
    {
        const auto inGroup = [&](const CartItem &i) {
            // The id is tested first, since two missing ids would compare equal and a condition
            // without a group would match ungrouped items.
            return c.conditionProductGroupId && i.productGroupId == c.conditionProductGroupId;
        };
        const double have = quantityWhere(inGroup);
        if (have < c.conditionQty)
            return;
        const QString g = nameOr(in.groupName, c.conditionProductGroupId, QStringLiteral("กลุ่มสินค้า ID "),
            QStringLiteral("Cannot load product group from cache: "));
        // A round takes the required pieces and the discounted one: with 2 required, 7 pieces give
        // 2 rounds.
        const qint64 k = static_cast<qint64>(std::floor(have / (c.conditionQty + 1)));
        if (k == 0) {
            out.hints.append(QStringLiteral("💡 แนะนำ: หยิบ ") + g + QStringLiteral(" เพิ่มเพื่อรับส่วนลด"));
            return;
        }
        double amount = c.discountAmount * k;
        if (c.isPercent()) {
            // A percentage is taken from the cheapest price in the group, for each round: prices
            // of 40 and 25 at 10 percent with k = 2 give 25 * 10 / 100 * 2 = 5.
            double cheapest = 0;
            bool first = true;
            for (const CartItem &item : in.items) {
                // The flag makes the first price count whatever it is; comparing with the starting
                // 0 alone would find nothing cheaper.
                if (inGroup(item) && (first || item.price < cheapest)) {
                    cheapest = item.price;
                    first = false;
                }
            }
            amount = cheapest * c.discountAmount / 100 * k;
        }
        add(promotion, amount,
            QStringLiteral("โปร ") + g + u' ' + QString::number(c.conditionQty) + QStringLiteral(" ชิ้น ลดชิ้นถัดไป ")
                + valueText(c.isPercent(), c.discountAmount) + times(k));
    }

    // Has no quantity to reach: one line of the category is enough. A percentage is taken from the
    // category's total, a baht amount is given per piece, so 3 pieces at 5 baht give 15.
    void typeSix(const Promotion &promotion, const CategoryDiscountCondition &c)
    {
        double qty = 0;
        double total = 0;
        bool any = false;
        for (const CartItem &item : in.items) {
            if (c.conditionProductCategoryId && item.categoryId == c.conditionProductCategoryId) {
                any = true;
                qty += item.quantity;
                total += item.price * item.quantity;
            }
        }
        if (!any)
            return;
        const QString name = nameOr(in.categoryName, c.conditionProductCategoryId, QStringLiteral("หมวดหมู่ ID "),
            QStringLiteral("Cannot load category from cache: "));
        if (c.isPercent()) {
            add(promotion, total * c.discountAmount / 100,
                QStringLiteral("โปร ") + name + QStringLiteral(" ลด ") + numfmt::formatFixed(c.discountAmount, 0)
                    + u'%');
        } else {
            add(promotion, qty * c.discountAmount,
                QStringLiteral("โปร ") + name + QStringLiteral(" ลดชิ้นละ ") + numfmt::formatFixed(c.discountAmount, 2)
                    + QStringLiteral(" บาท"));
        }
    }

    void typeSeven(const Promotion &promotion, const ProductSetDiscountCondition &c)
    {
        // An empty set would pass the loop below without a single product being checked, and the
        // discount would go to any cart.
        if (c.productSet.isEmpty())
            return;
        for (const qint64 id : c.productSet) {
            // One line must itself hold at least 1 of the product; smaller quantities on separate
            // lines are not added up.
            const bool present = std::any_of(in.items.cbegin(), in.items.cend(),
                [id](const CartItem &i) { return i.productId == id && i.quantity >= 1; });
            if (!present)
                return;
        }
        // Given once per condition, however many complete sets the cart holds.
        add(promotion, c.discountAmount,
            QStringLiteral("สินค้าจัดเซต ลด ") + numfmt::formatFixed(c.discountAmount, 2) + QStringLiteral(" บาท"));
    }

    // Percentage off the whole purchase, by tiers read straight from the promotion's JSON. It uses
    // the input's gross total, so the lines added by the earlier steps do not lower the tier
    // reached.
    void typeTwo()
    {
        try {
            const Promotion *promotion = AutoPromotionEngine::choose(in.promotions, 2, in.now);
            if (!promotion || !promotion->jsonPromoText)
                return;
            QJsonArray tiers;
            const QJsonObject &block = *promotion->jsonPromoText;
            if (block.value(u"conditions").isArray())
                tiers = block.value(u"conditions").toArray();
            else if (block.contains(u"purchase_amount") && block.contains(u"discount"))
                tiers.append(block);
            if (tiers.isEmpty())
                return;
            const double total = in.grossTotal;
            const QJsonObject *best = nullptr;
            double bestDiscount = 0;
            QList<QJsonObject> kept;
            for (const QJsonValue &tier : std::as_const(tiers)) {
                // Any malformed tier stops the step here, before the list of discounts has been
                // touched.
                if (!tier.isObject() || !tier.toObject().value(u"purchase_amount").isDouble())
                    throw std::runtime_error("a tier without a numeric purchase_amount");
                // Reaching the amount exactly is enough.
                if (tier.toObject().value(u"purchase_amount").toDouble() <= total)
                    kept.append(tier.toObject());
            }
            for (const QJsonObject &tier : std::as_const(kept)) {
                if (!tier.value(u"discount").isDouble())
                    throw std::runtime_error("a tier without a numeric discount");
                const double discount = tier.value(u"discount").toDouble();
                // The highest discount wins, not the highest purchase amount, and of equal ones
                // the first. With a total of 1200 and tiers 500 for 5 percent and 1000 for 10, the
                // second gives 120.
                if (!best || discount > bestDiscount) {
                    // Points into kept, which must therefore stay unchanged until the line's text
                    // is built.
                    best = &tier;
                    bestDiscount = discount;
                }
            }
            // The earlier line goes only now that the tiers have been read. If none is reached, it
            // is gone and nothing takes its place.
            const qsizetype existing = indexOfType(2);
            if (existing >= 0)
                out.discounts.removeAt(existing);
            if (!best)
                return;
            add(*promotion, total * bestDiscount / 100,
                QStringLiteral("โปรยอดซื้อ ") + numfmt::formatFixed(best->value(u"purchase_amount").toDouble(), 0)
                    + QStringLiteral(" ลด ") + numfmt::formatFixed(bestDiscount, 0) + u'%');
        } catch (const std::exception &e) {
            kLog.failure(QStringLiteral("Error calculating automatic promotion: ") + QString::fromUtf8(e.what()));
        }
    }

    // Position of the first line of that type, or -1; like removeType it goes by typeOf.
    qsizetype indexOfType(qint64 type) const
    {
        for (qsizetype i = 0; i < out.discounts.size(); ++i) {
            if (AutoPromotionEngine::typeOf(out.discounts.at(i), in.promotions) == type)
                return i;
        }
        return -1;
    }

    // Automatic lines take at most what the other discounts leave of the total, in list order.
    void cap()
    {
        // Counted in whole satang, so that sums of baht fractions do not drift. With a total of
        // 100, a manual discount of 30 and automatic lines of 50 and 40, 70 is left: the first
        // keeps 50 and the second is cut to 20.
        qint64 leftSatang = numfmt::toSatang(in.grossTotal);
        for (const Discount &d : std::as_const(out.discounts)) {
            // A line without a type of its own counts as fixed here, since typeOf is not asked.
            if (!d.promotionType || !isAutomatic(*d.promotionType))
                leftSatang -= numfmt::toSatang(d.amount);
        }
        for (Discount &d : out.discounts) {
            if (!d.promotionType || !isAutomatic(*d.promotionType))
                continue;
            // The other discounts alone may exceed the total; the remainder is then taken as 0 and
            // the automatic lines shrink to nothing.
            const double left = std::max<qint64>(leftSatang, 0) / 100.0;
            if (numfmt::toSatang(d.amount) > numfmt::toSatang(left))
                d.amount = left;
            // A negative line would raise the price and, subtracted below, leave more room for the
            // lines after it.
            if (d.amount < 0)
                d.amount = 0;
            leftSatang -= numfmt::toSatang(d.amount);
        }
    }

    const AutoPromotionInput &in;
    AutoPromotionResult out;
};

} // namespace

AutoPromotionResult AutoPromotionEngine::run(const AutoPromotionInput &input)
{
    // With no promotions at all the discounts come back as they were: nothing is removed and
    // nothing is trimmed.
    if (input.promotions.isEmpty()) {
        AutoPromotionResult unchanged;
        unchanged.discounts = input.discounts;
        return unchanged;
    }
    return Pass(input).run();
}

// The line's own type goes before the list, so it is known even when the promotion is no longer
// listed. Id 0 means no promotion and gives no type, whatever else the line says.
std::optional<qint64> AutoPromotionEngine::typeOf(const Discount &discount, const QList<Promotion> &promotions)
{
    if (discount.promotionId == 0)
        return std::nullopt;
    if (discount.promotionType)
        return discount.promotionType;
    for (const Promotion &promotion : promotions) {
        if (promotion.id == discount.promotionId)
            return promotion.promotionType;
    }
    return std::nullopt;
}

// At most one promotion per type: the one created last, and of equally new ones the first in the
// list. The result points into the given list and is valid only as long as that is.
const Promotion *AutoPromotionEngine::choose(const QList<Promotion> &promotions, qint64 type, const QDateTime &now)
{
    const Promotion *chosen = nullptr;
    for (const Promotion &p : promotions) {
        // Both ends are exclusive: a promotion starting or ending exactly now is not chosen.
        if (p.promotionType != type || !p.isEnable || !(p.startDate < now) || !(p.endDate > now)
            || !isPromotionTimeValid(p, now))
            continue;
        if (!chosen || p.createdAt > chosen->createdAt)
            chosen = &p;
    }
    return chosen;
}

// Missing parts of the filter mean no restriction. Once weekdays and a time range are both given,
// the day must be listed and the time must lie within the range.
bool AutoPromotionEngine::isPromotionTimeValid(const Promotion &promotion, const QDateTime &now)
{
    if (!promotion.secondFilterJsonText)
        return true;
    const QJsonObject &filter = *promotion.secondFilterJsonText;
    if (filter.value(u"time").toString() == u"anytime")
        return true;
    const QJsonValue days = filter.value(u"apply_days");
    const QJsonValue range = filter.value(u"time_range");
    if (days.isNull() || days.isUndefined() || range.isNull() || range.isUndefined())
        return true;
    static const QString kDays[] = { QStringLiteral("monday"), QStringLiteral("tuesday"), QStringLiteral("wednesday"),
        QStringLiteral("thursday"), QStringLiteral("friday"), QStringLiteral("saturday"), QStringLiteral("sunday") };
    // Weekday and time are those of the shop, so both are read from this converted value and not
    // from now.
    const QDateTime local = core::Clock::inShop(now);
    // Qt numbers the days from 1 for Monday to 7 for Sunday, the table from 0.
    const QString today = kDays[local.date().dayOfWeek() - 1];
    bool listed = false;
    // Days given as something other than a list read as an empty one, so no day matches and the
    // promotion does not run.
    for (const QJsonValue &day : days.toArray())
        listed = listed || day.toString() == today;
    if (!listed)
        return false;
    const QJsonValue start = range.toObject().value(u"start");
    const QJsonValue end = range.toObject().value(u"end");
    // A listed day without both a start and an end counts as the whole day.
    if (start.isNull() || start.isUndefined() || end.isNull() || end.isUndefined())
        return true;
    // Minutes since midnight: "09:30" gives 570. Anything after a second colon is ignored; text
    // that is not two numbers gives nothing.
    const auto minutes = [](const QJsonValue &value) -> std::optional<int> {
        const QStringList pieces = value.toString().split(u':');
        if (pieces.size() < 2)
            return std::nullopt;
        bool okHours = false;
        bool okMinutes = false;
        const int hours = pieces.at(0).toInt(&okHours);
        const int mins = pieces.at(1).toInt(&okMinutes);
        if (!okHours || !okMinutes)
            return std::nullopt;
        return hours * 60 + mins;
    };
    const auto from = minutes(start);
    const auto to = minutes(end);
    if (!from || !to) {
        kLog.warning(QStringLiteral("Error parsing time range for promotion ") + QString::number(promotion.id)
            + QStringLiteral(": not hours and minutes"));
        // An unreadable range does not hold the promotion back; it then applies all through the
        // listed day.
        return true;
    }
    const int current = local.time().hour() * 60 + local.time().minute();
    // Both ends are inclusive and seconds are dropped, so a range up to 17:00 still holds at
    // 17:00:59.
    return *from <= current && current <= *to;
}
