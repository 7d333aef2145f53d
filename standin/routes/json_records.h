#pragma once
// Records kept as JSON objects in the server's database, one table row per record of a kind
// ("promotion", "product_group", ...). Ids come from a per-kind counter that only moves on, so an
// id once given is never given again, not even after its record is deleted or the server restarts
// on the same file. Routes whose records are free-form JSON keep them here instead of in memory.
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace standin {

class JsonRecords final
{
public:
    // Over the server's connection by name; its tables are made with the shop's schema.
    JsonRecords(QString connectionName, QString kind);

    // Stores the seed records (each with its "id") unless this kind was ever seeded or written:
    // a kept database keeps what it holds, a new one starts from the seed.
    bool seedOnce(const QList<QJsonObject> &records, QString *error = nullptr) const;

    QList<QJsonObject> all() const; // in id order
    std::optional<QJsonObject> find(qint64 id) const;
    // A fresh id, never given before for this kind; none when the database fails.
    std::optional<qint64> takeId() const;
    // Inserts or replaces the record under its "id".
    bool put(const QJsonObject &record) const;
    bool remove(qint64 id) const; // false when there was no such record

    QSqlDatabase database() const;

private:
    QString m_connection;
    QString m_kind;
};

} // namespace standin
