#pragma once
// The sales tests' shop: the in-process stand-in with a signed-in user, and sales recorded on it
// the way the counter records them.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "services/login/auth_service.h"
#include "services/sales/sale_service.h"
#include "standin_server.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace salestest {

inline CartItem line(qint64 productId, double quantity, double price)
{
    CartItem item;
    item.productId = productId;
    item.quantity = quantity;
    item.price = price;
    return item;
}

struct Shop
{
    authtest::DeviceWorld world;
    standin::StandinServer server;
    bool ok = false;

    explicit Shop(
        const QString &user = QStringLiteral("manager"), const QString &password = QStringLiteral("manager1234"))
    {
        ok = standintest::startAndPoint(server, QStringLiteral("demo"));
        if (ok)
            ok = !authtest::run(AuthService().login(QStringLiteral("demo"), user, password)).failure;
    }

    // A sale of the given lines paid in cash (method 1), as the counter posts it.
    std::optional<Sale> record(QList<CartItem> lines, QList<Discount> discounts = {})
    {
        SaleRequest request;
        request.items = lines;
        double total = 0;
        for (const CartItem &item : lines)
            total += item.total();
        for (const Discount &discount : discounts)
            total -= discount.amount;
        request.total = total;
        request.receivedAmount = total;
        Payment cash;
        cash.methodId = 1;
        cash.amount = total;
        request.payments = { cash };
        if (!discounts.isEmpty()) {
            request.hasDiscount = true;
            request.discountList = discounts;
        }
        return authtest::run(SaleService().createSale(request)).value;
    }

    // Stock on hand of a product at the default location.
    double stockOf(qint64 productId)
    {
        QSqlQuery query(server.database());
        query.exec(QStringLiteral("SELECT quantity FROM location_stock WHERE product_id = ")
            + QString::number(productId)
            + QStringLiteral(" AND stock_location_id = (SELECT id FROM stock_locations WHERE is_default = 1)"));
        return query.next() ? query.value(0).toDouble() : qQNaN();
    }
};

} // namespace salestest
