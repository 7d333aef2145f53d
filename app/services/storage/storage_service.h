#pragma once
// The facade through which the device's cached lists and device-owned values are kept in the two
// local stores (PreferenceStore, SecureStore): the key names, which store holds each, the
// timestamps and the 24-hour staleness rule. Stateless; every operation opens the store, does its
// work and returns. Loads and queries print their failures and answer a safe default; saves and
// clears of lists print and rethrow (StoreError, core::JsonError).
#include "services/storage/store_keys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class ShopSettings;

class StorageService final
{
public:
    StorageService() = delete;

    // Every key the application keeps in either store (services/storage/store_keys.h).
    using Keys = StoreKeys;

    // The cached-list families.
    enum class Family {
        Products,
        ProductGroups,
        ProductPins,
        Workers,
        StockLocations,
        Pricelists,
        PaymentMethods,
        ShopSettings,
        Categories,
        Promotions,
        HeldBills,
    };

    // What one family is: its key, the noun of its console lines, its timestamp key (empty: none)
    // and the store that holds the list.
    struct FamilyInfo
    {
        QString key;
        QString noun;
        QString timestampKey;
        bool stalenessTested = false; // its owners ask isCacheExpired
        bool encrypted = false; // the list lives in the encrypted store
        QString expiryFailure; // the operation named when the staleness check fails
    };
    static const FamilyInfo &info(Family family);

    // Called for each element of a list being loaded, in order; throwing refuses the whole list.
    // The element is already known to be a JSON object.
    using ElementCheck = std::function<void(const QJsonObject &)>;

    // ---- The operations of every family ----
    // Writes the list (then, with a timestamp key, the current time); prints and rethrows.
    static void saveList(Family family, const QJsonArray &records);
    // The stored list; empty when absent, empty text, or unreadable (one bad element empties it).
    static QJsonArray loadListJson(Family family, const ElementCheck &check = {});
    // The stored text of a list family as it is, so a holder can keep what it decoded while the
    // text stays the same; none when absent or unreadable (printed), and always for the products.
    static std::optional<QString> loadListText(Family family);
    // Removes the list and its timestamp; prints and rethrows.
    static void clearList(Family family);
    // True when the key exists, whatever it holds; false on failure.
    static bool hasCache(Family family);
    static std::optional<QDateTime> getTimestamp(Family family); // local time; none when absent
    // Stale when the timestamp is missing or unreadable, or more than 23 whole hours have passed.
    static bool isCacheExpired(Family family);
    static std::optional<std::chrono::milliseconds> getCacheAge(Family family);

    // Records with fromJson(QJsonObject) and toJson() through the family operations.
    template <class T> static void saveList(Family family, const QList<T> &records);
    template <class T> static QList<T> loadList(Family family);

    // ---- Products (JSON level; the product subsystem wraps these with its record) ----
    static void saveProducts(const QJsonArray &products) { saveList(Family::Products, products); }
    // The same of rows already in the cache form (their JSON texts), with their products' ids.
    static void saveProductRows(const QList<QByteArray> &rows, const QList<qint64> &ids);
    static QJsonArray loadProductsJson(const ElementCheck &check = {}) { return loadListJson(Family::Products, check); }
    static bool isProductsCacheExpired() { return isCacheExpired(Family::Products); }
    static std::optional<QDateTime> getProductsTimestamp() { return getTimestamp(Family::Products); }
    static void clearProducts() { clearList(Family::Products); }
    // Replaces the cached product of the same "id" or appends it: one row written and a new
    // timestamp (the product cache is ProductCacheStore's rows, not one text). An absent cache is
    // cleared instead, so no one-product catalogue passes for a fresh cache; `check` vets the
    // product. Prints and rethrows.
    static void updateProductInStorage(const QJsonObject &product, const ElementCheck &check = {});
    // Removes every cached product with that id (their rows) and renews the timestamp; an absent
    // cache is cleared. Prints and rethrows.
    static void removeProductFromStorage(qint64 productId, const ElementCheck &check = {});

    // ---- Shop settings (encrypted store; timestamp in the preference store) ----
    static void saveShopSettings(const QList<ShopSettings> &settings);
    static QList<ShopSettings> loadShopSettings();
    static bool isShopSettingsCacheExpired() { return isCacheExpired(Family::ShopSettings); }
    static std::optional<QDateTime> getShopSettingsTimestamp() { return getTimestamp(Family::ShopSettings); }
    static void clearShopSettings() { clearList(Family::ShopSettings); }

    // ---- The other families' record-free operations ----
    static void clearProductGroups() { clearList(Family::ProductGroups); }
    static bool isProductPinsCacheExpired() { return isCacheExpired(Family::ProductPins); }
    static std::optional<QDateTime> getProductPinsTimestamp() { return getTimestamp(Family::ProductPins); }
    static void clearProductPins() { clearList(Family::ProductPins); }
    static void clearWorkers() { clearList(Family::Workers); }
    static bool isStockLocationsCacheExpired() { return isCacheExpired(Family::StockLocations); }
    static std::optional<QDateTime> getStockLocationsTimestamp() { return getTimestamp(Family::StockLocations); }
    static void clearStockLocations() { clearList(Family::StockLocations); }
    static bool hasPricelistsCache() { return hasCache(Family::Pricelists); }
    static std::optional<std::chrono::milliseconds> getPricelistsCacheAge() { return getCacheAge(Family::Pricelists); }
    static void clearPricelists() { clearList(Family::Pricelists); }
    static bool isPaymentMethodsCacheExpired() { return isCacheExpired(Family::PaymentMethods); }
    static std::optional<QDateTime> getPaymentMethodsTimestamp() { return getTimestamp(Family::PaymentMethods); }
    static bool hasCategoriesCache() { return hasCache(Family::Categories); }
    static void clearCategories() { clearList(Family::Categories); }
    static bool hasPromotionsCache() { return hasCache(Family::Promotions); }
    static void clearPromotions() { clearList(Family::Promotions); }

    // ---- Held bills' counter ----
    static int loadNextHoldNumber(); // 1 when absent or on failure
    static void saveNextHoldNumber(int number); // failures printed only

    // ---- Package usage parked until the sale completes ----
    static void savePackageUsageTemp(const QJsonObject &usage); // prints and rethrows
    static std::optional<QJsonObject> loadPackageUsageTemp(); // none when absent, empty or unreadable
    static void clearPackageUsageTemp(); // prints and rethrows
    // Usage records of recorded sales whose post failed, kept until a later sale sends them.
    static void saveUnsentPackageUsage(const QJsonArray &records); // empty: removed; prints and rethrows
    static QJsonArray loadUnsentPackageUsage(); // empty when absent or unreadable (printed)

    // ---- Label printer settings: the JSON text of one record ----
    static void saveLabelPrinterSettingsJson(const QString &json); // prints and rethrows
    // The stored text, after build (may throw: printed, none) accepted it; none when absent/empty.
    static std::optional<QString> loadLabelPrinterSettingsJson(const std::function<void(const QString &)> &build = {});
    // Records with toJsonString() and static fromJsonString(QString).
    template <class T> static void saveLabelPrinterSettings(const T &settings)
    {
        saveLabelPrinterSettingsJson(settings.toJsonString());
    }
    template <class T> static std::optional<T> loadLabelPrinterSettings();

    // ---- Shift access of this terminal (failures printed only) ----
    struct ShiftAccessInfo
    {
        bool successAccessShift = false; // "success_access_shift"
        std::optional<qint64> shiftId; // "shift_id"
    };
    static void saveShiftAccessGranted(qint64 shiftId);
    static void clearShiftAccessCache();
    static ShiftAccessInfo getShiftAccessInfo();

    // ---- Logo cache (failures printed only) ----
    static void saveLogoCache(const QString &logoUrl);
    static std::optional<QString> getLogoCache(); // none when stale, absent or empty
    static bool isLogoCacheExpired();
    static std::optional<QDateTime> getLogoTimestamp();
    static void clearLogoCache();

    // ---- Shop directory entry (encrypted store) ----
    // Writes both trimmed; on a failure removes whatever was written and rethrows the failure.
    static void saveShopInfo(const QString &shopName, const QString &serverIp);
    static void clearShopInfo(); // prints and rethrows
    static std::optional<QString> getShopName();
    // Trimmed; none for "localhost" and "127.0.0.1", which can never be a shop server here.
    static std::optional<QString> getShopServerIp();

    // ---- Staff password (encrypted store), valid for 90 minutes from the save ----
    static void saveStaffPassword(const QString &password); // prints and rethrows
    static constexpr qint64 kStaffPasswordLifetimeSecs = 5400;
};

template <class T> void StorageService::saveList(Family family, const QList<T> &records)
{
    QJsonArray array;
    for (const T &record : records)
        array.append(record.toJson());
    saveList(family, array);
}

template <class T> QList<T> StorageService::loadList(Family family)
{
    QList<T> records;
    const QJsonArray elements
        = loadListJson(family, [&records](const QJsonObject &element) { records.append(T::fromJson(element)); });
    if (records.size() != elements.size())
        records.clear(); // an element was refused: the whole load is empty
    return records;
}

template <class T> std::optional<T> StorageService::loadLabelPrinterSettings()
{
    std::optional<T> settings;
    loadLabelPrinterSettingsJson([&settings](const QString &json) { settings = T::fromJsonString(json); });
    return settings;
}
