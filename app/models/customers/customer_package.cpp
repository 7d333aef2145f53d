/*
 * Converts customer packages, their items, usage requests and usage log records between JSON
 * objects and plain structs. The fromJson methods take ids and texts through a core::JsonReader
 * labelled with the record's kind, and dates through recordjson::requireDateTime, while quantities
 * go through the lenient packagejson::quantity. The toJson methods write a fixed set of keys,
 * passing optional texts through recordjson::orNull. Nested lists are read with recordjson::listOf
 * and written by each element's own toJson. Usage requests are only written, and isActive is the
 * one method that depends on the current time.
 */
#include "models/customers/customer_package.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"

#include <QJsonArray>

namespace packagejson {
// Text must parse as a whole after trimming: " 2.5 " gives 2.5, while "1,500" and "3 pcs" give 0.
// Nothing is thrown, so a caller cannot tell an unreadable quantity from a real 0.
double quantity(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}
} // namespace packagejson

namespace {

QJsonValue time(const QDateTime &value)
{
    return recordjson::dateTimeValue(value);
}

} // namespace

CustomerPackageItem CustomerPackageItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("customer package item"));
    CustomerPackageItem item;
    item.id = reader.optInt(QStringLiteral("id"));
    item.productId = reader.optInt(QStringLiteral("product_id"));
    item.productName = reader.maybeString(QStringLiteral("product_name"));
    item.barcode = reader.maybeString(QStringLiteral("barcode"));
    // Taken from the raw object, not the reader, so "3" sent as text counts as 3 and a missing
    // quantity as 0 instead of failing the whole item.
    item.qty = packagejson::quantity(json.value(u"qty"));
    item.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    item.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    return item;
}

// The quantity goes out as a JSON number even if it was read as text, so a round trip turns "2.5"
// into 2.5.
QJsonObject CustomerPackageItem::toJson() const
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("product_id"), productId },
        { QStringLiteral("product_name"), recordjson::orNull(productName) },
        { QStringLiteral("barcode"), recordjson::orNull(barcode) }, { QStringLiteral("qty"), qty },
        { QStringLiteral("created_at"), time(createdAt) }, { QStringLiteral("updated_at"), time(updatedAt) } };
}

// The fallbacks lean toward not usable: a package with neither "status" nor "useable_status" gets
// "active" and false, and isActive then answers false.
CustomerPackage CustomerPackage::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("customer package"));
    CustomerPackage package;
    package.id = reader.optInt(QStringLiteral("id"));
    package.customerId = reader.optInt(QStringLiteral("customer_id"));
    package.promotionId = reader.optInt(QStringLiteral("promotion_id"));
    package.promotionName = reader.maybeString(QStringLiteral("promotion_name"));
    package.customerName = reader.maybeString(QStringLiteral("customer_name"));
    package.expireDate = recordjson::requireDateTime(reader, QStringLiteral("expire_date"));
    package.useableStatus = reader.optBool(QStringLiteral("useable_status"), false);
    package.status = reader.optString(QStringLiteral("status"), QStringLiteral("active"));
    // An absent or null list leaves items unset, which is kept apart from an empty array, a
    // package known to have no items.
    const QJsonValue items = json.value(u"items");
    if (!items.isNull() && !items.isUndefined())
        package.items = recordjson::listOf<CustomerPackageItem>(items, QStringLiteral("items"));
    package.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    package.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    return package;
}

QJsonObject CustomerPackage::toJson() const
{
    // Stays null when items is unset; a set but empty list replaces it with [], so the difference
    // made in fromJson survives the round trip.
    QJsonValue list = QJsonValue::Null;
    if (items) {
        QJsonArray array;
        for (const CustomerPackageItem &item : *items)
            array.append(item.toJson());
        list = array;
    }
    return { { QStringLiteral("id"), id }, { QStringLiteral("customer_id"), customerId },
        { QStringLiteral("promotion_id"), promotionId },
        { QStringLiteral("promotion_name"), recordjson::orNull(promotionName) },
        { QStringLiteral("customer_name"), recordjson::orNull(customerName) },
        { QStringLiteral("expire_date"), time(expireDate) }, { QStringLiteral("useable_status"), useableStatus },
        { QStringLiteral("status"), status }, { QStringLiteral("items"), list },
        { QStringLiteral("created_at"), time(createdAt) }, { QStringLiteral("updated_at"), time(updatedAt) } };
}

// All three conditions must hold, and a package whose expiry equals the current instant is already
// inactive. Both times are taken to UTC, so an expiry given in another zone is compared as the
// same instant. The answer can change between two calls without the record changing, so don't
// store it.
bool CustomerPackage::isActive() const
{
    return status == u"active" && useableStatus && expireDate.toUTC() > core::Clock::now().toUTC();
}

QJsonObject PackageUsageProduct::toJson() const
{
    return { { QStringLiteral("product_id"), productId }, { QStringLiteral("qty"), qty } };
}

// Products keep their list order and repeats are not merged: two entries for product 7 stay two
// entries. No products gives an empty array, not null.
QJsonObject PackageUsageRequest::toJson() const
{
    QJsonArray list;
    for (const PackageUsageProduct &product : products)
        list.append(product.toJson());
    return { { QStringLiteral("sale_id"), saleId }, { QStringLiteral("products"), list } };
}

UsageLogProductDetail UsageLogProductDetail::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("usage log product"));
    UsageLogProductDetail detail;
    detail.productId = reader.optInt(QStringLiteral("product_id"));
    detail.productName = reader.maybeString(QStringLiteral("product_name"));
    detail.barcode = reader.maybeString(QStringLiteral("barcode"));
    detail.unit = reader.maybeString(QStringLiteral("unit"));
    // The same lenient reading as for a package item, so a bad quantity shows as 0 and does not
    // lose the log entry.
    detail.qty = packagejson::quantity(json.value(u"qty"));
    return detail;
}

QJsonObject UsageLogProductDetail::toJson() const
{
    return { { QStringLiteral("product_id"), productId },
        { QStringLiteral("product_name"), recordjson::orNull(productName) },
        { QStringLiteral("barcode"), recordjson::orNull(barcode) },
        { QStringLiteral("unit"), recordjson::orNull(unit) }, { QStringLiteral("qty"), qty } };
}

// The bill, customer and promotion texts may be missing, but "created_at" goes through
// requireDateTime like the dates of a package.
CustomerPackageUsageLog CustomerPackageUsageLog::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("usage log"));
    CustomerPackageUsageLog log;
    log.id = reader.optInt(QStringLiteral("id"));
    log.saleId = reader.optInt(QStringLiteral("sale_id"));
    log.billNumber = reader.maybeString(QStringLiteral("bill_number"));
    log.customerId = reader.optInt(QStringLiteral("customer_id"));
    log.customerName = reader.maybeString(QStringLiteral("customer_name"));
    log.customerPhone = reader.maybeString(QStringLiteral("customer_phone"));
    log.customerPackageId = reader.optInt(QStringLiteral("customer_package_id"));
    log.promotionId = reader.optInt(QStringLiteral("promotion_id"));
    log.promotionName = reader.maybeString(QStringLiteral("promotion_name"));
    log.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    return log;
}

QJsonObject CustomerPackageUsageLog::toJson() const
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("sale_id"), saleId },
        { QStringLiteral("bill_number"), recordjson::orNull(billNumber) },
        { QStringLiteral("customer_id"), customerId },
        { QStringLiteral("customer_name"), recordjson::orNull(customerName) },
        { QStringLiteral("customer_phone"), recordjson::orNull(customerPhone) },
        { QStringLiteral("customer_package_id"), customerPackageId }, { QStringLiteral("promotion_id"), promotionId },
        { QStringLiteral("promotion_name"), recordjson::orNull(promotionName) },
        { QStringLiteral("created_at"), time(createdAt) } };
}

// The log's fields and "products_used" sit side by side in one flat object, so the same json is
// read first as a log and then for its products.
CustomerPackageUsageLogDetail CustomerPackageUsageLogDetail::fromJson(const QJsonObject &json)
{
    CustomerPackageUsageLogDetail detail;
    detail.log = CustomerPackageUsageLog::fromJson(json);
    const QJsonValue used = json.value(u"products_used");
    // Absent and null both leave productsUsed empty, and toJson writes that as []. Unlike the
    // items of CustomerPackage, a missing list is not remembered here.
    if (!used.isNull() && !used.isUndefined())
        detail.productsUsed = recordjson::listOf<UsageLogProductDetail>(used, QStringLiteral("products_used"));
    return detail;
}

QJsonObject CustomerPackageUsageLogDetail::toJson() const
{
    // Starting from the log's own object keeps the two forms in step: a key added to
    // CustomerPackageUsageLog::toJson appears here too. QJsonObject orders its keys itself, so
    // inserting the products last does not decide where they are written.
    QJsonObject json = log.toJson();
    QJsonArray used;
    for (const UsageLogProductDetail &product : productsUsed)
        used.append(product.toJson());
    json.insert(QStringLiteral("products_used"), used);
    return json;
}
