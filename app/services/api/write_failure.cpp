/*
 * Sorts the failure of a write into refused, ambiguous or unreachable by rethrowing it and
 * matching its type, then, for an ApiFailure, its refusal, kind and status in a fixed order.
 * Whatever matches no rule comes out as Ambiguous, so a write counts as not applied only on a
 * positive sign.
 */
#include "services/api/write_failure.h"

#include "core/json_reader.h"
#include "services/api/api_failure.h"

WriteFailure::WriteFailure(Kind kind, QString message, QString errorCode)
    : AppError(std::move(message))
    , m_kind(kind)
    , m_errorCode(std::move(errorCode))
{
}

QString WriteFailure::keyReusedCode()
{
    return QStringLiteral("idempotency_key_reused");
}

bool WriteFailure::isUnclearStatus(int status)
{
    return status == 408 || status == 429 || status >= 500;
}

bool WriteFailure::isKeyUsedForAnotherRequest(const ApiFailure &failure)
{
    return failure.statusCode() == 422 && failure.response()
        && failure.response()->object().value(u"error_code").toString() == keyReusedCode();
}

WriteFailure::Kind WriteFailure::kindOf(const std::exception_ptr &failure)
{
    // The pointer must not be null, as rethrowing a null one is undefined. WriteFailure is caught
    // ahead of AppError, its base, or an Ambiguous one would come out as Refused.
    try {
        std::rethrow_exception(failure);
    } catch (const WriteFailure &written) {
        return written.kind();
    } catch (const ApiFailure &api) {
        if (api.isOwnerGone())
            return Kind::Ambiguous;
        if (api.refusal() == ApiFailure::Refusal::RedirectOfWrite
            || api.refusal() == ApiFailure::Refusal::RedirectElsewhere)
            return Kind::Refused; // nothing was sent on
        if (api.refusal() != ApiFailure::Refusal::None)
            return Kind::Ambiguous;
        if (api.isConnectionKind())
            return Kind::Unreachable;
        // Has to come before the status test below, where a 422 counts as Refused like any other
        // 4xx that isUnclearStatus does not name.
        if (isKeyUsedForAnotherRequest(api))
            return Kind::Ambiguous;
        const std::optional<int> status = api.statusCode();
        if (api.kind() == ApiFailure::Kind::BadCertificate
            || (status && *status >= 400 && *status < 500 && !isUnclearStatus(*status)))
            return Kind::Refused;
        return Kind::Ambiguous;
    } catch (const core::JsonError &) {
        return Kind::Ambiguous; // a 2xx whose body cannot be read
    } catch (const AppError &) {
        return Kind::Refused; // a 2xx whose "success" is false, or a check before sending
    } catch (...) {
        return Kind::Ambiguous;
    }
}
