/*
 * Moves payment settings between the shop's stored name and value pairs and the fields a page
 * edits. Reading sorts the stored values into typed parts, and a merchant configuration can also
 * be read from a picture or a typed payload and later saved as text. The checks return a message
 * to show, or nullopt when the text passes. They keep no state and the save does not call them, so
 * the caller runs them first. A failed save comes back as text, which can then be turned into a
 * more helpful message.
 */
#include "providers/settings/payment_integration_state.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace {
// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("PaymentIntegrationSettings") };

bool paymentIdLettersAndDigits(const QString &text)
{
    // The pattern is built once, on first use. It takes ASCII letters and digits, so "AB-12" and
    // Thai digits fail, as does empty text.
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9]+$"));
    return pattern.match(text).hasMatch();
}
const QString kPaymentIdLettersOnly = QStringLiteral("ใช้ได้เฉพาะตัวอักษรภาษาอังกฤษและตัวเลข");
} // namespace

PaymentIntegrationState::PaymentIntegrationState(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

PaymentIntegrationState::Stored PaymentIntegrationState::read(const QList<ShopSettings> &settings)
{
    Stored stored;
    for (const ShopSettings &setting : settings) {
        const QString name = setting.variableName();
        const QString value = setting.variableValue();
        if (name == u"promptpay_config") {
            stored.promptPay = PromptPayConfig::fromJsonString(value);
        } else if (name == u"qr_code_mode") {
            stored.mode = value;
        } else if (name == u"beam_payment_config") {
            stored.beam = BeamPaymentConfig::fromJsonString(value);
        } else if (name == u"payment_socket_client_id") {
            stored.clientId = splitClientId(value);
        } else {
            // A setting that belongs to no merchant app either is skipped without a console line.
            for (App app : { App::MaeManee, App::KShop, App::Mungmee }) {
                if (name != MerchantQrImport::settingName(app))
                    continue;
                // The entry is made before parsing, so text that cannot be parsed is still kept,
                // with its fields left empty.
                StoredImport &imported = stored.imports[app];
                imported.configText = value;
                imported.fields = MerchantQrImport::storedFields(app, value);
                if (imported.fields)
                    kLog.given(app == App::MaeManee ? QStringLiteral("✅ Loaded cached MaeMaNee config")
                            : app == App::KShop     ? QStringLiteral("✅ Loaded cached KShop config")
                                                    : QStringLiteral("✅ Loaded cached Mungmee config"));
                else
                    kLog.given(QStringLiteral("Error parsing ") + name + QStringLiteral(": not a JSON object"));
            }
        }
    }
    return stored;
}

std::optional<QString> PaymentIntegrationState::promptPayRefusal(const QString &kind, const QString &id)
{
    // Compared with '0' to '9' directly, so digits of other scripts fail. An empty id passes this
    // test and is left to isValid.
    const bool digitsOnly = std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digitsOnly)
        return QStringLiteral("⚠️ ")
            + (kind == u"phone" ? QStringLiteral("เบอร์โทรศัพท์ต้องเป็นตัวเลขเท่านั้น")
                                : QStringLiteral("รหัสบัตรประชาชนต้องเป็นตัวเลขเท่านั้น"));
    if (!PromptPayConfig(kind, id).isValid())
        return QStringLiteral(
            "⚠️ ข้อมูล PromptPay ไม่ถูกต้อง กรุณาตรวจสอบอีกครั้ง");
    return std::nullopt;
}

QCoro::Task<PaymentIntegrationState::Reading> PaymentIntegrationState::readImage(App app, QByteArray image)
{
    return MerchantQrImport::read(app, std::move(image));
}

PaymentIntegrationState::Reading PaymentIntegrationState::readTypedPayload(const QString &payload)
{
    return MerchantQrImport::readTypedPayload(payload);
}

QCoro::Task<std::optional<QString>> PaymentIntegrationState::saveImported(App app, QString configText)
{
    const QPointer<PaymentIntegrationState> alive(this);
    std::optional<QString> failure;
    try {
        co_await m_service.updateShopSettingByName(MerchantQrImport::settingName(app), configText);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // Nullopt means saved, but it also comes back when this object was destroyed during the wait,
    // whatever the outcome of the save.
    if (!alive)
        co_return std::nullopt;
    co_return failure;
}

// For a phone, "0812345678" passes, "812345678" has the wrong length and "1812345678" the wrong
// start; any other kind needs 13 characters. Letters are not looked for here, as promptPayRefusal
// refuses them. Only the emptiness test trims, so surrounding spaces count towards the length.
std::optional<QString> PaymentIntegrationState::promptPayIdError(
    const QString &kind, const QString &id, const QString &label)
{
    if (id.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอก") + label;
    if (kind == u"phone") {
        if (id.size() != 10)
            return QStringLiteral("เบอร์โทรศัพท์ต้องเป็น 10 หลัก");
        if (!id.startsWith(u'0'))
            return QStringLiteral("เบอร์โทรศัพท์ต้องขึ้นต้นด้วย 0");
        return std::nullopt;
    }
    if (id.size() != 13)
        return QStringLiteral("เลขบัตรประชาชนต้องเป็น 13 หลัก");
    return std::nullopt;
}

// The limit counts the text untrimmed: "ABC123" passes and "ABC1234" is too long. Refusing "-"
// matters here, because splitClientId cuts the stored value at the first one.
std::optional<QString> PaymentIntegrationState::systemIdError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอก System ID");
    if (text.size() > 6)
        return QStringLiteral("System ID ต้องไม่เกิน 6 ตัวอักษร");
    if (!paymentIdLettersAndDigits(text))
        return kPaymentIdLettersOnly;
    return std::nullopt;
}

// Runs the same order of checks as systemIdError with a wider limit: 20 characters pass, 21 do
// not.
std::optional<QString> PaymentIntegrationState::shopIdError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอก Shop ID");
    if (text.size() > 20)
        return QStringLiteral("Shop ID ต้องไม่เกิน 20 ตัวอักษร");
    if (!paymentIdLettersAndDigits(text))
        return kPaymentIdLettersOnly;
    return std::nullopt;
}

QPair<QString, std::optional<QString>> PaymentIntegrationState::splitClientId(const QString &value)
{
    // Only the first dash splits. "AB-" gives an empty shop id, which differs from the nullopt
    // given for "AB".
    const qsizetype dash = value.indexOf(u'-');
    if (dash < 0)
        return { value, std::nullopt };
    return { value.left(dash), value.mid(dash + 1) };
}

QString PaymentIntegrationState::saveFailureMessage(
    const QString &failureText, const QString &settingName, const QString &subject)
{
    const QString endpoint = QStringLiteral("PUT /api/settings/") + settingName;
    // These are substring searches and the first match wins, so the text about a missing backend
    // feature takes precedence over a status code in the same failure. For "promptpay_config" the
    // endpoint shown is "PUT /api/settings/promptpay_config".
    if (failureText.contains(QStringLiteral("Backend ยังไม่รองรับ")))
        return QStringLiteral("⚠️ Backend ยังไม่รองรับการตั้งค่า ")
            + subject + QStringLiteral("\n\nกรุณาติดต่อ Admin เพื่ออัปเดต Backend API:\n") + endpoint;
    if (failureText.contains(QStringLiteral("404")))
        return QStringLiteral(
                   "⚠️ API Endpoint ยังไม่พร้อม\n\nBackend ต้องมี endpoint:\n")
            + endpoint;
    if (failureText.contains(QStringLiteral("400")))
        return QStringLiteral(
                   "⚠️ ข้อมูลไม่ถูกต้อง (HTTP 400)\n\nBackend อาจยังไม่รองรับ ")
            + settingName + QStringLiteral("\nหรือ format ข้อมูลไม่ถูกต้อง");
    if (failureText.contains(QStringLiteral("401")) || failureText.contains(QStringLiteral("403")))
        return QStringLiteral("🔒 ไม่มีสิทธิ์เข้าถึง\n\nToken หมดอายุหรือไม่มีสิทธิ์แก้ไข setting นี้");
    return QStringLiteral("❌ เกิดข้อผิดพลาด: ") + failureText;
}
