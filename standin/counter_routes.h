#pragma once
// The shop server's selling aids beyond the generic resources: the price lists' status route and
// their list without inactive lists unless asked, the preset order notes ("/api/product-notes")
// and the pinned positions of the favourites board ("/api/product-pins").
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class CounterRoutes final
{
public:
    CounterRoutes() = delete;

    // Registers the routes on the server's router and registry.
    static void install(StandinServer &server);
    // The demo notes and pins of a new shop; false (with the reason) on a database failure.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
};

} // namespace standin
