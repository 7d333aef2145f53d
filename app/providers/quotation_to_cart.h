#pragma once
// What a quotation becomes outside its own screens: the lines loaded back into the counter's cart
// (each product once, at the first line's price, with the sum of its lines' quantities; VAT on;
// the customer when the quotation carries one), and the sale-shaped record the printed
// documents are drawn from. Packaging units, the worker, notes and discounts are not carried
// into the cart: a line quoted in packages arrives as that many units at the package price.
#include "models/quotation.h"
#include "models/sale.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>

class CartProvider;

namespace quotationcart {

// One cart line to add: the product, its name, the first line's price and the summed quantity.
struct Line
{
    qint64 productId = 0;
    QString productName;
    double price = 0;
    double quantity = 0;
};

// The quotation's lines merged by product, in the order each product first appears.
QList<Line> linesOf(const Quotation &quotation);

// Clears the cart, adds the lines (a quantity other than exactly 1 is set after the add, so a
// product whose lines sum to 0 or less leaves the cart again) and selects the quotation's
// customer object when it has one. A failure part way leaves what was done.
QCoro::Task<void> loadIntoCart(CartProvider &cart, Quotation quotation);

// The sale the A4 and dot-matrix documents are drawn from: lines in the base unit with VAT, one
// cash payment of 0, the quotation's totals, number, creator and customer; `now` stands in for a
// missing creation time.
Sale toSale(const Quotation &quotation, const QDateTime &now);

} // namespace quotationcart
