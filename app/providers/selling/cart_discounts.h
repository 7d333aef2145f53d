#pragma once
// The cart's discounts: a percentage, an amount or a promotion's discount (none may take the
// grand total below zero, compared in whole satang), a points redemption applied all or nothing,
// and the automatic promotions' pass after each calculation with its hints for the cashier.
// A part of CartProvider.
#include "models/promotions/promotion.h"
#include "models/sales/sale.h"
#include "services/storage/stored_list_memo.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class CartDisplayPush;
class CartHost;
class CartLines;
class CartPricing;
struct CartState;

class CartDiscounts final
{
public:
    // The line a points-for-a-product redemption adds (one unit, merged as a plain item is).
    struct RedeemedLine
    {
        qint64 productId = 0;
        QString productName;
        bool useTax = true;
        double price = 0;
    };

    CartDiscounts(CartHost &host, CartState &state, CartDisplayPush &display, CartPricing &pricing, CartLines &lines);

    void addPercentage(double percent);
    void addAmount(double amount);
    void addPromotion(const QString &description, std::optional<qint64> promotionId, double amount);
    void remove(qsizetype index);
    void replace(const std::function<bool(const Discount &)> &replaced, const QList<Discount> &added);
    bool redeemPoints(const QString &description, qint64 promotionId, double amount, qint64 points,
        const std::optional<RedeemedLine> &line);

    // Takes back every points redemption: its discounts, the free unit each points-for-a-product
    // one added and the points to deduct. True when there was something to take back.
    bool dropPointsRedemptions();

    void applyAutomaticPromotions();

private:
    bool _refuse(double amount);
    double _grossWith(const std::optional<RedeemedLine> &line); // calculated afresh, the line included
    void _added(); // the message goes, the screens and the display hear of it

    CartHost &m_host;
    CartState &m_state;
    CartDisplayPush &m_display;
    CartPricing &m_pricing;
    CartLines &m_lines;
    StoredListMemo<Promotion> m_promotions { StorageService::Family::Promotions };
};
