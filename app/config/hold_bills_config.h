#pragma once
// How many carts may be parked at once: HOLD_BILLS_MAX_COUNT of the environment asset, read each
// time it is needed, 50 when the asset or a whole-number value is missing.
class HoldBillsConfig final
{
public:
    HoldBillsConfig() = delete;
    static constexpr int kDefaultMaxCount = 50;
    static int maxCount();
};
