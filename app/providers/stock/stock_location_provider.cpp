/*
 * Keeps the list of stock locations and decides whether the device copy or the server fills it.
 * Create, update and delete go to the service first and then through refreshAfterChange(), which
 * ends in loadStockLocations(). The paged and active-only queries pass straight through and leave
 * the shared list untouched.
 */
#include "providers/stock/stock_location_provider.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"

namespace {

const core::Logger kLog { QStringLiteral("StockLocationProvider") };
using Family = StorageService::Family;

} // namespace

StockLocationProvider::StockLocationProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

void StockLocationProvider::setLoading(bool loading)
{
    m_isLoading = loading;
    notifyListeners();
}

QCoro::Task<void> StockLocationProvider::loadStockLocations()
{
    auto alive = core::aliveGuard(this);
    setLoading(true);
    try {
        // A fresh copy ends the load without any wait. An empty one falls through to the server,
        // so an empty result is asked for again on the next load.
        if (!StorageService::isStockLocationsCacheExpired()) {
            const QList<StockLocation> cached = StorageService::loadList<StockLocation>(Family::StockLocations);
            if (!cached.isEmpty()) {
                m_stockLocations = cached;
                kLog.given(QStringLiteral("📦 Loaded %1 stock locations from cache").arg(cached.size()));
                setLoading(false);
                co_return;
            }
        }
        const QList<StockLocation> locations = co_await m_service.getAllStockLocations();
        if (!alive)
            co_return;
        m_stockLocations = locations;
        kLog.given(QStringLiteral("🌐 Loaded %1 stock locations from API").arg(locations.size()));
        // Has its own handler because the outer one would take a failed save for a failed load and
        // could put an older copy over the list just received.
        try {
            StorageService::saveList(Family::StockLocations, locations);
        } catch (...) {
            // The list is the server's own; only the device copy is missing.
            kLog.failure(QStringLiteral("Failed to save stock locations cache: ") + describeCurrentFailure());
        }
    } catch (...) {
        if (!alive)
            co_return;
        kLog.failure(QStringLiteral("Failed to load stock locations: ") + describeCurrentFailure());
        // Age is not checked here: with the server failing, an expired copy is better than none.
        const QList<StockLocation> fallback = StorageService::loadList<StockLocation>(Family::StockLocations);
        if (!fallback.isEmpty()) {
            m_stockLocations = fallback;
            kLog.warning(QStringLiteral("Using cached stock locations (%1) as fallback").arg(fallback.size()));
        }
    }
    setLoading(false);
}

// The reason for a none goes only to the log; the caller can't tell a missing default from a
// failed request.
QCoro::Task<std::optional<StockLocation>> StockLocationProvider::getDefaultStockLocation()
{
    try {
        co_return co_await m_service.getDefaultStockLocation();
    } catch (...) {
        kLog.warning(QStringLiteral("No default stock location: ") + describeCurrentFailure());
    }
    co_return std::nullopt;
}

QCoro::Task<QList<StockLocation>> StockLocationProvider::getAllStockLocations()
{
    co_return co_await m_service.getAllStockLocations(true);
}

QCoro::Task<PaginationResponse<StockLocation>> StockLocationProvider::getStockLocations(
    std::optional<bool> isActive, int perPage, int page, std::optional<QString> search)
{
    co_return co_await m_service.getStockLocations(isActive, perPage, page, std::move(search));
}

// The copy has to go before the load, which would otherwise serve it: one saved an hour ago still
// counts as fresh and lacks the change. Once it is gone, a failed reload has no fallback and the
// list stays as it was.
QCoro::Task<void> StockLocationProvider::refreshAfterChange()
{
    try {
        StorageService::clearStockLocations();
    } catch (...) {
        kLog.failure(QStringLiteral("Failed to clear stock locations cache: ") + describeCurrentFailure());
    }
    co_await loadStockLocations();
}

QCoro::Task<StockLocation> StockLocationProvider::createStockLocation(StockLocation location)
{
    auto alive = core::aliveGuard(this);
    StockLocation created = co_await m_service.createStockLocation(std::move(location));
    // If the provider was destroyed meanwhile, the reload is skipped but the caller still gets the
    // server's record. A service failure leaves the function before this point, so the copy
    // survives it.
    if (alive)
        co_await refreshAfterChange();
    co_return created;
}

QCoro::Task<StockLocation> StockLocationProvider::updateStockLocation(qint64 id, StockLocation location)
{
    auto alive = core::aliveGuard(this);
    StockLocation updated = co_await m_service.updateStockLocation(id, std::move(location));
    if (alive)
        co_await refreshAfterChange();
    co_return updated;
}

QCoro::Task<void> StockLocationProvider::deleteStockLocation(qint64 id)
{
    auto alive = core::aliveGuard(this);
    // A refusal is thrown from here to the caller, with the copy and the list unchanged.
    co_await m_service.deleteStockLocation(id);
    if (alive)
        co_await refreshAfterChange();
}
