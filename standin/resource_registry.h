#pragma once
// The generic REST layer of the stand-in: registering a ResourceDef adds its list, all, one, create,
// update and delete routes to the Router. The default handlers stay callable, so a route replaced
// with custom logic can still delegate to them.
#include "resource_def.h"
#include "resource_sql.h"
#include "router.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace standin {

class ResourceRegistry final
{
public:
    ResourceRegistry(Router &router, QString connectionName);

    // Registers the resource and its routes (each guarded):
    //   GET    path         page ("page" from 1, "per_page" default 10, as PageRequest reads them),
    //                       "search", exact filters;
    //                       with ListStyle::Plain, every matching record as a list
    //   GET    path/all     every matching record (when def.allRoute)
    //   GET    path/:id     one record, 404 when unknown
    //   POST   path         201 {"success":true,"data":record}, 400 VALIDATION_ERROR on bad input
    //   PUT    path/:id     partial update (PATCH too)
    //   DELETE path/:id     409 with related records while other rows refer to it
    // Registering a path again replaces its definition and routes. The reference answered stays
    // valid until then.
    const ResourceDef &add(ResourceDef def);
    const ResourceDef *find(const QString &path) const;
    QStringList paths() const;

    // The default handlers, for custom routes that add checks or shape answers around them.
    QHttpServerResponse handleList(const ResourceDef &def, const RequestContext &context) const;
    QHttpServerResponse handleAll(const ResourceDef &def, const RequestContext &context) const;
    QHttpServerResponse handleOne(const ResourceDef &def, const RequestContext &context) const;
    QHttpServerResponse handleCreate(const ResourceDef &def, const RequestContext &context) const;
    QHttpServerResponse handleUpdate(const ResourceDef &def, const RequestContext &context) const;
    QHttpServerResponse handleDelete(const ResourceDef &def, const RequestContext &context) const;

    // One record as the routes answer it (decorated), or none when there is no such id.
    std::optional<QJsonObject> fetchRecord(const ResourceDef &def, qint64 id) const;

    QSqlDatabase database() const;

private:
    struct Validated
    {
        QMap<QString, QStringList> errors;
        QList<QPair<QString, QVariant>> values; // stored column name -> value
    };

    Validated validate(const ResourceDef &def, const QJsonObject &body, std::optional<qint64> id) const;
    // The value a create stores for a required column it was not given; null when there is none.
    QVariant fallbackOf(const Column &column) const;
    // Adds the filters and search of a list request; answers a 400 when a filter value does not parse.
    std::optional<QHttpServerResponse> buildWhere(
        const ResourceDef &def, const RequestContext &context, SqlWhere *where) const;
    using RecordSink = std::function<void(const QList<QJsonObject> &records)>;
    // Runs the select and hands the records to the sink in decorated chunks.
    bool readRecords(const ResourceDef &def, const QString &tailSql, const QVariantList &values, RecordScope scope,
        const RecordSink &sink, QSqlError *error) const;
    // The records as one compact JSON array text.
    std::optional<QByteArray> recordsJson(
        const ResourceDef &def, const QString &tailSql, const QVariantList &values, QSqlError *error) const;
    QHttpServerResponse writeBody(
        const ResourceDef &def, const RequestContext &context, std::optional<qint64> id) const;
    QString orderSql(const ResourceDef &def) const;

    Router &m_router;
    QString m_connectionName;
    // Stable addresses: route handlers keep pointers to their definitions.
    QHash<QString, std::shared_ptr<ResourceDef>> m_resources;
};

} // namespace standin
