#pragma once
// The shop server's bills of materials ("/api/bom/product/:id"): a produced product's bill read
// whole, and replaced whole by a POST of its lines (an empty list removes it).
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class BomRoutes final
{
public:
    BomRoutes() = delete;

    static void install(StandinServer &server);
    // Two raw materials and a produced product whose bill uses them; false (with the reason) on
    // a database failure.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
};

} // namespace standin
