/*
 * Keeps JSON objects as compact text in json_records, keyed by kind and id, and the last id given
 * per kind in json_record_ids. The counter row doubles as the mark that a kind is in use: both
 * seedOnce and takeId leave one behind, and seedOnce does nothing when it finds one. The methods
 * look the connection up by name on each call, so their statements join a transaction that a
 * caller has begun on that connection.
 */
#include "routes/json_records.h"

#include "resource_sql.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

namespace standin {

namespace {

QJsonObject parsed(const QString &text)
{
    // Text that is not a JSON object comes back as an empty object, not as an error.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

JsonRecords::JsonRecords(QString connectionName, QString kind)
    : m_connection(std::move(connectionName))
    , m_kind(std::move(kind))
{
}

QSqlDatabase JsonRecords::database() const
{
    // The false keeps Qt from opening a closed connection as a side effect of the lookup.
    return QSqlDatabase::database(m_connection, false);
}

bool JsonRecords::seedOnce(const QList<QJsonObject> &records, QString *error) const
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT 1 FROM json_record_ids WHERE kind = ?"), { m_kind })) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // The test is on the counter, not on the records, so a kind whose records were all deleted is
    // not seeded again.
    if (query.next())
        return true;
    // Starting the counter at the highest seed id lets takeId go on from there: after seeds 1 and
    // 2 it gives 3.
    qint64 last = 0;
    bool ok = db.transaction();
    for (const QJsonObject &record : records) {
        // After one failed put the rest are skipped, and the rollback below removes those already
        // stored.
        ok = ok && put(record);
        last = std::max(last, record.value(u"id").toInteger());
    }
    ok = ok
        && ResourceSql::run(
            query, QStringLiteral("INSERT INTO json_record_ids (kind, last_id) VALUES (?, ?)"), { m_kind, last });
    if (!ok || !db.commit()) {
        if (error)
            *error = query.lastError().text().isEmpty() ? db.lastError().text() : query.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

QList<QJsonObject> JsonRecords::all() const
{
    QSqlQuery query(database());
    QList<QJsonObject> out;
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT body FROM json_records WHERE kind = ? ORDER BY id"), { m_kind }))
        return out;
    while (query.next())
        out.append(parsed(query.value(0).toString()));
    return out;
}

std::optional<QJsonObject> JsonRecords::find(qint64 id) const
{
    QSqlQuery query(database());
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT body FROM json_records WHERE kind = ? AND id = ?"), { m_kind, id })
        || !query.next())
        return std::nullopt;
    return parsed(query.value(0).toString());
}

std::optional<qint64> JsonRecords::takeId() const
{
    // The first call for an unseeded kind inserts the counter at 1; later calls hit the conflict
    // and add 1. The SELECT then reads the value just written.
    QSqlQuery query(database());
    if (!ResourceSql::run(query,
            QStringLiteral("INSERT INTO json_record_ids (kind, last_id) VALUES (?, 1)"
                           " ON CONFLICT (kind) DO UPDATE SET last_id = last_id + 1"),
            { m_kind })
        || !ResourceSql::run(query, QStringLiteral("SELECT last_id FROM json_record_ids WHERE kind = ?"), { m_kind })
        || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

bool JsonRecords::put(const QJsonObject &record) const
{
    QSqlQuery query(database());
    return ResourceSql::run(query,
        QStringLiteral("INSERT OR REPLACE INTO json_records (kind, id, body) VALUES (?, ?, ?)"),
        { m_kind, record.value(u"id").toInteger(),
            QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)) });
}

bool JsonRecords::remove(qint64 id) const
{
    QSqlQuery query(database());
    // A DELETE that matches nothing still succeeds, so the row count is what tells a removed
    // record from a missing one.
    return ResourceSql::run(query, QStringLiteral("DELETE FROM json_records WHERE kind = ? AND id = ?"), { m_kind, id })
        && query.numRowsAffected() > 0;
}

} // namespace standin
