#pragma once
// The product cache held in memory: the stored rows read once into Product records in cache order,
// with a case-insensitive barcode index, kept in step with the store by the edits that go through
// it and reloaded when the store changed behind it (another writer's revision). Owned by the
// product holder; not shared between threads.
#include "models/products/product.h"
#include "models/products/product_search_index.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class ProductCatalogue final
{
public:
    // Reads the stored cache (empty when absent or when one row does not read as a product).
    void load();
    // Reloads when the store changed since the last load or edit made here.
    void refreshIfChanged();
    bool isLoaded() const { return m_loaded; }
    // Whether the copy in memory is the stored one.
    bool isCurrent() const;

    const QList<Product> &products() const { return m_products; }
    // The search form of products(), made with every load or replacement and dropped by an edit.
    const ProductSearchIndex &searchIndex() const { return m_search; }
    // The first product in cache order that is active and whose barcode equals `barcode`
    // ignoring letter case; the barcode is used exactly as given (not trimmed).
    const Product *findActiveByBarcode(const QString &barcode) const;
    // The same among the products `accept` takes.
    const Product *findActiveByBarcode(
        const QString &barcode, const std::function<bool(const Product &)> &accept) const;

    // Store and memory together: the whole list with each product's cache row (with a new save
    // time; one transaction), one product written to its row, or every product of an id removed.
    void replaceAll(const QList<Product> &products, const QList<QByteArray> &rows);
    // replaceAll in two halves, so that the long one runs on a worker: the rows written and the
    // memory copy with its index made (any thread; throws StoreError), then taken in.
    struct Replacement
    {
        QList<Product> products;
        QHash<QString, QList<qsizetype>> byBarcode;
        ProductSearchIndex search;
        quint64 revision = 0;
    };
    static Replacement storeReplacement(QList<Product> products, QList<QByteArray> rows);
    // The stored cache read and indexed (any thread), to be taken in with adopt: a large cache
    // is read on a worker so the window goes on meanwhile.
    static Replacement readStored();
    void adopt(Replacement replacement);
    // Adds the products from position `first` on to a barcode index (the fetch builds its own as
    // the products arrive).
    static void indexFrom(QHash<QString, QList<qsizetype>> &index, const QList<Product> &products, qsizetype first);
    void upsert(const Product &product);
    void remove(qint64 productId);
    // Forgets the copy in memory (the store is left as it is).
    void reset();

private:
    void rebuildIndex();
    static QHash<QString, QList<qsizetype>> indexOf(const QList<Product> &products);
    void indexAt(qsizetype position);

    QList<Product> m_products;
    // Lower-cased barcode -> positions of every product carrying it, in cache order.
    QHash<QString, QList<qsizetype>> m_byBarcode;
    ProductSearchIndex m_search;
    quint64 m_revision = 0;
    bool m_loaded = false;
};
