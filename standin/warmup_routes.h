#pragma once
// The shop server's lists that a login warms the counter's caches from and that have no resource
// of their own yet: product groups with their attributes, product pins, packaging
// units, workers, and the on-hand quantities of one stock location. The lists are fixed demo data
// (the quantities come from the products table).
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

    // Adds the guarded routes GET "/api/product-groups/with-attributes",
    // "/api/product-pins", "/api/product-packaging", "/api/workers" and
    // "/api/stock-locations/:id/products" to the server's router.
    static void install(StandinServer &server);

    // The fixed demo lists, for tests that compare with them.
    static QJsonArray productGroups();
    static QJsonArray productPins();
    static QJsonArray packagings();
    static QJsonArray workers();

    // "page" from 1 and "per_page" (default 10, as PageRequest reads them) of a list, answered as
    // {"success":true,"data":{<listKey>:[...],"pagination":{...}}}.
    static QHttpServerResponse page(const RequestContext &context, const QJsonArray &records, const QString &listKey);
};

} // namespace standin
