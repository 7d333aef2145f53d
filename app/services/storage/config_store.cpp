/*
 * Moves configuration between the device's stores and the process-wide values: the shop server
 * address out of the encrypted store, the local-mode record into and out of the preference store.
 * Both ways of applying the record read it through localModeRecord but differ in the rest:
 * loadLocalMode logs a failure and leaves the mode alone when nothing is stored, while
 * switchLocalModeToStored lets the failure through and turns the mode off when nothing is stored.
 */
#include "services/storage/config_store.h"

#include "config/api_config.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/failure_text.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_keys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <exception>

namespace {

// The lines are named after the config each read fills.
const core::Logger kApiConfigLog { QStringLiteral("ApiConfig") };
const core::Logger kLocalModeLog { QStringLiteral("LocalModeConfig") };

// The stored record is a JSON object; a record kept as its JSON text is decoded first.
QJsonObject decodeLocalModeRecord(const QJsonValue &stored)
{
    // An object and the JSON text of an object both pass. Anything else, such as a number or a
    // text holding an array, throws instead of counting as an absent record.
    if (stored.isObject())
        return stored.toObject();
    if (!stored.isString())
        throw core::JsonError(QStringLiteral("local mode data is not a JSON object"));
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw core::JsonError(QStringLiteral("cannot decode local mode data: ") + error.errorString());
    if (!document.isObject())
        throw core::JsonError(QStringLiteral("local mode data is not a JSON object"));
    return document.object();
}

} // namespace

void ConfigStore::loadShopServerIp()
{
    const QString &key = StoreKeys::shopInfoServerIp;
    try {
        // A missing key and a blank text such as "  " both end as an empty string here, and
        // ApiConfig is then left untouched.
        const QString address = SecureStore::read(key).value_or(QString()).trimmed();
        if (address.isEmpty()) {
            kApiConfigLog.line(core::mark::clipboard, QStringLiteral("No shop server IP found in storage"));
            return;
        }
        // A loopback name points at this device itself. The store is cleaned before ApiConfig is
        // reset, so if the removal throws, ApiConfig keeps the address it had.
        if (ApiConfig::isLoopbackName(address)) {
            kApiConfigLog.warning(QStringLiteral("Invalid localhost/127.0.0.1 found in storage - clearing..."));
            SecureStore::remove(key);
            ApiConfig::restoreShopServerIp(std::nullopt);
            return;
        }
        ApiConfig::restoreShopServerIp(address);
        kApiConfigLog.success(QStringLiteral("Loaded shop server IP from storage: ") + address);
    } catch (const std::exception &e) {
        kApiConfigLog.warning(QStringLiteral("Failed to load shop server IP: ") + describeFailure(e));
    }
}

std::optional<LocalModeConfig::Record> ConfigStore::localModeRecord()
{
    const std::optional<QJsonValue> stored = PreferenceStore::value(StoreKeys::localModeData);
    // An empty result means only that nothing is stored; an unreadable record throws, so callers
    // can tell the two apart.
    if (!stored)
        return std::nullopt;
    const core::JsonReader record(decodeLocalModeRecord(*stored), StoreKeys::localModeData);
    return LocalModeConfig::Record { record.requireString(QStringLiteral("api_base_url")),
        record.requireString(QStringLiteral("database_name")) };
}

void ConfigStore::storeLocalModeRecord(const LocalModeConfig::Record &record)
{
    // These two names must match the ones localModeRecord requires; renaming them would also make
    // records already stored on devices unreadable.
    PreferenceStore::setValue(StoreKeys::localModeData,
        QJsonObject { { QStringLiteral("api_base_url"), record.apiBaseUrl },
            { QStringLiteral("database_name"), record.databaseName } });
}

std::optional<LocalModeConfig::Record> ConfigStore::switchLocalModeToStored()
{
    // The read comes before both branches, and that order is what keeps the mode unchanged when it
    // throws.
    const std::optional<LocalModeConfig::Record> record = localModeRecord();
    if (record)
        LocalModeConfig::setLocalMode(record->apiBaseUrl, record->databaseName);
    else
        LocalModeConfig::disable();
    return record;
}

void ConfigStore::loadLocalMode()
{
    try {
        const std::optional<LocalModeConfig::Record> record = localModeRecord();
        if (!record) {
            kLocalModeLog.line(core::mark::clipboard, QStringLiteral("No local mode data found in storage"));
            return;
        }
        LocalModeConfig::setLocalMode(record->apiBaseUrl, record->databaseName);
        kLocalModeLog.success(QStringLiteral("Loaded from storage"));
        LocalModeConfig::printConfiguration();
    } catch (const std::exception &e) {
        kLocalModeLog.warning(QStringLiteral("Failed to load from storage: ") + describeFailure(e));
    }
}
