#include "services/products/product_cache_store.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "services/storage/store_error.h"
#include "services/storage/store_keys.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>

namespace {

std::atomic<quint64> g_revision { 1 };

const QString kSavedMarker = QStringLiteral("product_cache_saved");

// One transaction on the calling thread's connection: committed when run() returns, rolled back
// when it throws. One that leaves the live rows alone (the staging of a whole catalogue) does not
// bump the revision, so the copy in memory is not read again for it.
enum class Touches { Cache, Aside };
template <class F> void inTransaction(F &&run, Touches touches = Touches::Cache)
{
    const auto bump = [touches] {
        if (touches == Touches::Cache)
            ++g_revision;
    };
    QSqlDatabase db = LocalDatabase::connection();
    if (!db.transaction())
        throw StoreError(QStringLiteral("device database transaction refused: ") + db.lastError().text());
    try {
        run(db);
    } catch (...) {
        db.rollback();
        bump();
        throw;
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        bump();
        throw StoreError(QStringLiteral("device database commit failed: ") + text);
    }
    bump();
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        throw StoreError(QStringLiteral("device database statement failed: ") + query.lastError().text());
}

QVariant idValue(const QJsonObject &product)
{
    const std::optional<qint64> id = core::JsonReader::toInteger(product.value(u"id"));
    return id ? QVariant(*id) : QVariant();
}

} // namespace

quint64 ProductCacheStore::revision()
{
    return g_revision.load();
}

void ProductCacheStore::stamp()
{
    PreferenceStore::setValue(StoreKeys::productsTimestamp, core::Clock::nowMsecsSinceEpoch());
}

void ProductCacheStore::save(const QJsonArray &products)
{
    QList<QByteArray> rows;
    QList<qint64> ids;
    rows.reserve(products.size());
    ids.reserve(products.size());
    for (const QJsonValue &product : products) {
        rows.append(QJsonDocument(product.toObject()).toJson(QJsonDocument::Compact));
        ids.append(idValue(product.toObject()).toLongLong());
    }
    saveRows(rows, ids);
}

void ProductCacheStore::saveRows(const QList<QByteArray> &jsonRows, const QList<qint64> &ids)
{
    Writer writer;
    writer.append(jsonRows, ids);
    writer.commit();
}

// The catalogue being written whole is built beside the live one, in its own table with its own
// id index, a batch to a transaction, and renamed in at the end. So the device database's write
// lock is held for one batch at a time, not for the whole fetch: the other stores write between
// batches, and readers keep the old catalogue until the rename. The staging index has a name of
// its own, since the live table's index keeps its name through the rename.
namespace {

const QString kStaging = QStringLiteral("product_cache_staging");
const QString kRetired = QStringLiteral("product_cache_retired");

// One writer at a time in the process: two would write the same staging table.
std::atomic<bool> g_writing { false };

void execPlain(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw StoreError(QStringLiteral("device database statement failed: ") + query.lastError().text());
}

// Empties and drops a table a few thousand rows to a transaction, so a catalogue of a million
// going away never holds the write lock for the seconds a whole drop takes.
void dropInPieces(QSqlDatabase &db, const QString &table)
{
    QSqlQuery exists(db);
    exists.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    exists.addBindValue(table);
    exec(exists);
    if (!exists.next())
        return;
    exists = QSqlQuery();
    const QString piece
        = QStringLiteral("DELETE FROM %1 WHERE position IN (SELECT position FROM %1 LIMIT 5000)").arg(table);
    for (;;) {
        qsizetype removed = 0;
        inTransaction(
            [&](QSqlDatabase &) {
                QSqlQuery query(db);
                if (!query.exec(piece))
                    throw StoreError(QStringLiteral("device database statement failed: ") + query.lastError().text());
                removed = query.numRowsAffected();
            },
            Touches::Aside);
        if (removed <= 0)
            break;
    }
    inTransaction(
        [&](QSqlDatabase &) { execPlain(db, QStringLiteral("DROP TABLE IF EXISTS ") + table); }, Touches::Aside);
}

// The staging table's index needs a name the live table's index does not hold; the live one keeps
// its name through the rename, so the two names take turns. (A random name repeats in a process
// forked from one that drew it.)
QString freeIndexName(QSqlDatabase &db)
{
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
        throw StoreError(QStringLiteral("device database statement failed: ") + names.lastError().text());
    QStringList taken;
    while (names.next())
        taken.append(names.value(0).toString());
    for (const QString &name : { QStringLiteral("product_cache_id_a"), QStringLiteral("product_cache_id_b") }) {
        if (!taken.contains(name))
            return name;
    }
    throw StoreError(QStringLiteral("the product cache's index names are all taken"));
}

} // namespace

struct ProductCacheStore::Writer::State
{
    QSqlDatabase db;
    QSqlQuery query;
    qsizetype preparedRows = 0;
    qsizetype written = 0;
    bool open = false;
};

ProductCacheStore::Writer::Writer()
    : m_state(std::make_unique<State>())
{
    if (g_writing.exchange(true))
        throw StoreError(QStringLiteral("another catalogue is being saved"));
    State &s = *m_state;
    try {
        s.db = LocalDatabase::connection();
        // What a run that ended midway left behind.
        dropInPieces(s.db, kStaging);
        dropInPieces(s.db, kRetired);
        const QString index = freeIndexName(s.db);
        inTransaction(
            [&](QSqlDatabase &db) {
                execPlain(db,
                    QStringLiteral("CREATE TABLE %1 (position INTEGER PRIMARY KEY, id INTEGER, json BLOB NOT NULL)")
                        .arg(kStaging));
                execPlain(db, QStringLiteral("CREATE INDEX %1 ON %2(id)").arg(index, kStaging));
            },
            Touches::Aside);
    } catch (...) {
        s.db = QSqlDatabase();
        g_writing.store(false);
        throw;
    }
    s.open = true;
    s.query = QSqlQuery(s.db);
}

ProductCacheStore::Writer::~Writer()
{
    State &s = *m_state;
    if (s.open) {
        s.query = QSqlQuery();
        try {
            dropInPieces(s.db, kStaging); // the live catalogue was never touched
        } catch (...) {
            // Left for the next writer to drop.
        }
    }
    g_writing.store(false);
}

qsizetype ProductCacheStore::Writer::written() const
{
    return m_state->written;
}

void ProductCacheStore::Writer::append(const QList<QByteArray> &jsonRows, const QList<qint64> &ids)
{
    State &s = *m_state;
    // Many rows to a statement: a catalogue of 100,000 is written in 500 statements.
    constexpr qsizetype kRowsPerStatement = 200;
    const auto prepare = [&s](qsizetype rows) {
        QString statement = QStringLiteral("INSERT INTO %1 (position, id, json) VALUES (?, ?, ?)").arg(kStaging);
        for (qsizetype i = 1; i < rows; ++i)
            statement += QStringLiteral(", (?, ?, ?)");
        if (!s.query.prepare(statement))
            throw StoreError(QStringLiteral("device database statement refused: ") + s.query.lastError().text());
    };
    inTransaction(
        [&](QSqlDatabase &) {
            for (qsizetype first = 0; first < jsonRows.size(); first += kRowsPerStatement) {
                const qsizetype rows = std::min(kRowsPerStatement, jsonRows.size() - first);
                if (rows != s.preparedRows) {
                    prepare(rows);
                    s.preparedRows = rows;
                }
                for (qsizetype i = 0; i < rows; ++i) {
                    s.query.bindValue(int(i * 3), s.written + first + i);
                    s.query.bindValue(int(i * 3 + 1), ids.value(first + i));
                    s.query.bindValue(int(i * 3 + 2), jsonRows.at(first + i));
                }
                exec(s.query);
            }
        },
        Touches::Aside);
    s.written += jsonRows.size();
}

void ProductCacheStore::Writer::commit()
{
    State &s = *m_state;
    s.query = QSqlQuery(); // no statement of ours may hold the tables being renamed
    s.preparedRows = 0;
    inTransaction([&](QSqlDatabase &db) {
        execPlain(db, QStringLiteral("ALTER TABLE product_cache RENAME TO ") + kRetired);
        execPlain(db, QStringLiteral("ALTER TABLE %1 RENAME TO product_cache").arg(kStaging));
        // Marks the cache as saved, so an empty catalogue is told apart from none.
        QSqlQuery marker(db);
        marker.prepare(QStringLiteral("INSERT OR REPLACE INTO store_meta (name, value) VALUES (?, '1')"));
        marker.addBindValue(kSavedMarker);
        exec(marker);
        stamp();
    });
    s.open = false;
    try {
        dropInPieces(s.db, kRetired);
    } catch (...) {
        // The new catalogue is in; the old rows go with the next writer.
    }
}

QList<QByteArray> ProductCacheStore::loadRows()
{
    QList<QByteArray> rows;
    readRows([&rows](const QByteArray &row) { rows.append(row); });
    return rows;
}

void ProductCacheStore::readRows(const std::function<void(const QByteArray &)> &each)
{
    QSqlQuery query(LocalDatabase::connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT json FROM product_cache ORDER BY position")))
        throw StoreError(QStringLiteral("device database statement failed: ") + query.lastError().text());
    while (query.next())
        each(query.value(0).toByteArray());
}

qsizetype ProductCacheStore::rowCount()
{
    QSqlQuery query = LocalDatabase::run(QStringLiteral("SELECT COUNT(*) FROM product_cache"));
    return query.next() ? qsizetype(query.value(0).toLongLong()) : 0;
}

bool ProductCacheStore::upsert(const QJsonObject &product)
{
    bool replaced = false;
    const QByteArray json = QJsonDocument(product).toJson(QJsonDocument::Compact);
    const QVariant id = idValue(product);
    inTransaction([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT position FROM product_cache WHERE id = ? ORDER BY position LIMIT 1"));
        query.addBindValue(id);
        exec(query);
        if (!id.isNull() && query.next()) {
            const qint64 position = query.value(0).toLongLong();
            query.prepare(QStringLiteral("UPDATE product_cache SET json = ? WHERE position = ?"));
            query.addBindValue(json);
            query.addBindValue(position);
            replaced = true;
        } else {
            query.prepare(QStringLiteral(
                "INSERT INTO product_cache (position, id, json) VALUES ((SELECT COALESCE(MAX(position), -1) + 1 FROM product_cache), ?, ?)"));
            query.addBindValue(id);
            query.addBindValue(json);
        }
        exec(query);
        stamp();
    });
    return replaced;
}

int ProductCacheStore::remove(qint64 productId)
{
    int removed = 0;
    inTransaction([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM product_cache WHERE id = ?"));
        query.addBindValue(productId);
        exec(query);
        removed = query.numRowsAffected();
        stamp();
    });
    return removed;
}

void ProductCacheStore::clear()
{
    inTransaction([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("DELETE FROM product_cache")))
            throw StoreError(QStringLiteral("device database statement failed: ") + query.lastError().text());
        QSqlQuery marker(db);
        marker.prepare(QStringLiteral("DELETE FROM store_meta WHERE name = ?"));
        marker.addBindValue(kSavedMarker);
        exec(marker);
        PreferenceStore::remove(StoreKeys::productsTimestamp);
        PreferenceStore::remove(StoreKeys::products); // a list kept by an older version
    });
}

bool ProductCacheStore::exists()
{
    return LocalDatabase::run(QStringLiteral("SELECT 1 FROM store_meta WHERE name = ?"), { kSavedMarker }).next();
}
