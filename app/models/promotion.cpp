/*
 * Models three keys of a promotion and carries the rest of the object along unread. fromJson
 * splits the record into typed fields and otherFields, and toJson lays the typed fields back over
 * the rest.
 */
#include "models/promotion.h"

#include "core/json_reader.h"
#include "models/record_json.h"

Promotion Promotion::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("promotion"));
    Promotion promotion;
    promotion.id = reader.requireInt(QStringLiteral("id"));
    promotion.name = reader.optString(QStringLiteral("name"));
    promotion.isActive = reader.optBool(QStringLiteral("is_active"), true);
    // The keys read above are taken out so that each value is held in one place. A newly modelled
    // key belongs in this list and in toJson too.
    promotion.otherFields
        = recordjson::withoutKeys(json, { QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("is_active") });
    return promotion;
}

QJsonObject Promotion::toJson() const
{
    return recordjson::overlay(otherFields,
        QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
            { QStringLiteral("is_active"), isActive } });
}

Promotion Promotion::copyWith(
    std::optional<qint64> newId, std::optional<QString> newName, std::optional<bool> newIsActive) const
{
    // Starting from a full copy is what brings otherFields along, as no parameter covers it.
    Promotion copy = *this;
    copy.id = newId.value_or(id);
    copy.name = std::move(newName).value_or(name);
    copy.isActive = newIsActive.value_or(isActive);
    return copy;
}
