#pragma once
// One line of a produced product's bill of materials, and the bill as "/bom/product/{id}" answers
// it. The bill is always read and written whole.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct BomItem final
{
    std::optional<qint64> id; // none for a line added on the device
    qint64 producedProductId = 0; // 0 until the line is saved
    qint64 materialProductId = 0; // at most one line per material within one bill
    double quantity = 0.0; // of the material per unit of the produced product
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> materialName;
    std::optional<QString> materialBarcode;
    std::optional<qint64> materialType; // 5 a raw material, 1 general goods
    std::optional<double> materialPrice;
    std::optional<double> materialCost;

    // The two product ids strictly as integers; "id" and "material_type" integers or null; the
    // three texts texts or null; the quantity and the two amounts as numbers or numeric texts
    // (anything else reads as 0; the amounts stay absent when missing or null). Throws
    // core::JsonError otherwise.
    static BomItem fromJson(const QJsonObject &json);
    // The ids and the quantity always, every other field only when present.
    QJsonObject toJson() const;
    // The form a save sends: the material and its quantity.
    QJsonObject toApiJson() const;
    BomItem copyWith(
        std::optional<qint64> producedProductId = std::nullopt, std::optional<double> quantity = std::nullopt) const;
    QString toString() const;

    friend bool operator==(const BomItem &, const BomItem &) = default;
};

// The "data" object of a bill answer: only its lines are kept.
struct BomResponse final
{
    QList<BomItem> bomItems;

    // "bom_items" must be an array of lines; "produced_product" an object or null,
    // "produced_product_id" an integer or null and "message" a text or null. Throws
    // core::JsonError otherwise.
    static BomResponse fromJson(const QJsonObject &json);
};
