#pragma once
// The rows of other tables that name a record through a declared foreign key, found from the
// database's own schema, so a delete the references block is answered 409 with its related
// records instead of failing on the constraint.
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace standin {

struct ForeignReference
{
    QString table;
    QString column;
    bool cascades = false; // ON DELETE CASCADE or SET NULL: the delete does not need it gone
};

class SchemaReferences final
{
public:
    SchemaReferences() = delete;

    // Every declared foreign key onto `table`; none on a database failure.
    static std::optional<QList<ForeignReference>> to(QSqlDatabase &db, const QString &table);
    // The rows of `reference` naming `id`; none on a database failure.
    static std::optional<qint64> count(QSqlDatabase &db, const ForeignReference &reference, qint64 id);
    // "name" quoted as an SQL identifier.
    static QString quoted(QString name);
};

} // namespace standin
