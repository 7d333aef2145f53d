#pragma once
// The waits that confirm a QR payment added at checkout: in the shop's gateway mode the relay
// creates the QR and reports the payment; in every other mode the program shows its own QR and
// waits on the payment-notification socket (and on the LINE listener, which never has the
// permission on this desktop). A confirmation runs the checkout's confirmation as a tap would.
// Owned by the checkout page, one per opening; its sockets close with it. A confirmation after a
// sale was recorded, or after the page went away, does nothing.
#include "providers/checkout/checkout_state.h"
#include "services/checkout/beam_websocket_service.h"
#include "services/checkout/websocket_payment_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>

class BeamQRProvider;
class CartProvider;
class LineNotificationProvider;
class SettingsProvider;

class CheckoutQrFlows final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckoutQrFlows)

public:
    // The application-wide holders (guarded: the page may outlive them while the program closes).
    struct Links
    {
        QPointer<SettingsProvider> settings;
        QPointer<CartProvider> cart;
        QPointer<BeamQRProvider> beam;
        QPointer<LineNotificationProvider> line;
    };
    struct Hooks
    {
        // The checkout's confirmation (the page's own: it closes the page after a sale).
        std::function<QCoro::Task<bool>()> confirm;
        std::function<bool()> isShown; // the page is still on screen
        std::function<void(double amount)> showFrontQr; // the customer-facing QR dialog
        // The customer display's gateway QR (the second window's "beam_qr_code").
        std::function<void(const QString &qrCode, double amount)> sendBeamQrToDisplay;
    };

    static constexpr std::chrono::milliseconds kBeforeGatewayCheckout { 500 };

    CheckoutQrFlows(Links links, Hooks hooks, QObject *parent = nullptr);
    ~CheckoutQrFlows() override;

    // A PromptPay-kind payment of `amount` is in the cart: start the wait of the shop's mode and
    // show the front QR dialog. A second call replaces the first wait.
    void start(double amount);
    // The page closes: both sockets closed, the LINE expectation cleared.
    void stop();

    // A confirmation has recorded the sale: nothing may be paid for this QR any more.
    bool recorded() const { return m_recorded; }

    WebSocketPaymentService &paymentSocket() { return m_paymentSocket; }
    BeamWebSocketService &gatewaySocket() { return m_gateway; }

    // "POS-" and the time in milliseconds; "ชำระค่าสินค้า <lines> รายการ".
    static QString referenceId(qint64 msecsSinceEpoch);
    static QString description(qsizetype lines);

Q_SIGNALS:
    void message(const QString &text, CheckoutState::MessageKind kind, int durationMs);

private:
    QCoro::Task<void> _connectWebSocketForPayment(double amount);
    void _setExpectedPaymentForLineNotification(double amount);
    QCoro::Task<void> _connectBeamWebSocketForPayment(double amount);
    QCoro::Task<void> _onNotificationMatched();
    QCoro::Task<void> _onGatewayPaid();
    QCoro::Task<bool> _confirm();
    bool _shown() const;
    void _show(const QString &text, CheckoutState::MessageKind kind, int durationMs);

    Links m_links;
    Hooks m_hooks;
    WebSocketPaymentService m_paymentSocket;
    BeamWebSocketService m_gateway;
    bool m_recorded = false; // a confirmation recorded the sale: later ones are dropped
};
