#include "models/product_group.h"

#include "core/json_reader.h"
#include "models/record_json.h"

ProductGroup ProductGroup::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("product_group"));
    ProductGroup group;
    group.id = reader.optInt(QStringLiteral("id"), 0);
    group.name = reader.optString(QStringLiteral("name"));
    group.isActive = reader.optBool(QStringLiteral("is_active"), true);
    group.otherFields
        = recordjson::withoutKeys(json, { QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("is_active") });
    return group;
}

QJsonObject ProductGroup::toJson() const
{
    return recordjson::overlay(otherFields,
        QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
            { QStringLiteral("is_active"), isActive } });
}

ProductGroup ProductGroup::copyWith(
    std::optional<qint64> newId, std::optional<QString> newName, std::optional<bool> newIsActive) const
{
    ProductGroup copy = *this;
    copy.id = newId.value_or(id);
    copy.name = std::move(newName).value_or(name);
    copy.isActive = newIsActive.value_or(isActive);
    return copy;
}
