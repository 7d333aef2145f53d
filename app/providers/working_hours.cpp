/*
 * Converts working hours between a value object and a JSON-shaped setting text. read() picks the
 * fields out with regular expressions and lays them over the hours passed in, so whatever the text
 * lacks keeps its current value. settingText() writes the compact form that read() matches.
 */
#include "providers/working_hours.h"

#include "core/clock.h"

#include <QRegularExpression>
#include <QStringList>

const QString WorkingHours::kSettingName = QStringLiteral("resource_working_hour");

WorkingHours WorkingHours::read(const QString &value, WorkingHours current)
{
    if (value.isEmpty() || !value.contains(QLatin1String("start")) || !value.contains(QLatin1String("end")))
        return current;
    // These patterns allow no space after the colon: "start":"09:00" matches, "start": "09:00"
    // does not.
    static const QRegularExpression startPattern(QStringLiteral("\"start\":\"(\\d{2}:\\d{2})\""));
    static const QRegularExpression endPattern(QStringLiteral("\"end\":\"(\\d{2}:\\d{2})\""));
    static const QRegularExpression precisionPattern(QStringLiteral("\"time_precision\":(\\d+)"));
    static const QRegularExpression roundingPattern(QStringLiteral("\"time_rounding\":\"(\\w+)\""));
    const QRegularExpressionMatch startMatch = startPattern.match(value);
    const QRegularExpressionMatch endMatch = endPattern.match(value);
    // Start and end are replaced together or not at all, so a new start is not paired with an old
    // end.
    if (startMatch.hasMatch() && endMatch.hasMatch()) {
        current.start = parseTime(startMatch.captured(1));
        current.end = parseTime(endMatch.captured(1));
    }
    bool ok = false;
    const QRegularExpressionMatch precisionMatch = precisionPattern.match(value);
    // A missing match and a number too large for int both leave ok false, and the current
    // precision stays.
    const int minutes = precisionMatch.hasMatch() ? precisionMatch.captured(1).toInt(&ok) : 0;
    if (ok)
        current.precision = minutes;
    const QRegularExpressionMatch roundingMatch = roundingPattern.match(value);
    if (roundingMatch.hasMatch())
        current.rounding = roundingMatch.captured(1);
    return current;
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
    const int minute = parts.size() > 1 ? parts.at(1).toInt(&minuteOk) : 0;
    // "09:30" gives 9 and 30. "09" has no minute part, so minuteOk stays false and the present
    // clock time is returned.
    if (!hourOk || !minuteOk) {
        const QTime now = core::Clock::now().time();
        return TimeOfDay { now.hour(), now.minute() };
    }
    return TimeOfDay { hour, minute };
}

QString WorkingHours::timeText(const TimeOfDay &time)
{
    // Pads to two digits, as read() requires: hour 9 and minute 5 give "09:05".
    return QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0'));
}
