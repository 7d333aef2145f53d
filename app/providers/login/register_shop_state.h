#pragma once
// What the shop sign-up decides: the rules of its entries, the step it is at (the shop's data or
// the one-time code), the request of the code by SMS and its verification, after which the
// central service has created the shop. Owned by the sign-up page.
#include "core/change_notifier.h"
#include "services/login/otp_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

class RegisterShopState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterShopState)

public:
    static constexpr int kOtpLength = 6;

    // What the user entered on the first step (trimmed by the page).
    struct Shop
    {
        QString shopName;
        QString phone;
        QString email;
    };

    explicit RegisterShopState(QObject *parent = nullptr);

    // The entries' messages; empty when the entry is fine.
    static QString shopNameError(const QString &text);
    static QString phoneError(const QString &text);
    static QString emailError(const QString &text);
    static QString codeError(const QString &code);

    int step() const { return m_step; } // 0: the shop's data, 1: the code
    bool isSending() const { return m_sending; }
    bool isVerifying() const { return m_verifying; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &referenceCode() const { return m_refCode; }

    // Asks for the code; on success the code step with the answer's "data" returned (for the
    // notice), else the message says why. Notifies as it starts and ends.
    QCoro::Task<std::optional<QJsonObject>> sendCode(Shop shop);
    // A code of the wrong length only sets the message. On success the answer's "data" is
    // returned and verifying stays on (the page leaves); else the message says why.
    QCoro::Task<std::optional<QJsonObject>> verify(Shop shop, QString code);
    void goBack();

private:
    // The answer's "data" when the server says "success"; else none, with the message set from
    // the answer (`fallback` when it has none) or the failure.
    QCoro::Task<std::optional<QJsonObject>> answered(QCoro::Task<QJsonObject> request, QString fallback);

    OtpService m_otpService;
    int m_step = 0;
    bool m_sending = false;
    bool m_verifying = false;
    std::optional<QString> m_signUpToken;
    std::optional<QString> m_refCode;
    std::optional<QString> m_message;
};
