/*
 * Maps attribute headings and their values between JSON and typed records. Both fromJson methods
 * insist on the id, the text and the two dates, while order, active flag and a heading's
 * description may be absent. toJson writes the full record; toCreateJson writes just the part a
 * caller may set, usually after copyWith has put in the new text.
 */
#include "models/product_groups/attribute.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

Attribute Attribute::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("attribute"));
    Attribute attribute;
    attribute.id = reader.requireInt(QStringLiteral("id"));
    attribute.name = reader.requireString(QStringLiteral("name"));
    attribute.description = reader.maybeString(QStringLiteral("description"));
    // Null and absent both give 0, but a value of another kind still throws, since maybeInt checks
    // it before the fallback applies.
    attribute.displayOrder = reader.maybeInt(QStringLiteral("display_order")).value_or(0);
    attribute.isActive = reader.optBool(QStringLiteral("is_active"), true);
    // There is no fallback to the current time here: a record without its dates is refused.
    attribute.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    attribute.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    return attribute;
}

QJsonObject Attribute::toJson() const
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("description"), recordjson::orNull(description) },
        { QStringLiteral("display_order"), displayOrder }, { QStringLiteral("is_active"), isActive },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) } };
}

QJsonObject Attribute::toCreateJson() const
{
    // The id, the active flag and the dates are left out, so a change to isActive does not travel
    // in this body.
    QJsonObject out { { QStringLiteral("name"), name } };
    // An empty text counts as set and is sent; only an unset description is left out.
    if (description)
        out.insert(QStringLiteral("description"), *description);
    out.insert(QStringLiteral("display_order"), displayOrder);
    return out;
}

Attribute Attribute::copyWith(QString newName, std::optional<QString> newDescription) const
{
    Attribute copy = *this;
    copy.name = std::move(newName);
    // Passing nothing keeps the old description. To blank it, pass an empty text, because this
    // method has no way to unset it.
    if (newDescription)
        copy.description = std::move(newDescription);
    return copy;
}

AttributeValue AttributeValue::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("attribute_value"));
    AttributeValue value;
    value.id = reader.requireInt(QStringLiteral("id"));
    // Required because it is the link to the heading the value belongs to; a value without it
    // throws.
    value.attributeId = reader.requireInt(QStringLiteral("attribute_id"));
    value.value = reader.requireString(QStringLiteral("value"));
    value.displayOrder = reader.maybeInt(QStringLiteral("display_order")).value_or(0);
    value.isActive = reader.optBool(QStringLiteral("is_active"), true);
    value.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    value.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    return value;
}

QJsonObject AttributeValue::toJson() const
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("attribute_id"), attributeId },
        { QStringLiteral("value"), value }, { QStringLiteral("display_order"), displayOrder },
        { QStringLiteral("is_active"), isActive },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) } };
}

QJsonObject AttributeValue::toCreateJson() const
{
    // The attribute id is not in the body, so the caller has to say by other means which attribute
    // the value belongs to.
    return QJsonObject { { QStringLiteral("value"), value }, { QStringLiteral("display_order"), displayOrder } };
}

AttributeValue AttributeValue::copyWith(QString newValue) const
{
    // Ids, order, flag and dates stay as they were; updatedAt does not move with the new text.
    AttributeValue copy = *this;
    copy.value = std::move(newValue);
    return copy;
}
