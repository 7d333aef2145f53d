#pragma once
// The shop server's selling aids beyond the generic resources: the price lists' status route and
// their list without inactive lists unless asked, the preset order notes ("/api/product-notes")
// and the pinned positions of the favourites board ("/api/product-pins").
#include "routes/product_group_routes.h"

#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class CounterRoutes final
{
public:
    CounterRoutes() = delete;

    // Registers the routes on the server's router and registry; group pins are named by `groupNames`.
    static void install(StandinServer &server, ProductGroupRoutes::GroupNames groupNames);
    // The demo notes and pins of a new shop; false (with the reason) on a database failure.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
    // Every position of the board up to kBoardSize, those not pinned empty (the program's demo).
    static bool seedBoard(QSqlDatabase &db, const QString &now, QString *error);

    static constexpr qint64 kBoardSize = 300;
};

} // namespace standin
