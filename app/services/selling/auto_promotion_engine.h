#pragma once
// One pass of the automatic promotions over a cart: from the promotions of types 3, 4, 6, 7 and 2
// that are switched on and valid now (the newest of each type), the cart's automatic discount
// lines are worked out afresh, with the hints that tell the cashier what to add. A pass changes
// only the discount list; lines it made are known by their promotion and its type, never by
// their text, and together with the other discounts they never take the total below zero.
#include "models/promotions/promotion.h"
#include "models/sales/sale.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct AutoPromotionInput final
{
    QList<CartItem> items;
    QList<Discount> discounts;
    QList<Promotion> promotions;
    QDateTime now; // local time, one for the whole pass
    double grossTotal = 0; // subtotal + VAT before any discount
    // Names for the descriptions; none keeps the default "… ID n" name.
    std::function<std::optional<QString>(qint64)> productName;
    std::function<std::optional<QString>(qint64)> groupName;
    std::function<std::optional<QString>(qint64)> categoryName;
};

struct AutoPromotionResult final
{
    QList<Discount> discounts;
    QStringList hints; // of the type-3 and type-4 steps, in order
    // One entry per type-3 or type-4 step that got to its conditions (and so replaces the cart's
    // message), in order, with that step's hints.
    QList<QStringList> hintSteps;
};

class AutoPromotionEngine final
{
public:
    AutoPromotionEngine() = delete;

    static AutoPromotionResult run(const AutoPromotionInput &input);

    // The weekday and time-of-day filter at `now` (minutes of the day, both ends included).
    static bool isPromotionTimeValid(const Promotion &promotion, const QDateTime &now);
    // The type of promotion that made a discount line: the type kept on the line, else the
    // cached promotion's; none for a manual line or a promotion the cache does not know.
    static std::optional<qint64> typeOf(const Discount &discount, const QList<Promotion> &promotions);
    // The newest switched-on promotion of a type valid at `now` (start and end strictly around it).
    static const Promotion *choose(const QList<Promotion> &promotions, qint64 type, const QDateTime &now);
};
