#pragma once
// The resource working hours the shop keeps in its "resource_working_hour" setting, as the
// service settings page reads and writes them: the bookable span, the time precision in minutes
// and the rounding word. The counter's own readers of the setting are SettingsProvider's.
#include "models/settings/time_of_day.h"

#include <QString>

struct WorkingHours final
{
    static const QString kSettingName;

    TimeOfDay start { 8, 0 };
    TimeOfDay end { 20, 0 };
    int precision = 15;
    QString rounding = QStringLiteral("half");

    // The setting's text read over `current`: the span when the text names both ends, the
    // precision and the rounding each when present; what the text does not match stays as it is.
    static WorkingHours read(const QString &value, WorkingHours current);
    // The setting's text read as a JSON object, as the counter and the booking screens read it:
    // each key of the wrong kind (or a text that is no object, with a console line) gives its
    // default; a "time_precision" that is no whole number gives 15 and "half" together, and one
    // below 1 gives 15 (a step of 0 minutes would never advance). Hours are read as "H:MM"
    // without a range check.
    static WorkingHours fromSetting(const QString &value);
    // {"start":"S","end":"E","time_precision":P,"time_rounding":"R"}.
    QString settingText() const;

    // "H:M..." read as whole numbers; the current time of day when that fails.
    static TimeOfDay parseTime(const QString &text);
    // Hour and minute, each padded to two digits, joined by ":".
    static QString timeText(const TimeOfDay &time);

    friend bool operator==(const WorkingHours &, const WorkingHours &) = default;
};
