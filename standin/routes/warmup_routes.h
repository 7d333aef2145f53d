#pragma once
// The fixed demo lists a new shop starts from: product groups with their attributes, the product
// pins and the workers (kept by WorkerRoutes), and the page answer several list routes share.
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QString>

namespace standin {

class RequestContext;

class WarmupRoutes final
{
public:
    WarmupRoutes() = delete;

    // The fixed demo lists, for tests that compare with them. A pin of a group is seeded only
    // where that group's variants are made, as the pin route takes one.
    static QJsonArray productGroups();
    static QJsonArray productPins();
    static QJsonArray workers();

    // "page" from 1 and "per_page" (default 10, as PageRequest reads them) of a list, answered as
    // {"success":true,"data":{<listKey>:[...],"pagination":{...}}}.
    static QHttpServerResponse page(const RequestContext &context, const QJsonArray &records, const QString &listKey);
};

} // namespace standin
