#pragma once
// The device cache filled with `count` plain products, product i (from 0) under the code
// codeOf(i), for the workloads that scan from the cached catalogue.
#include "models/products/product.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>

namespace benchcatalogue {

inline QString codeOf(int i)
{
    return QStringLiteral("885%1").arg(i, 10, 10, QLatin1Char('0'));
}

inline void store(int count)
{
    const QDateTime created = QDateTime::fromString(QStringLiteral("2024-01-01T08:00:00.000Z"), Qt::ISODate);
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        Product product;
        product.id = i + 1;
        product.name = QStringLiteral("สินค้า %1").arg(i + 1);
        product.barcode = codeOf(i);
        product.price = 10.0 + i % 500;
        product.categoryId = 1 + i % 20;
        product.createdAt = created;
        product.updatedAt = created;
        rows.append(product.toJson());
    }
    StorageService::saveProducts(rows);
}

} // namespace benchcatalogue
