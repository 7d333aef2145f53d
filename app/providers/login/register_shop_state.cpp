/*
 * Validates the shop sign-up entries and drives the two requests that lead from them to a created
 * shop. sendCode asks for the one-time code and, on success, stores the sign-up token and moves to
 * step 1; verify sends that token back with the code and the same shop data. Both pass their
 * request through answered, which turns a refusal or an exception into m_message. Each request may
 * outlive the page, so members are touched after an await only once the alive guard has been
 * checked.
 */
#include "providers/login/register_shop_state.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"

#include <QRegularExpression>

RegisterShopState::RegisterShopState(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QString RegisterShopState::shopNameError(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]+$"));
    if (text.isEmpty())
        return QStringLiteral("กรุณากรอกชื่อร้านค้า");
    // Length is judged before the characters, so "A-" gets the length message and "A-b" the one
    // about allowed characters.
    if (text.size() < 3 || text.size() > 50)
        return QStringLiteral("ชื่อร้านต้องมีความยาว 3-50 ตัวอักษร");
    if (!pattern.match(text).hasMatch())
        return QStringLiteral("ใช้ได้เฉพาะ a-z, 0-9, และ _ เท่านั้น");
    return {};
}

QString RegisterShopState::phoneError(const QString &text)
{
    // Digits only, without separators: "021234567" passes with 9 digits, "02-1234567" fails on the
    // dash.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{9,20}$"));
    if (text.isEmpty())
        return QStringLiteral("กรุณากรอกเบอร์โทรศัพท์");
    if (!pattern.match(text).hasMatch())
        return QStringLiteral("เบอร์โทรศัพท์ต้องเป็นตัวเลข 9-20 หลัก");
    return {};
}

QString RegisterShopState::emailError(const QString &text)
{
    // Word characters are the ASCII ones: letters, digits and "_".
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9_.\\-]+@([A-Za-z0-9_\\-]+\\.)+[A-Za-z0-9_\\-]{2,4}$"));
    if (text.isEmpty())
        return QStringLiteral("กรุณากรอกอีเมล");
    if (!pattern.match(text).hasMatch())
        return QStringLiteral("รูปแบบอีเมลไม่ถูกต้อง");
    return {};
}

QString RegisterShopState::codeError(const QString &code)
{
    if (code.isEmpty())
        return QStringLiteral("กรุณากรอกรหัส OTP");
    if (code.size() != kOtpLength)
        return QStringLiteral("รหัส OTP ต้องมี 6 หลัก");
    return {};
}

// Sets m_message but does not notify; the caller does that together with its own flags. None can
// mean a refusal or that the page has gone, so the caller has to check its own guard as well.
QCoro::Task<std::optional<QJsonObject>> RegisterShopState::answered(QCoro::Task<QJsonObject> request, QString fallback)
{
    auto alive = core::aliveGuard(this);
    try {
        const QJsonObject result = co_await std::move(request);
        if (!alive)
            co_return std::nullopt;
        // A missing or non-boolean "success" reads as false and counts as a refusal. A success
        // without "data" gives an empty object, which is still a value.
        if (result.value(u"success").toBool() == true)
            co_return result.value(u"data").toObject();
        const QString message = result.value(u"message").toString();
        m_message = message.isEmpty() ? fallback : message;
    } catch (const std::exception &e) {
        if (!alive)
            co_return std::nullopt;
        m_message = QStringLiteral("Error: ") + describeFailure(e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonObject>> RegisterShopState::sendCode(Shop shop)
{
    m_sending = true;
    m_message.reset();
    notifyListeners();
    auto alive = core::aliveGuard(this);
    QCoro::Task<QJsonObject> request = m_otpService.requestOtp(shop.phone, shop.shopName);
    std::optional<QJsonObject> data = co_await answered(std::move(request), QStringLiteral("ไม่สามารถส่ง OTP ได้"));
    if (!alive)
        co_return std::nullopt;
    // Token and step change before the notification below, so the code page appears with its
    // reference already set. On a failure the step stays as it was.
    if (data) {
        m_signUpToken = data->value(u"token").toString();
        m_refCode = data->value(u"ref_code").toString();
        m_step = 1;
    }
    m_sending = false;
    notifyListeners();
    co_return data;
}

QCoro::Task<std::optional<QJsonObject>> RegisterShopState::verify(Shop shop, QString code)
{
    // Refused before anything is sent, so the verifying flag never goes on for such a code.
    if (const QString refusal = codeError(code); !refusal.isEmpty()) {
        m_message = refusal;
        notifyListeners();
        co_return std::nullopt;
    }
    m_verifying = true;
    m_message.reset();
    notifyListeners();
    auto alive = core::aliveGuard(this);
    QCoro::Task<QJsonObject> request
        = m_otpService.verifyOtp(shop.email, code, shop.phone, shop.shopName, m_signUpToken.value_or(QString()));
    std::optional<QJsonObject> data
        = co_await answered(std::move(request), QStringLiteral("ไม่สามารถยืนยัน OTP หรือสร้างร้านได้"));
    // A created shop keeps verifying on: the page leaves.
    if (!alive || data)
        co_return data;
    m_verifying = false;
    notifyListeners();
    co_return std::nullopt;
}

// The token and reference code stay until the next successful sendCode replaces them.
void RegisterShopState::goBack()
{
    m_step = 0;
    m_message.reset();
    notifyListeners();
}
