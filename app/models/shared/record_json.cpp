/*
 * Reads ISO-8601 times out of JSON, writes them back, and merges or strips object keys.
 * requireDateTime builds on maybeDateTime, adding only the refusal of an absent key, while
 * dateTimeValue puts a null guard in front of dateTimeText.
 */
#include "models/shared/record_json.h"

#include "utils/date_time.h"

namespace recordjson {

std::optional<QDateTime> maybeDateTime(const core::JsonReader &reader, const QString &key)
{
    const std::optional<QString> text = reader.maybeString(key);
    if (!text)
        return std::nullopt;
    const QDateTime time = datetime::parseIso(*text);
    if (!time.isValid())
        throw core::JsonError(QStringLiteral("JSON field \"%1\": not an ISO-8601 date-time").arg(key));
    return time;
}

QDateTime requireDateTime(const core::JsonReader &reader, const QString &key)
{
    std::optional<QDateTime> time = maybeDateTime(reader, key);
    if (!time)
        throw core::JsonError(QStringLiteral("JSON field \"%1\": missing").arg(key));
    return *time;
}

QString dateTimeText(const QDateTime &time)
{
    // Only the spec Qt::UTC takes the UTC form; a time with any other spec goes to toIsoLocal.
    return time.timeSpec() == Qt::UTC ? datetime::toIsoUtc(time) : datetime::toIsoLocal(time);
}

QJsonValue dateTimeValue(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QJsonValue::Null;
    return dateTimeText(*time);
}

QJsonObject overlay(QJsonObject base, const QJsonObject &fields)
{
    // insert replaces an existing key, so `fields` wins a clash: {a:1, b:2} with {b:3} gives {a:1,
    // b:3}.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QJsonObject withoutKeys(QJsonObject json, std::initializer_list<QString> keys)
{
    for (const QString &key : keys)
        json.remove(key);
    return json;
}

} // namespace recordjson
