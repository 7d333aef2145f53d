#pragma once
// The shop server's settings family: the list and single settings by name, the older single-object
// form "/api/settings/shop", the shop logo and the customer display's idle picture, and the files
// uploaded for them served under "/uploads". Who may read and write them is the access table's
// (AccessRules).
// With StandinOptions::legacySettingsOnly the server plays the older generation: only
// "/api/settings/shop" exists and the per-setting resources answer 404.
#include <QList>
#include <QPair>
#include <QString>

namespace standin {

class StandinServer;

class ShopSettingsRoutes final
{
public:
    ShopSettingsRoutes() = delete;

    // Adds the routes to the server's router. The settings table is created, and seeded with
    // defaults(), the first time a request finds it missing.
    static void install(StandinServer &server);

    // The settings a new demo shop starts with: name, label and value, in id order.
    struct Seed
    {
        QString name;
        QString label;
        QString value;
    };
    static const QList<Seed> &defaults();

    // Writes one setting now (added when new), creating the seeded table first when needed; the
    // command line's --setting uses it. False with `error` on a database failure.
    static bool store(StandinServer &server, const QString &name, const QString &value, QString *error);

    // Folder of the uploaded files below the data folder.
    static QString uploadsFolderName() { return QStringLiteral("uploads"); }
};

} // namespace standin
