#pragma once
// What the cart's parts ask of the holder that owns them and shares one CartState among them: its
// object (their waits end when it is gone), telling the screens, the cart's message, what the
// selling screen handed in, and the steps that concern the whole cart (clearing it, taking a
// stored cart back). CartProvider is the host; a part reaches the other parts it needs directly,
// never through the host.
#include "models/selling/held_bill.h"
#include "providers/selling/cart_ui_context.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QObject;
class SettingsProvider;

class CartHost
{
public:
    // The holder as an object: what the parts' waits guard, and what their delays and posted
    // work run on.
    virtual QObject *hostObject() = 0;
    // The screens hear of a change.
    virtual void notifyCartChanged() = 0;
    // The cart's message set and the screens told.
    virtual void _setError(const QString &message) = 0;
    virtual SettingsProvider *settingsProvider() const = 0;
    // The selling screen's context while the screen lives.
    virtual std::optional<CartUiContext> uiContext() const = 0;
    // The automatic promotions' hints for the selling screen's listeners (promotionHints).
    virtual void announcePromotionHints(const QString &text) = 0;
    virtual QCoro::Task<void> clearCart() = 0;
    // Puts a stored cart back as the cart in progress (its payments only when asked), unpriced.
    virtual void _takeSnapshot(const HeldBill &bill, bool withPayments) = 0;

protected:
    ~CartHost() = default;
};
