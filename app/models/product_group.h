#pragma once
// A product group (a family of variant products) with its attributes, as
// "/product-groups/with-attributes" answers it and as the "product_groups" cache keeps it. The
// attributes and the other keys are kept as they came and written back unchanged.
#include <QJsonObject>
#include <QString>
#include <optional>

struct ProductGroup final
{
    qint64 id = 0;
    QString name;
    bool isActive = true;
    QJsonObject otherFields; // every other key of the server's record ("attributes", prices, ...)

    // "id" integer (0 when missing or null), "name" text ("" when missing or null), "is_active"
    // true when missing or null; a value of another kind throws core::JsonError.
    static ProductGroup fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    ProductGroup copyWith(std::optional<qint64> id = std::nullopt, std::optional<QString> name = std::nullopt,
        std::optional<bool> isActive = std::nullopt) const;

    friend bool operator==(const ProductGroup &, const ProductGroup &) = default;
};
