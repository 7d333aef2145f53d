#pragma once
// The shop server's "/api/promotions" resource: the paged list with its search on the name, and
// create, update, status toggle and delete. Records keep their whole JSON (the conditions block
// and the time filter are objects); the list starts from the demo promotions.
#include <QJsonArray>

namespace standin {

class StandinServer;

class PromotionRoutes final
{
public:
    PromotionRoutes() = delete;
    static void install(StandinServer &server);
    // The demo promotions every server starts with.
    static QJsonArray seed();
};

} // namespace standin
