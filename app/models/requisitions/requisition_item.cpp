/*
 * Reads one requisition line, writes it back as JSON and formats its quantity for display. Ids and
 * texts go through core::JsonReader, whereas the quantity, package price and units per package go
 * through lenientNumber, which does not throw for bad input. The two display texts differ in their
 * unit: one shows the quantity as counted on the line, the other converts it through baseQuantity
 * first.
 */
#include "models/requisitions/requisition_item.h"

#include "core/json_reader.h"
#include "utils/number_format.h"

#include <QLocale>

#include <cmath>

namespace {

// A missing or null value, a text that is no number and any other kind read as 0.
double lenientNumber(const QJsonValue &value)
{
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        // The C locale fixes the decimal point whatever the user's settings are, so " 2.50 " reads
        // as 2.5 everywhere.
        number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            number = 0;
    }
    // Texts such as "inf" and "nan" can parse successfully, so this check is what keeps non-finite
    // values out of the later products and the JSON.
    return std::isfinite(number) ? number : 0.0;
}

// Absent and unreadable stay different: null gives nullopt, but "abc" gives a present 0, which
// toJson then writes out.
std::optional<double> maybeLenient(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return lenientNumber(value);
}

QString stampOf(const core::JsonReader &r, const QString &key, const QString &fallback)
{
    if (!r.has(key))
        return fallback;
    return r.requireString(key);
}

} // namespace

RequisitionItem RequisitionItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("RequisitionItem"));
    RequisitionItem item;
    item.id = r.requireInt(QStringLiteral("id"));
    // Checked but not kept, as the item has no field for its requisition's id.
    r.requireInt(QStringLiteral("requisition_id"));
    item.productId = r.requireInt(QStringLiteral("product_id"));
    item.qty = lenientNumber(json.value(QStringLiteral("qty")));
    item.createdDatetime = r.optString(QStringLiteral("created_datetime"));
    item.packagingId = r.maybeInt(QStringLiteral("packaging_id"));
    item.packagingName = r.maybeString(QStringLiteral("packaging_name"));
    item.pricePerPackage = maybeLenient(json, QStringLiteral("price_per_package"));
    item.quantityPerPackage = maybeLenient(json, QStringLiteral("quantity_per_package"));
    // Called for the check alone: a stamp that is present but not a text throws, and the returned
    // value is dropped.
    stampOf(r, QStringLiteral("created_at"), item.createdDatetime);
    stampOf(r, QStringLiteral("updated_at"), item.createdDatetime);
    item.productName = r.maybeString(QStringLiteral("product_name"));
    item.barcode = r.maybeString(QStringLiteral("barcode"));
    item.unit = r.maybeString(QStringLiteral("unit"));
    item.requisitionStatus = r.maybeString(QStringLiteral("requisition_status"));
    return item;
}

QJsonObject RequisitionItem::toJson() const
{
    QJsonObject body { { QStringLiteral("product_id"), productId }, { QStringLiteral("qty"), qty },
        { QStringLiteral("created_datetime"), createdDatetime } };
    // The optional numbers are tested for presence, so a package price of 0 is still sent, while
    // an empty packaging name is not. The id, the display fields and the requisition's status are
    // left out.
    if (packagingId)
        body.insert(QStringLiteral("packaging_id"), *packagingId);
    if (packagingName && !packagingName->isEmpty())
        body.insert(QStringLiteral("packaging_name"), *packagingName);
    if (pricePerPackage)
        body.insert(QStringLiteral("price_per_package"), *pricePerPackage);
    if (quantityPerPackage)
        body.insert(QStringLiteral("quantity_per_package"), *quantityPerPackage);
    return body;
}

QString RequisitionItem::toString() const
{
    return QStringLiteral("RequisitionItem(id: ") + QString::number(id) + QStringLiteral(", productId: ")
        + QString::number(productId) + QStringLiteral(", productName: ") + productName.value_or(QStringLiteral("null"))
        + QStringLiteral(", qty: ") + numfmt::formatShortest(qty) + u')';
}

double RequisitionItem::baseQuantity() const
{
    // A quantity of 2 with 12 units per package gives 24. With the package size absent, 0 or
    // negative, the quantity already counts as base units and stays 2.
    return quantityPerPackage && *quantityPerPackage > 0 ? qty * *quantityPerPackage : qty;
}

QString RequisitionItem::qtyDisplayText() const
{
    const QString amount = numfmt::formatShortest(qty);
    // A named packaging wins over the product's unit, whether or not its size is known.
    if (packagingName && !packagingName->isEmpty())
        return amount + u' ' + *packagingName;
    return amount + u' ' + unit.value_or(QStringLiteral("หน่วย"));
}

QString RequisitionItem::totalQtyDisplayText() const
{
    // Always in the product's unit, since the packaging has been multiplied out.
    return numfmt::formatFixed(baseQuantity(), 3) + u' ' + unit.value_or(QStringLiteral("หน่วย"));
}
