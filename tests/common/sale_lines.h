#pragma once
// A sale's line of the printed documents' tests: a product by id and name, its unit price and
// quantity, every other field at its default.
#include "models/sales/sale.h"

namespace salelines {

inline CartItem line(qint64 productId, const QString &name, double price, double quantity)
{
    CartItem item;
    item.productId = productId;
    item.productName = name;
    item.price = price;
    item.quantity = quantity;
    return item;
}

} // namespace salelines
