/*
 * Wipes, lists and writes entries of the preference store and the secure store, holding no state
 * and letting store failures reach the caller, so the order of steps decides what survives a
 * failure half-way.
 */
#include "providers/login/device_data.h"

#include "core/console_log.h"
#include "services/storage/cache_manager.h"
#include "services/storage/config_store.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"

namespace {
// The connection-error layer's lines have always named the clear itself.
const core::Logger kLog { QStringLiteral("ClearCache") };
} // namespace

namespace devicedata {

void clearEverything(CacheContext *context)
{
    CacheContext fallback;
    CacheManager::clearCompletelyAllLocalStorage(context ? *context : fallback);
}

void clearKeepingLocalMode()
{
    const QString &localModeKey = StorageService::Keys::localModeData;
    // Read before the wipe, since removeAll takes this entry too; without a stored record nothing
    // is written back.
    const std::optional<QJsonValue> localMode = PreferenceStore::value(localModeKey);
    PreferenceStore::removeAll();
    kLog.success(QStringLiteral("Preference store cleared"));
    // The record goes back before the secure store is emptied, so a failure there cannot cost the
    // device its local mode.
    if (localMode) {
        PreferenceStore::setValue(localModeKey, *localMode);
        kLog.line(core::mark::disk, QStringLiteral("Local Mode data preserved"));
    }
    SecureStore::removeAll();
    kLog.success(QStringLiteral("Secure Storage cleared (JWT token + shop_info removed)"));
}

StoredEntries readForViewing()
{
    StoredEntries entries;
    // A key that yields no value is still listed, with Undefined in its place.
    for (const QString &key : PreferenceStore::keys())
        entries.preferences.insert(key, PreferenceStore::value(key).value_or(QJsonValue(QJsonValue::Undefined)));
    for (const QString &key : SecureStore::keys()) {
        SecureStore::read(key);
        entries.secure.insert(key, QString());
    }
    return entries;
}

void keepLocalMode(const QString &apiBaseUrl, const QString &databaseName)
{
    // Both fields are strings, so the compiler would not notice a swap.
    ConfigStore::storeLocalModeRecord({ apiBaseUrl, databaseName });
}

} // namespace devicedata
