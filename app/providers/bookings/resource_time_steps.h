#pragma once
// The shop's time steps for bookable resources: the hours a timed use is billed as, and the times
// of day a booking may start or end on. Both count whole minutes in integers, so no step is lost
// or gained to a rounding of a fraction.
#include "providers/settings/settings_provider.h"

#include <QList>
#include <QString>
#include <chrono>

struct ResourceTimeSteps final
{
    ResourceTimeSteps() = delete;

    // The elapsed time in whole minutes (seconds dropped), in steps of `precision` minutes rounded
    // by `rounding` ("up", "down", otherwise the nearest with halves up), as hours:
    // steps × precision ÷ 60. A precision below 1 counts as 15.
    static double billedHours(std::chrono::seconds elapsed, int precision, const QString &rounding);

    // The times from `lower` to `upper` (included) in steps of `precision` minutes counted from
    // `lower`, none at or past midnight; empty when `lower` lies after `upper`. A precision below
    // 1 counts as 15.
    static QList<TimeOfDay> allowedTimes(TimeOfDay lower, TimeOfDay upper, int precision);
    // The index of the allowed time nearest to `time` (the earlier on a tie); -1 for no times.
    static qsizetype nearestIndex(const QList<TimeOfDay> &times, TimeOfDay time);

    static int minutesOfDay(TimeOfDay time) { return time.hour * 60 + time.minute; }
};
