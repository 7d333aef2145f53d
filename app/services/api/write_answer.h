#pragma once
// What a failed write of the back office tells of itself (WriteFailure's rule, read through the
// service's message): a refusal (nothing was applied, so the action's key can go and the next
// attempt is a new action) or an unclear end (it may have been applied: the action keeps its key
// and its body, and a retry sends both again, so the server applies it at most once).
#include <QString>

#include <exception>
#include <optional>

enum class WriteAnswer { Refused, Unclear };

// A service's user message carries the transport's failure nested inside it; that failure decides.
WriteAnswer writeAnswerOf(const std::exception_ptr &failure);
// The HTTP status the failure (or the transport's failure nested in it) answered; none without one.
std::optional<int> writeStatusOf(const std::exception_ptr &failure);
// The "error_code" of the server's answer to the failed write (nested or not); empty without one.
QString writeErrorCodeOf(const std::exception_ptr &failure);
