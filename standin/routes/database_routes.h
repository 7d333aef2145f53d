#pragma once
// The shop server's database commands (administrators only, by the access table):
// POST "/api/database/backup" answers a ZIP of a copy of the database file, marked with the shop's
// name and the schema version and without sessions, with a "Content-Disposition" naming it;
// POST "/api/database/restore" loads the database from such an archive (multipart field "file")
// only when it is this shop's own backup of this schema holding an active administrator, else
// answers 400 with the data unchanged, and ends every session once it has loaded;
// POST "/api/database/reset-transactions" empties the sales-type tables, keeping products,
// customers, users, settings and sessions, once its "confirm_token" equals the agreed phrase.
#include <QStringList>

namespace standin {

class StandinServer;

class DatabaseRoutes final
{
public:
    DatabaseRoutes() = delete;

    static void install(StandinServer &server);

    // The tables a reset empties, wherever they exist in the database.
    static const QStringList &transactionTables();
    // The database file's name inside a backup archive.
    static QString backupMemberName() { return QStringLiteral("database.sqlite"); }
};

} // namespace standin
