#pragma once
// The device copy of every packaging unit of the shop, grouped by product, kept in the preference
// store so the selling screen resolves a packaging barcode without asking the server. Filled after
// each login, emptied at logout. Holds no state of its own besides the REST client for the full
// load; every user makes its own instance and all share the store.
#include "models/products/product_packaging.h"
#include "services/products/product_packaging_service.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <memory>
#include <optional>
#include <utility>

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

    // The reads and patches below work on the store and never fail: failures are printed and the
    // answer falls back (an empty list, none, nothing changed).
    // That product's units; empty for a product without an entry.
    QList<ProductPackaging> getPackagingsForProduct(qint64 productId) const;
    // The first unit, products in stored order, whose barcode equals the trimmed code exactly
    // (letter case counts; stored barcodes are not trimmed). An empty code answers none at once.
    std::optional<ProductPackaging> findByBarcode(const QString &barcode) const;
    // Appends the unit under the product, whatever its active flag.
    void addPackagingToCache(qint64 productId, const ProductPackaging &packaging) const;
    // Replaces the product's first unit with the same id; nothing when there is none.
    void updatePackagingInCache(qint64 productId, const ProductPackaging &packaging) const;
    // Removes every unit with that id; the product's entry goes when its list becomes empty.
    void removePackagingFromCache(qint64 productId, qint64 packagingId) const;

    // The stored map; empty when absent or unreadable (printed).
    static PackagingMap loadFromStore();

private:
    static void saveToStore(const PackagingMap &map);
    // The stored map with the products in stored order (a QMap sorts them; the first-match rule
    // of findByBarcode follows the order they were stored in).
    static QList<std::pair<qint64, QList<ProductPackaging>>> loadOrderedFromStore();

    std::shared_ptr<ProductPackagingService> m_service;
};
