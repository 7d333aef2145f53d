/*
 * Serves price lists from the local cache or the server, and lets the cache follow the changes the
 * server accepts. loadPricelists fills the held list and notifies; the stateless methods hand
 * their result to the caller and leave m_pricelists alone, so after a change the held list stays
 * old until loadPricelists runs again. Writes go to the server first and then through
 * _updateCache, which edits an existing cache or drops it.
 */
#include "providers/pricelists/pricelist_provider.h"

#include "core/coro.h"
#include "providers/products/product_form_rules.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"

namespace {

const core::Logger kLog { QStringLiteral("PricelistProvider") };

} // namespace

PricelistProvider::PricelistProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

void PricelistProvider::_setLoading(bool loading)
{
    m_isLoading = loading;
    notifyListeners();
}

// The text goes to the log alone; listeners get a signal without a message. loadPricelists calls
// this while m_isLoading is still true and clears the flag right after.
void PricelistProvider::_setError(const QString &message)
{
    kLog.failure(message);
    notifyListeners();
}

QCoro::Task<QList<Pricelist>> PricelistProvider::productFormPricelists()
{
    QList<Pricelist> lists;
    // Two nested handlers: a failed cache read ends with no lists, while a failed fetch falls back
    // to the lists already read.
    try {
        lists = StorageService::loadList<Pricelist>(StorageService::Family::Pricelists);
        if (productform::pricelistsNeedFetch(lists.isEmpty(), StorageService::getPricelistsCacheAge())) {
            try {
                // This method is static and has no m_service, so it uses its own service, which
                // lives in the coroutine until the answer is in.
                const PricelistService service;
                QList<Pricelist> fetched = co_await service.getPricelists(true);
                // The request asked for inactive lists too; they are dropped before saving so that
                // the new cache starts with active lists only.
                fetched.removeIf([](const Pricelist &list) { return !list.isActive; });
                StorageService::saveList(StorageService::Family::Pricelists, fetched);
                // Assigned last, so a throw from the fetch or the save leaves the cached lists in
                // place.
                lists = fetched;
            } catch (...) {
                // The cached lists stay.
            }
        }
    } catch (...) {
        lists.clear(); // unreadable cache: no price section
    }
    // Needed for lists that came from the cache: _updateCache writes a switched-off list back with
    // isActive false. If list 7 was just switched off, it is still cached and is removed here.
    lists.removeIf([](const Pricelist &list) { return !list.isActive; });
    co_return lists;
}

QCoro::Task<void> PricelistProvider::loadPricelists()
{
    // Taken before the first wait, since the holder can be destroyed while the request runs.
    auto alive = core::aliveGuard(this);
    _setLoading(true);
    try {
        QList<Pricelist> lists;
        if (auto cached = PricelistService::cachedPricelists(false)) {
            kLog.given(QStringLiteral("📦 Loading pricelists from cache..."));
            lists = *cached;
        } else {
            kLog.given(QStringLiteral("🌐 Loading pricelists from API..."));
            lists = co_await m_service.getPricelists(false);
            // From here on members may be touched only if the holder still exists; when it is
            // gone, the answer is dropped unsaved.
            if (!alive)
                co_return;
            // Saving comes before m_pricelists is set, so a throw here leads to the handler below
            // and the held lists stay as they were.
            StorageService::saveList(StorageService::Family::Pricelists, lists);
        }
        m_pricelists = lists;
    } catch (...) {
        // The failure may itself arrive after the holder is gone, and _setError would then notify
        // through a dead object.
        if (!alive)
            co_return;
        _setError(QStringLiteral("ไม่สามารถดึงรายการ pricelist ได้: ") + describeCurrentFailure());
    }
    // Reached after success and failure alike, so the loading flag does not stay set.
    _setLoading(false);
}

QCoro::Task<QList<Pricelist>> PricelistProvider::getPricelistsStateless(bool includeInactive)
{
    // With includeInactive the service always asks the server: a list switched off earlier may
    // be missing from the cache.
    if (!includeInactive) {
        if (auto cached = PricelistService::cachedPricelists(false)) {
            kLog.given(QStringLiteral("📦 Loading pricelists from cache (stateless)..."));
            co_return *cached;
        }
    }
    kLog.given(QStringLiteral("🌐 Loading pricelists from API (stateless)..."));
    // The answer goes straight to the caller; this method does not save it as the cache.
    co_return co_await m_service.getPricelists(includeInactive);
}

QCoro::Task<Pricelist> PricelistProvider::getPricelistStateless(qint64 id)
{
    co_return co_await m_service.getPricelist(id);
}

void PricelistProvider::_updateCache(Change change, const Pricelist &answer, qint64 id, const QString &what)
{
    try {
        // Without a cache there is nothing to follow. Starting one with just the changed list
        // would make later readers take that single list for the whole set.
        if (!StorageService::hasPricelistsCache())
            return;
        QList<Pricelist> cached = StorageService::loadList<Pricelist>(StorageService::Family::Pricelists);
        switch (change) {
        case Change::Create:
            cached.append(answer);
            break;
        case Change::Replace: {
            const auto found
                = std::find_if(cached.begin(), cached.end(), [id](const Pricelist &list) { return list.id == id; });
            if (found == cached.end())
                return;
            *found = answer;
            break;
        }
        // `answer` is not used here; the delete passes an empty Pricelist. Cached ids 3, 7 and 9
        // with id 7 become 3 and 9.
        case Change::Remove:
            cached.removeIf([id](const Pricelist &list) { return list.id == id; });
            break;
        }
        StorageService::saveList(StorageService::Family::Pricelists, cached);
        kLog.given(QStringLiteral("💾 Updated pricelists cache after ") + what);
    } catch (...) {
        // The server has the change; a cache that could not follow it is dropped so the next
        // reader asks the server instead of seeing the old lists.
        kLog.failure(QStringLiteral("Failed to update pricelists cache after ") + what + QStringLiteral(": ")
            + describeCurrentFailure());
        // Dropping the cache can fail too. That is logged and swallowed, because a throw would
        // make a change the server has taken look failed to the caller.
        try {
            StorageService::clearPricelists();
        } catch (...) {
            kLog.failure(QStringLiteral("Failed to clear pricelists cache: ") + describeCurrentFailure());
        }
    }
}

QCoro::Task<Pricelist> PricelistProvider::createPricelistStateless(Pricelist pricelist)
{
    // If the server call throws, the exception leaves before _updateCache runs, so a refused
    // change does not reach the cache. Update, toggle and delete below keep the same order.
    Pricelist created = co_await m_service.createPricelist(std::move(pricelist));
    _updateCache(Change::Create, created, created.id, QStringLiteral("create"));
    co_return created;
}

QCoro::Task<Pricelist> PricelistProvider::updatePricelistStateless(qint64 id, Pricelist pricelist)
{
    // The server's record, not the one sent, goes into the cache and back to the caller.
    Pricelist updated = co_await m_service.updatePricelist(id, std::move(pricelist));
    _updateCache(Change::Replace, updated, id, QStringLiteral("update"));
    co_return updated;
}

QCoro::Task<Pricelist> PricelistProvider::togglePricelistStatusStateless(qint64 id, bool isActive)
{
    Pricelist updated = co_await m_service.togglePricelistStatus(id, isActive);
    _updateCache(Change::Replace, updated, id, QStringLiteral("toggle status"));
    co_return updated;
}

QCoro::Task<void> PricelistProvider::deletePricelistStateless(qint64 id)
{
    co_await m_service.deletePricelist(id);
    _updateCache(Change::Remove, Pricelist(), id, QStringLiteral("delete"));
}
