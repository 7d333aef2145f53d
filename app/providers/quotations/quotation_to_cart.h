#pragma once
// What a quotation becomes outside its own screens: the lines loaded back into the counter's cart
// (each quoted line with its own price, quantity and packaging unit, so the cart's total is the
// quotation's; VAT on; the customer when the quotation carries one), and the sale-shaped record
// the printed documents are drawn from. The worker, notes and discounts are not carried into
// the cart.
#include "models/quotations/quotation.h"
#include "models/sales/sale.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>

class CartProvider;

namespace quotationcart {

// The cart lines of the quotation, in its order: a line of the same product, packaging unit and
// price as an earlier one adds to it; a quantity of 0 or less gives no line.
QList<CartItem> linesOf(const Quotation &quotation);

// Clears the cart, appends the lines (a line at a price the counter refuses is left out, with the
// cart's message) and selects the quotation's customer object when it has one.
QCoro::Task<void> loadIntoCart(CartProvider &cart, Quotation quotation);

// The sale the A4 and dot-matrix documents are drawn from: lines in the base unit with VAT, one
// cash payment of 0, the quotation's totals, number, creator and customer; `now` stands in for a
// missing creation time.
Sale toSale(const Quotation &quotation, const QDateTime &now);

} // namespace quotationcart
