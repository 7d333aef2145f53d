#pragma once
// Test-side waiting: processes events (including deferred deletes) until a condition holds.
// For test code only; the program itself never waits in a nested loop.
#include <functional>

namespace testsupport {

// True as soon as predicate() holds; false when timeoutMs passed without it holding.
bool waitFor(const std::function<bool()> &predicate, int timeoutMs = 5000);

} // namespace testsupport
