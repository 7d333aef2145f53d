#pragma once
// Process-wide local-mode state: whether an on-premises server is used, its normalised API base
// address and the database name shown at login.
#include <QString>
#include <optional>

class LocalModeConfig final
{
public:
    // The record the local-mode setup keeps in the preference store for the next start.
    struct Record
    {
        QString apiBaseUrl; // as entered
        QString databaseName;
    };

    static void initializeFromStorage(); // reads the stored record, when there is one
    // The stored record; none when none is stored. Throws when the store cannot be read or the
    // value is no object (or JSON text of one) with both texts.
    static std::optional<Record> storedRecord();
    // Keeps the record for the next start; throws when the store cannot write it.
    static void storeRecord(const Record &record);
    // Switches to what the store holds: the stored record's server (its record given back), or
    // general mode when none is stored. Throws as storedRecord does, the mode left as it was.
    static std::optional<Record> switchToStored();
    static void setLocalMode(const QString &apiBaseUrl, const QString &databaseName);
    static void disable(); // flag off, address and database name none
    static bool isLocalMode();
    static std::optional<QString> apiBaseUrl();
    static std::optional<QString> databaseName();
    static void printConfiguration();

    static void resetForTests();

private:
    static QString _normalizeApiBaseUrl(const QString &address);
};
