#pragma once
// The wipes, the read-out and the local-mode record of the device's two stores that the local-mode
// setup and the connection-error layer offer, kept out of their widgets. Each wipe keeps its own
// steps.
#include <QJsonValue>
#include <QMap>
#include <QString>

class CacheContext;

namespace devicedata {

// Leaves the device as after installation (the cache manager's full clear, through `context`, or
// a context of its own when none is given). Throws a store failure; what was cleared before it
// stays cleared.
void clearEverything(CacheContext *context);

// Empties both stores but keeps the local-mode record, for the connection-error layer. Throws on
// a failure; what was cleared before it stays cleared.
void clearKeepingLocalMode();

// Every entry of both stores, for the cached-data viewer: the preference values as stored, and
// the secure store's keys only (each entry is read, so a damaged one fails the reading, but no
// clear value is handed on). Throws on a failure.
struct StoredEntries
{
    QMap<QString, QJsonValue> preferences;
    QMap<QString, QString> secure;
};
StoredEntries readForViewing();

// Keeps the local-mode record for the next start; throws when the store cannot write it.
void keepLocalMode(const QString &apiBaseUrl, const QString &databaseName);

} // namespace devicedata
