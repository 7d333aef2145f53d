#pragma once
// The application-wide holder of stock counting, made at its first use: the countings of the list
// page, the counting last loaded or saved, and the one count being taken on the device (the
// counting cache), which it saves to the server as a counting and then drops. Its loads and the
// save set the error text (a Thai prefix and the failure's text), notify and throw on; the cache
// operations throw an AppError without changing anything. Every change of the cache is written
// to the store ("counting_cache") off the UI thread, in order, only the newest waiting write
// kept; a write that fails is logged, and the count stays in memory to be saved.
#include "core/change_notifier.h"
#include "core/coalescing_worker.h"
#include "models/counting/counting.h"
#include "providers/counting/counting_cache.h"
#include "providers/shared/paged_list.h"
#include "services/counting/counting_service.h"
#include "services/products/packaging_cache_service.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

class CountingProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountingProvider)

public:
    // What a save did: the counting as the server now holds it, and the names of removed lines
    // the server still has because their deletion failed (the save itself stands).
    struct SyncResult
    {
        Counting counting;
        QStringList undeletedLines;
    };

    explicit CountingProvider(QObject *parent = nullptr);
    ~CountingProvider() override;

    const QList<Counting> &countings() const { return m_countings; }
    const std::optional<Counting> &currentCounting() const { return m_currentCounting; }
    const std::optional<CountingCache> &cache() const { return m_cache; }
    bool isLoading() const { return m_isLoading; }
    // True while syncCacheToApi runs: the cache takes no changes then.
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString> &error() const { return m_error; }

    // The first page of 20 for the status (all when none); only the latest load's answer is taken.
    QCoro::Task<void> loadCountings(std::optional<int> status = std::nullopt);
    QCoro::Task<void> loadCounting(qint64 id);
    // Also drops the count being taken when it belongs to that counting.
    QCoro::Task<void> deleteCounting(qint64 id);

    // A new count of that name, with no lines, saved to the store.
    void startNewCounting(const QString &name);
    void clearCache();
    // Takes the cache as it is and stores it.
    void setCache(CountingCache cache);
    // The count of a saved counting: one line per product with its quantity in base units (items
    // that repeat a product are added into its first line, their ids left to delete at the next
    // save), each with the product's packaging units.
    CountingCache cacheFromCounting(const Counting &counting) const;
    // The cache's name (the form's field), saved; nothing without a cache.
    void setCountingName(const QString &name);

    void addProductToCache(const QList<ProductPackaging> &packagings, const CountingCacheItem::Quantities &quantities,
        const std::optional<QString> &productBarcode, qint64 productId, const QString &productName);
    void updateProductQuantityInCache(const CountingCacheItem::Quantities &quantities, qint64 productId);
    void removeProductFromCache(qint64 productId);
    QList<ProductPackaging> getPackagingsForProduct(qint64 productId) const;

    // Saves the count on the server: the counting (created, or renamed), each line's base-unit
    // total (posted once: its new item id is kept on the line at once, so a save that failed
    // part-way updates it next time), the deletions, then the counting read back; the cache is
    // dropped. Works on the lines as they were when it started.
    QCoro::Task<SyncResult> syncCacheToApi();
    // Completes once the store holds every change of the cache made before the call.
    QCoro::Task<void> flushStore();

private:
    void _requireEditableCache(const QString &missingText) const;
    // Hands a copy of the cache to the store's worker; a failure is only logged.
    void _storeQuietly();
    // Removes the stored cache, after the writes asked before.
    void _removeStored();

    CountingService m_service;
    PackagingCacheService m_packagings;
    QList<Counting> m_countings;
    std::optional<Counting> m_currentCounting;
    std::optional<CountingCache> m_cache;
    bool m_isLoading = false;
    bool m_isSaving = false;
    std::optional<QString> m_error;
    LatestRequest m_listRequest;
    core::CoalescingWorker m_store { QStringLiteral("CountingProvider") };
};
