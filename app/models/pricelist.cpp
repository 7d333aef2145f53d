/*
 * Converts a price list record between JSON and a typed value without losing keys it does not
 * know. fromJson reads five keys into fields and keeps the remainder of the record in otherFields;
 * toJson lays the fields and that remainder together again. copyWith starts from a full copy, so a
 * changed list still carries the remainder.
 */
#include "models/pricelist.h"

#include "core/json_reader.h"
#include "models/record_json.h"

namespace {
// Must name the same keys that fromJson reads and toJson writes. A key left out here would also
// stay in otherFields as a second, stale copy.
const QStringList kModelled { QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("description"),
    QStringLiteral("is_active"), QStringLiteral("is_default") };
}

Pricelist Pricelist::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("pricelist"));
    Pricelist list;
    list.id = reader.requireInt(QStringLiteral("id"));
    list.name = reader.requireString(QStringLiteral("name"));
    list.description = reader.maybeString(QStringLiteral("description"));
    list.isActive = reader.optBool(QStringLiteral("is_active"), true);
    list.isDefault = reader.optBool(QStringLiteral("is_default"), false);
    list.otherFields = json;
    for (const QString &key : kModelled)
        list.otherFields.remove(key);
    return list;
}

QJsonObject Pricelist::toJson() const
{
    return recordjson::overlay(otherFields,
        QJsonObject {
            { QStringLiteral("id"), id },
            { QStringLiteral("name"), name },
            { QStringLiteral("description"), recordjson::orNull(description) },
            { QStringLiteral("is_active"), isActive },
            { QStringLiteral("is_default"), isDefault },
        });
}

Pricelist Pricelist::copyWith(std::optional<qint64> newId, std::optional<QString> newName,
    std::optional<std::optional<QString>> newDescription, std::optional<bool> newIsActive,
    std::optional<bool> newIsDefault) const
{
    Pricelist copy = *this;
    copy.id = newId.value_or(id);
    copy.name = std::move(newName).value_or(name);
    // The nested optional has three cases: an empty outer one keeps the old description, an outer
    // one holding an empty inner one clears it, and text replaces it.
    copy.description = std::move(newDescription).value_or(description);
    copy.isActive = newIsActive.value_or(isActive);
    copy.isDefault = newIsDefault.value_or(isDefault);
    return copy;
}
