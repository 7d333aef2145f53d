#pragma once
// One packaging unit of a product (a box of 12, a crate), as "/product-packaging" answers it and
// as the packaging cache keeps it.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct ProductPackaging final
{
    qint64 id = 0;
    qint64 productId = 0;
    QString name;
    double quantityPerPackage = 0.0; // base units of the product in one unit
    double pricePerPackage = 0.0; // baht
    bool isActive = true;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> productName;
    std::optional<QString> productBarcode;
    std::optional<QString> barcode; // the unit's own barcode, trimmed; none when empty or "null"

    // "id", "product_id" (integers), "name" (text), "created_at", "updated_at" (ISO-8601 texts)
    // strictly; the two amounts leniently (numbers or numeric texts, else 0); "is_active" true
    // when missing or null; "product_name", "product_barcode" texts or null; "barcode" a text or
    // null, cleaned. Throws core::JsonError otherwise.
    static ProductPackaging fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    ProductPackaging copyWith(std::optional<QString> name = std::nullopt,
        std::optional<double> quantityPerPackage = std::nullopt, std::optional<double> pricePerPackage = std::nullopt,
        std::optional<bool> isActive = std::nullopt,
        std::optional<std::optional<QString>> barcode = std::nullopt) const;

    friend bool operator==(const ProductPackaging &, const ProductPackaging &) = default;
};
