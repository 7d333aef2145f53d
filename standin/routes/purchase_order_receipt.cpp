/*
 * Books goods received against purchase orders and lists what has been received. receive() handles
 * a request in two halves: it first checks the order, the date, the locations and each item
 * without writing anything, then writes lines, receipts, stock and serial numbers in one
 * transaction. receiveCounted() takes totals per product instead and spreads them over the order's
 * open lines, inside whatever transaction its caller holds. Both end in completeWhenReceived(),
 * which reads the updated lines back from the database and closes the order when none is short, so
 * it has to run after the line updates.
 */
#include "routes/purchase_order_receipt.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "routes/document_routes.h"
#include "routes/purchase_order_routes.h"
#include "routes/stock_guard.h"
#include "routes/tax_report_routes.h"
#include "shop_day.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace standin {

namespace {

// Quantities closer than this count as equal (a received 15.996 of 15.996 ordered is complete).
constexpr double kQuantityTolerance = 1e-6;

// Answers 409 for a request that is well formed but clashes with the order, the shop's mode or
// known serial numbers. Malformed values get a bad-request answer instead.
QHttpServerResponse receiptRefused(const QString &message)
{
    return JsonReply::failure(HttpStatus::Conflict, message);
}

// One item of the request after its checks. Several of these may point at the same order line, for
// instance when its goods are split between two locations.
struct ReceiptLine
{
    qint64 itemId = 0;
    qint64 productId = 0;
    double quantity = 0;
    qint64 locationId = 0;
    // Stays empty when the product isn't tracked by serial number, even if the request sent some.
    QStringList serials;
};

// An order line as the checks see it. The received amount starts at the stored figure and grows
// with each item of the request, so it is a running total and not what the database holds.
struct OrderLine
{
    qint64 productId = 0;
    double ordered = 0;
    double received = 0;
    bool serialTracked = false;
    QString name;
};

// JSON has one number type, so ids are checked for a fraction here: 3.0 gives 3, while 2.5, a text
// or a missing field gives none.
std::optional<qint64> wholeNumberOf(const QJsonValue &value)
{
    if (!value.isDouble() || value.toDouble() != std::floor(value.toDouble()))
        return std::nullopt;
    return value.toInteger();
}

// A failed query gives false as well, so callers report it as an unknown location.
bool locationExists(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    return ResourceSql::run(query, QStringLiteral("SELECT 1 FROM stock_locations WHERE id = ?"), { id })
        && query.next();
}

// The stored instant of a receipt date: noon of that day in the shop's time.
QString receivedInstant(const QDate &day)
{
    return ShopDay::text(QDateTime(day, QTime(12, 0), ShopDay::zone()));
}

// Null or unreadable text gives an empty array.
QJsonArray serialArray(const QVariant &stored)
{
    return QJsonDocument::fromJson(stored.toString().toUtf8()).array();
}

// Marks the order received once every line is, with its purchase invoice for the purchase-tax
// report; otherwise only touches it.
bool completeWhenReceived(QSqlDatabase &db, qint64 id, const QDate &day)
{
    QSqlQuery query(db);
    // Counts the lines still short by more than the tolerance: with 10 ordered, 9.5 received is
    // short and 9.9999999 is not. A line that never received anything counts as 0, and an order
    // without lines has none short and so passes as complete.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT COUNT(*) FROM purchase_order_items WHERE purchase_order_id = ?"
                           " AND COALESCE(received_quantity, 0) + ? < quantity"),
            { id, kQuantityTolerance })
        || !query.next())
        return false;
    const bool complete = query.value(0).toInt() == 0;
    const QString now = ResourceSql::nowText();
    if (!complete)
        return ResourceSql::run(
            query, QStringLiteral("UPDATE purchase_orders SET updated_at = ? WHERE id = ?"), { now, id });
    // Prefers the supplier's current name to the one kept on the order, and falls back to the
    // order's total when it has no subtotal.
    if (!ResourceSql::run(query,
            QStringLiteral(
                "SELECT o.po_number, COALESCE(s.name, o.supplier_name), COALESCE(o.subtotal, o.total_amount),"
                " COALESCE(o.tax, 0), o.order_date FROM purchase_orders o LEFT JOIN suppliers s ON s.id = o.supplier_id"
                " WHERE o.id = ?"),
            { id })
        || !query.next())
        return false;
    // The row is copied out here because the same query object runs the update below, which
    // discards it.
    const QString number = query.value(0).toString();
    const QString supplier = query.value(1).toString();
    const double subtotal = query.value(2).toDouble();
    const double tax = query.value(3).toDouble();
    // The purchase tax is the order's: it is dated by the order, not by the day its goods came.
    const QDate ordered = QDate::fromString(query.value(4).toString().left(10), Qt::ISODate);
    const QString instant = receivedInstant(day);
    // An order from 30 March received on 2 April is stored as received on 2 April but taxed on 30
    // March. If the order date can't be read, the receipt day serves for both.
    const QString taxDate
        = ordered.isValid() ? ShopDay::text(QDateTime(ordered, QTime(12, 0), ShopDay::zone())) : instant;
    // The purchase is added for the tax report only after the status update succeeds. Neither is
    // undone here if the other fails, so the caller's transaction has to cover both.
    return ResourceSql::run(query,
               QStringLiteral("UPDATE purchase_orders SET status = 'received', received_at = ?, updated_at = ?"
                              " WHERE id = ?"),
               { instant, now, id })
        && TaxReportRoutes::addPurchase(db, number, supplier, taxDate, subtotal, tax);
}

} // namespace

// Lists each stored receipt as its own entry, so a line received in two deliveries appears twice.
// An order that isn't received and has no receipts gives an empty list, not an error.
QHttpServerResponse PurchaseOrderReceipt::receivedDetails(QSqlDatabase &db, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), { id }))
        return databaseFailure();
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบใบสั่งซื้อ"));
    const bool received = query.value(0).toString().toLower() == u"received";
    // The products and locations are left joins, so a receipt still shows, with null names, after
    // its product or location is gone. The order line is an inner join, since the ordered quantity
    // and unit cost come from it.
    if (!ResourceSql::run(query,
            QStringLiteral(
                "SELECT r.id, r.purchase_order_item_id, r.product_id, p.name, p.barcode, p.is_weight,"
                " i.quantity, r.quantity, i.unit_cost, r.received_date, r.stock_location_id, l.name,"
                " r.serial_numbers, i.packaging_name, i.quantity_per_package"
                " FROM purchase_order_receipts r JOIN purchase_order_items i ON i.id = r.purchase_order_item_id"
                " LEFT JOIN products p ON p.id = r.product_id"
                " LEFT JOIN stock_locations l ON l.id = r.stock_location_id"
                " WHERE r.purchase_order_id = ? ORDER BY r.id"),
            { id }))
        return databaseFailure();
    QJsonArray entries;
    while (query.next()) {
        // Column 7 is what this receipt brought in, while column 6 is what the line ordered. The
        // total price follows the receipt: 3 received of 10 at 12.5 gives 37.5.
        const double quantity = query.value(7).toDouble();
        const double cost = query.value(8).toDouble();
        entries.append(QJsonObject {
            { QStringLiteral("id"), query.value(0).toLongLong() },
            { QStringLiteral("purchase_order_item_id"), query.value(1).toLongLong() },
            { QStringLiteral("product_id"), query.value(2).toLongLong() },
            { QStringLiteral("product_name"), textOrNull(query.value(3)) },
            { QStringLiteral("product_barcode"), textOrNull(query.value(4)) },
            { QStringLiteral("is_weight"), query.value(5).toInt() != 0 },
            { QStringLiteral("ordered_quantity"), query.value(6).toDouble() },
            { QStringLiteral("received_quantity"), quantity },
            { QStringLiteral("unit_price"), cost },
            { QStringLiteral("total_price"), money(quantity * cost) },
            { QStringLiteral("received_date"), query.value(9).toString() },
            { QStringLiteral("stock_location_id"), query.value(10).toLongLong() },
            { QStringLiteral("stock_location_name"), textOrNull(query.value(11)) },
            { QStringLiteral("serial_numbers"), serialArray(query.value(12)) },
            { QStringLiteral("packaging_name"), textOrNull(query.value(13)) },
            { QStringLiteral("quantity_per_package"),
                query.value(14).isNull() ? QJsonValue() : QJsonValue(query.value(14).toDouble()) },
        });
    }
    // The status was read before the query was reused, and it separates an old received order from
    // one that is simply still waiting for goods.
    if (entries.isEmpty() && received) {
        // An order received before receipts were kept line by line: its lines as received.
        const std::optional<QJsonObject> order = PurchaseOrderRoutes::orderOf(db, id);
        if (!order)
            return databaseFailure();
        for (const QJsonValue &value : order->value(u"items").toArray()) {
            const QJsonObject line = value.toObject();
            // These entries stand for whole order lines and not for stored receipts, so they carry
            // no receipt id and no location, and their serial list is empty.
            const double quantity = line.value(u"received_quantity").toDouble();
            entries.append(QJsonObject { { QStringLiteral("purchase_order_item_id"), line.value(u"id") },
                { QStringLiteral("product_id"), line.value(u"product_id") },
                { QStringLiteral("product_name"), line.value(u"product_name") },
                { QStringLiteral("product_barcode"), line.value(u"product_barcode") },
                { QStringLiteral("is_weight"), line.value(u"is_weight") },
                { QStringLiteral("ordered_quantity"), line.value(u"quantity") },
                { QStringLiteral("received_quantity"), quantity },
                { QStringLiteral("unit_price"), line.value(u"unit_cost") },
                { QStringLiteral("total_price"), money(quantity * line.value(u"unit_cost").toDouble()) },
                { QStringLiteral("received_date"), order->value(u"received_date") },
                { QStringLiteral("serial_numbers"), QJsonArray() } });
        }
    }
    return JsonReply::success(entries);
}

// Nothing is written until every item has passed, so a refusal halfway through the list leaves the
// order and the stock as they were. The received day comes from the request, while the creation
// and update times come from the clock.
QHttpServerResponse PurchaseOrderReceipt::receive(QSqlDatabase &db, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT o.status, o.po_number, o.supplier_id, COALESCE(s.name, o.supplier_name)"
                           " FROM purchase_orders o LEFT JOIN suppliers s ON s.id = o.supplier_id WHERE o.id = ?"),
            { id }))
        return databaseFailure();
    if (!query.next())
        return JsonReply::notFound(QStringLiteral("ไม่พบใบสั่งซื้อ"));
    if (query.value(0).toString().toLower() != u"confirmed")
        return receiptRefused(QStringLiteral("รับสินค้าได้เฉพาะใบสั่งซื้อที่ยืนยันแล้วเท่านั้น"));
    // Without instant stock the goods come in through the order's goods receipt document alone.
    if (!PurchaseOrderRoutes::instantStockMode(db))
        return receiptRefused(QStringLiteral("ร้านปิดโหมดอัปเดตสต็อกทันที กรุณารับสินค้าผ่านเอกสารรับสินค้า (GR) ของใบสั่งซื้อนี้"));
    // Kept for the serial number records further down, because the query object is reused before
    // then.
    const QString orderNumber = query.value(1).toString();
    const QVariant supplierId = query.value(2);
    const QString supplierName = query.value(3).toString();

    const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
    // Only the first ten characters count, so a full timestamp works too: "2024-05-03T09:00:00" is
    // read as 3 May.
    const QDate day = QDate::fromString(body.value(u"received_date").toString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return JsonReply::badRequest(QStringLiteral("วันที่รับสินค้าไม่ถูกต้อง"));
    // The request's own location is required even when each item names one, because it is the
    // fallback for items that don't.
    const std::optional<qint64> location = wholeNumberOf(body.value(u"stock_location_id"));
    if (!location || !locationExists(db, *location))
        return JsonReply::badRequest(QStringLiteral("ไม่พบคลังสินค้า"));

    // Holds this order's lines alone, keyed by line id. An item that names a line of another order
    // is therefore not found and is refused.
    QHash<qint64, OrderLine> lines;
    if (!ResourceSql::run(query,
            QStringLiteral(
                "SELECT i.id, i.product_id, i.quantity, COALESCE(i.received_quantity, 0), p.is_serial, p.name"
                " FROM purchase_order_items i LEFT JOIN products p ON p.id = i.product_id"
                " WHERE i.purchase_order_id = ?"),
            { id }))
        return databaseFailure();
    while (query.next())
        lines.insert(query.value(0).toLongLong(),
            OrderLine { query.value(1).toLongLong(), query.value(2).toDouble(), query.value(3).toDouble(),
                query.value(4).toInt() != 0, query.value(5).toString() });

    const QJsonArray items = body.value(u"items").toArray();
    if (items.isEmpty())
        return JsonReply::badRequest(QStringLiteral("กรุณาระบุจำนวนสินค้าที่รับ"));
    QList<ReceiptLine> receipt;
    // Shared by all items, so a serial number repeated on two different lines is caught as well as
    // one repeated within a line.
    QSet<QString> serialsSeen;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        ReceiptLine line;
        const std::optional<qint64> itemId = wholeNumberOf(item.value(u"item_id"));
        if (!itemId || !lines.contains(*itemId))
            return JsonReply::badRequest(QStringLiteral("ไม่พบรายการในใบสั่งซื้อนี้"));
        line.itemId = *itemId;
        // Has to be a reference: the running total added below must stay in the map for the next
        // item that names the same line.
        OrderLine &ordered = lines[*itemId];
        line.productId = ordered.productId;
        const QJsonValue quantity = item.value(u"received_quantity");
        if (!StockGuard::boundedQuantity(quantity) || quantity.toDouble() <= 0)
            return JsonReply::badRequest(QStringLiteral("จำนวนที่รับไม่ถูกต้อง"));
        line.quantity = quantity.toDouble();
        // An item without a whole-number location of its own goes to the request's location, which
        // was already looked up and isn't checked again.
        line.locationId = wholeNumberOf(item.value(u"stock_location_id")).value_or(*location);
        if (line.locationId != *location && !locationExists(db, line.locationId))
            return JsonReply::badRequest(QStringLiteral("ไม่พบคลังสินค้า"));
        // Added before the comparison so that split items count together. With 10 ordered and 4
        // already in, items of 3 and 4 make 7, which passes, and then 11, which is refused.
        ordered.received += line.quantity;
        if (ordered.received > ordered.ordered + kQuantityTolerance)
            return receiptRefused(QStringLiteral("จำนวนที่รับเกินจำนวนที่สั่ง: ") + ordered.name);
        if (ordered.serialTracked) {
            for (const QJsonValue &serial : item.value(u"serial_numbers").toArray()) {
                // Trimmed before the comparison, so "A1" and " A1 " count as the same serial
                // number.
                const QString text = serial.toString().trimmed();
                if (text.isEmpty())
                    return JsonReply::badRequest(QStringLiteral("Serial Number ไม่ถูกต้อง"));
                if (serialsSeen.contains(text))
                    return receiptRefused(QStringLiteral("Serial Number ซ้ำ: ") + text);
                serialsSeen.insert(text);
                line.serials.append(text);
            }
            // One serial number per whole piece: 2.5 received carries two.
            if (line.serials.size() != qsizetype(std::floor(line.quantity + kQuantityTolerance)))
                return JsonReply::badRequest(QStringLiteral("จำนวน Serial Number ไม่ตรงกับจำนวนที่รับ: ") + ordered.name);
        }
        receipt.append(line);
    }
    // The lookup has no product condition, so a serial number already stored for a different
    // product is refused too.
    for (const QString &serial : std::as_const(serialsSeen)) {
        if (!ResourceSql::run(
                query, QStringLiteral("SELECT 1 FROM serial_numbers WHERE serial_number = ?"), { serial }))
            return databaseFailure();
        if (query.next())
            return receiptRefused(QStringLiteral("Serial Number นี้มีอยู่แล้ว: ") + serial);
    }

    const QString now = ResourceSql::nowText();
    const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QVariant user = ctx.user() ? QVariant(ctx.user()->id) : QVariant();
    // From here to the commit a failure is carried in the flag and not returned at once, so that
    // each path reaches the rollback below.
    if (!db.transaction())
        return databaseFailure();
    bool ok = true;
    for (const ReceiptLine &line : std::as_const(receipt)) {
        // The chain stops at the first failed statement, and the flag keeps later lines from
        // running any. The stock is kept twice, per location and as the product's total, and both
        // must grow by the same quantity or they drift apart.
        ok = ok
            && ResourceSql::run(query,
                QStringLiteral("UPDATE purchase_order_items SET received_quantity = COALESCE(received_quantity, 0) + ?"
                               " WHERE id = ?"),
                { line.quantity, line.itemId })
            && ResourceSql::run(query,
                QStringLiteral("INSERT INTO purchase_order_receipts (purchase_order_id, purchase_order_item_id,"
                               " product_id, quantity, stock_location_id, received_date, serial_numbers, created_by,"
                               " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { id, line.itemId, line.productId, line.quantity, line.locationId, dayText,
                    QString::fromUtf8(
                        QJsonDocument(QJsonArray::fromStringList(line.serials)).toJson(QJsonDocument::Compact)),
                    user, now })
            && ResourceSql::run(query,
                QStringLiteral("INSERT INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                               " VALUES (?, ?, ?, ?) ON CONFLICT(stock_location_id, product_id) DO UPDATE SET"
                               " quantity = quantity + excluded.quantity, updated_at = excluded.updated_at"),
                { line.locationId, line.productId, line.quantity, now })
            && ResourceSql::run(query,
                QStringLiteral("UPDATE products SET stock_quantity = stock_quantity + ?, updated_at = ? WHERE id = ?"),
                { line.quantity, now, line.productId });
        for (const QString &serial : line.serials)
            ok = ok
                && ResourceSql::run(query,
                    QStringLiteral("INSERT INTO serial_numbers (serial_number, product_id, purchase_order_id,"
                                   " purchase_order_number, purchase_order_date, supplier_id, supplier_name,"
                                   " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    { serial, line.productId, id, orderNumber, dayText, supplierId, supplierName, now, now });
    }
    // Two lines may hold the same product, so the quantities are summed per product before they
    // are handed on: 3 on one line and 2 on another give 5.
    QMap<qint64, double> receivedByProduct;
    for (const ReceiptLine &line : std::as_const(receipt))
        receivedByProduct[line.productId] += line.quantity;
    // Runs after the loop because the completeness check counts the shortfalls in the table, which
    // must already include this receipt. It is still inside the transaction, so a failure here
    // takes the stock changes back too.
    ok = ok && completeWhenReceived(db, id, day) && DocumentRoutes::closeReceivedLines(db, id, receivedByProduct);
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    // Read again after the commit, so the answer shows the new quantities and, when this receipt
    // was the last, the received status.
    const std::optional<QJsonObject> order = PurchaseOrderRoutes::orderOf(db, id);
    if (!order)
        return databaseFailure();
    return JsonReply::success(*order);
}

// False means a failed statement; an order that is unknown or not confirmed has nothing to receive
// and gives true. It writes the line quantities and receipts but leaves the stock tables and
// serial numbers alone. It opens no transaction, so after a false the lines already written are
// the caller's to roll back.
bool PurchaseOrderReceipt::receiveCounted(
    QSqlDatabase &db, qint64 orderId, const QMap<qint64, double> &counts, qint64 locationId, const QVariant &user)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), { orderId }))
        return false;
    if (!query.next() || query.value(0).toString().toLower() != u"confirmed")
        return true;
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT id, product_id, quantity - COALESCE(received_quantity, 0) FROM purchase_order_items"
                           " WHERE purchase_order_id = ? ORDER BY id"),
            { orderId }))
        return false;
    // What an order line still lacks. The rows are gathered into a list first because the loop
    // below reuses the same query object for its writes.
    struct Open
    {
        qint64 item;
        qint64 product;
        double remaining;
    };
    QList<Open> open;
    while (query.next())
        open.append({ query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toDouble() });
    // A working copy of the counts that shrinks as lines take their share, so one product's count
    // isn't spent twice.
    QMap<qint64, double> left = counts;
    const QDate today = ShopDay::today();
    const QString now = ResourceSql::nowText();
    for (const Open &line : std::as_const(open)) {
        // Lines are served in id order, each up to what it lacks. A count of 9 for two lines
        // lacking 5 and 8 gives 5 to the first and 4 to the second; a count of 15 fills both and
        // the last 2 go to no line.
        const double taken = qMin(line.remaining, left.value(line.product));
        // Skips lines that are already full and products that weren't counted, whose share reads
        // as 0, so no empty receipts are stored.
        if (taken <= 0)
            continue;
        left[line.product] -= taken;
        if (!ResourceSql::run(query,
                QStringLiteral("UPDATE purchase_order_items SET received_quantity = COALESCE(received_quantity, 0) + ?"
                               " WHERE id = ?"),
                { taken, line.item })
            || !ResourceSql::run(query,
                QStringLiteral("INSERT INTO purchase_order_receipts (purchase_order_id, purchase_order_item_id,"
                               " product_id, quantity, stock_location_id, received_date, serial_numbers, created_by,"
                               " created_at) VALUES (?, ?, ?, ?, ?, ?, '[]', ?, ?)"),
                { orderId, line.item, line.product, taken, locationId, today.toString(QStringLiteral("yyyy-MM-dd")),
                    user, now }))
            return false;
    }
    // Runs even when no line took anything, in which case an order with open lines just gets a new
    // update time.
    return completeWhenReceived(db, orderId, today);
}

} // namespace standin
