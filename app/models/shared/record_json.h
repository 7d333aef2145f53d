#pragma once
// Small JSON helpers shared by the records of the session and of its after-login caches: optional
// values written as null, and ISO-8601 date-times read strictly and written back in the form they
// came in (an instant read with a zone is written in UTC with "Z", a local time without a zone).
#include "core/console_log.h"
#include "core/json_reader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace recordjson {

// None when the key is missing or null; a text that does not parse, or another kind, throws
// core::JsonError naming the context and key.
std::optional<QDateTime> maybeDateTime(const core::JsonReader &reader, const QString &key);
// The same, but a missing or null key throws too.
QDateTime requireDateTime(const core::JsonReader &reader, const QString &key);

// The ISO-8601 text of a time, or null.
QJsonValue dateTimeValue(const std::optional<QDateTime> &time);
QString dateTimeText(const QDateTime &time);

inline QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
inline QJsonValue orNull(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
inline QJsonValue orNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// `base` with every key of `fields` written over it: records that keep the keys they do not
// model write them back unchanged.
QJsonObject overlay(QJsonObject base, const QJsonObject &fields);

// `json` without the keys a record models itself: what it keeps to write back unchanged.
QJsonObject withoutKeys(QJsonObject json, std::initializer_list<QString> keys);

// A JSON list of objects read element by element with T::fromJson; anything but a list, or an
// element that is not an object, throws core::JsonError naming `what`. The console lines the
// records write while they are read go out together (a large answer's records may each log).
template <class T> QList<T> listOf(const QJsonValue &value, const QString &what)
{
    if (!value.isArray())
        throw core::JsonError(QStringLiteral("JSON field \"%1\": not a list").arg(what));
    QList<T> records;
    const core::ConsoleBatch batch;
    const QJsonArray items = value.toArray();
    records.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"%1\": an element is not an object").arg(what));
        records.append(T::fromJson(item.toObject()));
    }
    return records;
}

} // namespace recordjson
