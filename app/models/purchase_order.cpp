/*
 * Turns the server's JSON into plain purchase-order values, writes them back as JSON and makes
 * changed copies. An order reads its own keys and has each element of "items" read as a line;
 * writing goes down the same way. Reading accepts nested product and supplier objects, while
 * writing puts their details flat on the line or the order, under the keys that reading falls back
 * to. No amount is computed here: subtotals, taxes and totals pass through as given.
 */
#include "models/purchase_order.h"

#include "core/json_reader.h"
#include "models/record_json.h"

#include <QJsonArray>

namespace {

// Presence decides, not the value: once the first key is there, the second is not looked at, even
// if the first yields no number. With "unit_cost" 12.5 and "unit_price" 15 the result is 12.5.
std::optional<double> firstNumberOf(const core::JsonReader &r, const QString &first, const QString &second)
{
    if (r.has(first))
        return r.maybeDouble(first);
    return r.maybeDouble(second);
}

} // namespace

PurchaseOrderItem PurchaseOrderItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("purchase_order_item"));
    PurchaseOrderItem item;
    item.productId = r.optInt(QStringLiteral("product_id"));
    // The source is chosen once for both fields: a product object without a name leaves the name
    // unset, and the line's own "product_name" is not tried.
    if (const std::optional<QJsonObject> product = r.maybeObject(QStringLiteral("product"))) {
        const core::JsonReader p(*product, QStringLiteral("purchase_order_item.product"));
        item.productName = p.maybeString(QStringLiteral("name"));
        item.isWeight = p.optBool(QStringLiteral("is_weight"));
    } else {
        item.productName = r.maybeString(QStringLiteral("product_name"));
        item.isWeight = r.optBool(QStringLiteral("is_weight"));
    }
    item.quantity = r.optDouble(QStringLiteral("quantity"));
    item.unitPrice = firstNumberOf(r, QStringLiteral("unit_cost"), QStringLiteral("unit_price")).value_or(0);
    item.total = firstNumberOf(r, QStringLiteral("total"), QStringLiteral("total_price")).value_or(0);
    return item;
}

QJsonObject PurchaseOrderItem::toJson() const
{
    return QJsonObject { { QStringLiteral("product_id"), productId },
        { QStringLiteral("product_name"), recordjson::orNull(productName) }, { QStringLiteral("is_weight"), isWeight },
        { QStringLiteral("quantity"), quantity }, { QStringLiteral("unit_cost"), unitPrice },
        { QStringLiteral("total"), total } };
}

// A field left unset in the changes keeps its value, while a zero that is set counts as a change.
// The total does not follow the other two: a line of 3 at 10 with total 30, changed only to
// quantity 5, still has total 30.
PurchaseOrderItem PurchaseOrderItem::copyWith(const Changes &changes) const
{
    PurchaseOrderItem next = *this;
    next.quantity = changes.quantity.value_or(quantity);
    next.unitPrice = changes.unitPrice.value_or(unitPrice);
    next.total = changes.total.value_or(total);
    return next;
}

PurchaseOrder PurchaseOrder::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("purchase_order"));
    PurchaseOrder order;
    order.orderNumber = r.requireString(QStringLiteral("order_number"));
    order.orderDate = recordjson::requireDateTime(r, QStringLiteral("order_date"));
    order.status = r.requireString(QStringLiteral("status"));
    order.receivedDate = recordjson::maybeDateTime(r, QStringLiteral("received_date"));
    order.subtotal = r.optDouble(QStringLiteral("subtotal"));
    order.tax = r.optDouble(QStringLiteral("tax"));
    order.total = r.optDouble(QStringLiteral("total"));
    order.notes = r.maybeString(QStringLiteral("notes"));
    if (r.has(QStringLiteral("items")))
        order.items
            = recordjson::listOf<PurchaseOrderItem>(json.value(QStringLiteral("items")), QStringLiteral("items"));
    // A missing, null or non-object "supplier" raises no error at this test; it just leads to the
    // flat keys.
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

QJsonObject PurchaseOrder::toJson() const
{
    QJsonArray lines;
    for (const PurchaseOrderItem &item : items)
        lines.append(item.toJson());
    return QJsonObject { { QStringLiteral("order_number"), orderNumber },
        { QStringLiteral("order_date"), recordjson::dateTimeText(orderDate) }, { QStringLiteral("status"), status },
        { QStringLiteral("received_date"), recordjson::dateTimeValue(receivedDate) },
        { QStringLiteral("subtotal"), subtotal }, { QStringLiteral("tax"), tax }, { QStringLiteral("total"), total },
        { QStringLiteral("notes"), recordjson::orNull(notes) }, { QStringLiteral("items"), lines },
        { QStringLiteral("supplier_name"), recordjson::orNull(supplierName) },
        { QStringLiteral("supplier_address"), recordjson::orNull(supplierAddress) },
        { QStringLiteral("supplier_phone"), recordjson::orNull(supplierPhone) } };
}

// The amounts are not recalculated from the items, so a caller that replaces the items must pass
// matching totals as well. A set but empty list removes all lines; an unset one keeps them.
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
