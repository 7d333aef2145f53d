#pragma once
// The shop server's stock documents: count sheets ("/api/stock-adjustments", admin and manager),
// whose confirmation sets a location's stock to the counted figures, and transfers between two
// locations ("/api/stock-transfers", admin only, answering in the "success"/"data"/"error"
// envelope), whose confirmation moves each line's base quantity from the source to the
// destination. A confirmation runs in one transaction and the product's total follows; a confirmed
// document is never changed again (409). Also the stock of one product at one location.
#include <QSqlDatabase>

namespace standin {

class StandinServer;

class StockDocumentRoutes final
{
public:
    StockDocumentRoutes() = delete;

    static void install(StandinServer &server);
};

} // namespace standin
