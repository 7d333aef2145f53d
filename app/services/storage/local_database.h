#pragma once
// The device database both local stores live in: one SQLite file ("ordelo.db") in the
// application's local data folder, WAL journal, one connection per thread. Every statement goes
// through run() with bound values, so no stored key or value can change what a statement does.
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class LocalDatabase final
{
public:
    LocalDatabase() = delete;

    // The folder of the database and of the encrypted store's key file (created on first use).
    static QString folderPath();
    static QString filePath();

    // The open connection of the calling thread, opened (and its tables created) on first use and
    // reopened when the data folder has moved (tests switch folders). Throws StoreError.
    static QSqlDatabase connection();

    // Prepares sql, binds values positionally ("?") and executes it. Throws StoreError.
    static QSqlQuery run(const QString &sql, const QVariantList &values = {});

    // Closes and forgets the calling thread's connection, after any checkpoint of the log under
    // way has ended; the next use opens the file again.
    static void resetForTests();
};
