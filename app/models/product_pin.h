#pragma once
// One pinned position of the selling grid, as "/product-pins" answers it and as the
// "product_pins" cache keeps it. Other keys are kept and written back unchanged.
#include <QJsonObject>
#include <optional>

struct ProductPin final
{
    static constexpr qint64 kProductType = 1; // the pin shows a product
    static constexpr qint64 kGroupType = 2; // the pin shows a product group

    qint64 id = 0; // the position number
    std::optional<qint64> productId; // a product's or a group's id; none for an empty position
    qint64 type = kProductType;
    QJsonObject otherFields;

    // "id" integer strictly; "product_id" integer or null; "type" 1 when missing or null. Throws
    // core::JsonError otherwise.
    static ProductPin fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    ProductPin copyWith(std::optional<qint64> id = std::nullopt,
        std::optional<std::optional<qint64>> productId = std::nullopt, std::optional<qint64> type = std::nullopt) const;

    friend bool operator==(const ProductPin &, const ProductPin &) = default;
};
