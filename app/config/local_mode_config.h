#pragma once
// Process-wide local-mode state: whether an on-premises server is used, its normalised API base
// address and the database name shown at login.
#include <QString>
#include <optional>

class LocalModeConfig final
{
public:
    // The record the local-mode setup keeps in the preference store for the next start (read and
    // written by ConfigStore).
    struct Record
    {
        QString apiBaseUrl; // as entered
        QString databaseName;
    };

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
