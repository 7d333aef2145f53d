/*
 * Checks a staff code in steps: a form check without a request, a question to the server, and the
 * saving of an accepted code. verifyStaffPassword turns failures into a result object with
 * "success" false, and verifyAndSave reduces that object to an optional text, none meaning
 * accepted and saved.
 */
#include "services/login/staff_code_service.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "services/api/api_failure.h"
#include "services/api/public_json_call.h"
#include "services/login/auth_service.h"
#include "services/storage/storage_service.h"

std::optional<QString> StaffCodeService::entryRefusal(const QString &code)
{
    if (code.isEmpty())
        return QStringLiteral("กรุณากรอกรหัสพนักงาน");
    if (code.size() != kCodeLength)
        return QStringLiteral("รหัสพนักงานต้องมี 15 หลัก");
    return std::nullopt;
}

QCoro::Task<QJsonObject> StaffCodeService::verifyStaffPassword(QString code)
{
    const std::optional<QString> localAddress = LocalModeConfig::apiBaseUrl();
    // Local mode without a configured address falls back to the central service.
    ApiCall call = publicJsonCall(QStringLiteral("POST"),
        LocalModeConfig::isLocalMode() && localAddress && !localAddress->isEmpty() ? *localAddress
                                                                                   : ApiConfig::centralBaseUrl(),
        QStringLiteral("/staff/verify-password"), kTimeout);
    call.json = QJsonObject { { QStringLiteral("password"), code } };
    const auto failed = [](const QString &error) {
        return QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), error } };
    };
    try {
        const ApiResponse answer = co_await BaseApiService::transport(std::move(call));
        // An object with "success" false passes here too, as verifyAndSave judges that field; a
        // 204 or a list in the body becomes the failure below.
        if (answer.statusCode == 200 && answer.isJsonObject())
            co_return answer.object();
        co_return failed(QStringLiteral("Invalid response from server"));
    } catch (const ApiFailure &failure) {
        // A refusal's body is read for its text, but a failing status never counts as verified,
        // whatever its body claims.
        if (failure.response() && failure.response()->isJsonObject()) {
            QJsonObject body = failure.response()->object();
            // insert replaces an existing value, so a 403 with {"success": true, "error":
            // "Expired"} comes back with "success" false and its text kept.
            body.insert(QStringLiteral("success"), false);
            co_return body;
        }
        co_return failed(failure.message().isEmpty() ? QStringLiteral("Network error") : failure.message());
    } catch (...) {
        co_return failed(AuthService::currentFailureText());
    }
}

QCoro::Task<std::optional<QString>> StaffCodeService::verifyAndSave(QString code)
{
    const QJsonObject result = co_await verifyStaffPassword(code);
    if (result.value(u"success").toBool() != true) {
        const QString error = result.value(u"error").toString();
        co_return error.isEmpty() ? QStringLiteral("รหัสพนักงานไม่ถูกต้อง") : error;
    }
    // A code that was accepted but could not be saved is reported as a failure, so none is
    // returned only after both steps.
    try {
        StorageService::saveStaffPassword(code);
    } catch (...) {
        co_return QStringLiteral("เกิดข้อผิดพลาด: ") + AuthService::currentFailureText();
    }
    co_return std::nullopt;
}
