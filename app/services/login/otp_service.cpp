/*
 * Sends the two sign-up requests to the central service and turns what comes back into one kind of
 * result object. Each operation builds its body and hands the prepared call to send, which makes
 * the request and judges the answer. Failures are returned rather than thrown: a refusal, a
 * transport failure and any other standard exception come back as "success" false with a message
 * and an error code.
 */
#include "services/login/otp_service.h"

#include "config/api_config.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/api/public_json_call.h"

namespace {

const core::Logger kLog { QStringLiteral("OtpService") };

const QString kSuccess = QStringLiteral("success");
const QString kMessage = QStringLiteral("message");
const QString kErrorCode = QStringLiteral("error_code");

// A non-empty text of the body under `key`, or an empty text.
QString otpTextOf(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    return value.isString() ? value.toString() : QString();
}

QJsonObject failed(const QString &message, const QString &code)
{
    return QJsonObject { { kSuccess, false }, { kMessage, message }, { kErrorCode, code } };
}

// The failure result from an answer body: its "error", else its "message", else `fallback`.
QJsonObject failedFromBody(const QJsonObject &body, const QString &fallback, const QString &fallbackCode)
{
    // The first non-empty text wins. A body of {"message": "Too many", "error_code": ""} gives
    // "Too many" with fallbackCode, as empty texts count as missing.
    QString message = otpTextOf(body, QStringLiteral("error"));
    if (message.isEmpty())
        message = otpTextOf(body, kMessage);
    if (message.isEmpty())
        message = fallback;
    const QString code = otpTextOf(body, kErrorCode);
    return failed(message, code.isEmpty() ? fallbackCode : code);
}

} // namespace

OtpService::OtpService() = default;

ApiCall OtpService::_initializeClient(QString path, QJsonObject body)
{
    ApiCall call = publicJsonCall(QStringLiteral("POST"), ApiConfig::centralRootUrl(), std::move(path), kTimeout);
    call.json = std::move(body);
    // With this set, a status such as 400 comes back as an answer, so send can read the service's
    // own text from the body instead of catching a failure.
    call.options.anyStatusIsAnswer = true;
    return call;
}

QCoro::Task<QJsonObject> OtpService::send(ApiCall call, QString defaultMessage)
{
    // Bodies carry the sign-up token and the code: only methods, statuses and addresses are logged.
    const QString address = call.baseUrl + call.path;
    const QString method = call.method;
    try {
        kLog.given(QStringLiteral("[OTP ") + method + QStringLiteral("] ") + address);
        // The call is given away here, so the address logged afterwards was copied from it
        // beforehand.
        const ApiResponse answer = co_await BaseApiService::transport(std::move(call));
        kLog.given(QStringLiteral("[OTP ") + QString::number(answer.statusCode) + QStringLiteral("] ") + address);
        const QJsonObject body = answer.object();
        // Both conditions are needed: status 201 with "success" true is still reported as a
        // failure. When "data" is absent, its undefined value leaves the key out of the result.
        if (answer.statusCode == 200 && body.value(kSuccess).toBool() == true)
            co_return QJsonObject { { kSuccess, true }, { QStringLiteral("data"), body.value(u"data") } };
        co_return failedFromBody(body, defaultMessage, QStringLiteral("UNKNOWN_ERROR"));
    } catch (const ApiFailure &failure) {
        kLog.given(core::mark::cross, QStringLiteral("OTP Error: ") + failure.message());
        // A failure may carry a response; a text in its body then goes before the transport's own
        // message.
        const QJsonObject body = failure.response() ? failure.response()->object() : QJsonObject();
        const QString transportMessage
            = failure.message().isEmpty() ? QStringLiteral("Network error") : failure.message();
        co_return failedFromBody(body, transportMessage, QStringLiteral("NETWORK_ERROR"));
    } catch (const std::exception &e) {
        co_return failed(QStringLiteral("Unexpected error: ") + describeFailure(e), QStringLiteral("UNEXPECTED_ERROR"));
    }
}

// Taking the texts by value keeps them alive in the coroutine while it waits.
QCoro::Task<QJsonObject> OtpService::requestOtp(QString phoneNumber, QString shopName) const
{
    QJsonObject body { { QStringLiteral("phone_number"), phoneNumber }, { QStringLiteral("shop_name"), shopName } };
    co_return co_await send(
        _initializeClient(QStringLiteral("/api/public/otp/request"), std::move(body)), kRequestDefaultMessage);
}

QCoro::Task<QJsonObject> OtpService::verifyOtp(
    QString email, QString otpCode, QString phoneNumber, QString shopName, QString token) const
{
    QJsonObject body {
        { QStringLiteral("token"), token },
        { QStringLiteral("otp_code"), otpCode },
        { QStringLiteral("shop_name"), shopName },
        { QStringLiteral("phone_number"), phoneNumber },
        { QStringLiteral("email"), email },
    };
    co_return co_await send(
        _initializeClient(QStringLiteral("/api/public/otp/verify"), std::move(body)), kVerifyDefaultMessage);
}
