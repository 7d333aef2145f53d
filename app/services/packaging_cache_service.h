#pragma once
// The device copy of every packaging unit of the shop, grouped by product, kept in the preference
// store so the selling screen resolves a packaging barcode without asking the server. Filled after
// each login, emptied at logout. Holds no state of its own besides the REST client for the full
// load; every user makes its own instance and all share the store.
#include "models/product_packaging.h"
#include "services/product_packaging_service.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <memory>

class PackagingCacheService final
{
public:
    using PackagingMap = QMap<qint64, QList<ProductPackaging>>; // product id -> its units

    explicit PackagingCacheService(
        std::shared_ptr<ProductPackagingService> service = std::make_shared<ProductPackagingService>());

    // Every unit from the server grouped by product (a product whose units are all inactive gets
    // an empty list; only active units are listed), saved with its timestamp. When the server call
    // fails: the stored map when there is one, else an empty map. Never fails.
    QCoro::Task<PackagingMap> loadPackagings() const;
    // Removes "product_packaging_cache" and its timestamp; a failure is printed only.
    void clearCache() const;

    // The stored map; empty when absent or unreadable (printed).
    static PackagingMap loadFromStore();

private:
    static void saveToStore(const PackagingMap &map);

    std::shared_ptr<ProductPackagingService> m_service;
};
