#pragma once
// The lines and the customer the sale rows of the write-once table ring up.
#include "models/customers/customer.h"
#include "models/sales/sale.h"

#include <QString>

namespace wotest {

inline CartItem line(qint64 product, const QString &name, double quantity, double price)
{
    CartItem item;
    item.productId = product;
    item.productName = name;
    item.quantity = quantity;
    item.price = price;
    return item;
}

// Customer 1 with credit to pay from.
inline Customer creditCustomer()
{
    Customer customer;
    customer.id = 1;
    customer.name = QStringLiteral("ลูกค้า");
    customer.phone = QStringLiteral("08");
    customer.creditBalance = 500;
    return customer;
}

} // namespace wotest
