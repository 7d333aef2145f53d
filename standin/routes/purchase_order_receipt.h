#pragma once
// The goods received on a purchase order: each receipt line is kept (with its serial numbers), and
// "/received-details" lists them. A receipt is taken only on a confirmed order: every line's
// quantity is added to the given stock location and to the product's stock, each serial number of
// a serial-tracked product is recorded with the order and its supplier (one per received piece,
// none already known), and the order becomes "received" once every line is fully received, its
// purchase invoice then entering the purchase-tax report. A receipt on any other order, over what
// remains of a line, or with a serial number already known answers 409 and changes nothing; so
// does any receipt while the shop's "instant_stock_mode" is off (the goods then come in through
// the order's goods receipt document). A receipt closes the order's pending goods receipt for the
// products it brought, so they are never counted in twice. A fractional quantity of a
// serial-tracked product carries one serial number per whole piece.
#include <QHttpServerResponse>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace standin {

class RequestContext;

class PurchaseOrderReceipt final
{
public:
    PurchaseOrderReceipt() = delete;

    // GET ".../:id/received-details": one entry per receipt line, in the order received, with
    // "product_name", "ordered_quantity", "received_quantity", "is_weight", "unit_price",
    // "received_date", the location and "serial_numbers". A received order without receipt lines
    // (the seeded history) answers one entry per order line.
    static QHttpServerResponse receivedDetails(QSqlDatabase &db, const RequestContext &ctx);
    // POST ".../:id/confirm-received-with-details" with "received_date", "stock_location_id" and
    // "items": [{"item_id", "product_id", "received_quantity", "stock_location_id",
    // "serial_numbers"}].
    static QHttpServerResponse receive(QSqlDatabase &db, const RequestContext &ctx);
    // The goods of a confirmed order counted through its goods receipt (the stock already moved
    // there): each product's count goes onto the order's lines of it, up to what remains, as a
    // receipt at `locationId`, and the order becomes "received" once every line is complete. Runs
    // inside the caller's transaction; an order that is not confirmed is left as it is.
    static bool receiveCounted(
        QSqlDatabase &db, qint64 orderId, const QMap<qint64, double> &counts, qint64 locationId, const QVariant &user);
};

} // namespace standin
