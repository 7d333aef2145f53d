#pragma once
// The shop server's attributes: headings (colour, size) and the values under each, listed,
// created and changed; a value is deleted unless a product group uses it ("in use"). They live in
// memory for the life of the server, starting from the demo headings "สี" and "ไซส์". The product
// group routes read them to name variants and to know which values a group uses.
#include "routes/json_records.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace standin {

class Router;

struct AttributeStore
{
    explicit AttributeStore(const QString &connectionName);

    JsonRecords attributes;
    JsonRecords values; // each with its "attribute_id"
    // Tells whether a product group uses the value (set by the group routes).
    std::function<bool(qint64 valueId)> valueInUse;

    std::optional<QJsonObject> attribute(qint64 id) const;
    std::optional<QJsonObject> value(qint64 attributeId, qint64 valueId) const;
    QList<QJsonObject> valuesOf(qint64 attributeId) const;
};

class AttributeRoutes final
{
public:
    AttributeRoutes() = delete;

    static std::shared_ptr<AttributeStore> install(Router &router, const QString &connectionName);
    // Stores the demo headings and values into a database that never held attributes.
    static bool ensureSeeded(const QString &connectionName, QString *error);
};

} // namespace standin
