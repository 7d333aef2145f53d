/*
 * Converts a quotation in two independent ways: into cart lines merged by product, which
 * loadIntoCart() replays on the cart, and into a Sale record filled field by field. Only the cart
 * path changes anything outside its own result.
 */
#include "providers/quotation_to_cart.h"

#include "providers/cart_provider.h"

#include <algorithm>

QList<quotationcart::Line> quotationcart::linesOf(const Quotation &quotation)
{
    QList<Line> lines;
    for (const QuotationItem &item : quotation.items) {
        auto same = std::find_if(
            lines.begin(), lines.end(), [&item](const Line &line) { return line.productId == item.productId; });
        // The first line's name and price stay: 2 at 50 followed by 3 at 45 gives 5 at 50.
        if (same != lines.end()) {
            same->quantity += item.quantity;
            continue;
        }
        lines.append(Line { item.productId, item.productName, item.price, item.quantity });
    }
    return lines;
}

// The quotation is taken by value so that it lasts across the awaits; the cart is a reference and
// must outlive the task.
QCoro::Task<void> quotationcart::loadIntoCart(CartProvider &cart, Quotation quotation)
{
    co_await cart.clearCart();
    for (const Line &line : linesOf(quotation)) {
        cart.addItem(line.productId, line.productName, true, line.price);
        // addItem() is given no quantity, so anything other than 1 needs this second call.
        if (line.quantity != 1)
            cart.updateItemQuantity(line.productId, line.quantity);
    }
    if (quotation.customer)
        co_await cart.selectCustomer(quotation.customer);
}

Sale quotationcart::toSale(const Quotation &quotation, const QDateTime &now)
{
    Sale sale;
    sale.id = quotation.id.value_or(0);
    sale.billNumber = quotation.quotationNumber.value_or(QString());
    // Lines are not merged here: a product quoted twice stays two lines.
    for (const QuotationItem &item : quotation.items) {
        CartItem line;
        line.productId = item.productId;
        line.productName = item.productName;
        line.price = item.price;
        line.quantity = item.quantity;
        line.useTax = true;
        sale.items.append(line);
    }
    Payment cash;
    cash.methodName = QStringLiteral("เงินสด");
    sale.payments.append(cash);
    sale.subtotal = quotation.subtotal;
    sale.tax = quotation.tax;
    sale.total = quotation.total;
    sale.createdAt = quotation.createdAt.value_or(now);
    sale.status = quotationstatus::wireText(quotation.status);
    sale.cashierId = quotation.userId;
    sale.cashierName = quotation.userName.value_or(QString());
    sale.customerId = quotation.customerId;
    // The customer's id is copied even when the quotation carries no customer object; name and
    // phone need the object.
    if (quotation.customer) {
        sale.customerName = quotation.customer->name;
        sale.customerPhone = quotation.customer->phone;
    }
    sale.hasDiscount = quotation.hasDiscount;
    return sale;
}
