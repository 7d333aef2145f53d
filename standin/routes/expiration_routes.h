#pragma once
// The shop server's expiry lots ("/api/product-expirations", answered with a "success" flag):
// the lots with their products' names and barcodes and the days left, a lot's creation (201; a
// refusal is a 422 whose "errors" lists {"message"}), its deletion, and the lots expiring within
// "days" ("/expiring").
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class ExpirationRoutes final
{
public:
    ExpirationRoutes() = delete;

    static void install(StandinServer &server);
    // Lots in every band: expired, today, within a week, within a month and later (the demo shop).
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
};

} // namespace standin
