// The wipes at logout, shift close and the complete wipe: what they clear, what they leave, and
// how they go on past a missing holder or stop at a failing store.
#include "models/settings/shop_settings.h"
#include "services/storage/cache_manager.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"
#include "store_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <optional>

using Family = StorageService::Family;
using Keys = StorageService::Keys;
using storetest::lines;
using storetest::linesStartingWith;
using storetest::StoreFixture;

namespace {

// Fills both local stores and a registry of holders with known entries, runs one wipe and then
// checks which keys are left, which clearers ran in which order and which lines were printed. The
// registered clearers only note their name in m_calls, so whatever disappears from the stores was
// removed by the wipe itself. Failures are brought in by store hooks or by a clearer that throws.
// Each test starts from a new fixture, registry and set of entries.
const QStringList kClearers = { QStringLiteral("ShiftOwnershipService"), QStringLiteral("ShiftProvider"),
    QStringLiteral("CartProvider"), QStringLiteral("StockQuantityProvider") };
// Registered by name only, without a callback, so a wipe can find them but leaves no trace in
// m_calls.
const QStringList kPresences = { QStringLiteral("UserProvider"), QStringLiteral("SupplierProvider"),
    QStringLiteral("POSTerminalProvider"), QStringLiteral("StockLocationProvider"),
    QStringLiteral("PurchaseOrderProvider"), QStringLiteral("SettingsProvider") };

// What a signed-in device holds in both stores.
void fillDevice()
{
    const QJsonArray one { QJsonObject { { QStringLiteral("id"), 1 } } };
    for (Family f : { Family::Products, Family::ProductGroups, Family::Workers, Family::PaymentMethods,
             Family::StockLocations, Family::Pricelists, Family::ProductPins, Family::HeldBills })
        StorageService::saveList(f, one);
    StorageService::saveShopSettings(
        { ShopSettings(1, QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("v")) });
    StorageService::saveShopInfo(QStringLiteral("Shop"), QStringLiteral("10.0.0.9"));
    StorageService::saveLogoCache(QStringLiteral("https://x/logo.png"));
    StorageService::saveShiftAccessGranted(3);
    PreferenceStore::setValue(Keys::localModeData, QJsonObject { { QStringLiteral("enabled"), true } });
    SecureStore::write(Keys::authToken, QStringLiteral("token"));
    SecureStore::write(Keys::stockQuantities, QStringLiteral("{}"));
    // Drops what the saving printed, so that the first captured line is the first one of the wipe
    // under test.
    lines().clear();
}

} // namespace

class TstCacheManager final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The fixture comes first, because fillDevice at the end writes into its data folder and
        // its line capture has to be in place.
        m_fixture.emplace();
        m_calls.clear();
        m_context.emplace();
        // The name is captured by value, since the loop's reference is gone by the time the
        // clearer runs.
        for (const QString &name : kClearers)
            m_context->registerClearer(name, [this, name] { m_calls.append(name); });
        for (const QString &name : kPresences)
            m_context->registerPresence(name);
        fillDevice();
    }
    void cleanup()
    {
        m_context.reset();
        // The fixture's destructor lifts the store hooks and resets the stores, so a test that
        // stopped halfway with a hook still set cannot spoil the next one.
        m_fixture.reset();
    }

    void logoutClearsTheSessionListsAndKeepsTheDeviceEntries()
    {
        CacheManager::clearOnLogout(*m_context);

        // The first three calls are those of a shift close; logout then clears ShiftProvider a
        // second time and StockQuantityProvider last.
        QCOMPARE(m_calls,
            (QStringList { QStringLiteral("ShiftOwnershipService"), QStringLiteral("ShiftProvider"),
                QStringLiteral("CartProvider"), QStringLiteral("ShiftProvider"),
                QStringLiteral("StockQuantityProvider") }));
        for (const QString &gone : { Keys::products, Keys::productsTimestamp, Keys::productGroups,
                 Keys::productGroupsTimestamp, Keys::workers, Keys::workersTimestamp, Keys::shopSettingsTimestamp })
            QVERIFY2(!PreferenceStore::contains(gone), qPrintable(gone));
        // The shop settings lie in the secure store while their timestamp lies among the
        // preferences, so each is looked for in its own store.
        QVERIFY(!SecureStore::keys().contains(Keys::shopSettings));

        for (const QString &kept : { Keys::localModeData, Keys::heldBills, Keys::paymentMethods, Keys::stockLocations,
                 Keys::pricelists, Keys::productPins, Keys::logoUrlCache, Keys::successAccessShift })
            QVERIFY2(PreferenceStore::contains(kept), qPrintable(kept));
        QCOMPARE(StorageService::getShopName(), std::optional<QString>(QStringLiteral("Shop")));
        QCOMPARE(StorageService::getShopServerIp(), std::optional<QString>(QStringLiteral("10.0.0.9")));

        // No warning means that every holder the logout asked for was registered.
        QVERIFY(linesStartingWith(QStringLiteral("⚠️")).isEmpty());
        QCOMPARE(lines().constFirst(), QStringLiteral("🚪 [CacheManager] Clearing caches for logout..."));
        QCOMPARE(lines().constLast(), QStringLiteral("🗄️ [CacheManager] Logout cache clearing completed"));
        QVERIFY(lines().contains(QStringLiteral("✅ [CacheManager] Shift caches cleared successfully")));
    }

    void missingHolderIsWarnedAndSkipped()
    {
        m_context->unregister(QStringLiteral("StockQuantityProvider"));
        m_context->unregister(QStringLiteral("SettingsProvider"));
        CacheManager::clearOnLogout(*m_context);

        QVERIFY(!m_calls.contains(QStringLiteral("StockQuantityProvider")));
        const QStringList warnings = linesStartingWith(QStringLiteral("⚠️ [CacheManager] Failed to access "));
        // One warning for each holder taken out. SettingsProvider is reported first although it
        // was unregistered second, so the order is that of the wipe.
        QCOMPARE(warnings.size(), 2);
        QVERIFY(warnings.at(0).startsWith(QStringLiteral("⚠️ [CacheManager] Failed to access SettingsProvider: ")));
        QVERIFY(warnings.at(1).startsWith(
            QStringLiteral("⚠️ [CacheManager] Failed to access StockQuantityProvider: ")));
        const qsizetype warned = lines().indexOf(warnings.at(1));
        // The stored quantities are still cleared right after the warning; a missing holder costs
        // only its own callback.
        QCOMPARE(lines().at(warned + 1), QStringLiteral("🗑️ [CacheManager] Stock quantities cache cleared"));
        QCOMPARE(lines().constLast(), QStringLiteral("🗄️ [CacheManager] Logout cache clearing completed"));
        QVERIFY(!PreferenceStore::contains(Keys::workers));
    }

    void failureClearingProductsStopsTheLogoutWipe()
    {
        // Throws only when the products key is removed, so the other removals work as usual and
        // show where the wipe stopped.
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &key) {
            if (op == PreferenceStore::Operation::Remove && key == Keys::products)
                throw StoreError(QStringLiteral("disk full"));
        });
        CacheManager::clearOnLogout(*m_context); // passes nothing on
        PreferenceStore::setFailureHook(nullptr);

        // Groups, workers and stock quantities come after the products in the wipe and are
        // therefore still there.
        QVERIFY(PreferenceStore::contains(Keys::productGroups));
        QVERIFY(PreferenceStore::contains(Keys::workers));
        QVERIFY(SecureStore::keys().contains(Keys::stockQuantities));
        QVERIFY(!m_calls.contains(QStringLiteral("StockQuantityProvider")));
        QVERIFY(!SecureStore::keys().contains(Keys::shopSettings)); // the step before it ran
        QCOMPARE(lines().constLast(), QStringLiteral("❌ [CacheManager] Error clearing caches on logout: disk full"));
        QVERIFY(!lines().contains(QStringLiteral("🗑️ [CacheManager] Products cache cleared")));
    }

    void shiftCloseTouchesOnlyTheShiftHolders()
    {
        CacheManager::clearOnShiftClose(*m_context);
        QCOMPARE(m_calls,
            (QStringList { QStringLiteral("ShiftOwnershipService"), QStringLiteral("ShiftProvider"),
                QStringLiteral("CartProvider") }));
        // The product cache stands for the stored lists, which a shift close leaves in place.
        QVERIFY(StorageService::hasCache(StorageService::Family::Products));
        QCOMPARE(lines().constFirst(), QStringLiteral("🔒 [CacheManager] Clearing caches for shift close..."));
        QCOMPARE(lines().constLast(), QStringLiteral("🗄️ [CacheManager] Shift close cache clearing completed"));
    }

    void failingHolderIsPrintedNotPassedOn()
    {
        // The name is already registered by init; the test counts on this throwing clearer being
        // the one that runs.
        m_context->registerClearer(
            QStringLiteral("ShiftProvider"), [] { throw StoreError(QStringLiteral("cannot delete shift keys")); });
        CacheManager::clearShiftCaches(*m_context);
        QCOMPARE(lines().constLast(),
            QStringLiteral("❌ [CacheManager] Error clearing shift caches: cannot delete shift keys"));
        // The cart comes after ShiftProvider in the order, so the exception keeps it from being
        // reached.
        QVERIFY(!m_calls.contains(QStringLiteral("CartProvider")));
    }

    void completeWipeRemovesEverything()
    {
        CacheManager::clearCompletelyAllLocalStorage(*m_context);
        QVERIFY(PreferenceStore::keys().isEmpty());
        QVERIFY(SecureStore::keys().isEmpty());
        QVERIFY(!PreferenceStore::contains(Keys::localModeData));
        QVERIFY(!StorageService::getShopName().has_value());
        // Two calls, as at logout: the complete wipe also clears this holder twice.
        QCOMPARE(m_calls.count(QStringLiteral("ShiftProvider")), 2);
        QCOMPARE(
            lines().constLast(), QStringLiteral("⚠️ [CacheManager] ALL cached data has been removed from device"));
    }

    void completeWipeRethrowsAStoreFailure()
    {
        // Only the removal of all secure entries fails; single writes and removals pass.
        SecureStore::setFailureHook([](SecureStore::Operation op, const QString &) {
            if (op == SecureStore::Operation::RemoveAll)
                throw StoreError(QStringLiteral("keychain locked"));
        });
        // Unlike the logout wipe, which prints a store failure and returns, this one prints it and
        // throws it on, so the caller learns that data is left.
        QVERIFY_THROWS_EXCEPTION(StoreError, CacheManager::clearCompletelyAllLocalStorage(*m_context));
        SecureStore::setFailureHook(nullptr);
        QVERIFY(PreferenceStore::keys().isEmpty()); // cleared before the failure, stays cleared
        // The preferences are wiped before the secure store, so a failure there leaves the token
        // behind.
        QVERIFY(SecureStore::keys().contains(Keys::authToken));
        QCOMPARE(lines().constLast(),
            QStringLiteral("❌ [CacheManager] Error clearing complete local storage: keychain locked"));
    }

private:
    // Held as optionals so that init can build them and cleanup can drop them around each test, in
    // a chosen order.
    std::optional<StoreFixture> m_fixture;
    std::optional<CacheContext> m_context;
    // Names of the clearers in the order they ran, with repeats kept.
    QStringList m_calls;
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstCacheManager)
#include "tst_cache_manager.moc"
