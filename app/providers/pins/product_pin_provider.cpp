/*
 * Keeps the board's positions in memory, sorted by id, and mirrors them in device storage. Each
 * operation calls begin(), gets its data from the device copy or the service, updates the list and
 * ends in finish(), so listeners hear of the start and of the end. After each await the alive
 * guard is checked before a member is touched, since this object may have gone meanwhile.
 */
#include "providers/pins/product_pin_provider.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"

#include <algorithm>

namespace {

const core::Logger kLog { QStringLiteral("ProductPinProvider") };
using Family = StorageService::Family;

// Must be called inside a catch block: the bare throw raises the current exception again to sort
// it by type, and without one the program would terminate. A validation failure gives its own
// message, everything else the general description.
QString failureMessage()
{
    try {
        throw;
    } catch (const ValidationException &e) {
        return e.errorMessage();
    } catch (...) {
        return describeCurrentFailure();
    }
}

} // namespace

ProductPinProvider::ProductPinProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QList<ProductPin> ProductPinProvider::filledPins() const
{
    QList<ProductPin> filled;
    for (const ProductPin &pin : m_pins) {
        if (pin.productId)
            filled.append(pin);
    }
    return filled;
}

int ProductPinProvider::filledPinsCount() const
{
    return int(std::count_if(m_pins.begin(), m_pins.end(), [](const ProductPin &pin) { return pin.productId; }));
}

void ProductPinProvider::begin()
{
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
}

bool ProductPinProvider::finish(std::optional<QString> error)
{
    if (error)
        kLog.failure(*error);
    m_error = std::move(error);
    m_isLoading = false;
    notifyListeners();
    // The result is read from the member because the parameter has been moved from by now.
    return !m_error;
}

void ProductPinProvider::sortPins()
{
    std::sort(m_pins.begin(), m_pins.end(), [](const ProductPin &a, const ProductPin &b) { return a.id < b.id; });
}

// Neither failure leaves this method. An exception from here would reach the caller's catch block
// and report a change the server had already taken as failed.
void ProductPinProvider::saveAfterChange(const QString &line)
{
    try {
        StorageService::saveList(Family::ProductPins, m_pins);
        kLog.given(line);
    } catch (...) {
        kLog.failure(QStringLiteral("Failed to update product pins cache: ") + describeCurrentFailure());
        try {
            StorageService::clearProductPins();
        } catch (...) {
            kLog.failure(QStringLiteral("Failed to clear product pins cache: ") + describeCurrentFailure());
        }
    }
}

QCoro::Task<void> ProductPinProvider::loadPins()
{
    auto alive = core::aliveGuard(this);
    begin();
    try {
        QList<ProductPin> cached;
        // An expired copy leaves the list empty, and so does a copy with no entries; both go on to
        // the server.
        if (!StorageService::isProductPinsCacheExpired())
            cached = StorageService::loadList<ProductPin>(Family::ProductPins);
        if (!cached.isEmpty()) {
            m_pins = cached;
            sortPins();
            kLog.given(QStringLiteral("📦 Loaded %1 product pins from cache").arg(m_pins.size()));
            finish(std::nullopt);
            co_return;
        }
        QList<ProductPin> pins = co_await m_service.getProductPins();
        if (!alive)
            co_return;
        m_pins = pins;
        sortPins();
        StorageService::saveList(Family::ProductPins, m_pins);
        kLog.given(QStringLiteral("💾 Product pins cached successfully"));
        finish(std::nullopt);
    } catch (...) {
        if (!alive)
            co_return;
        // The old positions are dropped along with the failure, so the list never shows earlier
        // data beside an error.
        m_pins.clear();
        finish(describeCurrentFailure());
    }
}

QCoro::Task<bool> ProductPinProvider::createOrUpdatePin(qint64 pinId, qint64 productId, qint64 type)
{
    auto alive = core::aliveGuard(this);
    begin();
    try {
        const ProductPin pin = co_await m_service.createOrUpdatePin(pinId, productId, type);
        if (!alive)
            co_return false;
        // The entry is looked up after the await, because another load or change may have altered
        // the list meanwhile and an earlier iterator would be stale.
        const auto found
            = std::find_if(m_pins.begin(), m_pins.end(), [pinId](const ProductPin &p) { return p.id == pinId; });
        if (found == m_pins.end()) {
            // Only an appended entry can break the id order; a replaced one keeps its place, so
            // that branch does not sort.
            m_pins.append(pin);
            sortPins();
        } else {
            *found = pin;
        }
        saveAfterChange(QStringLiteral("💾 Product pins cache updated after pin change"));
        co_return finish(std::nullopt);
    } catch (...) {
        if (!alive)
            co_return false;
        co_return finish(failureMessage());
    }
}

QCoro::Task<bool> ProductPinProvider::deletePin(qint64 pinId)
{
    auto alive = core::aliveGuard(this);
    begin();
    try {
        co_await m_service.deletePin(pinId);
        if (!alive)
            co_return false;
        // The position stays in the list and only loses its item, so the board keeps its size. An
        // id that is not in the list changes nothing.
        for (ProductPin &pin : m_pins) {
            if (pin.id == pinId)
                pin = pin.clearProduct();
        }
        saveAfterChange(QStringLiteral("💾 Product pins cache updated after pin deletion"));
        co_return finish(std::nullopt);
    } catch (...) {
        if (!alive)
            co_return false;
        co_return finish(failureMessage());
    }
}
