#pragma once
// One catalogue item, as "/products" answers it and as the local product cache keeps it (the cache
// form has no packaging units; they are cached apart). Counter, stock, purchasing and printing read
// it; code that needs sameness compares ids.
#include "models/products/product_packaging.h"
#include "models/products/product_pricelist_price.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

struct Product final
{
    // Product types.
    static constexpr qint64 kGeneral = 1; // stock counted (the default)
    static constexpr qint64 kService = 2;
    static constexpr qint64 kComponent = 3;
    static constexpr qint64 kBom = 4; // produced from a bill of materials
    static constexpr qint64 kRawMaterial = 5; // left out of the selling grid

    qint64 id = 0;
    QString name;
    std::optional<QString> barcode;
    double price = 0.0; // baht, before any price list
    double cost = 0.0;
    qint64 minStock = 0;
    std::optional<qint64> maxStock;
    bool useTax = true;
    qint64 categoryId = 0;
    QString categoryName;
    qint64 userId = 0;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    bool isActive = true;
    qint64 productType = kGeneral;
    bool hasBom = false;
    bool hasPackage = false;
    bool isWeight = false;
    bool isSerial = false;
    std::optional<qint64> productGroupId;
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<ProductPricelistPrice> pricelistPrices;
    QList<ProductPackaging> packagings;

    // The lenient number reader of the catalogue records (catalogue::parsePrice).
    static double parsePrice(const QJsonValue &value);

    // Strict fields must hold their JSON kind, defaults apply to missing or null keys, amounts are
    // read with parsePrice; nested lists element by element. Throws core::JsonError.
    static Product fromJson(const QJsonObject &json);
    // The cache form: 23 keys, absent optionals as null, no packaging units.
    QJsonObject toJson() const;
    QJsonObject toCreateJson() const;
    QJsonObject toUpdateJson() const;
    // The same product with the active flag and update time replaced when given; the copy has no
    // packaging units.
    Product copyWith(
        std::optional<bool> isActive = std::nullopt, std::optional<QDateTime> updatedAt = std::nullopt) const;

    // None when there is no image; else the address on the current shop server.
    std::optional<QString> fullImageUrl() const;
    // The price of the first entry of that price list, as stored; none without an entry.
    std::optional<double> getPriceFromPricelist(qint64 pricelistId) const;
};
