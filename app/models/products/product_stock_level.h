#pragma once
// The stock of one product over every stock location, as "/products/{id}/stock-levels" answers it:
// ProductStockLevels with one ProductStockLevel row per location.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ProductStockLevel final
{
    qint64 locationId = 0;
    QString locationName;
    std::optional<QString> locationDescription;
    double quantity = 0.0;
    std::optional<QDateTime> lastUpdated;

    // Every field strictly; "quantity" any JSON number; "last_updated" none when missing or null.
    static ProductStockLevel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct ProductStockLevels final
{
    qint64 productId = 0;
    QString productName;
    std::optional<QString> productBarcode;
    double totalStock = 0.0;
    QList<ProductStockLevel> stockLevels;

    // Every field strictly: "total_stock" a JSON number, "stock_levels" a list that must be present.
    static ProductStockLevels fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
