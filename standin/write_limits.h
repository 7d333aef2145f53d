#pragma once
// The bounds every write of an amount, price or quantity must keep: a finite number, never below
// zero (unless the field may be, as a stock quantity), and no larger than a shop could mean.
#include <cmath>

namespace standin {

// The largest amount, price or quantity a write may carry.
inline constexpr double kMaxWriteValue = 1e9;

inline bool isWritableAmount(double value, bool mayBeNegative = false)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxWriteValue && (mayBeNegative || value >= 0);
}

} // namespace standin
