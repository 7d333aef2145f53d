/*
 * Reshapes a quotation into cart lines, which may be merged, or into a sale for printing, which
 * keeps each item as its own line. Both start from unitLineOf. loadIntoCart appends straight to
 * the cart's item list, so it must recalculate the cart and then notify listeners itself.
 */
#include "providers/quotations/quotation_to_cart.h"

#include "providers/selling/cart_provider.h"

#include <algorithm>

namespace {

// The quoted line as a line of the product's base unit, with VAT.
CartItem unitLineOf(const QuotationItem &item)
{
    CartItem line;
    line.productId = item.productId;
    line.productName = item.productName;
    line.price = item.price;
    line.quantity = item.quantity;
    line.useTax = true;
    return line;
}

} // namespace

QList<CartItem> quotationcart::linesOf(const Quotation &quotation)
{
    QList<CartItem> lines;
    for (const QuotationItem &item : quotation.items) {
        if (!(item.quantity > 0))
            continue;
        // A negative packaging id counts as 0, the base unit, so items with -1 and 0 can merge.
        const qint64 packagingId = std::max<qint64>(item.packagingId, 0);
        auto same = std::find_if(lines.begin(), lines.end(), [&item, packagingId](const CartItem &line) {
            return line.productId == item.productId && line.packagingId == packagingId && line.price == item.price;
        });
        // For one product and unit, 2 at price 10 and 3 at price 10 become one line of 5, while 3
        // at price 9 stays separate. The merged line keeps the first item's name and packaging
        // values.
        if (same != lines.end()) {
            same->quantity += item.quantity;
            continue;
        }
        CartItem line = unitLineOf(item);
        if (packagingId > 0) {
            line.packagingId = packagingId;
            line.packagingName = item.packagingName;
            line.pricePerPackage = item.pricePerPackage;
            line.quantityPerPackage = item.quantityPerPackage;
        }
        lines.append(line);
    }
    return lines;
}

QCoro::Task<void> quotationcart::loadIntoCart(CartProvider &cart, Quotation quotation)
{
    // Clearing must come before the appends, or it would remove the new lines. The cart is held by
    // reference and must outlive this task.
    co_await cart.clearCartByHand();
    bool added = false;
    for (const CartItem &line : linesOf(quotation)) {
        if (cart.refusesPrice(line.productName, line.price))
            continue;
        cart.items().append(line);
        added = true;
    }
    // One recalculation covers all appended lines; when none was added, the cart stays as the
    // clearing left it.
    if (added) {
        cart.recalculateCart();
        cart.notifyListeners();
    }
    if (quotation.customer)
        co_await cart.selectCustomer(quotation.customer);
}

Sale quotationcart::toSale(const Quotation &quotation, const QDateTime &now)
{
    Sale sale;
    sale.id = quotation.id.value_or(0);
    sale.billNumber = quotation.quotationNumber.value_or(QString());
    // Unlike linesOf, nothing is skipped or merged, so an item with quantity 0 is still listed.
    for (const QuotationItem &item : quotation.items)
        sale.items.append(unitLineOf(item));
    Payment cash;
    cash.methodName = QStringLiteral("เงินสด");
    sale.payments.append(cash);
    // The totals are copied from the quotation and not worked out again from the lines.
    sale.subtotal = quotation.subtotal;
    sale.tax = quotation.tax;
    sale.total = quotation.total;
    sale.createdAt = quotation.createdAt.value_or(now);
    sale.status = quotationstatus::wireText(quotation.status);
    sale.cashierId = quotation.userId;
    sale.cashierName = quotation.userName.value_or(QString());
    sale.customerId = quotation.customerId;
    if (quotation.customer) {
        sale.customerName = quotation.customer->name;
        sale.customerPhone = quotation.customer->phone;
    }
    sale.hasDiscount = quotation.hasDiscount;
    return sale;
}
