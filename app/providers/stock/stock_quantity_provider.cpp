/*
 * Holds the quantities in memory and mirrors them in the secure store. Fills and sales change the
 * map at once, then post its whole text to m_store, which also runs the deletes. Reading the
 * stored copy back runs aside, and two pieces of state reconcile it with what happened meanwhile:
 * m_replacements tells whether the map was replaced, and m_lateSales holds the deductions to
 * repeat on the copy. Listeners are told after the map has changed.
 */
#include "providers/stock/stock_quantity_provider.h"

#include "core/aside.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "core/release_aside.h"
#include "services/api/api_exceptions.h"
#include "services/storage/cache_age.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"

#include <QJsonDocument>

namespace {

const core::Logger kLog { QStringLiteral("StockQuantityProvider") };
const QString &key()
{
    return StorageService::Keys::stockQuantities;
}

// The stored copy read into a map, or why it cannot be used; `stale` when it is too old.
struct StoredStock
{
    std::optional<StockQuantityMap> quantities; // none when nothing is stored
    bool stale = false;
};

// Runs on a worker, so it works on its own map and touches no member of the provider. It gives an
// empty result when nothing is stored, sets `stale` for an old copy and throws for one it cannot
// read.
StoredStock readStoredStock()
{
    StoredStock out;
    const std::optional<QString> stored = SecureStore::read(key());
    if (!stored)
        return out;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
    if (!doc.isObject())
        throw core::JsonError(QStringLiteral("the stored stock quantities are no JSON object"));
    const core::JsonReader reader(doc.object(), QStringLiteral("stock_quantities"));
    // A time that is missing or no number goes on as nullopt, and CacheAge::isStale decides about
    // it.
    const QJsonValue stamp = doc.object().value(u"timestamp");
    const std::optional<qint64> saved = stamp.isDouble() ? core::JsonReader::toInteger(stamp) : std::nullopt;
    // Age is judged before the entries are read, so an old copy costs no filling of the map.
    if (CacheAge::isStale(CacheCopy::StockQuantities, saved)) {
        out.stale = true;
        return out;
    }
    const std::optional<QJsonObject> data = reader.maybeObject(QStringLiteral("data"));
    if (!data)
        return out;
    StockQuantityMap loaded;
    loaded.reserve(data->size());
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
        bool ok = false;
        const qint64 id = it.key().toLongLong(&ok);
        // One bad entry refuses the whole copy: a map with holes would pass for complete, and its
        // products would look unknown.
        if (!ok || !it.value().isDouble())
            throw core::JsonError(QStringLiteral("a stored stock entry is unreadable: ") + it.key());
        loaded.insert(id, it.value().toDouble());
    }
    loaded.toJson(0); // encoded here, so the first save after a sale only joins the pieces
    out.quantities = std::move(loaded);
    return out;
}

} // namespace

StockQuantityProvider::StockQuantityProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

StockQuantityProvider::~StockQuantityProvider()
{
    // The last save asked is written before the holder goes (the program's close).
    m_store.waitForDone();
}

QCoro::Task<void> StockQuantityProvider::flushStore()
{
    co_await m_store.flush();
}

void StockQuantityProvider::loadStockQuantities(const QList<QJsonObject> &records)
{
    StockQuantityFill fill;
    for (const QJsonObject &record : records)
        fill.add(record);
    loadStockQuantities(std::move(fill));
}

// Listeners hear twice: first that the old error is gone, then the outcome.
void StockQuantityProvider::loadStockQuantities(StockQuantityFill fill)
{
    m_error.reset();
    notifyListeners();
    // A loadFromStorage still waiting for its copy sees the changed count and drops that copy.
    ++m_replacements;
    // The fill's map is swapped in only when every record read: a failed fill never replaces (or
    // saves over) the figures already held.
    if (fill.failure()) {
        m_error = QStringLiteral("Failed to load stock quantities: ") + *fill.failure();
        kLog.given(QStringLiteral("❌ StockQuantityProvider: ") + *m_error);
    } else {
        m_quantities = fill.takeQuantities();
        _saveToStorage();
        kLog.named(QStringLiteral("Loaded %1 stock quantities").arg(m_quantities.size()));
    }
    notifyListeners();
}

std::optional<double> StockQuantityProvider::getStockQuantity(qint64 productId) const
{
    return m_quantities.value(productId);
}

// While the stored copy is being read the sale is noted even when the id is unknown here, because
// the copy may know it. The caller then still gets none, and the quantity is lowered when the copy
// lands.
std::optional<double> StockQuantityProvider::lower(qint64 productId, double quantity)
{
    if (m_reading)
        m_lateSales.append({ productId, quantity });
    return m_quantities.lower(productId, quantity);
}

// Leaves early for an unknown product, so neither a save nor a notification follows when nothing
// was lowered.
std::optional<double> StockQuantityProvider::deductStock(qint64 productId, double quantity)
{
    try {
        const std::optional<double> left = lower(productId, quantity);
        if (!left)
            return std::nullopt;
        _saveToStorage();
        notifyListeners();
        return left;
    } catch (...) {
        kLog.given(QStringLiteral("❌ Error deducting stock: ") + describeCurrentFailure());
        return std::nullopt;
    }
}

// Entries are lowered one after another, so a product listed twice is lowered twice and can warn
// twice: from 2 in stock, two entries of 1 leave 1 and then 0, and the second warns.
QList<QJsonObject> StockQuantityProvider::deductMultipleStocks(const QList<QJsonObject> &entries)
{
    QList<QJsonObject> warnings;
    bool changed = false;
    try {
        for (const QJsonObject &entry : entries) {
            const core::JsonReader reader(entry, QStringLiteral("stock deduction"));
            const std::optional<qint64> id = reader.maybeInt(QStringLiteral("productId"));
            const std::optional<double> quantity = reader.maybeDouble(QStringLiteral("quantity"));
            // An entry without an id or a quantity is passed over, and the rest of the sale goes
            // on.
            if (!id || !quantity)
                continue;
            const std::optional<double> left = lower(*id, *quantity);
            if (!left)
                continue;
            changed = true;
            // Selling 3 from a stock of 2 leaves -1 and warns; selling 7 leaves -5, below the
            // floor, and gives no warning.
            if (*left >= kWarningFloor && *left <= 0.0) {
                warnings.append(QJsonObject { { QStringLiteral("productId"), *id },
                    { QStringLiteral("productName"),
                        reader.maybeString(QStringLiteral("productName")).value_or(QStringLiteral("Unknown Product")) },
                    { QStringLiteral("remainingStock"), *left } });
            }
        }
    } catch (...) {
        kLog.given(QStringLiteral("❌ Error deducting multiple stocks: ") + describeCurrentFailure());
    }
    if (changed) {
        // One write for the whole sale: the deductions already made are kept even when a later
        // entry failed.
        _saveToStorage();
        notifyListeners();
    }
    return warnings;
}

void StockQuantityProvider::_saveToStorage()
{
    // The text is joined here (only the pieces a sale changed are encoded again) and shared with
    // the worker, which encrypts and writes it.
    const QByteArray text = m_quantities.toJson(core::Clock::nowMsecsSinceEpoch());
    // The job holds `text` by value, so later sales can change the map while it is written. Each
    // text is the whole map, so a waiting save that a newer one replaces loses nothing.
    m_store.post([text] {
        try {
            SecureStore::writeUtf8(key(), text);
        } catch (...) {
            kLog.given(QStringLiteral("❌ Error saving stock quantities: ") + describeCurrentFailure());
        }
    });
}

QCoro::Task<void> StockQuantityProvider::loadFromStorage()
{
    if (m_readAsked)
        co_return;
    // Set before the first suspension, so a second call made while the copy is still being read
    // returns as well.
    m_readAsked = true;
    auto alive = core::aliveGuard(this);
    // Taken before the read starts; a different count afterwards means a fill or clearCache ran in
    // between.
    const quint64 replacements = m_replacements;
    m_reading = true;
    m_lateSales.clear();
    QFuture<core::Aside<StoredStock>> reading = core::runAside([] { return readStoredStock(); });
    core::Aside<StoredStock> read = co_await reading;
    if (!alive)
        co_return;
    // Lowered before any of the exits below, or later sales would go on being noted with no read
    // left to take them.
    m_reading = false;
    const QList<std::pair<qint64, double>> lateSales = std::exchange(m_lateSales, {});
    if (m_replacements != replacements) {
        core::releaseAside(std::move(read));
        co_return; // a fill or a wipe came meanwhile: the map is newer than the copy
    }
    try {
        StoredStock stored = read.take();
        if (stored.stale) {
            kLog.named(QStringLiteral("Stored stock quantities are older than 24 hours, clearing"));
            clearCache();
            co_return;
        }
        // Nothing usable was stored: the map stays as it is and nothing is deleted.
        if (!stored.quantities)
            co_return;
        // The replaced map is handed over to be freed aside.
        core::releaseAside(std::exchange(m_quantities, std::move(*stored.quantities)));
        // The copy was saved before these sales: a stored 10 with 2 sold during the read becomes
        // 8. They go straight to the map, so they are not noted again.
        for (const auto &[id, quantity] : lateSales)
            m_quantities.lower(id, quantity);
        // Without late sales the map equals the stored copy, and there is nothing new to write.
        if (!lateSales.isEmpty())
            _saveToStorage();
        kLog.named(QStringLiteral("Loaded %1 stock quantities from storage").arg(m_quantities.size()));
        notifyListeners();
    } catch (...) {
        kLog.given(QStringLiteral("❌ Error loading stock quantities: ") + describeCurrentFailure());
        clearCache();
    }
}

// The raised count makes a running read drop its copy, which would otherwise bring the wiped
// figures back. The delete goes through the same worker as the saves, so an earlier save cannot
// write the copy again after it.
void StockQuantityProvider::clearCache()
{
    ++m_replacements;
    core::releaseAside(std::exchange(m_quantities, StockQuantityMap()));
    m_store.post([] {
        try {
            SecureStore::remove(key());
        } catch (...) {
            kLog.given(QStringLiteral("❌ Error removing stock quantities: ") + describeCurrentFailure());
        }
    });
    notifyListeners();
}
