#pragma once
// The one rule by which every write that moves money, stock, points or credit reads a failure:
// whether the server said for sure that nothing was applied (a refusal: a 4xx other than 408 and
// 429, a 2xx whose "success" is false, a redirect that was not followed, a check that failed before
// sending), or the write may have been applied (an answer that leaves it open: a 5xx, a 408 or 429
// from a gateway or limiter in front of the server, an answer that cannot be read, the owner gone;
// or the server not reached or silent: a time-out, a dropped connection).
// Only a refusal ends the action; any other failure keeps its "Idempotency-Key" and body for the
// retry. A 422 that says the key was used for another request means something was applied under
// that key, so it is never a refusal. Shared by the sale and every other keyed write.
#include "services/api/api_exceptions.h"

#include <QString>
#include <exception>

class ApiFailure;

class WriteFailure : public AppError
{
public:
    enum class Kind { Refused, Ambiguous, Unreachable };
    WriteFailure(Kind kind, QString message, QString errorCode = {});

    Kind kind() const { return m_kind; }
    // The server's "error_code" the failure was made from; empty without one.
    const QString &errorCode() const { return m_errorCode; }
    // What a failure of the write tells of it (an owner-gone failure is Ambiguous).
    static Kind kindOf(const std::exception_ptr &failure);
    // True when the failure says nothing was applied: the action is over and its key goes.
    static bool nothingApplied(const std::exception_ptr &failure) { return kindOf(failure) == Kind::Refused; }
    // The server's 422 for a key met again with another path or body: "error_code"
    // "idempotency_key_reused" in the answer.
    static bool isKeyUsedForAnotherRequest(const ApiFailure &failure);
    static QString keyReusedCode(); // "idempotency_key_reused"
    // Whether an answered status leaves the write open: 408, 429 and every 5xx (a 2xx is applied,
    // any other 4xx refused).
    static bool isUnclearStatus(int status);

    // For the catch block of a keyed write, after rethrowIfOwnerGone: runs `mapForUser` (the
    // service's handleError, which turns the failure into the user's message) and throws on what
    // it throws; a mapped failure whose original was not a refusal goes on as a WriteFailure of
    // that kind, so the caller still knows the write may have been applied. A refusal goes on as
    // mapped (a ValidationException stays one).
    template <class MapForUser>
    [[noreturn]] static void throwMapped(const std::exception_ptr &failure, MapForUser &&mapForUser)
    {
        const Kind kind = kindOf(failure);
        try {
            mapForUser();
        } catch (const AppError &mapped) {
            if (kind == Kind::Refused)
                throw;
            throw WriteFailure(kind, mapped.message());
        }
        std::rethrow_exception(failure);
    }

private:
    Kind m_kind;
    QString m_errorCode;
};
