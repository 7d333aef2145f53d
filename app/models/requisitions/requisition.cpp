/*
 * Converts a requisition from the server's JSON, into a request body and into a short readable
 * text. Reading goes through core::JsonReader and fills the whole record, while toJson writes a
 * narrower set, so a record does not survive a round trip: the id, the status and the three
 * display names are read but not written.
 */
#include "models/requisitions/requisition.h"

#include "core/json_reader.h"

Requisition Requisition::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("Requisition"));
    Requisition q;
    q.id = r.requireInt(QStringLiteral("id"));
    q.projectId = r.maybeInt(QStringLiteral("project_id"));
    q.type = r.requireInt(QStringLiteral("type"));
    q.description = r.maybeString(QStringLiteral("description"));
    q.createdDatetime = r.requireString(QStringLiteral("created_datetime"));
    q.workerId = r.maybeInt(QStringLiteral("worker_id"));
    q.status = r.requireString(QStringLiteral("status"));
    q.stockLocationId = r.maybeInt(QStringLiteral("stock_location_id"));
    // Read only for the check: the struct has no field for either stamp, so the returned texts are
    // dropped.
    r.requireString(QStringLiteral("created_at"));
    r.requireString(QStringLiteral("updated_at"));
    q.projectName = r.maybeString(QStringLiteral("project_name"));
    q.workerName = r.maybeString(QStringLiteral("worker_name"));
    q.stockLocationName = r.maybeString(QStringLiteral("stock_location_name"));
    return q;
}

QJsonObject Requisition::toJson() const
{
    QJsonObject body { { QStringLiteral("type"), type }, { QStringLiteral("created_datetime"), createdDatetime } };
    if (projectId)
        body.insert(QStringLiteral("project_id"), *projectId);
    // An empty description is left out like an absent one, so the body cannot tell the two apart.
    if (description && !description->isEmpty())
        body.insert(QStringLiteral("description"), *description);
    if (workerId)
        body.insert(QStringLiteral("worker_id"), *workerId);
    if (stockLocationId)
        body.insert(QStringLiteral("stock_location_id"), *stockLocationId);
    return body;
}

QString Requisition::toString() const
{
    // An absent project id prints as the word null, as in "Requisition(id: 5, projectId: null,
    // type: 1, status: draft)".
    return QStringLiteral("Requisition(id: ") + QString::number(id) + QStringLiteral(", projectId: ")
        + (projectId ? QString::number(*projectId) : QStringLiteral("null")) + QStringLiteral(", type: ")
        + QString::number(type) + QStringLiteral(", status: ") + status + u')';
}
