#pragma once
// A cart parked by the cashier, kept on the device under "held_bills" until it is resumed or
// deleted. Beside the lines, payments and discounts it keeps what the bill needs to come back as
// it was held: the customer, the price list, the points to deduct and the package rights chosen
// for its point-discount lines.
#include "models/customers/customer.h"
#include "models/sales/sale.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <optional>

struct HeldBill final
{
    qint64 holdNumber = 0;
    QDateTime createdAt; // local time
    QList<CartItem> items;
    QList<Payment> payments;
    double subtotal = 0;
    double tax = 0;
    double total = 0;
    double totalPayments = 0;
    std::optional<Customer> customer;
    std::optional<qint64> pricelistId;
    std::optional<QString> pricelistName;
    QList<Discount> discounts;
    qint64 pointsToDeduct = 0; // "points_to_deduct"
    std::optional<QJsonObject> packageUsage; // "package_usage": the parked package rights

    // Throws core::JsonError where a key holds another kind than its form asks.
    static HeldBill fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    double itemsCount() const; // the sum of the quantities: 1.5 kg counts 1.5
    // "09:05" today, "5/1 09:05" on another day (as of `now`).
    QString formattedTime(const QDateTime &now) const;
};
