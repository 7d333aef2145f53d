#pragma once
// The decisions of the checkout screen, apart from its widgets: the amount received as typed or
// tapped, the chosen payment method, the automatic payment when the amount covers what is due,
// the add-payment button's 3-second wait, the change, and the confirmation that validates the
// payments and completes the sale through the cart. The screen owns one per opening, shows its
// state and answers its hooks (the pay-later dialog, the shift, the receipt, the QR flows).
#include "models/customers/customer.h"
#include "models/sales/sale.h"
#include "models/settings/payment_method.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class CartProvider;

class CheckoutState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckoutState)

public:
    enum class MessageKind { Info, Success, Error, Warning };

    struct Hooks
    {
        // The pay-later dialog for a debt payment: its result map ("customer", "due_date",
        // "sale_note1", "sale_note2"), or none when cancelled.
        std::function<QCoro::Task<std::optional<QJsonObject>>(double amount, std::optional<Customer> customer)>
            payLater;
        std::function<std::optional<qint64>()> currentShiftId; // none without an open shift
        std::function<QCoro::Task<void>(Sale sale)> printReceipt; // awaited before the screen closes
        std::function<void(double amount)> startQrFlows; // a PromptPay-kind payment was added
        // Before confirming: closes the front QR dialog; true when one was open.
        std::function<bool()> closeFrontQrDialog;
    };

    static constexpr int kAddButtonPauseMs = 3000;

    explicit CheckoutState(CartProvider &cart, QObject *parent = nullptr);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    double amountDue() const;
    double paid() const;

    // ---- The amount field ----
    const QString &amountText() const { return m_amountText; }
    // Digits, then optionally a point and at most two digits; other text is not accepted.
    static bool acceptsAmountText(const QString &text);
    // The cashier's edit: refused text leaves the field as it was (false).
    bool editAmount(const QString &text);
    double typedAmount() const;
    // The exact amount first ("รับพอดี"), then 5, 10, 20, 50, 100, 500, 1000 without repeats.
    QList<double> presetAmounts() const;
    // The amount due while no payment is in; once one is, what is still to pay, so the exact
    // button of a split payment pays the rest and not the whole bill again.
    double exactAmount() const;
    static QString presetLabel(double value, double exactAmount);
    void tapPreset(double value);
    bool addButtonShown() const { return m_addButtonShown; }
    // The change box: what the payments and the typed amount pay above the amount due, never
    // more than their cash (a debt, a transfer or a card gives no change); none while the debt
    // method is selected. The payment this entry added by itself is the typed amount, not
    // another payment.
    std::optional<double> changeAmount() const;
    // What a debt payment may come to: what the other payments leave to pay (the entry's own
    // automatic payment is the typed amount, not another payment).
    double debtCap() const;
    // What is still to pay; 0 once the payments cover the amount due (never a debt below 0).
    double remaining() const;
    // What the field's payment may come to: what the other payments leave to pay, never below 0.
    double leftToPay() const;
    // Under the field: "ยอดชำระเกินยอดคงเหลือ" after a non-cash amount above leftToPay() was
    // refused; none once an amount is taken.
    const std::optional<QString> &amountError() const { return m_amountError; }
    // The amount due less the payments, as the summary shows it: below 0 when more was paid.
    double remainder() const;

    // ---- Methods ----
    const std::optional<PaymentMethod> &selectedMethod() const { return m_selectedMethod; }
    void selectMethod(const PaymentMethod &method); // only an active method
    void setDefaultPaymentMethod();
    static bool isDebtMethod(const QString &name);
    static bool isPromptPayMethod(const QString &name);

    // ---- Actions ----
    QCoro::Task<void> addPayment(); // the add-payment button
    void removePayment(qsizetype index);
    // The confirm button (and the QR confirmations). True when a sale was recorded; the screen
    // then closes. A second call while one runs is refused.
    QCoro::Task<bool> handleCheckout();
    bool isCheckingOut() const { return m_checkingOut; }
    // The confirm button's state.
    bool canConfirm() const;

Q_SIGNALS:
    void changed();
    void message(const QString &text, CheckoutState::MessageKind kind, int durationMs);

private:
    void _onAmountChanged();
    // With the debt method selected, cuts an amount above debtCap() to it and says so; true
    // when it was cut.
    bool _capDebt(double &amount);
    // A non-cash method other than the debt is selected.
    bool _isNonCash() const;
    // With a non-cash method, an amount above leftToPay() is refused (true) and amountError says
    // so; any other amount clears amountError.
    bool _refuseAboveLeft(double amount);
    // The field's own payment takes the field's amount (and goes when the field is emptied).
    void _followField(double amount);
    // The payment this entry added by itself, while it still holds the amount it added.
    std::optional<qsizetype> _ownPayment() const;
    double _othersPaid() const;
    QCoro::Task<void> _autoAddPayment(double amount);
    QCoro::Task<bool> _checkout();
    void _show(const QString &text, MessageKind kind, int durationMs);

    CartProvider &m_cart;
    Hooks m_hooks;
    QString m_amountText;
    std::optional<PaymentMethod> m_selectedMethod;
    std::optional<QString> m_amountError;
    bool m_addButtonShown = false;
    bool m_autoAdded = false;
    bool m_checkingOut = false;
    // The cart's payment that the typed amount added automatically: its index and amount.
    std::optional<std::pair<qsizetype, double>> m_autoPayment;
    QTimer m_amountTimer;
};
