/*
 * Reads purchase orders and their lines from the server's JSON, writes them back, and answers
 * questions about an order's status. A line has two written forms: the one nested in an order's
 * JSON uses "unit_price" and "total_price", the one for requests uses "unit_cost" and "total", and
 * the line reader understands both. Copies take new figures but keep the identity. Since equality
 * and hashing look at identity alone, a changed copy still equals its source and cannot be told
 * apart from it with ==.
 */
#include "models/purchasing/purchase_order.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>

namespace {

// The second key is a fallback for a missing first key only, not for a first key without a number.
// A line written by toJson() has no "unit_cost", so its "unit_price" is the one read back.
std::optional<double> firstNumberOf(const core::JsonReader &r, const QString &first, const QString &second)
{
    if (r.has(first))
        return r.maybeDouble(first);
    return r.maybeDouble(second);
}

QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

// A plain QDateTime passed in, such as the order date, becomes a set optional even when it is
// invalid, so the isValid() test is what turns it into null. Only the day is written; the time of
// day does not survive.
QJsonValue calendarDateOrNull(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? QJsonValue(datetime::toDateParam(*time)) : QJsonValue(QJsonValue::Null);
}

} // namespace

PurchaseOrderItem PurchaseOrderItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("purchase_order_item"));
    PurchaseOrderItem item;
    item.id = r.maybeInt(QStringLiteral("id"));
    item.purchaseOrderId = r.maybeInt(QStringLiteral("purchase_order_id"));
    item.productId = r.optInt(QStringLiteral("product_id"));
    // Name, barcode and weight flag come from one source together. If the product object lacks a
    // barcode, the line's "product_barcode" is not consulted.
    if (const std::optional<QJsonObject> product = r.maybeObject(QStringLiteral("product"))) {
        const core::JsonReader p(*product, QStringLiteral("purchase_order_item.product"));
        item.productName = p.maybeString(QStringLiteral("name"));
        item.productBarcode = p.maybeString(QStringLiteral("barcode"));
        item.isWeight = p.optBool(QStringLiteral("is_weight"));
    } else {
        item.productName = r.maybeString(QStringLiteral("product_name"));
        item.productBarcode = r.maybeString(QStringLiteral("product_barcode"));
        item.isWeight = r.optBool(QStringLiteral("is_weight"));
    }
    item.quantity = r.optDouble(QStringLiteral("quantity"));
    item.unitPrice = firstNumberOf(r, QStringLiteral("unit_cost"), QStringLiteral("unit_price")).value_or(0);
    item.total = firstNumberOf(r, QStringLiteral("total"), QStringLiteral("total_price")).value_or(0);
    item.receivedQuantity = r.optDouble(QStringLiteral("received_quantity"));
    item.notes = r.maybeString(QStringLiteral("notes"));
    item.packagingName = r.maybeString(QStringLiteral("packaging_name"));
    item.pricePerPackage = r.maybeDouble(QStringLiteral("price_per_package"));
    item.quantityPerPackage = r.maybeDouble(QStringLiteral("quantity_per_package"));
    return item;
}

// The form used inside an order's JSON. It leaves out the barcode, weight flag, notes and
// packaging, so a line read back from it has isWeight false and no packaging name; use
// toCreateJson() where the packaging must be carried.
QJsonObject PurchaseOrderItem::toJson() const
{
    QJsonObject json;
    if (id)
        json.insert(QStringLiteral("id"), *id);
    json.insert(QStringLiteral("product_id"), productId);
    json.insert(QStringLiteral("product_name"), recordjson::orNull(productName));
    json.insert(QStringLiteral("quantity"), quantity);
    json.insert(QStringLiteral("unit_price"), unitPrice);
    json.insert(QStringLiteral("total_price"), total);
    json.insert(QStringLiteral("received_quantity"), receivedQuantity);
    return json;
}

// Carries neither the line's id nor its received quantity, so the receiver gets no link to an
// existing line from this object.
QJsonObject PurchaseOrderItem::toCreateJson() const
{
    QJsonObject json { { QStringLiteral("product_id"), productId }, { QStringLiteral("quantity"), quantity },
        { QStringLiteral("unit_cost"), unitPrice }, { QStringLiteral("total"), total } };
    // Also guards the dereference of packagingName below. Without a name, a package price or
    // package quantity that is set is not sent.
    if (isPackaged()) {
        json.insert(QStringLiteral("packaging_name"), *packagingName);
        // Tests whether a price is set, not whether it differs from zero: a price of 0 is still
        // sent.
        if (pricePerPackage)
            json.insert(QStringLiteral("price_per_package"), *pricePerPackage);
        if (quantityPerPackage)
            json.insert(QStringLiteral("quantity_per_package"), *quantityPerPackage);
    }
    return json;
}

// The total is taken as passed, not derived from quantity and price. The first three parameters
// share one type, so swapped arguments compile without complaint; keep the order quantity, unit
// price, total.
PurchaseOrderItem PurchaseOrderItem::copyWith(double newQuantity, double newUnitPrice, double newTotal,
    std::optional<QString> newPackagingName, std::optional<double> newPricePerPackage,
    std::optional<double> newQuantityPerPackage) const
{
    PurchaseOrderItem next = *this;
    next.quantity = newQuantity;
    next.unitPrice = newUnitPrice;
    next.total = newTotal;
    next.packagingName = std::move(newPackagingName);
    next.pricePerPackage = newPricePerPackage;
    next.quantityPerPackage = newQuantityPerPackage;
    return next;
}

QString PurchaseOrderItem::toString() const
{
    return QStringLiteral("PurchaseOrderItem(productId: ") + QString::number(productId) + QStringLiteral(", quantity: ")
        + numfmt::formatShortest(quantity) + QStringLiteral(", unitPrice: ") + numfmt::formatShortest(unitPrice) + u')';
}

PurchaseOrder PurchaseOrder::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("purchase_order"));
    PurchaseOrder order;
    order.id = r.maybeInt(QStringLiteral("id"));
    order.orderNumber = r.requireString(QStringLiteral("order_number"));
    order.supplierId = r.optInt(QStringLiteral("supplier_id"));
    order.orderDate = recordjson::requireDateTime(r, QStringLiteral("order_date"));
    order.status = r.requireString(QStringLiteral("status"));
    order.subtotal = r.optDouble(QStringLiteral("subtotal"));
    order.tax = r.optDouble(QStringLiteral("tax"));
    order.total = r.optDouble(QStringLiteral("total"));
    // An order without this key counts as having prices that exclude VAT, the same default as the
    // member's.
    order.isTaxExclusive = r.optBool(QStringLiteral("is_tax_exclusive"), true);
    order.notes = r.maybeString(QStringLiteral("notes"));
    order.receivedDate = recordjson::maybeDateTime(r, QStringLiteral("received_date"));
    if (r.has(QStringLiteral("items")))
        order.items
            = recordjson::listOf<PurchaseOrderItem>(json.value(QStringLiteral("items")), QStringLiteral("items"));
    order.createdAt = recordjson::maybeDateTime(r, QStringLiteral("created_at"));
    order.updatedAt = recordjson::maybeDateTime(r, QStringLiteral("updated_at"));
    (void)r.maybeInt(QStringLiteral("user_id")); // must be a whole number or null; not kept
    // The supplier's id is not taken from this object; it was read above from the order's own
    // "supplier_id". Anything but an object here leads to the flat keys.
    const QJsonValue supplier = json.value(QStringLiteral("supplier"));
    if (supplier.isObject()) {
        const core::JsonReader s(supplier.toObject(), QStringLiteral("purchase_order.supplier"));
        order.supplierName = s.maybeString(QStringLiteral("name"));
        order.supplierAddress = s.maybeString(QStringLiteral("address"));
        order.supplierPhone = s.maybeString(QStringLiteral("phone"));
    } else {
        order.supplierName = r.maybeString(QStringLiteral("supplier_name"));
        order.supplierAddress = r.maybeString(QStringLiteral("supplier_address"));
        order.supplierPhone = r.maybeString(QStringLiteral("supplier_phone"));
    }
    return order;
}

// Not a full copy of the order: the order and received dates lose their time of day, while
// "created_at" and "updated_at" keep theirs. Without lines, "items" is an empty array rather than
// a missing key.
QJsonObject PurchaseOrder::toJson() const
{
    QJsonArray lines;
    for (const PurchaseOrderItem &item : items)
        lines.append(item.toJson());
    return QJsonObject { { QStringLiteral("id"), recordjson::orNull(id) },
        { QStringLiteral("order_number"), orderNumber }, { QStringLiteral("supplier_id"), supplierId },
        { QStringLiteral("supplier_name"), recordjson::orNull(supplierName) },
        { QStringLiteral("order_date"), calendarDateOrNull(orderDate) }, { QStringLiteral("status"), status },
        { QStringLiteral("subtotal"), subtotal }, { QStringLiteral("tax"), tax }, { QStringLiteral("total"), total },
        { QStringLiteral("is_tax_exclusive"), isTaxExclusive },
        { QStringLiteral("received_date"), calendarDateOrNull(receivedDate) }, { QStringLiteral("items"), lines },
        { QStringLiteral("created_at"), recordjson::dateTimeValue(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeValue(updatedAt) } };
}

// Lower-casing happens only for the comparison, so "Draft" and "DRAFT" match while the stored
// status keeps the server's spelling. For "cancelled" or an unknown status, this and the two tests
// below all return false.
bool PurchaseOrder::isDraft() const
{
    return status.toLower() == u"draft";
}

// True only while the order is confirmed; once it is received, this turns false and isReceived()
// turns true.
bool PurchaseOrder::canConfirmReceived() const
{
    return status.toLower() == u"confirmed";
}

bool PurchaseOrder::isReceived() const
{
    return status.toLower() == u"received";
}

// Replacing the items leaves the subtotal, tax and total as they were unless they are set in the
// changes too.
PurchaseOrder PurchaseOrder::copyWith(const Changes &changes) const
{
    PurchaseOrder next = *this;
    next.status = changes.status.value_or(status);
    next.subtotal = changes.subtotal.value_or(subtotal);
    next.tax = changes.tax.value_or(tax);
    next.total = changes.total.value_or(total);
    next.items = changes.items.value_or(items);
    return next;
}

QString PurchaseOrder::toString() const
{
    return QStringLiteral("PurchaseOrder(id: ") + idText(id) + QStringLiteral(", orderNumber: ") + orderNumber
        + QStringLiteral(", total: ") + numfmt::formatShortest(total) + QStringLiteral(", status: ") + status + u')';
}

// Must use the same fields as operator==, or equal lines could land in different hash buckets. The
// has_value() flag keeps a line without an id apart from one whose id is -1: they feed in (-1,
// false) and (-1, true).
size_t qHash(const PurchaseOrderItem &item, size_t seed)
{
    return qHashMulti(seed, item.id.value_or(-1), item.id.has_value(), item.productId);
}

// Hashes the id alone, as operator== compares it. Orders without an id are all equal with equal
// hashes, so a QSet keeps just one of them.
size_t qHash(const PurchaseOrder &order, size_t seed)
{
    return qHashMulti(seed, order.id.value_or(-1), order.id.has_value());
}
