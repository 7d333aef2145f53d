#pragma once
// Strict reads of the server-computed report records: a text only from a JSON string, an amount
// only from a JSON number, a count only from a whole JSON number (12 or 12.0, not 12.5), an object
// or a list of objects only as such. A missing or null key gives the record's default; any other
// kind throws core::JsonError naming the key. Shared by every report record.
#include "core/json_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace reportfields {

QString text(const QJsonObject &object, const QString &key, const QString &fallback = {});
std::optional<QString> maybeText(const QJsonObject &object, const QString &key);
double amount(const QJsonObject &object, const QString &key);
// The amount, or none when missing or null.
std::optional<double> maybeAmount(const QJsonObject &object, const QString &key);
qint64 count(const QJsonObject &object, const QString &key);
// The member as an object; an empty object when missing or null.
QJsonObject object(const QJsonObject &object, const QString &key);
// The member's elements, each an object; none when missing or null.
QList<QJsonObject> objects(const QJsonObject &object, const QString &key);
// Any JSON value as its text form: "7" for the number 7, the text itself for a string, "" for null.
QString anyText(const QJsonValue &value);

} // namespace reportfields
