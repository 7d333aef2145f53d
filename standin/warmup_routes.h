#pragma once
// The shop server's lists that a login warms the counter's caches from and that have no resource
// of their own yet: product groups with their attributes, and workers. The lists are fixed demo
// data; productPins() seeds the pins table of a new shop.
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QString>

namespace standin {

class RequestContext;
class StandinServer;

class WarmupRoutes final
{
public:
    WarmupRoutes() = delete;

    // Adds the guarded route GET "/api/workers" to the server's router (the product groups, which
    // start from productGroups(), are ProductGroupRoutes').
    static void install(StandinServer &server);

    // The fixed demo lists, for tests that compare with them.
    static QJsonArray productGroups();
    static QJsonArray productPins();
    static QJsonArray workers();

    // "page" from 1 and "per_page" (default 10, as PageRequest reads them) of a list, answered as
    // {"success":true,"data":{<listKey>:[...],"pagination":{...}}}.
    static QHttpServerResponse page(const RequestContext &context, const QJsonArray &records, const QString &listKey);
};

} // namespace standin
