#pragma once
// A product group (a family of variant products), as "/product-groups" answers it and as the
// "product_groups" cache keeps it. The fields the group list and the counter read are typed; the
// other keys (the attributes with their values, the owner, the dates) are kept as they came and
// written back unchanged, so what toJson writes reads back the same.
#include <QJsonObject>
#include <QString>
#include <optional>

struct ProductGroup final
{
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    double basePrice = 0.0;
    qint64 categoryId = 0;
    std::optional<QString> categoryName;
    std::optional<QString> imageUrl; // blanks around removed
    bool isVariantsGenerated = false;
    bool isActive = true;
    std::optional<qint64> variantCount;
    QJsonObject otherFields; // every other key of the server's record ("attributes", "user_id", ...)

    // Integers and flags missing or null take their defaults ("is_active" true); "base_price" by
    // the product price rule; texts may be null. A value of another kind throws core::JsonError.
    static ProductGroup fromJson(const QJsonObject &json);
    // "description" and "category_name" always (null when absent); "image_url" and
    // "variant_count" only when present.
    QJsonObject toJson() const;
    ProductGroup copyWith(std::optional<QString> imageUrl = std::nullopt,
        std::optional<bool> isVariantsGenerated = std::nullopt,
        std::optional<qint64> variantCount = std::nullopt) const;

    friend bool operator==(const ProductGroup &, const ProductGroup &) = default;
};
