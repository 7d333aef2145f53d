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
// when it throws.
template <class F> void inTransaction(F &&run)
{
    QSqlDatabase db = LocalDatabase::connection();
    if (!db.transaction())
        throw StoreError(QStringLiteral("device database transaction refused: ") + db.lastError().text());
    try {
        run(db);
    } catch (...) {
        db.rollback();
        ++g_revision;
        throw;
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        ++g_revision;
        throw StoreError(QStringLiteral("device database commit failed: ") + text);
    }
    ++g_revision;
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
    State &s = *m_state;
    s.db = LocalDatabase::connection();
    if (!s.db.transaction())
        throw StoreError(QStringLiteral("device database transaction refused: ") + s.db.lastError().text());
    s.open = true;
    s.query = QSqlQuery(s.db);
    if (!s.query.exec(QStringLiteral("DELETE FROM product_cache"))) {
        const QString text = s.query.lastError().text();
        s.db.rollback();
        s.open = false;
        ++g_revision;
        throw StoreError(QStringLiteral("device database statement failed: ") + text);
    }
}

ProductCacheStore::Writer::~Writer()
{
    if (!m_state->open)
        return;
    m_state->query = QSqlQuery();
    m_state->db.rollback();
    ++g_revision;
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
        QString statement = QStringLiteral("INSERT INTO product_cache (position, id, json) VALUES (?, ?, ?)");
        for (qsizetype i = 1; i < rows; ++i)
            statement += QStringLiteral(", (?, ?, ?)");
        if (!s.query.prepare(statement))
            throw StoreError(QStringLiteral("device database statement refused: ") + s.query.lastError().text());
    };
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
    s.written += jsonRows.size();
}

void ProductCacheStore::Writer::commit()
{
    State &s = *m_state;
    // Marks the cache as saved, so an empty catalogue is told apart from none.
    QSqlQuery marker(s.db);
    marker.prepare(QStringLiteral("INSERT OR REPLACE INTO store_meta (name, value) VALUES (?, '1')"));
    marker.addBindValue(kSavedMarker);
    exec(marker);
    stamp();
    s.query = QSqlQuery();
    marker = QSqlQuery();
    s.open = false;
    if (!s.db.commit()) {
        const QString text = s.db.lastError().text();
        s.db.rollback();
        ++g_revision;
        throw StoreError(QStringLiteral("device database commit failed: ") + text);
    }
    ++g_revision;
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
