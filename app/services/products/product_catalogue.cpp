/*
 * Turns the stored product rows into records in memory, with a barcode index and a search index
 * beside them, and writes edits to the store and to that copy together. Bulk changes are first
 * built as a Replacement, by readStored() or storeReplacement(), without touching the object, and
 * adopt() then moves them in. Single edits patch the copy in place if it matched the store
 * beforehand and reload it otherwise. The store's revision decides that: the copy is current while
 * the number it was taken at is still the store's.
 */
#include "services/products/product_catalogue.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "core/release_aside.h"
#include "models/products/product_row_reader.h"
#include "services/products/product_cache_store.h"
#include "services/storage/storage_service.h"

#include <QJsonDocument>
#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

namespace {

const core::Logger kLog { QStringLiteral("ProductCatalogue") };

} // namespace

void ProductCatalogue::load()
{
    adopt(readStored());
}

// The calling thread reads rows while up to four threads parse the batch before and one more
// indexes the batches before that. With 40,000 rows the batches hold 16,384, 16,384 and 7,232; the
// second start indexes the first batch, the third start the second, and the last 7,232 are left
// for the final step.
ProductCatalogue::Replacement ProductCatalogue::readStored()
{
    Replacement read;
    // Taken before any row is read, so a write landing during the read leaves this number behind
    // the store's and the copy is reloaded at the next check.
    read.revision = ProductCacheStore::revision();
    try {
        // Rows are read in batches, each batch parsed on a few threads while the next is read,
        // none kept: only the records stay in memory.
        constexpr qsizetype kRowsPerBatch = 16384;
        const qsizetype threads = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, 4);
        std::vector<ProductRowReader> readers = std::vector<ProductRowReader>(static_cast<std::size_t>(threads));
        // An exception leaving a thread's function would end the process, so each parsing thread
        // puts its own in its slot for join() to rethrow.
        std::vector<std::exception_ptr> failures = std::vector<std::exception_ptr>(static_cast<std::size_t>(threads));
        std::vector<std::thread> parsing;
        QList<QByteArray> parsed; // the batch being parsed
        QList<QByteArray> reading; // the batch being read
        reading.reserve(kRowsPerBatch);
        read.products.reserve(ProductCacheStore::rowCount());
        read.byBarcode.reserve(read.products.capacity());
        // The products of the batches parsed already are indexed beside the next ones' reading,
        // so that little is left to index once the last has come.
        std::thread indexing;
        qsizetype indexed = 0;
        const auto joinIndexing = [&] {
            if (indexing.joinable())
                indexing.join();
        };
        const auto indexUpTo = [&](qsizetype end) {
            // This pointer holds only until the list grows, so joinIndexing() must come before a
            // resize, and also before the next thread is assigned here.
            const Product *products = read.products.constData();
            indexing = std::thread([&read, products, from = indexed, end] {
                for (qsizetype i = from; i < end; ++i) {
                    if (const std::optional<QString> &barcode = products[i].barcode)
                        read.byBarcode[barcode->toLower()].append(i);
                }
                read.search.add(products + from, end - from);
            });
            indexed = end;
        };
        const auto join = [&] {
            for (std::thread &thread : parsing)
                thread.join();
            // Cleared before a rethrow, so the catch below does not join the same threads twice.
            parsing.clear();
            for (std::exception_ptr &failure : failures) {
                if (failure)
                    std::rethrow_exception(std::exchange(failure, {}));
            }
        };
        const auto startParsing = [&] {
            // The previous batch's threads still read from parsed and write into the list, and
            // both change below.
            join();
            joinIndexing(); // the list may move as it grows
            parsed = std::exchange(reading, {});
            reading.reserve(kRowsPerBatch);
            const qsizetype base = read.products.size();
            const qsizetype count = parsed.size();
            read.products.resize(base + count);
            Product *out = read.products.data() + base;
            // Integer division splits the batch without gaps or overlap: 10 rows on 4 threads give
            // 0-2, 2-5, 5-7 and 7-10, ends excluded. Each thread writes only its own elements, so
            // no lock is needed.
            for (qsizetype t = 0; t < threads; ++t) {
                parsing.emplace_back([&, out, count, t] {
                    try {
                        for (qsizetype i = count * t / threads; i < count * (t + 1) / threads; ++i)
                            out[i] = readers[std::size_t(t)].read(parsed.at(i));
                    } catch (...) {
                        failures[std::size_t(t)] = std::current_exception();
                    }
                });
            }
            // Products before base were finished by the join above and can be indexed while the
            // new threads write from base on. The first batch has base 0 and starts no indexing.
            if (base > indexed)
                indexUpTo(base);
        };
        try {
            ProductCacheStore::readRows([&](const QByteArray &row) {
                reading.append(row);
                if (reading.size() == kRowsPerBatch)
                    startParsing();
            });
            if (!reading.isEmpty())
                startParsing();
            join();
            joinIndexing();
        } catch (...) {
            // The threads use locals of this function, and destroying a joinable std::thread ends
            // the process, so they are joined before the exception goes on.
            for (std::thread &thread : parsing)
                thread.join();
            joinIndexing();
            throw;
        }
        // The last batch's products, the two indexes at once.
        const qsizetype last = indexed;
        std::thread searching([&read, last] {
            read.search.add(read.products.constData() + last, read.products.size() - last);
            read.search.seal(read.products);
        });
        indexFrom(read.byBarcode, read.products, last);
        searching.join();
    } catch (const std::exception &e) {
        // One unreadable product makes the whole cache unreadable, as the list form did.
        kLog.line(core::mark::cross, QStringLiteral("Failed to load products: ") + QString::fromUtf8(e.what()));
        // The revision is kept, so once adopted the empty copy counts as current and is not read
        // again until the store is next written.
        read.products.clear();
        read.byBarcode.clear();
        read.search = ProductSearchIndex::of(read.products);
    }
    return read;
}

bool ProductCatalogue::isCurrent() const
{
    // reset() leaves the revision as it was, so the number alone would not show that the copy is
    // gone.
    return m_loaded && m_revision == ProductCacheStore::revision();
}

void ProductCatalogue::refreshIfChanged()
{
    if (!isCurrent())
        load();
}

void ProductCatalogue::reset()
{
    m_products.clear();
    m_byBarcode.clear();
    m_search = {};
    m_loaded = false;
}

void ProductCatalogue::indexAt(qsizetype position)
{
    const Product &product = m_products.at(position);
    if (!product.barcode)
        return;
    QList<qsizetype> &positions = m_byBarcode[product.barcode->toLower()];
    // Keeps positions ascending, which the first-in-cache-order lookup relies on: 5 put into {2,
    // 9} gives {2, 5, 9}.
    positions.insert(std::lower_bound(positions.begin(), positions.end(), position), position);
}

void ProductCatalogue::rebuildIndex()
{
    m_byBarcode = indexOf(m_products);
}

QHash<QString, QList<qsizetype>> ProductCatalogue::indexOf(const QList<Product> &products)
{
    QHash<QString, QList<qsizetype>> index;
    index.reserve(products.size());
    indexFrom(index, products, 0);
    return index;
}

// Appending keeps each list ascending only if the index holds nothing from position first on;
// indexing a range twice would double its positions.
void ProductCatalogue::indexFrom(
    QHash<QString, QList<qsizetype>> &index, const QList<Product> &products, qsizetype first)
{
    for (qsizetype i = first; i < products.size(); ++i) {
        if (const std::optional<QString> &barcode = products.at(i).barcode)
            index[barcode->toLower()].append(i);
    }
}

const Product *ProductCatalogue::findActiveByBarcode(const QString &barcode) const
{
    return findActiveByBarcode(barcode, [](const Product &) { return true; });
}

// The pointer returned points into the list, so it holds only until the next load, edit or reset.
const Product *ProductCatalogue::findActiveByBarcode(
    const QString &barcode, const std::function<bool(const Product &)> &accept) const
{
    const auto found = m_byBarcode.constFind(barcode.toLower());
    if (found == m_byBarcode.cend())
        return nullptr;
    for (const qsizetype position : *found) {
        const Product &product = m_products.at(position);
        if (product.isActive && accept(product))
            return &product;
    }
    return nullptr;
}

void ProductCatalogue::replaceAll(const QList<Product> &products, const QList<QByteArray> &rows)
{
    adopt(storeReplacement(products, rows));
}

ProductCatalogue::Replacement ProductCatalogue::storeReplacement(QList<Product> products, QList<QByteArray> rows)
{
    QList<qint64> ids;
    ids.reserve(products.size());
    // The ids follow the product order, so rows must be in that order too.
    for (const Product &product : std::as_const(products))
        ids.append(product.id);
    Replacement replacement;
    // The cache form has no packaging units; the list is copied only when one has some.
    if (std::any_of(products.cbegin(), products.cend(), [](const Product &p) { return !p.packagings.isEmpty(); })) {
        for (Product &product : products)
            product.packagings.clear();
    }
    // Must come before the move below, which empties products.
    replacement.byBarcode = indexOf(products);
    replacement.products = std::move(products);
    replacement.search = ProductSearchIndex::of(replacement.products);
    // Written last, so the new revision is seen as briefly as can be before the copy is taken in.
    StorageService::saveProductRows(std::exchange(rows, {}), ids);
    replacement.revision = ProductCacheStore::revision();
    return replacement;
}

void ProductCatalogue::adopt(Replacement replacement)
{
    // The old copy may be the whole catalogue: its many small frees go to a worker.
    core::releaseAside(std::exchange(m_products, std::move(replacement.products)));
    core::releaseAside(std::exchange(m_byBarcode, std::move(replacement.byBarcode)));
    m_search = std::move(replacement.search);
    m_revision = replacement.revision;
    m_loaded = true;
}

void ProductCatalogue::upsert(const Product &product)
{
    // Checked before the write, because the write itself bumps the revision.
    const bool wasCurrent = m_loaded && m_revision == ProductCacheStore::revision();
    StorageService::updateProductInStorage(product.toJson());
    if (!wasCurrent || !ProductCacheStore::exists()) {
        load(); // the memory copy was behind, or the store dropped an absent cache: read it again
        return;
    }
    // Takes over the bump made by this edit, so the patched copy still counts as current.
    m_revision = ProductCacheStore::revision();
    m_search = {}; // the list changes in place below
    Product cached = product;
    cached.packagings.clear();
    // The first match is taken, as in the store's own upsert, so memory and store change the same
    // one of several products sharing an id.
    const auto same
        = std::find_if(m_products.begin(), m_products.end(), [&](const Product &p) { return p.id == product.id; });
    if (same == m_products.end()) {
        m_products.append(cached);
        indexAt(m_products.size() - 1);
        return;
    }
    const qsizetype position = same - m_products.begin();
    // Compared with letter case, so going from "ab1" to "AB1" leaves the key and enters it again,
    // with the same result.
    if (same->barcode != cached.barcode) {
        if (same->barcode) {
            const QString old = same->barcode->toLower();
            QList<qsizetype> &positions = m_byBarcode[old];
            positions.removeOne(position);
            if (positions.isEmpty())
                m_byBarcode.remove(old);
        }
        *same = cached;
        // Reads the barcode from the list, so the new record must already be in place.
        indexAt(position);
    } else {
        *same = cached;
    }
}

void ProductCatalogue::remove(qint64 productId)
{
    const bool wasCurrent = m_loaded && m_revision == ProductCacheStore::revision();
    StorageService::removeProductFromStorage(productId);
    if (!wasCurrent || !ProductCacheStore::exists()) {
        load();
        return;
    }
    m_revision = ProductCacheStore::revision();
    m_search = {};
    if (m_products.removeIf([productId](const Product &p) { return p.id == productId; }) > 0)
        rebuildIndex(); // positions after the removed ones moved
}
