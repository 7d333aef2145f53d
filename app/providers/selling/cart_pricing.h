#pragma once
// The cart's prices and its calculation: a product's price by the effective price list, the
// line a product makes, the relabelling and repricing of the lines when the price list changes,
// and the calculation of subtotal and VAT (on the device, the server only when that fails) after
// the 300 ms pause or at once, followed by the automatic promotions. A part of CartProvider.
#include "models/products/product.h"
#include "models/sales/sale.h"
#include "models/settings/shop_settings.h"
#include "services/storage/stored_list_memo.h"

#include <QCoroTask>
#include <QList>
#include <QTimer>
#include <functional>
#include <memory>

class CartDisplayPush;
class CartHost;
class SaleService;
struct CartState;

class CartPricing final
{
public:
    // `automaticPromotions` is the discounts' automatic pass, run after a calculation that asks
    // for it.
    CartPricing(CartHost &host, CartState &state, std::shared_ptr<SaleService> sales, int pauseMs,
        CartDisplayPush &display, std::function<void()> automaticPromotions);

    double effectivePrice(const Product &product) const;
    CartItem lineFor(const Product &product, double quantity) const;
    // The lines carry the effective price list's name and id; their prices stay.
    void relabelLines();
    QCoro::Task<void> repriceWith(QList<Product> products);

    void schedule(); // restarts the pause
    void stop();
    QCoro::Task<void> calculateNow(bool calculateAutoPromotion);
    const QList<ShopSettings> &shopSettings() { return m_shopSettings.get(); }

private:
    QCoro::Task<void> _performCalculation(bool calculateAutoPromotion);
    QCoro::Task<void> _performLocalCalculation();
    QCoro::Task<void> _performApiCalculation();

    CartHost &m_host;
    CartState &m_state;
    std::shared_ptr<SaleService> m_saleService;
    CartDisplayPush &m_display;
    std::function<void()> m_automaticPromotions;
    QTimer m_timer;
    StoredListMemo<ShopSettings> m_shopSettings { StorageService::Family::ShopSettings };
};
