/*
 * Reads the declared foreign keys out of SQLite's own catalogue and counts the rows behind one. A
 * caller asks to() for the keys onto a table, then hands one of them to count() with a record's
 * id. Nothing is kept between calls, and std::nullopt marks a failed query, as distinct from an
 * empty list or a count of zero.
 */
#include "schema_references.h"

#include "resource_sql.h"

#include <QSqlQuery>
#include <QStringList>

namespace standin {

// Doubling inner quotes keeps them inside the identifier: a"b becomes "a""b".
QString SchemaReferences::quoted(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

std::optional<QList<ForeignReference>> SchemaReferences::to(QSqlDatabase &db, const QString &table)
{
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                                    " ORDER BY name")))
        return std::nullopt;
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    QList<ForeignReference> out;
    for (const QString &name : std::as_const(names)) {
        QSqlQuery keys(db);
        // Table names come from the database itself, quoted as identifiers.
        if (!keys.exec(QStringLiteral("PRAGMA foreign_key_list(") + quoted(name) + u')'))
            return std::nullopt;
        while (keys.next()) {
            // Column 2 is the referenced table, 3 the referencing column, 6 the delete action. The
            // match is case-sensitive, so `table` must be spelled as the key declares it.
            if (keys.value(2).toString() != table)
                continue;
            const QString onDelete = keys.value(6).toString().toUpper();
            out.append(ForeignReference { name, keys.value(3).toString(),
                onDelete == QLatin1String("CASCADE") || onDelete == QLatin1String("SET NULL") });
        }
    }
    return out;
}

std::optional<qint64> SchemaReferences::count(QSqlDatabase &db, const ForeignReference &reference, qint64 id)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT COUNT(*) FROM ") + quoted(reference.table) + QStringLiteral(" WHERE ")
                + quoted(reference.column) + QStringLiteral(" = ?"),
            { id })
        || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

} // namespace standin
