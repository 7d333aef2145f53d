/*
 * Converts the working-hours setting between its stored text and a struct, by two independent
 * readers and one writer. One reader searches the raw text with patterns and overlays what it
 * finds on values passed in. The other parses real JSON and starts from the struct's defaults,
 * logging input it cannot use. The writer emits compact JSON without spaces, which is the spelling
 * the pattern reader expects.
 */
#include "providers/settings/working_hours.h"

#include "core/clock.h"
#include "core/console_log.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <optional>

const QString WorkingHours::kSettingName = QStringLiteral("resource_working_hour");

WorkingHours WorkingHours::read(const QString &value, WorkingHours current)
{
    // Cheap early exit: a text lacking either word leaves everything as passed in, even if it
    // carries a precision or rounding.
    if (value.isEmpty() || !value.contains(QLatin1String("start")) || !value.contains(QLatin1String("end")))
        return current;
    // These patterns allow no space around the colon, so "start": "08:00" with a space does not
    // match and the current value stays.
    static const QRegularExpression startPattern(QStringLiteral("\"start\":\"(\\d{2}:\\d{2})\""));
    static const QRegularExpression endPattern(QStringLiteral("\"end\":\"(\\d{2}:\\d{2})\""));
    static const QRegularExpression precisionPattern(QStringLiteral("\"time_precision\":(\\d+)"));
    static const QRegularExpression roundingPattern(QStringLiteral("\"time_rounding\":\"(\\w+)\""));
    const QRegularExpressionMatch startMatch = startPattern.match(value);
    const QRegularExpressionMatch endMatch = endPattern.match(value);
    // Both ends change together or not at all, so a new start is never paired with an old end. The
    // patterns admit only digits here, so parseTime does not reach its clock fallback.
    if (startMatch.hasMatch() && endMatch.hasMatch()) {
        current.start = parseTime(startMatch.captured(1));
        current.end = parseTime(endMatch.captured(1));
    }
    bool ok = false;
    const QRegularExpressionMatch precisionMatch = precisionPattern.match(value);
    // ok stays false when the key is absent, and toInt clears it when the digits overflow an int,
    // as 99999999999 does; either way the current precision survives.
    const int minutes = precisionMatch.hasMatch() ? precisionMatch.captured(1).toInt(&ok) : 0;
    if (ok)
        current.precision = minutes;
    const QRegularExpressionMatch roundingMatch = roundingPattern.match(value);
    if (roundingMatch.hasMatch())
        current.rounding = roundingMatch.captured(1);
    return current;
}

namespace {

const core::Logger kLog { QStringLiteral("WorkingHours") };

std::optional<TimeOfDay> settingTime(const QJsonValue &value)
{
    // Anchored at both ends, with one or two hour digits but exactly two for minutes: "8:30" gives
    // 8 and 30, while "8:3" and "08:30:00" are turned down.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(value.toString());
    if (!value.isString() || !match.hasMatch())
        return std::nullopt;
    return TimeOfDay { match.captured(1).toInt(), match.captured(2).toInt() };
}

} // namespace

WorkingHours WorkingHours::fromSetting(const QString &value)
{
    WorkingHours hours;
    if (value.trimmed().isEmpty())
        return hours;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
    if (!document.isObject()) {
        // A text that parses but holds an array, for example, reports no parse error, so it gets
        // its own wording instead of an empty reason.
        kLog.given(core::mark::cross,
            QStringLiteral("Error parsing working hour settings: ")
                + (error.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object")
                                                           : error.errorString()));
        return hours;
    }
    const QJsonObject object = document.object();
    // Each end falls back separately: a bad start keeps 8:00 while a good end is still taken.
    hours.start = settingTime(object.value(u"start")).value_or(hours.start);
    hours.end = settingTime(object.value(u"end")).value_or(hours.end);
    const QJsonValue precision = object.value(u"time_precision");
    // A missing or null precision is not an error; the default stays and reading goes on to the
    // rounding.
    if (!precision.isNull() && !precision.isUndefined()) {
        const double minutes = precision.toDouble(-1);
        // Accepts whole numbers up to 1440, the minutes in a day. So 7.5, 1441 and the string "15"
        // are all turned down, while 30.0 passes as 30.
        if (!precision.isDouble() || minutes != std::floor(minutes) || minutes > 24 * 60) {
            kLog.given(core::mark::cross,
                QStringLiteral("Error parsing working hour settings: time_precision is not a whole number"));
            // Keeps the two ends already read and leaves before the rounding is looked at, so
            // precision and rounding both take their defaults.
            return WorkingHours { hours.start, hours.end };
        }
        // Zero and negative whole numbers get past the check above and become 15 here.
        hours.precision = minutes < 1 ? 15 : int(minutes);
    }
    const QJsonValue rounding = object.value(u"time_rounding");
    if (rounding.isString())
        hours.rounding = rounding.toString();
    else if (!rounding.isNull() && !rounding.isUndefined())
        kLog.given(
            core::mark::cross, QStringLiteral("Error parsing working hour settings: time_rounding is not a text"));
    return hours;
}

QString WorkingHours::settingText() const
{
    return QStringLiteral("{\"start\":\"") + timeText(start) + QStringLiteral("\",\"end\":\"") + timeText(end)
        + QStringLiteral("\",\"time_precision\":") + QString::number(precision)
        + QStringLiteral(",\"time_rounding\":\"") + rounding + QStringLiteral("\"}");
}

TimeOfDay WorkingHours::parseTime(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.value(0).toInt(&hourOk);
    // A text without a colon leaves minuteOk false, so "8" alone falls through to the current time
    // instead of meaning 8:00.
    const int minute = parts.size() > 1 ? parts.at(1).toInt(&minuteOk) : 0;
    if (!hourOk || !minuteOk) {
        const QTime now = core::Clock::now().time();
        return TimeOfDay { now.hour(), now.minute() };
    }
    return TimeOfDay { hour, minute };
}

QString WorkingHours::timeText(const TimeOfDay &time)
{
    // Hour 8 and minute 5 give "08:05", the two-digit form that read() matches.
    return QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0'));
}
