/*
 * Reads the lines of a bill of materials and writes them in two forms. BomResponse::fromJson
 * checks the surrounding object and builds each line through BomItem::fromJson. From there toJson
 * gives the full form, with absent fields left out, and toApiJson the short one. Amounts go
 * through Product::parsePrice, so an unreadable number turns into 0 instead of failing the line.
 */
#include "models/products/bom_item.h"

#include "core/json_reader.h"
#include "models/products/product.h"
#include "models/shared/record_json.h"

namespace {

// Keeps an unknown amount apart from a zero one, which parsePrice alone would merge: a missing key
// or null gives none, "12.5" gives 12.5, and "abc" gives 0.
std::optional<double> bomAmount(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return Product::parsePrice(value);
}

} // namespace

BomItem BomItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("bom_item"));
    BomItem item;
    item.id = reader.maybeInt(QStringLiteral("id"));
    item.producedProductId = reader.requireInt(QStringLiteral("produced_product_id"));
    item.materialProductId = reader.requireInt(QStringLiteral("material_product_id"));
    // Read from the raw object because parsePrice takes any JSON kind; a missing key arrives as an
    // undefined value and becomes 0.
    item.quantity = Product::parsePrice(json.value(u"quantity"));
    item.createdAt = recordjson::maybeDateTime(reader, QStringLiteral("created_at"));
    item.updatedAt = recordjson::maybeDateTime(reader, QStringLiteral("updated_at"));
    item.materialName = reader.maybeString(QStringLiteral("material_name"));
    item.materialBarcode = reader.maybeString(QStringLiteral("material_barcode"));
    item.materialType = reader.maybeInt(QStringLiteral("material_type"));
    item.materialPrice = bomAmount(json, QStringLiteral("material_price"));
    item.materialCost = bomAmount(json, QStringLiteral("material_cost"));
    return item;
}

QJsonObject BomItem::toJson() const
{
    QJsonObject json { { QStringLiteral("produced_product_id"), producedProductId },
        { QStringLiteral("material_product_id"), materialProductId }, { QStringLiteral("quantity"), quantity } };
    // Each test asks whether a value is present, not whether it is nonzero, so a material price of
    // 0 is still written.
    if (id)
        json.insert(QStringLiteral("id"), *id);
    if (createdAt)
        json.insert(QStringLiteral("created_at"), recordjson::dateTimeText(*createdAt));
    if (updatedAt)
        json.insert(QStringLiteral("updated_at"), recordjson::dateTimeText(*updatedAt));
    if (materialName)
        json.insert(QStringLiteral("material_name"), *materialName);
    if (materialBarcode)
        json.insert(QStringLiteral("material_barcode"), *materialBarcode);
    if (materialType)
        json.insert(QStringLiteral("material_type"), *materialType);
    if (materialPrice)
        json.insert(QStringLiteral("material_price"), *materialPrice);
    if (materialCost)
        json.insert(QStringLiteral("material_cost"), *materialCost);
    return json;
}

QJsonObject BomItem::toApiJson() const
{
    // The produced product's id and the line's own id are left out, so the caller must know which
    // product the lines belong to.
    return QJsonObject { { QStringLiteral("material_product_id"), materialProductId },
        { QStringLiteral("quantity"), quantity } };
}

BomItem BomItem::copyWith(std::optional<qint64> newProducedProductId, std::optional<double> newQuantity) const
{
    BomItem copy = *this;
    // A line made with producedProductId 0 can get its real id here; all other fields, the line's
    // own id included, stay as they are.
    copy.producedProductId = newProducedProductId.value_or(producedProductId);
    copy.quantity = newQuantity.value_or(quantity);
    return copy;
}

QString BomItem::toString() const
{
    // QString::number keeps six significant digits by default, so 0.1234567 shows as 0.123457; the
    // text is for display, not for reading the quantity back.
    return QStringLiteral("BomItem(id: ") + (id ? QString::number(*id) : QStringLiteral("null"))
        + QStringLiteral(", materialProductId: ") + QString::number(materialProductId)
        + QStringLiteral(", materialName: ") + materialName.value_or(QStringLiteral("null"))
        + QStringLiteral(", quantity: ") + QString::number(quantity) + u')';
}

BomResponse BomResponse::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("bom"));
    // These three results are dropped on purpose: the calls are made for their type checks, so a
    // field of the wrong kind rejects the whole answer before a line is read.
    reader.maybeObject(QStringLiteral("produced_product"));
    reader.maybeInt(QStringLiteral("produced_product_id"));
    reader.maybeString(QStringLiteral("message"));
    BomResponse response;
    response.bomItems
        = recordjson::listOf<BomItem>(reader.requireArray(QStringLiteral("bom_items")), QStringLiteral("bom_items"));
    return response;
}
