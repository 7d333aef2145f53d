#pragma once
// Everything one sale's receipt prints: the shop lines, the bill's number and date, its lines,
// totals, discounts, payments, change, the customer's points and package rights, and the café
// queue number. Checkout fills it from the recorded sale (a payment as its method's name and
// amount, a discount as its description and amount) and hands it to ReceiptPrintService.
#include "models/shared/receipt_item.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

struct ReceiptPaymentLine final
{
    QString methodName;
    double amount = 0;

    friend bool operator==(const ReceiptPaymentLine &, const ReceiptPaymentLine &) = default;
};

struct ReceiptDiscountLine final
{
    QString description;
    double amount = 0;

    friend bool operator==(const ReceiptDiscountLine &, const ReceiptDiscountLine &) = default;
};

struct ReceiptContent final
{
    QString dateText; // already formatted by the caller
    QList<ReceiptItem> items;
    std::optional<QString> logoUrl; // absolute address of the shop's logo
    QString billNumber;
    double subtotal = 0;
    double vatAmount = 0;
    double total = 0;
    std::optional<QString> shopAddress;
    std::optional<QString> shopName;
    std::optional<QString> shopPhone;

    std::optional<int> queueNumber;
    std::optional<QString> cashierName;
    std::optional<QString> customerName;
    std::optional<double> customerPoints;
    double vatRate = 7;
    std::optional<double> pointsEarned;
    std::optional<QList<ReceiptPaymentLine>> payments;
    std::optional<double> changeAmount;
    std::optional<QList<ReceiptDiscountLine>> discounts;
    // A refund of a credit sale: what it took off the sale's debt and what it paid out, which
    // together make its total.
    std::optional<double> refundDebtReduced;
    std::optional<double> refundPaidOut;
    // The customer's prepaid packages: objects with "packageName" and "items" (objects with
    // "productName" and "qty"), any of them possibly missing.
    std::optional<QJsonArray> packageRights;
};
