#pragma once
// The shop server's stock locations and the stock they hold: the generic "/api/stock-locations"
// resource (paged list, "/all", changes, a delete refused while terminals or stock refer to the
// location) and the stock of one location in its three answer shapes, its report pages, the
// report of every location and the report workbook. Stock on hand is kept per location in the
// "location_stock" table.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

// How "GET /api/stock-locations/:id/products" without paging answers: a list of product maps,
// a map holding that list under "products", or a map from product id to quantity.
enum class StockAnswerShape { List, Products, Map };

class StockRoutes final
{
public:
    StockRoutes() = delete;

    static void install(StandinServer &server);
    // The shape the server answers from now on (List at start); kept on the server object.
    static void setAnswerShape(StandinServer &server, StockAnswerShape shape);
    // Every product's stock in the default location from the products table (new shops and
    // generated products); false (with the reason) on a database failure.
    static bool seed(QSqlDatabase &db, QString *error);
    // A second, not default location holding stock of part of the catalogue (the demo shop).
    static bool seedBackStore(QSqlDatabase &db, const QString &now, QString *error);
    // The last step of a demo seed: the default location holds whatever part of a product's stock
    // no location row accounts for, no location starts below zero, and every product's stock is
    // the sum of its locations' stock.
    static bool settleSeeded(QSqlDatabase &db, QString *error);
};

} // namespace standin
