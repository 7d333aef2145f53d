#pragma once
// The tables of the stand-in shop server's SQLite database.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class ShopSchema final
{
public:
    ShopSchema() = delete;

    // Sets the connection's pragmas and creates every missing table and index.
    static bool create(QSqlDatabase &db, QString *error);
};

} // namespace standin
