#pragma once
// The cart's side of the customer display: the cart map it sends after every change, the
// payment announcements with their QR slips, the gateway's QR code and the opening of the window.
// Nothing here changes the cart or fails towards the caller: every failure ends in a console line.
// A part of CartProvider.
#include "providers/selling/cart_ui_context.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class CartHost;
struct CartState;

class CartDisplayPush final
{
public:
    CartDisplayPush(CartHost &host, const CartState &state);

    QJsonObject cart() const;
    bool isActive() const;
    QCoro::Task<bool> hasSecondaryDisplay() const;
    QCoro::Task<void> open(std::optional<CartUiContext> context);
    QCoro::Task<void> sendBeamQRCode(
        QString qrData, double amount, std::function<bool()> stillWaiting, std::chrono::milliseconds slipDelay);

    void sync(); // the cart as it is now, when a display is open
    QCoro::Task<void> showPayment(QString methodName, double amount);
    void hidePayment();

private:
    QCoro::Task<void> _printQrSlip(QString title, double amount);

    CartHost &m_host;
    const CartState &m_state;
};
