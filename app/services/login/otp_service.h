#pragma once
// The shop sign-up's client of the central service: asks for a one-time code sent by SMS and
// sends it back with the new shop's data. Not a shop-server client: no session token, its own
// 30-second time-outs, and every HTTP status is read as an answer. Owned by the sign-up screen.
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <chrono>

class OtpService final
{
public:
    OtpService();

    // POST "/api/public/otp/request" with {"phone_number", "shop_name"}.
    QCoro::Task<QJsonObject> requestOtp(QString phoneNumber, QString shopName) const;
    // POST "/api/public/otp/verify" with {"token", "otp_code", "shop_name", "phone_number", "email"}.
    QCoro::Task<QJsonObject> verifyOtp(
        QString email, QString otpCode, QString phoneNumber, QString shopName, QString token) const;

    // Both results are {"success": true, "data": ...} when the answer is status 200 with
    // "success" true, and otherwise {"success": false, "message": text, "error_code": text}:
    // the answer's "error" or "message" (else the operation's default text) and its "error_code"
    // ("UNKNOWN_ERROR"); "NETWORK_ERROR" when no answer came; "UNEXPECTED_ERROR" for anything
    // else. Neither operation throws.
    static inline const QString kRequestDefaultMessage = QStringLiteral("Failed to send OTP");
    static inline const QString kVerifyDefaultMessage = QStringLiteral("OTP verification failed");

    static constexpr std::chrono::seconds kTimeout { 30 };

private:
    // The sign-up client's request: the central service's root address, JSON headers, no token,
    // 30-second time-outs, any status an answer.
    static ApiCall _initializeClient(QString path, QJsonObject body);
    static QCoro::Task<QJsonObject> send(ApiCall call, QString defaultMessage);
};
