/*
 * Reads the serial-number replies strictly, and names the state that follows from a purchase and a
 * sale. A list page is read from the outside in: page, product, serial, with one helper turning
 * each JSON array into objects on the way. A trace is read by nested readers, one for each object
 * inside it, and its two ends stay empty when the reply has none. An error at any depth leaves the
 * outermost reader as an exception, so a caller gets a whole record or none.
 */
#include "models/stock/serial_number.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

namespace {

// Stops at the first element of another kind, so a damaged list is refused as a whole instead of
// being shortened. The key serves only the error text, as in "serials holds an element that is not
// an object".
QList<QJsonObject> serialObjects(const QJsonArray &array, const QString &key)
{
    QList<QJsonObject> objects;
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            throw core::JsonError(key + QStringLiteral(" holds an element that is not an object"));
        objects.append(value.toObject());
    }
    return objects;
}

} // namespace

QString toString(SerialStatus status)
{
    // There is no default branch, so a compiler can warn when a new state lacks its case. The
    // unknown state leaves the switch and shares the last return.
    switch (status) {
    case SerialStatus::complete:
        return QStringLiteral("SerialStatus.complete");
    case SerialStatus::inStock:
        return QStringLiteral("SerialStatus.inStock");
    case SerialStatus::soldOnly:
        return QStringLiteral("SerialStatus.soldOnly");
    case SerialStatus::unknown:
        break;
    }
    return QStringLiteral("SerialStatus.unknown");
}

SerialStatus serialStatusOf(bool hasInbound, bool hasOutbound)
{
    // The test for both ends has to come first, because either of the single tests below would
    // also match a serial that has both.
    if (hasInbound && hasOutbound)
        return SerialStatus::complete;
    if (hasInbound)
        return SerialStatus::inStock;
    if (hasOutbound)
        return SerialStatus::soldOnly;
    return SerialStatus::unknown;
}

SerialNumber SerialNumber::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("serial_number"));
    // The id and the two times are demanded but not kept: a record without them fails even though
    // no field here holds them.
    reader.requireInt(QStringLiteral("id"));
    recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    SerialNumber serial;
    serial.serialNumber = reader.requireString(QStringLiteral("serial_number"));
    // This id and the sales id are what status() looks at. An order number without an order id
    // therefore does not count as a purchase, while a purchase_order_id of 12 with no sales_id
    // gives inStock.
    serial.purchaseOrderId = reader.maybeInt(QStringLiteral("purchase_order_id"));
    serial.purchaseOrderNumber = reader.maybeString(QStringLiteral("purchase_order_number"));
    serial.purchaseOrderDate = recordjson::maybeDateTime(reader, QStringLiteral("purchase_order_date"));
    serial.salesId = reader.maybeInt(QStringLiteral("sales_id"));
    serial.billNumber = reader.maybeString(QStringLiteral("bill_number"));
    serial.salesDate = recordjson::maybeDateTime(reader, QStringLiteral("sales_date"));
    return serial;
}

SerialNumberProduct SerialNumberProduct::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("serial_product"));
    SerialNumberProduct product;
    product.productId = reader.requireInt(QStringLiteral("product_id"));
    product.productName = reader.requireString(QStringLiteral("product_name"));
    product.totalSerials = reader.requireInt(QStringLiteral("total_serials"));
    // The serials are appended in the order of the reply. Their number is not compared with
    // totalSerials, so the two can differ.
    for (const QJsonObject &serial :
        serialObjects(reader.requireArray(QStringLiteral("serials")), QStringLiteral("serials")))
        product.serials.append(SerialNumber::fromJson(serial));
    return product;
}

SerialNumberListResponse SerialNumberListResponse::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("serial_numbers"));
    SerialNumberListResponse page;
    page.totalProducts = reader.requireInt(QStringLiteral("total_products"));
    page.totalSerials = reader.requireInt(QStringLiteral("total_serials"));
    for (const QJsonObject &product :
        serialObjects(reader.requireArray(QStringLiteral("products")), QStringLiteral("products")))
        page.products.append(SerialNumberProduct::fromJson(product));
    // The paging object gets a reader of its own, so its keys are looked up inside "pagination"
    // and not beside it. Limit and offset are checked and dropped; has_more is the one value kept.
    const core::JsonReader paging(reader.requireObject(QStringLiteral("pagination")), QStringLiteral("pagination"));
    paging.requireInt(QStringLiteral("limit"));
    paging.requireInt(QStringLiteral("offset"));
    page.hasMore = paging.requireBool(QStringLiteral("has_more"));
    return page;
}

SerialNumberTrack SerialNumberTrack::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("serial_track"));
    reader.requireInt(QStringLiteral("id"));
    SerialNumberTrack track;
    track.serialNumber = reader.requireString(QStringLiteral("serial_number"));
    // From here the id, name and barcode come from the nested product object. Its "id" is a
    // different key from the trace's own "id" checked above.
    const core::JsonReader product(reader.requireObject(QStringLiteral("product")), QStringLiteral("product"));
    product.requireInt(QStringLiteral("id"));
    track.productName = product.requireString(QStringLiteral("name"));
    track.productBarcode = product.maybeString(QStringLiteral("barcode"));
    // An absent purchase is allowed, but a present one must be complete: an "inbound" without its
    // order_date fails the whole trace rather than passing as a serial with no purchase.
    if (const std::optional<QJsonObject> in = reader.maybeObject(QStringLiteral("inbound"))) {
        const core::JsonReader inbound(*in, QStringLiteral("inbound"));
        inbound.requireInt(QStringLiteral("purchase_order_id"));
        // The braces fill the fields in the order they are declared, so a new field in
        // SerialInbound has to be matched here. The supplier starts empty and is set below when
        // the reply has one.
        SerialInbound part { inbound.requireString(QStringLiteral("order_number")),
            recordjson::requireDateTime(inbound, QStringLiteral("order_date")), std::nullopt };
        if (const std::optional<QJsonObject> s = inbound.maybeObject(QStringLiteral("supplier"))) {
            const core::JsonReader supplier(*s, QStringLiteral("supplier"));
            supplier.requireInt(QStringLiteral("id"));
            part.supplier = SerialSupplier { supplier.requireString(QStringLiteral("name")) };
        }
        track.inbound = part;
    }
    // The sale follows the same pattern as the purchase, with the customer in the supplier's
    // place. Since status() asks whether the two parts are set, a trace with this part alone is
    // soldOnly.
    if (const std::optional<QJsonObject> out = reader.maybeObject(QStringLiteral("outbound"))) {
        const core::JsonReader outbound(*out, QStringLiteral("outbound"));
        outbound.requireInt(QStringLiteral("sales_id"));
        SerialOutbound part { outbound.requireString(QStringLiteral("bill_number")),
            recordjson::requireDateTime(outbound, QStringLiteral("sales_date")), std::nullopt };
        if (const std::optional<QJsonObject> c = outbound.maybeObject(QStringLiteral("customer"))) {
            const core::JsonReader customer(*c, QStringLiteral("customer"));
            customer.requireInt(QStringLiteral("id"));
            // The name is required once a customer is given, while the phone may be missing.
            part.customer = SerialCustomer { customer.requireString(QStringLiteral("name")),
                customer.maybeString(QStringLiteral("phone")) };
        }
        track.outbound = part;
    }
    track.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    track.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    return track;
}
