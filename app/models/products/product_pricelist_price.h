#pragma once
// A product's price in one named price list, as "/products" answers it inside a product and as
// the product cache keeps it.
#include <QDateTime>
#include <QJsonObject>
#include <QString>

struct ProductPricelistPrice final
{
    qint64 id = 0;
    qint64 pricelistId = 0;
    QString pricelistName;
    double price = 0.0; // baht
    QDateTime createdAt;
    QDateTime updatedAt;

    // "id", "pricelist_id" (integers), "pricelist_name" (text) and the two dates strictly; "price"
    // leniently. Throws core::JsonError otherwise.
    static ProductPricelistPrice fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
