#pragma once
// The shop server's settings family: the list and single settings by name, the older single-object
// form "/api/settings/shop", the shop logo and the customer display's idle picture, and the files
// uploaded for them served under "/uploads". Who may read and write them is the access table's
// (AccessRules).
// With StandinOptions::legacySettingsOnly the server plays the older generation: only
// "/api/settings/shop" exists and the per-setting resources answer 404.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class ShopSettingsRoutes final
{
public:
    ShopSettingsRoutes() = delete;

    // Adds the routes to the server's router.
    static void install(StandinServer &server);

    // The settings a new demo shop starts with: name, label and value, in id order.
    struct Seed
    {
        QString name;
        QString label;
        QString value;
    };
    static const QList<Seed> &defaults();
    // Writes defaults() into a settings table that has none; the server does when it opens its
    // database. False with `error` on a database failure.
    static bool seed(QSqlDatabase &db, QString *error);

    // Writes one setting now (added when new); the command line's --setting uses it. False with `error` on a database
    // failure.
    static bool store(StandinServer &server, const QString &name, const QString &value, QString *error);

    // Folder of the uploaded files below the data folder.
    static QString uploadsFolderName() { return QStringLiteral("uploads"); }
};

} // namespace standin
