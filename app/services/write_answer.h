#pragma once
// What a failed write that moves money or stock tells of itself, by one rule for every keyed
// write (the sale's own post reads SalePostFailure::kindOf, which this extends): a refusal (nothing was applied, so the
// action's key can go and the next attempt is a new action) or an unclear end (it may have been applied: the action
// keeps its key and its body, and a retry sends both again, so the server applies it at most once).
#include <exception>
#include <optional>

enum class WriteAnswer { Refused, Unclear };

// A service's user message carries the transport's failure nested inside it; that failure decides.
// A 422 "idempotency_key_reused" (the key was met before with another request) means something
// was applied under the key: never a refusal.
WriteAnswer writeAnswerOf(const std::exception_ptr &failure);
// The HTTP status the failure (or the transport's failure nested in it) answered; none without one.
std::optional<int> writeStatusOf(const std::exception_ptr &failure);
