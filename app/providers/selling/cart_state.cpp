/*
 * Works out every figure of a sale from the cart's own fields on each call, so nothing derived can
 * go stale. Subtotal and VAT come from the last calculation when there is one; the after-discount
 * pair splits the reduced total between net and VAT, and the grand total, checkout test and
 * recorded rows build on that pair. The cart can be copied into a held bill, filled from one, or
 * emptied.
 */
#include "providers/selling/cart_state.h"

#include "utils/number_format.h"

#include <cmath>

std::optional<qint64> CartState::effectivePricelistId() const
{
    if (pricelistId)
        return pricelistId;
    return customer ? customer->pricelistId : std::nullopt;
}

std::optional<QString> CartState::effectivePricelistName() const
{
    // A chosen list without a name gives no name, not the customer's, so id and name come from the
    // same source.
    if (pricelistId)
        return pricelistName;
    if (customer && customer->pricelistId)
        return customer->pricelistName;
    return std::nullopt;
}

double CartState::total() const
{
    double sum = 0;
    for (const CartItem &item : items)
        sum += item.price * item.quantity;
    return sum;
}

double CartState::subtotal() const
{
    return lastCalculation ? lastCalculation->summary.subtotal : total();
}

double CartState::tax() const
{
    return lastCalculation ? lastCalculation->summary.tax : 0;
}

double CartState::totalDiscount() const
{
    double sum = 0;
    for (const Discount &discount : discounts)
        sum += discount.amount;
    return sum;
}

// With discounts the amount charged is G − D (G = subtotal + VAT, both whole satang, D the
// discounts, each already whole satang); its VAT is (G − D) / G × VAT rounded to the satang, as
// the shop records it, and the net is what is left. So the cart, the posted sale, the record and
// every paper read the same satang.
double CartState::subtotalAfterDiscount() const
{
    if (discounts.isEmpty())
        return subtotal();
    const double g = subtotal() + tax();
    // A zero gross cannot be divided by; discounts are then left out and the grand total stays 0.
    if (g == 0)
        return subtotal();
    // Net is the remainder, not rounded by itself, so net plus VAT gives back G − D. Subtotal 100,
    // VAT 7, discount 10.70: 96.30 − 6.30 = 90.00.
    return double(numfmt::toSatang(g - totalDiscount()) - numfmt::toSatang(taxAfterDiscount())) / 100;
}

double CartState::taxAfterDiscount() const
{
    if (discounts.isEmpty())
        return tax();
    const double g = subtotal() + tax();
    if (g == 0)
        return tax();
    return numfmt::roundTo(tax() * (g - totalDiscount()) / g, 2);
}

double CartState::totalPayments() const
{
    double sum = 0;
    for (const Payment &payment : payments)
        sum += payment.amount;
    return sum;
}

bool CartState::canCheckout() const
{
    // One satang short still passes: for 96.30, 96.29 is enough and 96.28 is not. Overpayment
    // passes too.
    return !items.isEmpty() && !checkoutRefusal()
        && numfmt::toSatang(totalPayments()) - numfmt::toSatang(grandTotal()) >= -1;
}

std::optional<QString> CartState::checkoutRefusal() const
{
    // The finite test comes first, so NaN or infinity never reaches the satang conversion.
    if (!std::isfinite(grandTotal()) || numfmt::toSatang(grandTotal()) < 0)
        return QStringLiteral("ยอดรวมติดลบ: ส่วนลดมากกว่ายอดสินค้าที่เหลือในตะกร้า กรุณาลบส่วนลดก่อนชำระเงิน");
    return std::nullopt;
}

double CartState::recordedSubtotalAfterDiscount() const
{
    return double(numfmt::toSatang(grandTotal()) - numfmt::toSatang(taxAfterDiscount())) / 100;
}

double CartState::recordedSubtotalBeforeDiscount() const
{
    // Carries the discount with its VAT share, so it can differ from subtotal(): 90.00 + 10.70 =
    // 100.70 where subtotal() is 100.
    return double(numfmt::toSatang(recordedSubtotalAfterDiscount()) + numfmt::toSatang(totalDiscount())) / 100;
}

HeldBill CartState::snapshot(const QDateTime &now) const
{
    HeldBill bill;
    bill.createdAt = now;
    bill.items = items;
    bill.payments = payments;
    bill.discounts = discounts;
    bill.subtotal = subtotal();
    bill.tax = tax();
    bill.total = grandTotal();
    bill.totalPayments = totalPayments();
    bill.customer = customer;
    // Stores the list in effect; after take() a customer's list therefore comes back as one chosen
    // at the counter.
    bill.pricelistId = effectivePricelistId();
    bill.pricelistName = effectivePricelistName();
    bill.pointsToDeduct = pointsToDeduct;
    bill.packageUsage = packageUsage;
    return bill;
}

void CartState::take(const HeldBill &bill, bool withPayments)
{
    items = bill.items;
    payments = withPayments ? bill.payments : QList<Payment> {};
    discounts = bill.discounts;
    receivedAmount = 0;
    customer = bill.customer;
    pricelistId = bill.pricelistId;
    pricelistName = bill.pricelistName;
    pointsToDeduct = bill.pointsToDeduct;
}

void CartState::clearSale()
{
    items.clear();
    payments.clear();
    discounts.clear();
    receivedAmount = 0;
    pointsToDeduct = 0;
    isCalculating = false;
    customer.reset();
    worker.reset();
    debtDueDate.reset();
    saleNote1.reset();
    saleNote2.reset();
    pricelistId.reset();
    pricelistName.reset();
    // Without this, subtotal() and tax() would go on returning the finished sale's figures for an
    // empty cart.
    lastCalculation.reset();
    packageUsage.reset();
}
