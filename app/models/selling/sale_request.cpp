/*
 * Builds the JSON body of a sale in one pass: the lines and payments, the amounts that are always
 * present, then each optional key under its own condition. Amounts held by the request, its
 * payments and its discounts go through one rounding helper, while each line is written by its own
 * toJson(). The request itself is left unchanged.
 */
#include "models/selling/sale_request.h"

#include "utils/number_format.h"

#include <QJsonArray>

namespace {

// Money goes to the server in whole satang: sums of doubles carry tails (401.90000000000003).
double satangOf(double amount)
{
    // A satang is a hundredth of a baht, hence two decimals.
    return numfmt::roundTo(amount, 2);
}

} // namespace

QJsonObject SaleRequest::toJson() const
{
    QJsonArray lines;
    for (const CartItem &item : items)
        lines.append(item.toJson());
    QJsonArray paid;
    // Taken by value on purpose: the rounding changes the copy, not the stored payment.
    for (Payment payment : payments) {
        payment.amount = satangOf(payment.amount);
        paid.append(payment.toJson());
    }
    QJsonObject body { { QStringLiteral("items"), lines }, { QStringLiteral("payments"), paid },
        { QStringLiteral("total"), satangOf(total) }, { QStringLiteral("received_amount"), satangOf(receivedAmount) },
        { QStringLiteral("change_amount"), satangOf(changeAmount) } };
    // Only presence is tested for the ids, so one that is set to 0 is still sent.
    if (shiftId)
        body.insert(QStringLiteral("shift_id"), *shiftId);
    if (customerId)
        body.insert(QStringLiteral("customer_id"), *customerId);
    if (pricelistId)
        body.insert(QStringLiteral("pricelist_id"), *pricelistId);
    // Needs both the flag and the list, so the two keys appear together or not at all.
    if (hasDiscount && discountList) {
        QJsonArray discounts;
        for (Discount discount : *discountList) {
            discount.amount = satangOf(discount.amount);
            discounts.append(discount.toJson());
        }
        body.insert(QStringLiteral("has_discount"), true);
        body.insert(QStringLiteral("discount_list"), discounts);
    }
    if (deductPoints && *deductPoints > 0)
        body.insert(QStringLiteral("deduct_points"), *deductPoints);
    if (workerId)
        body.insert(QStringLiteral("worker_id"), *workerId);
    if (dueDate)
        body.insert(QStringLiteral("due_date"), *dueDate);
    if (saleNote1 && !saleNote1->isEmpty())
        body.insert(QStringLiteral("sale_note1"), *saleNote1);
    if (saleNote2 && !saleNote2->isEmpty())
        body.insert(QStringLiteral("sale_note2"), *saleNote2);
    return body;
}
