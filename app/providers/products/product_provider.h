#pragma once
// The application-wide holder of the catalogue the counter works from: the product list (from the
// device cache, or from the server when the cache is empty or 24 hours old), the selling grid's
// filters, the counter's barcode look-up (cache first, then the server, once more on a failure),
// and creation, change and deletion of products with the device cache kept in step.
#include "core/change_notifier.h"
#include "models/pins/product_pin.h"
#include "models/products/category.h"
#include "models/products/product.h"
#include "models/shared/pagination.h"
#include "services/products/product_catalogue.h"
#include "services/products/product_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class ProductProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductProvider)

public:
    explicit ProductProvider(QObject *parent = nullptr);
    ~ProductProvider() override;

    const QList<Product> &products() const { return m_products; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<Category> &selectedCategory() const { return m_selectedCategory; }
    const QString &searchQuery() const { return m_searchQuery; }
    const QString &filterMode() const { return m_filterMode; }
    const QList<ProductPin> &favoritePins() const { return m_favoritePins; }
    ProductService &service() { return m_service; }

    // Never fails: a failure leaves an empty list (printed).
    QCoro::Task<void> loadProducts();
    // The whole catalogue from the server into the device cache (when not empty); `products`
    // stays. Failures are printed and rethrown.
    QCoro::Task<void> reloadAllProducts();
    // The result map of the counter's look-up; never fails.
    QCoro::Task<QJsonObject> findProductByBarcodeDetailed(QString barcode);
    // Computed on each call from the current state.
    QList<Product> filteredProducts() const;
    // What filteredProducts works from, so the same list can be worked out on a worker.
    struct Filter
    {
        QString search;
        QString mode;
        QList<ProductPin> pins;
        std::optional<Category> category;
    };
    Filter filter() const;
    // filteredProducts for given values (any thread); `limit` >= 0 stops after that many.
    // `index`, when made for this very list, finds a search's products without comparing each.
    static QList<Product> filterProducts(const QList<Product> &products, const Filter &filter, qsizetype limit = -1,
        const ProductSearchIndex *index = nullptr);
    static std::vector<qsizetype> filterPositions(const QList<Product> &products, const Filter &filter,
        qsizetype limit = -1, const ProductSearchIndex *index = nullptr);
    // The same as positions in products(), in the same order, without copying a record: what a
    // view of a million products reads.
    std::vector<qsizetype> filteredPositions() const;
    // What the counter's search and grid offer for sale: active products that are not raw materials.
    static bool isSoldAtCounter(const Product &product)
    {
        return product.isActive && product.productType != Product::kRawMaterial;
    }

    void setSearchQuery(const QString &query);
    void setSelectedCategory(const Category &category);
    void setFavoriteFilter(const QList<ProductPin> &pins);
    void clearAllFilters();

    QCoro::Task<PaginationResponse<Product>> getProducts(int page, int perPage,
        std::optional<qint64> categoryId = std::nullopt, std::optional<bool> isActive = std::nullopt,
        QString search = {});
    // These three let failures through and change no state of the holder. A created or updated
    // product whose packaging units or price-list prices did not all save comes back with them
    // listed (ProductSaveResult::failures), for the caller to warn about; so does one the server
    // accepted but the device cache could not take (that cache is then dropped, not left stale).
    QCoro::Task<ProductSaveResult> createProduct(Product product, std::optional<QString> imageFile = std::nullopt);
    QCoro::Task<ProductSaveResult> updateProduct(
        qint64 id, Product product, std::optional<QString> imageFile = std::nullopt);
    QCoro::Task<void> deleteProduct(qint64 id);

    // The cache in memory, loaded on first use (benchmarks and tests read it).
    ProductCatalogue &catalogue();
    // The catalogue as it is in memory, never read again from the store here: what a view uses on
    // the UI thread while the stored catalogue is read aside (catalogue() would read it at once).
    const ProductCatalogue &loadedCatalogue() const { return m_catalogue; }

private:
    QCoro::Task<QJsonObject> _askServer(QString barcode, bool fallback);

    ProductService m_service;
    ProductCatalogue m_catalogue;
    QList<Product> m_products;
    bool m_isLoading = false;
    std::optional<Category> m_selectedCategory;
    QString m_searchQuery;
    QString m_filterMode = QStringLiteral("all");
    QList<ProductPin> m_favoritePins;
};
