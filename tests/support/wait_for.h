#pragma once
// Test-side waiting: processes events (including deferred deletes) until a condition holds.
// For test code only; the program itself never waits in a nested loop. Tests wait on a
// condition, never for a fixed time followed by an exact check: the suite runs with every core
// busy, where any fixed time is too short.
#include <functional>

namespace testsupport {

// The limit of a wait on something that is expected to happen. Generous on purpose: a passing
// wait returns as soon as its condition holds, only a failing one waits this long.
inline constexpr int kWaitLimitMs = 20000;

// True as soon as predicate() holds; false when timeoutMs passed without it holding.
bool waitFor(const std::function<bool()> &predicate, int timeoutMs = kWaitLimitMs);

// For "nothing else happens" checks that have no event to wait on: processes events for
// periodMs and returns false as soon as predicate() stops holding. A fault makes this fail at
// any speed; a slow machine can only make it pass (it never fails a correct program).
bool holdsFor(const std::function<bool()> &predicate, int periodMs);

// Delivers what is already queued (queued calls, posted events, zero-time timers, deferred
// deletes), and what that queues in turn, without waiting for anything that takes time.
void deliverQueued();

} // namespace testsupport
