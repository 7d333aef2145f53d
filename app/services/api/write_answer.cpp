/*
 * Unwraps the failure of a write down to the exception that caused it and reads off that cause
 * whether the write was refused, its HTTP status and its error code. The three readers share the
 * same unwrapping, so they judge the same exception.
 */
#include "services/api/write_answer.h"

#include "services/api/api_failure.h"
#include "services/api/write_failure.h"

namespace {

// The failure a service's message was made from (the message nests it), else the failure itself.
std::exception_ptr writeFailureCause(std::exception_ptr failure)
{
    constexpr int kMaxDepth = 8;
    // Each pass peels one layer: a message that nests an ApiFailure takes one pass to reach it and
    // a second to find nothing further inside. After eight layers the one reached is returned as
    // it is.
    for (int depth = 0; depth < kMaxDepth && failure; ++depth) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::nested_exception &nested) {
            if (!nested.nested_ptr())
                return failure;
            failure = nested.nested_ptr();
        } catch (...) {
            return failure;
        }
    }
    return failure;
}

} // namespace

WriteAnswer writeAnswerOf(const std::exception_ptr &failure)
{
    const std::exception_ptr cause = writeFailureCause(failure);
    // Without a cause nothing proves a refusal, and kindOf must not be given a null pointer.
    if (!cause)
        return WriteAnswer::Unclear;
    return WriteFailure::nothingApplied(cause) ? WriteAnswer::Refused : WriteAnswer::Unclear;
}

std::optional<int> writeStatusOf(const std::exception_ptr &failure)
{
    const std::exception_ptr cause = writeFailureCause(failure);
    if (!cause)
        return std::nullopt;
    try {
        std::rethrow_exception(cause);
    } catch (const ApiFailure &api) {
        return api.statusCode();
    } catch (...) {
    }
    return std::nullopt;
}

QString writeErrorCodeOf(const std::exception_ptr &failure)
{
    const std::exception_ptr cause = writeFailureCause(failure);
    if (!cause)
        return {};
    try {
        std::rethrow_exception(cause);
    } catch (const WriteFailure &written) {
        return written.errorCode();
    } catch (const ApiFailure &api) {
        if (api.response() && api.response()->data.isObject())
            return api.response()->data.toObject().value(u"error_code").toString();
    } catch (...) {
    }
    return {};
}
