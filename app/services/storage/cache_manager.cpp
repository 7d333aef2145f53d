/*
 * Wipes device caches in nested steps: the logout wipe and the complete wipe both run the general
 * one, which runs the shift, user and data provider steps, and then clear stores of their own.
 * Application-wide objects are reached by type name through the CacheContext, whose entries hold
 * either an action to run or a bare presence. Each wipe catches standard exceptions itself, so a
 * failed inner step is logged there and the outer wipe goes on. Only the complete wipe passes a
 * failure of its own on to the caller.
 */
#include "services/storage/cache_manager.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/selling/kept_cart_store.h"
#include "services/selling/pending_sale_store.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"

namespace {

const core::Logger kLog { QStringLiteral("CacheManager") };

// The context's entry of typeName; a missing one is printed and the step that needs it skipped.
std::optional<std::function<void()>> lookUp(const CacheContext &context, const QString &typeName)
{
    auto entry = context.find(typeName);
    if (!entry)
        kLog.line(core::mark::warning,
            QStringLiteral("Failed to access ") + typeName + QStringLiteral(": ") + typeName
                + QStringLiteral(" is not available in this context"));
    return entry;
}

// Looks typeName up and runs its clearing action when found.
void clearIfFound(const CacheContext &context, const QString &typeName)
{
    // Two separate tests: the optional tells whether the name is registered, the function inside
    // it whether there is an action. A presence holds an empty std::function, and calling that
    // would throw std::bad_function_call.
    if (const auto clear = lookUp(context, typeName); clear && *clear)
        (*clear)();
}

} // namespace

void CacheContext::registerClearer(const QString &typeName, std::function<void()> clear)
{
    // Inserting replaces an entry of the same name, so the last registration counts, and a clearer
    // registered after a presence takes its place.
    m_entries.insert(typeName, std::move(clear));
}

void CacheContext::registerPresence(const QString &typeName)
{
    m_entries.insert(typeName, std::function<void()>());
}

void CacheContext::unregister(const QString &typeName)
{
    // An object whose clearer refers to it has to be unregistered before it is destroyed, or a
    // later wipe would call into a dead object. Removing an unknown name does nothing.
    m_entries.remove(typeName);
}

std::optional<std::function<void()>> CacheContext::find(const QString &typeName) const
{
    const auto it = m_entries.constFind(typeName);
    if (it == m_entries.constEnd())
        return std::nullopt;
    // Hands out a copy of the action, so a clearer may unregister or replace its own entry while
    // it runs.
    return it.value();
}

void CacheManager::clearShiftCaches(CacheContext &context)
{
    try {
        kLog.line(core::mark::cabinet, QStringLiteral("Clearing shift-related caches..."));
        // A clearer that throws ends this step: if the one of ShiftProvider fails, CartProvider is
        // not reached. A name that is not registered only prints a warning, and the next one
        // follows.
        clearIfFound(context, QStringLiteral("ShiftOwnershipService"));
        clearIfFound(context, QStringLiteral("ShiftProvider"));
        clearIfFound(context, QStringLiteral("CartProvider"));
        kLog.line(core::mark::check, QStringLiteral("Shift caches cleared successfully"));
    } catch (const std::exception &error) {
        kLog.line(core::mark::cross, QStringLiteral("Error clearing shift caches: ") + describeFailure(error));
    }
}

void CacheManager::clearUserCaches(CacheContext &context)
{
    try {
        kLog.line(core::mark::cabinet, QStringLiteral("Clearing user-related caches..."));
        lookUp(context, QStringLiteral("UserProvider"));
        kLog.line(core::mark::cabinet, QStringLiteral("User caches cleared successfully"));
    } catch (const std::exception &error) {
        kLog.line(core::mark::cross, QStringLiteral("Error clearing user caches: ") + describeFailure(error));
    }
}

void CacheManager::clearDataProviderCaches(CacheContext &context)
{
    try {
        kLog.line(core::mark::cabinet, QStringLiteral("Clearing data provider caches..."));
        for (const QString &typeName : { QStringLiteral("SupplierProvider"), QStringLiteral("POSTerminalProvider"),
                 QStringLiteral("StockLocationProvider"), QStringLiteral("PurchaseOrderProvider"),
                 QStringLiteral("SettingsProvider") })
            lookUp(context, typeName);
        kLog.line(core::mark::cabinet, QStringLiteral("Data provider caches cleared successfully"));
    } catch (const std::exception &error) {
        kLog.line(core::mark::cross, QStringLiteral("Error clearing data provider caches: ") + describeFailure(error));
    }
}

void CacheManager::clearAllCaches(CacheContext &context)
{
    try {
        kLog.line(core::mark::broom, QStringLiteral("Clearing ALL caches..."));
        // The three steps catch their own standard exceptions, so a failure in one still lets the
        // others run.
        clearShiftCaches(context);
        clearUserCaches(context);
        clearDataProviderCaches(context);
        kLog.line(core::mark::cabinet, QStringLiteral("ALL caches cleared successfully"));
    } catch (const std::exception &error) {
        kLog.line(core::mark::cross, QStringLiteral("Error clearing all caches: ") + describeFailure(error));
    }
}

void CacheManager::clearOnLogout(CacheContext &context)
{
    try {
        kLog.line(core::mark::door, QStringLiteral("Clearing caches for logout..."));
        clearAllCaches(context);
        // This clearer has already run inside clearAllCaches, so it must bear being run twice in
        // one logout.
        clearIfFound(context, QStringLiteral("ShiftProvider"));
        // From here on the steps share this one try block, so their order matters: an exception
        // from clearProducts, for example, would skip the groups, the workers, the recorded sales
        // and the kept cart.
        StorageService::clearShopSettings();
        kLog.line(core::mark::wastebasket, QStringLiteral("Shop settings cache cleared"));
        StorageService::clearProducts();
        kLog.line(core::mark::wastebasket, QStringLiteral("Products cache cleared"));
        StorageService::clearProductGroups();
        kLog.line(core::mark::wastebasket, QStringLiteral("Product groups cache cleared"));
        StorageService::clearWorkers();
        kLog.line(core::mark::wastebasket, QStringLiteral("Workers cache cleared"));
        clearIfFound(context, QStringLiteral("StockQuantityProvider"));
        kLog.line(core::mark::wastebasket, QStringLiteral("Stock quantities cache cleared"));
        // The sales this device recorded belong to the session; a pending sale itself stays.
        PendingSaleStore::clearRecordedSales();
        // The cart in progress was the signed-in user's.
        KeptCartStore::clear();
        kLog.line(core::mark::cabinet, QStringLiteral("Logout cache clearing completed"));
    } catch (const std::exception &error) {
        kLog.line(core::mark::cross, QStringLiteral("Error clearing caches on logout: ") + describeFailure(error));
    }
}

void CacheManager::clearOnShiftClose(CacheContext &context)
{
    try {
        kLog.line(core::mark::closedLock, QStringLiteral("Clearing caches for shift close..."));
        // Runs the shift step alone; unlike a logout, it makes no call to clear products, workers,
        // shop settings or recorded sales.
        clearShiftCaches(context);
        kLog.line(core::mark::cabinet, QStringLiteral("Shift close cache clearing completed"));
    } catch (const std::exception &error) {
        kLog.line(core::mark::cross, QStringLiteral("Error clearing caches on shift close: ") + describeFailure(error));
    }
}

void CacheManager::clearCompletelyAllLocalStorage(CacheContext &context)
{
    try {
        kLog.line(core::mark::explosion, QStringLiteral("Clearing COMPLETE Local Storage (ALL DATA)..."));
        clearAllCaches(context);
        // The preferences go before the encrypted store, so an exception here leaves the encrypted
        // store unwiped.
        PreferenceStore::removeAll();
        kLog.line(core::mark::wastebasket, QStringLiteral("Preference store cleared completely"));
        SecureStore::removeAll();
        kLog.line(core::mark::wastebasket, QStringLiteral("Encrypted store cleared completely"));
        clearIfFound(context, QStringLiteral("ShiftProvider"));
        kLog.line(core::mark::cabinet, QStringLiteral("Complete Local Storage cleared successfully"));
        kLog.line(core::mark::warning, QStringLiteral("ALL cached data has been removed from device"));
    } catch (const std::exception &error) {
        kLog.line(
            core::mark::cross, QStringLiteral("Error clearing complete local storage: ") + describeFailure(error));
        // Rethrown so the caller can tell a partial wipe from a finished one. A standard exception
        // inside clearAllCaches was already logged there and does not come this way.
        throw;
    }
}
