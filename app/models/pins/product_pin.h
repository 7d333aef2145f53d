#pragma once
// One numbered position of the selling screen's favourites board, as "/product-pins" answers it
// and as the "product_pins" cache keeps it.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct ProductPin final
{
    static constexpr qint64 kProductType = 1; // the pin shows a product
    static constexpr qint64 kGroupType = 2; // the pin shows a product group (any type but 1)

    qint64 id = 0; // the position number
    std::optional<qint64> productId; // a product's or a group's id; none for an empty position
    qint64 type = kProductType;
    qint64 userId = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> productName;
    std::optional<QString> productBarcode;
    std::optional<double> productPrice;

    // "id" and "user_id" integers (required); "type" and "product_id" integers or null; dates
    // ISO-8601 texts (missing: the time of reading); "product_price" a number or null. Throws
    // core::JsonError otherwise.
    static ProductPin fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // all nine keys, absent values as null
    // The empty position: keeps id, type, user and creation time; updated now.
    ProductPin clearProduct() const;
    bool isGroup() const { return type != kProductType; }
    QString toString() const;

    friend bool operator==(const ProductPin &a, const ProductPin &b)
    {
        return a.id == b.id && a.productId == b.productId;
    }
};
