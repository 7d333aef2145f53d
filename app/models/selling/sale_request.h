#pragma once
// What the counter posts to "/sales" to record a sale: the lines, payments and amounts, and the
// optional shift, customer, price list, discounts, points, worker, due date and notes. Only the
// keys that apply are written (no "deduct_points" of 0, no empty notes).
#include "models/sales/sale.h"

#include <QJsonObject>
#include <QList>
#include <optional>

struct SaleRequest final
{
    QList<CartItem> items;
    QList<Payment> payments;
    double total = 0;
    double receivedAmount = 0;
    double changeAmount = 0;
    std::optional<qint64> shiftId;
    std::optional<qint64> customerId;
    std::optional<qint64> pricelistId;
    bool hasDiscount = false;
    std::optional<QList<Discount>> discountList;
    std::optional<qint64> deductPoints;
    std::optional<qint64> workerId;
    std::optional<QString> dueDate;
    std::optional<QString> saleNote1;
    std::optional<QString> saleNote2;

    QJsonObject toJson() const;
};
