#pragma once
// The sale in progress as plain data, shared by the cart's parts: its lines, payments and
// discounts, the customer, worker, notes and price list, the points, the amount received, the
// parked package rights, the last calculation and the last message, and whether a completion
// runs; with the totals every part reads from it (never rounded). Holds no behaviour that
// reaches a store or a server.
#include "models/customers/customer.h"
#include "models/selling/cart_calculation.h"
#include "models/selling/held_bill.h"
#include "models/workers/worker.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct CartState final
{
    QList<CartItem> items;
    QList<Payment> payments;
    QList<Discount> discounts;
    std::optional<Customer> customer;
    std::optional<Worker> worker;
    std::optional<QString> saleNote1;
    std::optional<QString> saleNote2;
    std::optional<QString> debtDueDate;
    std::optional<qint64> pricelistId; // the price list chosen at the counter
    std::optional<QString> pricelistName;
    qint64 pointsToDeduct = 0;
    double receivedAmount = 0;
    std::optional<QJsonObject> packageUsage;
    std::optional<QString> errorMessage;
    bool isCalculating = false;
    std::optional<CartCalculation> lastCalculation;
    // A sale is being completed (or one left pending is being settled): one at a time. Kept when
    // the sale is cleared.
    bool isProcessing = false;
    // Claims that one completion: false, and nothing changed, when one already runs.
    bool beginProcessing()
    {
        if (isProcessing)
            return false;
        isProcessing = true;
        return true;
    }
    void endProcessing() { isProcessing = false; }
    // The after-effects of the last completed sale that failed (the sale itself stands); kept
    // when the sale is cleared.
    QStringList afterEffectFailures;

    // The chosen price list, else the customer's.
    std::optional<qint64> effectivePricelistId() const;
    std::optional<QString> effectivePricelistName() const;

    double total() const; // the lines' price x quantity
    double subtotal() const; // the last calculation's, the lines' total without one
    double tax() const; // the last calculation's VAT, 0 without one
    double totalDiscount() const;
    double subtotalAfterDiscount() const;
    double taxAfterDiscount() const;
    double grandTotal() const { return subtotalAfterDiscount() + taxAfterDiscount(); }
    double grossBeforeDiscount() const { return grandTotal() + totalDiscount(); }
    // The amount after discounts without its VAT as the sale records it: the total and the VAT
    // each to the satang, the one less the other. Every place that shows it reads this.
    double recordedSubtotalAfterDiscount() const;
    // The same with the discounts added back: the subtotal row above the discounts, so the rows
    // read subtotal − discounts = after discounts, + VAT = total.
    double recordedSubtotalBeforeDiscount() const;
    double totalPayments() const;
    // Lines, no refusal, and payments that cover the grand total to the satang.
    bool canCheckout() const;
    // A grand total below 0 (discounts beyond what the lines leave) or not a number.
    std::optional<QString> checkoutRefusal() const;

    // The cart as a held bill records it (no hold number).
    HeldBill snapshot(const QDateTime &now) const;
    // A stored cart's lines, payments (only when asked), discounts, customer, price list and
    // points; the amount received starts again at 0. The package rights are the caller's.
    void take(const HeldBill &bill, bool withPayments);
    // Everything of the sale gone; the message stays.
    void clearSale();
};
