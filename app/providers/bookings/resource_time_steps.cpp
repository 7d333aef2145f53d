/*
 * Works out billed hours and bookable times of day in whole minutes; the billed result turns into
 * a fraction of an hour in its last division.
 */
#include "providers/bookings/resource_time_steps.h"

#include <cstdlib>

namespace {

int usablePrecision(int precision)
{
    // A step of 0 would divide by zero in billedHours() and keep the loop of allowedTimes() from
    // ending.
    return precision < 1 ? 15 : precision;
}

} // namespace

double ResourceTimeSteps::billedHours(std::chrono::seconds elapsed, int precision, const QString &rounding)
{
    const qint64 step = usablePrecision(precision);
    const qint64 minutes = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::minutes>(elapsed).count());
    qint64 steps = 0;
    // At a step of 15, 31 minutes give 3 steps up (0.75 hours), 2 down and 2 to the nearest: (62 +
    // 15) / 30.
    if (rounding == u"up")
        steps = (minutes + step - 1) / step;
    else if (rounding == u"down")
        steps = minutes / step;
    else
        steps = (2 * minutes + step) / (2 * step);
    return double(steps * step) / 60.0;
}

QList<TimeOfDay> ResourceTimeSteps::allowedTimes(TimeOfDay lower, TimeOfDay upper, int precision)
{
    const int step = usablePrecision(precision);
    QList<TimeOfDay> times;
    for (int t = minutesOfDay(lower); t <= minutesOfDay(upper) && t / 60 < 24; t += step)
        times.append(TimeOfDay { t / 60, t % 60 });
    return times;
}

qsizetype ResourceTimeSteps::nearestIndex(const QList<TimeOfDay> &times, TimeOfDay time)
{
    qsizetype best = -1;
    int bestDistance = 0;
    for (qsizetype i = 0; i < times.size(); ++i) {
        const int distance = std::abs(minutesOfDay(times.at(i)) - minutesOfDay(time));
        // The strict comparison keeps the earlier entry on a tie.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
