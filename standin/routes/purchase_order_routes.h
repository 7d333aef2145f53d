#pragma once
// The shop server's purchase orders ("/api/purchase-orders"), kept in the purchase tables the
// purchase reports read: the paged list filtered by status, supplier and order date, one order
// with its supplier and its lines' products, the next number, creation and change of a draft
// (the server numbers new orders and works out the figures at the shop's VAT rate), "/confirm"
// and "/cancel" of a draft, and the goods received on a confirmed order ("/received-details",
// "/confirm-received-with-details"; purchase_order_receipt.cpp). Confirming while the shop's
// "instant_stock_mode" is off makes the order's pending goods receipt document instead. A step
// the order's status does not allow answers 409, so nothing is confirmed or received twice.
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace standin {

class StandinServer;

class PurchaseOrderRoutes final
{
public:
    PurchaseOrderRoutes() = delete;

    static void install(StandinServer &server);
    // A serial-tracked product ("SERIAL-DEMO-01"), the confirmed order 1 "PO-0001" (the lines of
    // the seeded goods receipt GR-0001: the first three goods, 24, 48 and 72 of them), the draft 2
    // "PO-0002" (a packaged line of 2 packs of 12 and a plain one) and the confirmed order 3
    // "PO-0003" (the serial-tracked product, 3 of them, and 12 of the third good), all VAT-exclusive.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);

    // One order as the routes answer it, or none when there is no such id.
    static std::optional<QJsonObject> orderOf(QSqlDatabase &db, qint64 id);
    // The shop's "instant_stock_mode": on when missing, or "enabled" / "true" / "1".
    static bool instantStockMode(QSqlDatabase &db);
};

} // namespace standin
