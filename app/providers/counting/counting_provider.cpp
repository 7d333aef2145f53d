/*
 * Holds the fetched countings and the one count in progress, and carries that count between
 * memory, the device's store and the server. Line edits change m_cache, post a copy to the m_store
 * worker and notify. A save flushes that worker, sends the counting, its lines and the deletions
 * one after another from a snapshot, reads the counting back and drops the cache; meanwhile
 * m_isSaving turns line edits away. After a wait, the loads, the deletion and the save check that
 * the provider still exists before touching its members.
 */
#include "providers/counting/counting_provider.h"

#include "core/clock.h"
#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

namespace {

const core::Logger kLog { QStringLiteral("CountingProvider") };

} // namespace

CountingProvider::CountingProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> CountingProvider::loadCountings(std::optional<int> status)
{
    auto alive = core::aliveGuard(this);
    // The ticket settles overlapping loads. If a second load starts while the first still waits,
    // the first finds its ticket outdated and leaves the list, the error and the loading flag to
    // the second, whichever answer arrives first.
    const quint64 ticket = m_listRequest.begin();
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    try {
        CountingPage page = co_await m_service.getCountings(status);
        if (!alive || !m_listRequest.isLatest(ticket))
            co_return;
        m_countings = std::move(page.countings);
        m_isLoading = false;
        notifyListeners();
    } catch (...) {
        // An overtaken load that fails ends quietly: its caller sees no exception, and the newer
        // load's state is not overwritten by an old error.
        if (!alive || !m_listRequest.isLatest(ticket))
            co_return;
        m_error = QStringLiteral("โหลดรายการเอกสารนับสินค้าล้มเหลว: ") + describeCurrentFailure();
        m_isLoading = false;
        notifyListeners();
        throw;
    }
}

// Answers are taken as they arrive, and a failure leaves the earlier counting in place, so a
// caller must compare the id of currentCounting with the one it asked for.
QCoro::Task<void> CountingProvider::loadCounting(qint64 id)
{
    auto alive = core::aliveGuard(this);
    m_error.reset();
    try {
        Counting counting = co_await m_service.getCounting(id);
        if (!alive)
            co_return;
        m_currentCounting = std::move(counting);
        notifyListeners();
    } catch (...) {
        if (!alive)
            co_return;
        m_error = QStringLiteral("โหลดเอกสารนับสินค้าล้มเหลว: ") + describeCurrentFailure();
        notifyListeners();
        throw;
    }
}

QCoro::Task<void> CountingProvider::deleteCounting(qint64 id)
{
    auto alive = core::aliveGuard(this);
    m_isLoading = true;
    notifyListeners();
    try {
        co_await m_service.deleteCounting(id);
        if (!alive)
            co_return;
    } catch (...) {
        if (!alive)
            co_return;
        m_error = QStringLiteral("ลบเอกสารนับสินค้าล้มเหลว: ") + describeCurrentFailure();
        m_isLoading = false;
        notifyListeners();
        throw;
    }
    // Reached only once the server has accepted the deletion; the row is taken out locally,
    // without loading the list again.
    m_countings.removeIf([id](const Counting &counting) { return counting.id == id; });
    // countingId is optional and empty for a count the server has not seen, which equals no id, so
    // such a count survives the deletion.
    if (m_cache && m_cache->countingId == id) {
        m_cache.reset();
        _removeStored();
    }
    m_isLoading = false;
    notifyListeners();
}

void CountingProvider::startNewCounting(const QString &name)
{
    // The missing counting id marks the count as new: syncCacheToApi creates a counting for it and
    // fills the id in.
    m_cache = CountingCache(std::nullopt, name, {}, core::Clock::now());
    _storeQuietly();
    notifyListeners();
    kLog.given(QStringLiteral("✅ Started new counting cache: ") + name);
}

void CountingProvider::clearCache()
{
    m_cache.reset();
    _removeStored();
    notifyListeners();
}

void CountingProvider::setCache(CountingCache cache)
{
    m_cache = std::move(cache);
    _storeQuietly();
    notifyListeners();
}

CountingCache CountingProvider::cacheFromCounting(const Counting &counting) const
{
    CountingCache cache(counting.id, counting.countingName, {}, core::Clock::now());
    for (const CountingItem &item : counting.items.value_or(QList<CountingItem>())) {
        // The product's line is remembered by index, with -1 for a product not met yet.
        qsizetype found = -1;
        for (qsizetype i = 0; i < cache.items.size(); ++i) {
            if (cache.items.at(i).productId == item.productId) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            // One line per product: the repeat's count joins the first line and the repeat goes
            // from the server at the next save, so the count is compared and saved whole.
            CountingCacheItem &line = cache.items[found];
            // If item 41 counts 5 and item 42 counts 3 of the same product, the line keeps item id
            // 41 and holds 8, and 42 is queued for deletion.
            line.quantities[std::nullopt] = line.baseQuantity() + item.qty;
            cache.deletedItemIds.append(item.id);
            // The name is kept beside the id so that a deletion that fails can be reported by
            // product name.
            cache.deletedItemNames.insert(item.id, item.productName);
            continue;
        }
        CountingCacheItem line;
        line.itemId = item.id;
        line.productId = item.productId;
        line.productName = item.productName;
        line.productBarcode = item.productBarcode;
        // The empty key stands for the base unit. The server's item gives one quantity, so all of
        // it goes there and no split by packaging is rebuilt.
        line.quantities.insert(std::nullopt, item.qty);
        line.availablePackagings = getPackagingsForProduct(item.productId);
        cache.items.append(std::move(line));
    }
    return cache;
}

void CountingProvider::setCountingName(const QString &name)
{
    if (!m_cache || m_cache->countingName == name)
        return;
    m_cache->countingName = name;
    // Listeners are not notified of a new name, unlike the line edits; an unchanged name returned
    // above without a write.
    _storeQuietly();
}

void CountingProvider::_requireEditableCache(const QString &missingText) const
{
    if (!m_cache)
        throw AppError(missingText);
    // The save works from a snapshot and drops the cache at its end, so an edit let in meanwhile
    // would vanish without reaching the server.
    if (m_isSaving)
        throw AppError(QStringLiteral("กำลังบันทึกการนับ กรุณารอสักครู่"));
}

void CountingProvider::addProductToCache(const QList<ProductPackaging> &packagings,
    const CountingCacheItem::Quantities &quantities, const std::optional<QString> &productBarcode, qint64 productId,
    const QString &productName)
{
    _requireEditableCache(QStringLiteral("ไม่มี cache กรุณาเริ่มการนับใหม่"));
    CountingCacheItem line;
    // No item id is set on this line; the save adds lines without one to the server and updates
    // those that have one.
    line.productId = productId;
    line.productName = productName;
    line.productBarcode = productBarcode;
    line.quantities = quantities;
    line.availablePackagings = packagings;
    m_cache->addOrUpdateItem(line);
    _storeQuietly();
    notifyListeners();
    kLog.given(QStringLiteral("✅ Added/Updated product in cache: ") + productName + QStringLiteral(" (")
        + numfmt::formatShortest(line.totalBaseQuantity()) + QStringLiteral(" units)"));
}

void CountingProvider::updateProductQuantityInCache(const CountingCacheItem::Quantities &quantities, qint64 productId)
{
    _requireEditableCache(QStringLiteral("ไม่มี cache"));
    const CountingCacheItem *line = m_cache->itemFor(productId);
    if (!line)
        throw AppError(QStringLiteral("ไม่พบสินค้าใน cache"));
    // The line pointer leads into the cache, so the name is copied out before replaceQuantities,
    // which could leave the pointer stale.
    const QString name = line->productName;
    m_cache->replaceQuantities(productId, quantities);
    _storeQuietly();
    notifyListeners();
    kLog.given(QStringLiteral("✅ Updated product quantity in cache: ") + name);
}

void CountingProvider::removeProductFromCache(qint64 productId)
{
    _requireEditableCache(QStringLiteral("ไม่มี cache"));
    m_cache->removeItem(productId);
    _storeQuietly();
    notifyListeners();
    kLog.given(QStringLiteral("✅ Removed product from cache"));
}

QList<ProductPackaging> CountingProvider::getPackagingsForProduct(qint64 productId) const
{
    try {
        return m_packagings.getPackagingsForProduct(productId);
    } catch (...) {
        kLog.given(QStringLiteral("⚠️ Error loading packagings for product %1: ").arg(productId)
            + describeCurrentFailure());
        // Without packagings the product can still be counted in its base unit, so a failed read
        // does not stop the caller.
        return {};
    }
}

namespace {

// Runs on the store's worker: the copy is the count as it stood when the save was asked.
void storeCountingCopy(const CountingCache &count)
{
    // The failure is caught within the job, so it does not escape into the worker; the count in
    // memory is unaffected.
    try {
        count.save();
    } catch (...) {
        kLog.warning(QStringLiteral("Could not store the counting cache: ") + describeCurrentFailure());
    }
}

void removeStoredCounting()
{
    try {
        CountingCache::remove();
    } catch (...) {
        kLog.warning(QStringLiteral("Could not remove the stored counting cache: ") + describeCurrentFailure());
    }
}

} // namespace

CountingProvider::~CountingProvider()
{
    // The last save asked is written before the holder goes (the program's close).
    m_store.waitForDone();
}

void CountingProvider::_storeQuietly()
{
    // The save calls this after waits, during which clearCache may have dropped the count; there
    // is nothing to write then.
    if (!m_cache)
        return;
    // A copy shares the lines' data, so handing it over costs little; the text is built and
    // written on the worker, which takes only the newest of the saves waiting.
    m_store.post([count = *m_cache] { storeCountingCopy(count); });
}

void CountingProvider::_removeStored()
{
    // Goes through the same worker as the writes, so an older write cannot land after the removal
    // and bring the dropped count back.
    m_store.post(&removeStoredCounting);
}

QCoro::Task<void> CountingProvider::flushStore()
{
    co_await m_store.flush();
}

QCoro::Task<CountingProvider::SyncResult> CountingProvider::syncCacheToApi()
{
    if (!m_cache || m_cache->items.isEmpty())
        throw AppError(QStringLiteral("ไม่มีรายการสินค้าในการนับ"));
    // Thrown before any flag is touched, so a second call leaves the running save's state alone.
    if (m_isSaving)
        throw AppError(QStringLiteral("กำลังบันทึกการนับ กรุณารอสักครู่"));
    auto alive = core::aliveGuard(this);
    m_isLoading = true;
    // Set before the first wait; from here on a second save and line edits are refused.
    m_isSaving = true;
    notifyListeners();
    // The count on the device is whole before the server is asked: a save cut short by a crash
    // leaves it to be sent again.
    SyncResult result;
    co_await m_store.flush();
    if (!alive)
        co_return result;
    // The lines as they stand now; what the server answers is written back onto the held cache.
    const CountingCache lines = *m_cache;
    try {
        Counting saved;
        if (!lines.countingId) {
            saved = co_await m_service.createCounting(lines.countingName);
            if (!alive)
                co_return result;
            // The id is kept as soon as it is known, so a retry after a later failure updates this
            // counting instead of creating a second one. The cache is checked because it can be
            // cleared during the wait.
            if (m_cache)
                m_cache->countingId = saved.id;
            _storeQuietly();
        } else {
            saved = co_await m_service.updateCounting(*lines.countingId, lines.countingName);
            if (!alive)
                co_return result;
        }
        for (const CountingCacheItem &line : lines.items) {
            const double total = line.totalBaseQuantity();
            try {
                if (!line.itemId) {
                    const CountingItem added = co_await m_service.addCountingItem(saved.id, line.productId, total);
                    if (!alive)
                        co_return result;
                    // With three new lines and a failure on the second, the first already has its
                    // item id: the next save updates it and adds the other two.
                    if (m_cache)
                        m_cache->setItemId(line.productId, added.id);
                    _storeQuietly();
                    kLog.given(QStringLiteral("✅ Added item ") + line.productName + QStringLiteral(": ")
                        + numfmt::formatShortest(total));
                } else {
                    co_await m_service.updateCountingItem(saved.id, *line.itemId, total);
                    if (!alive)
                        co_return result;
                    kLog.given(QStringLiteral("✅ Updated item ") + line.productName + QStringLiteral(": ")
                        + numfmt::formatShortest(total));
                }
            } catch (...) {
                if (!alive)
                    co_return result;
                kLog.given(QStringLiteral("⚠️ Error syncing item ") + line.productName + QStringLiteral(": ")
                    + describeCurrentFailure());
                // A line that fails stops the save, since its quantity would be missing on the
                // server; the outer handler then sets the error and clears the flags.
                throw;
            }
        }
        for (const qint64 id : lines.deletedItemIds) {
            try {
                co_await m_service.deleteCountingItem(saved.id, id);
                if (!alive)
                    co_return result;
                kLog.given(QStringLiteral("✅ Deleted item id: %1").arg(id));
            } catch (...) {
                if (!alive)
                    co_return result;
                kLog.given(QStringLiteral("⚠️ Error deleting item %1: ").arg(id) + describeCurrentFailure());
                // A failed deletion is only noted and the loop goes on. An id without a stored
                // name is reported by number, as "#57" for 57.
                result.undeletedLines.append(lines.deletedItemNames.value(id, QStringLiteral("#%1").arg(id)));
            }
        }
        // This read is part of the save: if it fails, the save counts as failed and the cache
        // stays, although the lines were already sent.
        Counting reread = co_await m_service.getCounting(saved.id);
        if (!alive)
            co_return result;
        m_currentCounting = reread;
        result.counting = std::move(reread);
    } catch (...) {
        if (!alive)
            co_return result;
        // The cache is left in place with the ids gathered so far, so the user can save again from
        // it.
        m_error = QStringLiteral("บันทึกข้อมูลล้มเหลว: ") + describeCurrentFailure();
        m_isLoading = false;
        m_isSaving = false;
        notifyListeners();
        throw;
    }
    // Reached only when the lines were accepted and the counting was read back. Ids whose deletion
    // failed go with the cache, so undeletedLines is what still tells the caller of them.
    m_cache.reset();
    _removeStored();
    m_isLoading = false;
    m_isSaving = false;
    notifyListeners();
    co_return result;
}
