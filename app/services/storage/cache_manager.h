#pragma once
// The wipes of what the device holds at a logout, at the close of a shift and on the complete
// wipe of the local-mode console. Stateless; the application-wide holders the wipes reach are
// found through a CacheContext, the stores through StorageService and the stores directly.
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

// The application-wide objects a wipe may reach, by type name, filled by the application root.
// An entry is either the object's clearing action or, for objects a wipe only looks up, a bare
// presence. Names the wipes ask for: "ShiftOwnershipService", "ShiftProvider", "CartProvider",
// "StockQuantityProvider" (clearers); "UserProvider", "SupplierProvider", "POSTerminalProvider",
// "StockLocationProvider", "PurchaseOrderProvider", "SettingsProvider" (presence).
class CacheContext final
{
public:
    void registerClearer(const QString &typeName, std::function<void()> clear);
    void registerPresence(const QString &typeName);
    void unregister(const QString &typeName);

    bool contains(const QString &typeName) const { return m_entries.contains(typeName); }
    // The entry of typeName (an empty action for a presence); none when it is not registered.
    std::optional<std::function<void()>> find(const QString &typeName) const;

private:
    QHash<QString, std::function<void()>> m_entries;
};

class CacheManager final
{
public:
    CacheManager() = delete;

    // Never fail: a failure is printed and goes no further.
    static void clearOnLogout(CacheContext &context);
    static void clearOnShiftClose(CacheContext &context);
    static void clearAllCaches(CacheContext &context);
    static void clearShiftCaches(CacheContext &context);
    static void clearUserCaches(CacheContext &context);
    static void clearDataProviderCaches(CacheContext &context);

    // Leaves the device as after installation; rethrows a store failure (what was cleared before
    // it stays cleared).
    static void clearCompletelyAllLocalStorage(CacheContext &context);
};
