/*
 * Judges a device copy's age from its save time and a given now, with one rule per kind of copy;
 * isStale only supplies the clock's now.
 */
#include "services/storage/cache_age.h"

#include "core/clock.h"

namespace {

constexpr qint64 kHourMsecs = 3600 * 1000;
constexpr qint64 kDayMsecs = 24 * kHourMsecs;

} // namespace

bool CacheAge::isStale(CacheCopy copy, std::optional<qint64> savedMsecs)
{
    return isStaleAt(copy, savedMsecs, core::Clock::nowMsecsSinceEpoch());
}

bool CacheAge::isStaleAt(CacheCopy copy, std::optional<qint64> savedMsecs, qint64 nowMsecs)
{
    switch (copy) {
    case CacheCopy::Pricelists:
        return false;
    case CacheCopy::ProductNotes:
        return !savedMsecs || nowMsecs - *savedMsecs > kDayMsecs;
    case CacheCopy::ProductPins:
    case CacheCopy::StockLocations: {
        if (!savedMsecs)
            return true;
        const qint64 elapsed = nowMsecs - *savedMsecs;
        // Whole-hour division drops the part hour: 23 h 59 min gives 23 and is fresh, exactly 24 h
        // gives 24 and is stale.
        return elapsed >= 0 && elapsed / kHourMsecs > 23; // the clock set back counts as fresh
    }
    case CacheCopy::StockQuantities:
        // Exactly 24.0 hours is still fresh here.
        return savedMsecs && double(nowMsecs - *savedMsecs) / double(kHourMsecs) > 24.0;
    }
    return true;
}
