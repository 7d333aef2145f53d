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
    // The cache form: "barcode" only when the unit has one.
    QJsonObject toJson() const;
    // The body of a create: "barcode" only when present and not empty.
    QJsonObject toCreateJson() const;
    // The body of an update: no id and no product id; "barcode" null when none.
    QJsonObject toUpdateJson() const;
    // A copy carrying the given product id (its own when none), every other field unchanged.
    ProductPackaging copyWith(std::optional<qint64> productId = std::nullopt) const;

    // Kept for tests that compare a unit read back with the one written.
    friend bool operator==(const ProductPackaging &, const ProductPackaging &) = default;
};
