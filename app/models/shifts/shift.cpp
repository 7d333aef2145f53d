/*
 * Turns the server's JSON for a shift into a Shift and back, and makes altered copies of one.
 * Reading goes through core::JsonReader for ids and texts, through the time helpers for
 * timestamps, and through the lenient number reader for money, so a bad id or time stops the read
 * while a bad amount does not. Writing mirrors this with helpers that turn an unset optional into
 * JSON null. Nothing is shared between calls except the constant context name used in error texts.
 */
#include "models/shifts/shift.h"

#include "core/json_reader.h"
#include "utils/date_time.h"

#include <cmath>

namespace {

const QString kContext = QStringLiteral("Shift");

// Turns a failed parse into a JsonError that names the key, so an invalid QDateTime never reaches
// a Shift field.
QDateTime parseTime(const QString &text, const QString &key)
{
    const QDateTime time = datetime::parseIso(text);
    if (!time.isValid())
        throw core::JsonError(kContext + QStringLiteral(": \"") + key + QStringLiteral("\" is not an ISO-8601 time"));
    return time;
}

QDateTime requireShiftTime(const core::JsonReader &reader, const QString &key)
{
    return parseTime(reader.requireString(key), key);
}

// None stands for a missing text only: a text that is there but does not parse still throws, just
// as for a required time.
std::optional<QDateTime> maybeTime(const core::JsonReader &reader, const QString &key)
{
    const std::optional<QString> text = reader.maybeString(key);
    if (!text)
        return std::nullopt;
    return parseTime(*text, key);
}

// Picks the form by time spec: a UTC time keeps its UTC text, and a time with any other spec is
// written as local time.
QString shiftIsoText(const QDateTime &time)
{
    return time.timeSpec() == Qt::UTC ? datetime::toIsoUtc(time) : datetime::toIsoLocal(time);
}

template <typename T> QJsonValue shiftOrNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

std::optional<double> Shift::_parseToDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

Shift Shift::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, kContext);
    Shift shift;
    shift.id = reader.requireInt(QStringLiteral("id"));
    shift.posTerminalId = reader.requireInt(QStringLiteral("pos_terminal_id"));
    shift.posTerminalName = reader.maybeString(QStringLiteral("pos_terminal_name"));
    shift.userId = reader.requireInt(QStringLiteral("user_id"));
    shift.username = reader.maybeString(QStringLiteral("username"));
    shift.startTime = requireShiftTime(reader, QStringLiteral("start_time"));
    shift.endTime = maybeTime(reader, QStringLiteral("end_time"));
    // Amounts are taken from the raw object because an absent key yields an undefined value, which
    // the number reader maps to none. "abc" therefore becomes 0 here, but stays none for the
    // closing balance and sales, where unknown must differ from zero.
    shift.openingBalance = _parseToDouble(json.value(QStringLiteral("opening_balance"))).value_or(0.0);
    shift.closingBalance = _parseToDouble(json.value(QStringLiteral("closing_balance")));
    shift.totalSales = _parseToDouble(json.value(QStringLiteral("total_sales")));
    shift.notes = reader.maybeString(QStringLiteral("notes"));
    shift.status = reader.requireString(QStringLiteral("status"));
    shift.createdAt = requireShiftTime(reader, QStringLiteral("created_at"));
    shift.machineTimestamp = maybeTime(reader, QStringLiteral("machine_timestamp"));
    return shift;
}

QJsonObject Shift::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("pos_terminal_id"), posTerminalId);
    json.insert(QStringLiteral("pos_terminal_name"), shiftOrNull(posTerminalName));
    json.insert(QStringLiteral("user_id"), userId);
    json.insert(QStringLiteral("username"), shiftOrNull(username));
    json.insert(QStringLiteral("start_time"), shiftIsoText(startTime));
    json.insert(
        QStringLiteral("end_time"), endTime ? QJsonValue(shiftIsoText(*endTime)) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("opening_balance"), openingBalance);
    json.insert(QStringLiteral("closing_balance"), shiftOrNull(closingBalance));
    json.insert(QStringLiteral("total_sales"), shiftOrNull(totalSales));
    json.insert(QStringLiteral("notes"), shiftOrNull(notes));
    json.insert(QStringLiteral("status"), status);
    json.insert(QStringLiteral("created_at"), shiftIsoText(createdAt));
    if (machineTimestamp)
        json.insert(QStringLiteral("machine_timestamp"), shiftIsoText(*machineTimestamp));
    return json;
}

// None in Changes means "keep", so this call cannot turn a present end time or note back into
// none. Being set is what counts, not the value: an opening balance of 0.0 in Changes replaces
// 500.
Shift Shift::copyWith(const Changes &changes) const
{
    Shift copy = *this;
    copy.id = changes.id.value_or(id);
    copy.posTerminalId = changes.posTerminalId.value_or(posTerminalId);
    if (changes.posTerminalName)
        copy.posTerminalName = changes.posTerminalName;
    copy.userId = changes.userId.value_or(userId);
    if (changes.username)
        copy.username = changes.username;
    copy.startTime = changes.startTime.value_or(startTime);
    if (changes.endTime)
        copy.endTime = changes.endTime;
    copy.openingBalance = changes.openingBalance.value_or(openingBalance);
    if (changes.closingBalance)
        copy.closingBalance = changes.closingBalance;
    if (changes.totalSales)
        copy.totalSales = changes.totalSales;
    if (changes.notes)
        copy.notes = changes.notes;
    copy.status = changes.status.value_or(status);
    copy.createdAt = changes.createdAt.value_or(createdAt);
    if (changes.machineTimestamp)
        copy.machineTimestamp = changes.machineTimestamp;
    return copy;
}
