#pragma once
// The shop server's "/api/promotions" resource: the paged list with its search on the name, and
// create, update, status toggle and delete. Records keep their whole JSON (the conditions block
// and the time filter are objects) in the server's database; a new database starts from the demo
// promotions. The status is worked out when the list is read.
#include <QJsonArray>
#include <QString>

namespace standin {

class StandinServer;

class PromotionRoutes final
{
public:
    PromotionRoutes() = delete;
    static void install(StandinServer &server);
    // Stores the demo promotions into a database that never held promotions.
    static bool ensureSeeded(const QString &connectionName, QString *error);
    // The demo promotions every server starts with.
    static QJsonArray seed();
};

} // namespace standin
