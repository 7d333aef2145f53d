/*
 * Serves the counter from three layers: the catalogue in memory, the store on the device and the
 * server. Reads try them in that order, while changes go to the server first and reach the cache
 * only once it has accepted them. Coroutines that use members after a wait first check a QPointer
 * to the holder, which may have been destroyed meanwhile. The list handed out, m_products, is a
 * value of its own that changes only in loadProducts, so a saved or deleted product shows there
 * after the next load. Filtering works on positions in a list and copies records only when asked
 * for them.
 */
#include "providers/products/product_provider.h"

#include "core/console_log.h"
#include "core/release_aside.h"
#include "services/api/api_exceptions.h"
#include "services/products/packaging_cache_service.h"
#include "services/products/product_cache_store.h"
#include "services/storage/storage_service.h"

#include <QPointer>

namespace {

// The holder's console lines carry their own "ProductProvider:" prefix.
void print(const QString &line)
{
    core::Logger(QStringLiteral("ProductProvider")).given(line);
}

// Rethrows the exception being handled to read its text, so it may be called only from within a
// catch block: a bare throw with nothing in flight ends the program.
QString currentFailure()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return describeFailure(e);
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Called from a catch block after the server accepted a change the device cache could not
// follow: the cache is dropped, so the next reader asks the server instead of seeing the old
// record. Gives the line the save's warning lists.
QString dropStaleProductCache(ProductCatalogue &catalogue, const QString &what)
{
    const QString text = currentFailure();
    print(QStringLiteral("❌ ProductProvider: Failed to update products cache after ") + what + QStringLiteral(": ")
        + text);
    // The server's change already stands, so a failure to clear the store is logged and goes no
    // further. Inside this inner catch, currentFailure gives the clearing's failure, not the one
    // in text.
    try {
        StorageService::clearProducts();
        PackagingCacheService().clearCache();
    } catch (...) {
        print(QStringLiteral("❌ ProductProvider: Failed to clear products cache: ") + currentFailure());
    }
    // Outside the try, so the copy in memory is dropped even when the store could not be cleared.
    catalogue.reset();
    return QStringLiteral("แคชสินค้าในเครื่อง (") + text + u')';
}

// A miss carries no from_cache or stock_info key, so a reader must look at found before asking for
// those.
QJsonObject productNotFound(const QString &barcode, const QString &message)
{
    return QJsonObject { { QStringLiteral("product"), QJsonValue::Null }, { QStringLiteral("found"), false },
        { QStringLiteral("total_found"), 0 }, { QStringLiteral("message"), message },
        { QStringLiteral("barcode_searched"), barcode } };
}

// Carries one product, whatever total says. The stock is not looked up here: in_stock is a fixed
// true beside a null total_stock and the status "unknown", so it must not be read as a stock
// check.
QJsonObject found(const Product &product, const QString &barcode, bool fromCache, qint64 total, const QString &message)
{
    return QJsonObject { { QStringLiteral("product"), product.toJson() }, { QStringLiteral("found"), true },
        { QStringLiteral("total_found"), total }, { QStringLiteral("message"), message },
        { QStringLiteral("barcode_searched"), barcode }, { QStringLiteral("from_cache"), fromCache },
        { QStringLiteral("stock_info"),
            QJsonObject { { QStringLiteral("total_stock"), QJsonValue::Null }, { QStringLiteral("in_stock"), true },
                { QStringLiteral("stock_status"), QStringLiteral("unknown") } } } };
}

// An inactive product is answered with found false like an unknown barcode; only this text tells
// the two apart.
const QString kInactive = QStringLiteral("ไม่พบสินค้าที่มีบาร์โค้ดนี้ (สินค้าไม่ได้ใช้งาน)");

} // namespace

ProductProvider::ProductProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

ProductProvider::~ProductProvider() = default;

// The reference is to the member itself, so a later adopt, upsert or reset changes what it shows.
// Pointers to products taken from it should not be kept across a co_await.
ProductCatalogue &ProductProvider::catalogue()
{
    m_catalogue.refreshIfChanged();
    return m_catalogue;
}

// First brings the copy in memory up to the store on a worker, then uses it if it has products and
// has not expired, else asks the server. Listeners are told at the start and again once the list
// is settled, with isLoading true in between.
QCoro::Task<void> ProductProvider::loadProducts()
{
    QPointer<ProductProvider> self(this);
    print(QStringLiteral("📦 ProductProvider: เริ่มโหลดข้อมูล products"));
    m_isLoading = true;
    notifyListeners();
    if (!m_catalogue.isCurrent()) {
        // 100,000 stored rows read and indexed on a worker; the window goes on meanwhile.
        QFuture<core::Aside<ProductCatalogue::Replacement>> reading
            = core::runAside([] { return ProductCatalogue::readStored(); });
        core::Aside<ProductCatalogue::Replacement> read = co_await reading;
        if (!self)
            co_return;
        ProductCatalogue::Replacement stored = read.take();
        // Taken in only when nothing changed the store meanwhile; else read again below.
        if (!m_catalogue.isCurrent() && stored.revision == ProductCacheStore::revision())
            m_catalogue.adopt(std::move(stored));
        else
            core::releaseAside(std::move(stored));
    }
    // Reads the store on this thread only when the copy is still not current, as when something
    // was written while the worker was reading.
    const ProductCatalogue &cache = catalogue();
    if (cache.products().isEmpty() || StorageService::isProductsCacheExpired()) {
        print(QStringLiteral("📦 ProductProvider: โหลดจาก API (cache expired หรือไม่มี)"));
        try {
            // Stored as it arrives, on the request's own thread: an empty answer is not kept.
            ProductCatalogue::Replacement fetched = co_await m_service.getAllProductsIntoCache();
            if (!self)
                co_return;
            print(QStringLiteral("📦 ProductProvider: ได้ข้อมูลจาก API: ") + QString::number(fetched.products.size())
                + QStringLiteral(" items"));
            // Must come before adopt, which moves fetched away. QList shares its data, so this
            // copies no rows, and the old list is handed over to be released instead of being
            // destroyed here. An empty answer empties m_products but leaves the catalogue as it
            // was.
            core::releaseAside(std::exchange(m_products, fetched.products));
            if (!fetched.products.isEmpty()) {
                m_catalogue.adopt(std::move(fetched));
                print(QStringLiteral("💾 ProductProvider: บันทึกลง cache แล้ว"));
            }
        } catch (...) {
            const QString text = currentFailure();
            if (!self)
                co_return;
            print(QStringLiteral("❌ ProductProvider: Error loading products: ") + text);
            // A stale cache is no fallback: the counter must not sell from old prices.
            m_products.clear();
        }
    } else {
        print(QStringLiteral("📋 ProductProvider: โหลดจาก cache: ") + QString::number(cache.products().size())
            + QStringLiteral(" items"));
        // Shares the catalogue's rows without copying them; a later change to the catalogue leaves
        // this list as it is.
        m_products = cache.products();
    }
    // Reached after a cached, a fetched and a failed load alike, since the catch above does not
    // rethrow.
    m_isLoading = false;
    notifyListeners();
}

// Neither sets isLoading nor notifies: the caller learns the end by awaiting it, and a failure by
// the exception.
QCoro::Task<void> ProductProvider::reloadAllProducts()
{
    QPointer<ProductProvider> self(this);
    print(QStringLiteral("🔄 ProductProvider: Reloading all products from API and updating cache..."));
    try {
        ProductCatalogue::Replacement fetched = co_await m_service.getAllProductsIntoCache();
        if (!self)
            co_return;
        // Stored already: the cache's copy in memory follows it; `products` stays for the next
        // loadProducts to pick the new one up.
        if (!fetched.products.isEmpty())
            m_catalogue.adopt(std::move(fetched));
        print(QStringLiteral("✅ ProductProvider: All products reloaded and cache updated successfully"));
    } catch (...) {
        // Uses no member, so it needs no check that the holder still lives.
        print(QStringLiteral("❌ ProductProvider: Error reloading all products: ") + currentFailure());
        throw;
    }
}

// One request to the server. It throws when the request fails or the holder is gone, and otherwise
// answers found or not found. The fallback flag changes only the message texts; both attempts make
// the same call.
QCoro::Task<QJsonObject> ProductProvider::_askServer(QString barcode, bool fallback)
{
    QPointer<ProductProvider> self(this);
    const QList<Product> answer = co_await m_service.getProductsByBarcode(barcode);
    if (!self)
        throw AppError(QStringLiteral("ProductProvider is gone"));
    if (answer.isEmpty())
        co_return productNotFound(
            barcode, fallback ? QStringLiteral("ไม่พบสินค้าที่มีบาร์โค้ด ") + barcode : QStringLiteral("ไม่พบสินค้าที่มีบาร์โค้ดนี้"));
    const Product &first = answer.first();
    if (!first.isActive) {
        print(QStringLiteral("⚠️ Product found but INACTIVE: ") + first.name);
        co_return productNotFound(barcode, kInactive);
    }
    // Lets a later look-up of the barcode be answered from the cache. Only the first match is
    // stored and returned, while total_found counts them all: 3 matches give 3 and "พบสินค้า 3
    // รายการ".
    m_catalogue.upsert(first);
    print(QStringLiteral("💾 Product cached: ") + first.name);
    const QString count = QString::number(answer.size());
    co_return found(first, barcode, false, answer.size(),
        QStringLiteral("พบสินค้า ") + count
            + (fallback ? QStringLiteral(" รายการ (Fallback)") : QStringLiteral(" รายการ")));
}

QCoro::Task<QJsonObject> ProductProvider::findProductByBarcodeDetailed(QString barcode)
{
    QPointer<ProductProvider> self(this);
    try {
        // The pointer leads into the catalogue, so the record is turned into JSON at once, before
        // anything can change it. A cache that throws counts as a miss and the search goes on to
        // the server.
        if (const Product *hit = catalogue().findActiveByBarcode(barcode)) {
            print(QStringLiteral("✅ Found product in cache: ") + hit->name + QStringLiteral(" (instant)"));
            co_return found(*hit, barcode, true, 1, QStringLiteral("พบสินค้าจาก cache"));
        }
    } catch (...) {
        print(QStringLiteral("⚠️ Error searching in cache: ") + currentFailure());
    }
    print(QStringLiteral("📡 Product not in cache, fetching from API..."));
    QString failure;
    // C++ allows no co_await inside a catch block, so the failure's text is carried out and the
    // second attempt is made after it. An answer of "not found" is no failure and is returned
    // without asking again.
    try {
        co_return co_await _askServer(barcode, false);
    } catch (...) {
        failure = currentFailure();
    }
    // With the holder gone there is no service left to ask, so the first failure is the answer.
    if (!self)
        co_return productNotFound(barcode, QStringLiteral("เกิดข้อผิดพลาดในการค้นหา: ") + failure);
    print(QStringLiteral("⚠️ Method 2 API failed, fallback to Method 1: ") + failure);
    try {
        co_return co_await _askServer(barcode, true);
    } catch (...) {
        failure = currentFailure();
    }
    if (self)
        notifyListeners();
    co_return productNotFound(barcode, QStringLiteral("เกิดข้อผิดพลาดในการค้นหา: ") + failure);
}

// Reads m_catalogue directly instead of through catalogue(), so filtering never reads the store.
// The index may belong to a newer list than m_products; filterPositions checks that before using
// it.
QList<Product> ProductProvider::filteredProducts() const
{
    return filterProducts(m_products, filter(), -1, &m_catalogue.searchIndex());
}

std::vector<qsizetype> ProductProvider::filteredPositions() const
{
    return filterPositions(m_products, filter(), -1, &m_catalogue.searchIndex());
}

ProductProvider::Filter ProductProvider::filter() const
{
    return Filter { m_searchQuery, m_filterMode, m_favoritePins, m_selectedCategory };
}

QList<Product> ProductProvider::filterProducts(
    const QList<Product> &products, const Filter &filter, qsizetype limit, const ProductSearchIndex *index)
{
    const std::vector<qsizetype> positions = filterPositions(products, filter, limit, index);
    QList<Product> result;
    result.reserve(qsizetype(positions.size()));
    for (const qsizetype position : positions)
        result.append(products.at(position));
    return result;
}

// A search text overrides everything else: pins and category count only while it is empty. Without
// one, favourites with pins come first, then the category, and with neither all that is sold at
// the counter. The positions are valid only for the list passed in.
std::vector<qsizetype> ProductProvider::filterPositions(
    const QList<Product> &products, const Filter &filter, qsizetype limit, const ProductSearchIndex *index)
{
    const auto sellable = &ProductProvider::isSoldAtCounter;
    std::vector<qsizetype> result;
    const auto full = [&] { return limit >= 0 && qsizetype(result.size()) >= limit; };
    if (filter.search.isEmpty()) {
        if (filter.mode == u"favorites" && !filter.pins.isEmpty()) {
            // The result follows the order of the pins, not of the catalogue: pins for ids 7 and 3
            // over products 3, 5, 7 give positions 2, 0. A pin whose product is missing or
            // inactive adds nothing.
            for (const ProductPin &pin : filter.pins) {
                if (!pin.productId || pin.type != ProductPin::kProductType)
                    continue;
                for (qsizetype i = 0; i < products.size(); ++i) {
                    const Product &p = products.at(i);
                    if (p.id == *pin.productId && p.isActive) {
                        result.push_back(i);
                        break;
                    }
                }
                if (full())
                    break;
            }
            return result;
        }
        for (qsizetype i = 0; i < products.size() && !full(); ++i) {
            const Product &p = products.at(i);
            if (sellable(p) && (!filter.category || p.categoryId == filter.category->id))
                result.push_back(i);
        }
        return result;
    }
    // The catalogue's search form, when it was made for this very list, finds the same products
    // in the same order without comparing every name.
    if (index && index->covers(products)) {
        // No value means the index cannot answer this text, and the plain scan below takes over.
        // Its hits are not yet narrowed to what is sold, so each is checked here, and only those
        // kept count towards the limit.
        if (std::optional<std::vector<qsizetype>> hits = index->matching(filter.search)) {
            for (const qsizetype position : *hits) {
                if (full())
                    break;
                if (sellable(products.at(position)))
                    result.push_back(position);
            }
            return result;
        }
    }
    // Matches anywhere in the name or barcode, ignoring case: "512" finds the barcode 8851234. A
    // product without a barcode is matched by name alone.
    for (qsizetype i = 0; i < products.size() && !full(); ++i) {
        const Product &p = products.at(i);
        if (!sellable(p))
            continue;
        if (p.name.contains(filter.search, Qt::CaseInsensitive)
            || (p.barcode && p.barcode->contains(filter.search, Qt::CaseInsensitive)))
            result.push_back(i);
    }
    return result;
}

// Leaves mode, category and pins alone, so emptying the search brings the former filter back.
void ProductProvider::setSearchQuery(const QString &query)
{
    m_searchQuery = query;
    notifyListeners();
}

// Category and pins exclude each other: setting one drops the other. The search text stays and
// keeps precedence, so the category shows only once the search is empty.
void ProductProvider::setSelectedCategory(const Category &category)
{
    m_selectedCategory = category;
    m_filterMode = QStringLiteral("category");
    m_favoritePins.clear();
    notifyListeners();
}

void ProductProvider::setFavoriteFilter(const QList<ProductPin> &pins)
{
    m_filterMode = QStringLiteral("favorites");
    m_favoritePins = pins;
    m_selectedCategory.reset();
    notifyListeners();
}

// Resets mode, category and pins; the search text changes only through setSearchQuery.
void ProductProvider::clearAllFilters()
{
    m_filterMode = QStringLiteral("all");
    m_selectedCategory.reset();
    m_favoritePins.clear();
    notifyListeners();
}

QCoro::Task<PaginationResponse<Product>> ProductProvider::getProducts(
    int page, int perPage, std::optional<qint64> categoryId, std::optional<bool> isActive, QString search)
{
    co_return co_await m_service.getProducts(page, perPage, categoryId, isActive, std::move(search));
}

QCoro::Task<ProductSaveResult> ProductProvider::createProduct(Product product, std::optional<QString> imageFile)
{
    QPointer<ProductProvider> self(this);
    const bool withImage = imageFile.has_value();
    // Outside the try on purpose: a server failure reaches the caller with the cache untouched,
    // while the try below catches only cache failures, which must not make a finished save look
    // failed.
    ProductSaveResult result = co_await m_service.createProduct(std::move(product), std::move(imageFile));
    if (!self)
        co_return result;
    try {
        m_catalogue.upsert(result.product);
        print(QStringLiteral("✅ ProductProvider: Product created and cached: ") + result.product.name);
        // With a picture the service created and cached the units itself, one by one.
        if (!withImage) {
            const PackagingCacheService packagingCache;
            for (const ProductPackaging &unit : result.product.packagings)
                packagingCache.addPackagingToCache(result.product.id, unit);
        }
    } catch (...) {
        result.failures.append(dropStaleProductCache(m_catalogue, QStringLiteral("create")));
    }
    co_return result;
}

QCoro::Task<ProductSaveResult> ProductProvider::updateProduct(
    qint64 id, Product product, std::optional<QString> imageFile)
{
    QPointer<ProductProvider> self(this);
    ProductSaveResult result = co_await m_service.updateProduct(id, std::move(product), std::move(imageFile));
    if (!self)
        co_return result;
    try {
        // Caches the product the save gave back, since the one passed in was moved into the
        // request.
        m_catalogue.upsert(result.product);
        print(QStringLiteral("✅ ProductProvider: Product updated and cached: ") + result.product.name);
    } catch (...) {
        result.failures.append(dropStaleProductCache(m_catalogue, QStringLiteral("update")));
    }
    co_return result;
}

QCoro::Task<void> ProductProvider::deleteProduct(qint64 id)
{
    QPointer<ProductProvider> self(this);
    // A failure here leaves the coroutine before the cache is touched, so a product the server
    // kept stays cached.
    co_await m_service.deleteProduct(id);
    if (!self)
        co_return;
    try {
        m_catalogue.remove(id);
        print(QStringLiteral("✅ ProductProvider: Product deleted from cache: ID ") + QString::number(id));
    } catch (...) {
        // The product is gone on the server: the deletion stands, only the cache is dropped.
        dropStaleProductCache(m_catalogue, QStringLiteral("delete"));
    }
}
