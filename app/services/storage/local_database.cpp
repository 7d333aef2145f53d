#include "services/storage/local_database.h"

#include "services/storage/store_error.h"
#include "services/storage/wal_checkpoints.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <mutex>

namespace {

const QString kFileName = QStringLiteral("ordelo.db");

const QStringList kSchema = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY, type TEXT, value TEXT)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS secrets (key TEXT PRIMARY KEY, nonce BLOB, ciphertext BLOB)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS store_meta (name TEXT PRIMARY KEY, value TEXT)"),
    // The product cache: one row per product in cache order, so one edit writes one row.
    QStringLiteral(
        "CREATE TABLE IF NOT EXISTS product_cache (position INTEGER PRIMARY KEY, id INTEGER, json BLOB NOT NULL)"),
};

// The product cache's id index: a catalogue written whole comes in with an index of its own
// name (see ProductCacheStore::Writer), so one is made only when the table has none.
const QString kProductIndexCount
    = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'product_cache'");
const QString kProductIndex = QStringLiteral("CREATE INDEX IF NOT EXISTS product_cache_id ON product_cache(id)");

// The calling thread's connection: its name in QSqlDatabase's registry and the file it opened.
// Removed when the thread ends, so finished worker threads leave no connection behind.
struct ThreadConnection
{
    QString name;
    QString path;

    void drop()
    {
        if (name.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
        name.clear();
        path.clear();
    }
    // A worker thread may end after the program's last line, when the registry of connections has
    // already gone with the other statics; the process is ending then, so the connection is left.
    ~ThreadConnection()
    {
        if (QCoreApplication::instance())
            drop();
    }
};

thread_local ThreadConnection t_connection;
std::atomic<quint64> g_connectionSerial { 0 };
// SQLite answers "database is locked" at once, without waiting its busy timeout, to connections that
// switch a new file into WAL and create its tables at the same moment; the first start of a device
// opens the file from several threads together. Opens are short and happen once per thread, so they
// take turns.
std::mutex g_openLock;

void runPlain(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw StoreError(QStringLiteral("device database statement failed: ") + query.lastError().text());
}

bool watchCheckpoints(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    return walcheckpoints::watch(*static_cast<sqlite3 *const *>(handle.constData()));
}

QSqlDatabase open(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw StoreError(QStringLiteral("cannot create the data folder ") + folder);

    const std::lock_guard<std::mutex> turn(g_openLock);
    t_connection.drop();
    const QString name = QStringLiteral("ordelo-local-%1").arg(++g_connectionSerial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    t_connection.name = name;
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        t_connection.drop();
        throw StoreError(QStringLiteral("cannot open the device database: ") + reason);
    }
    try {
        runPlain(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        // With WAL a commit stays whole after a power cut without a sync of its own (the last
        // commits may be lost, the file never half-written); a sync per commit would make every
        // scan that caches a product wait on the disk.
        runPlain(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        // The log is copied into the file by a thread of its own, not by whoever committed last.
        if (!watchCheckpoints(db))
            runPlain(db, QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(walcheckpoints::kCheckpointPages));
        for (const QString &statement : kSchema)
            runPlain(db, statement);
        QSqlQuery indexes(db);
        if (!indexes.exec(kProductIndexCount) || !indexes.next())
            throw StoreError(QStringLiteral("device database statement failed: ") + indexes.lastError().text());
        if (indexes.value(0).toInt() == 0)
            runPlain(db, kProductIndex);
    } catch (...) {
        db = QSqlDatabase();
        t_connection.drop();
        throw;
    }
    t_connection.path = path;
    return db;
}

} // namespace

QString LocalDatabase::folderPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        throw StoreError(QStringLiteral("no application data folder is available"));
    return folder;
}

QString LocalDatabase::filePath()
{
    return folderPath() + u'/' + kFileName;
}

QSqlDatabase LocalDatabase::connection()
{
    const QString path = filePath();
    if (!t_connection.name.isEmpty() && t_connection.path == path) {
        QSqlDatabase db = QSqlDatabase::database(t_connection.name, false);
        if (db.isOpen())
            return db;
    }
    return open(path);
}

QSqlQuery LocalDatabase::run(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw StoreError(QStringLiteral("device database statement refused: ") + query.lastError().text());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw StoreError(QStringLiteral("device database statement failed: ") + query.lastError().text());
    return query;
}

void LocalDatabase::resetForTests()
{
    t_connection.drop();
    walcheckpoints::waitUntilIdle();
}
