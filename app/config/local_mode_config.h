#pragma once
// Process-wide local-mode state: whether an on-premises server is used, its normalised API base
// address and the database name shown at login.
#include <QString>
#include <optional>

class LocalModeConfig final
{
public:
    static void initializeFromStorage(); // reads "local_mode_data" from the preference store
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
