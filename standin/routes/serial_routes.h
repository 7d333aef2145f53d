#pragma once
// The shop server's serial numbers of serial-tracked products, with the purchase that brought
// each in and the sale that took it out: the paged list grouped by product ("/api/serial-numbers",
// "limit", "offset", "search") and one serial number's trace ("/api/serial-numbers/:serial").
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class SerialRoutes final
{
public:
    SerialRoutes() = delete;

    static void install(StandinServer &server);
    // Sixty serial numbers of one serial-tracked product counted in pieces: bought and sold,
    // bought only, sold without a purchase and neither (the demo shop).
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
};

} // namespace standin
