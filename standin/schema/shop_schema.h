#pragma once
// The tables of the stand-in shop server's SQLite database: every table and index the stand-in
// keeps is declared here, each with all its columns, and made when the server opens its database,
// so no route makes or changes a table of its own.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class ShopSchema final
{
public:
    ShopSchema() = delete;

    // The version of the tables below, written into every backup: a restore reads only its own.
    static constexpr int kVersion = 1;
    // The table naming a backup's shop and schema version.
    static QString backupMarkerTable() { return QStringLiteral("backup_marker"); }

    // Sets the connection's pragmas, creates every missing table and index, and adds the columns a
    // database kept from an older stand-in lacks.
    static bool create(QSqlDatabase &db, QString *error);
};

} // namespace standin
