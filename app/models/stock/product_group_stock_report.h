#pragma once
// The stock of one location's variant products grouped by product group, as
// "/product-groups/stock-report" answers it. Plain values made only by their readers.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ProductGroupVariantStock final
{
    qint64 productId = 0;
    QString productName;
    std::optional<QString> barcode;
    double price = 0.0;
    double cost = 0.0;
    double stockQuantity = 0.0;

    static ProductGroupVariantStock fromJson(const QJsonObject &json);
};

struct ProductGroupStockItem final
{
    qint64 groupId = 0;
    QString groupName;
    qint64 categoryId = 0;
    QString categoryName;
    double totalStock = 0.0; // the server's figure, never recomputed
    QList<ProductGroupVariantStock> products;

    static ProductGroupStockItem fromJson(const QJsonObject &json);
    double totalValueAtPrice() const; // sum of stock x price over the variants
    double totalValueAtCost() const;
};

struct ProductGroupStockReport final
{
    QList<ProductGroupStockItem> report;

    // The reply body: its "data" when present and not null, else the body itself.
    static ProductGroupStockReport fromJson(const QJsonObject &json);
};
