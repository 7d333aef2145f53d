#pragma once
// The age rules of the device copies kept after login, in one place. Each copy has its own rule:
//   price lists       never stale (used whenever the key exists)
//   preset notes      stale when more than 24 hours old; a save time in the future is fresh
//   pinned positions  stale when 24 whole hours or older, or without a save time
//   stock locations   the same rule as the pins
//   stock on hand     stale when more than 24.0 hours old (a real number of hours); without a
//                     save time it is kept
// "Now" comes from core::Clock, so tests set it.
#include <QtGlobal>
#include <optional>

enum class CacheCopy { Pricelists, ProductNotes, ProductPins, StockLocations, StockQuantities };

class CacheAge final
{
public:
    CacheAge() = delete;

    // Whether a copy saved at `savedMsecs` (ms since the epoch; none: no save time) is stale now.
    static bool isStale(CacheCopy copy, std::optional<qint64> savedMsecs);
    // The same for a save time and a given now, for the copies whose rule is counted in whole
    // hours (also the other device caches that share the 24-whole-hours rule).
    static bool isStaleAt(CacheCopy copy, std::optional<qint64> savedMsecs, qint64 nowMsecs);
};
