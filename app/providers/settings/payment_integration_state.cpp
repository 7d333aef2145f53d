#include "providers/settings/payment_integration_state.h"

#include "core/console_log.h"
#include "providers/settings/payment_settings_rules.h"
#include "services/api/api_exceptions.h"

#include <QPointer>
#include <algorithm>

namespace {
// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("PaymentIntegrationSettings") };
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
            stored.clientId = paymentrules::splitClientId(value);
        } else {
            for (App app : { App::MaeManee, App::KShop, App::Mungmee }) {
                if (name != MerchantQrImport::settingName(app))
                    continue;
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
    if (!alive)
        co_return std::nullopt;
    co_return failure;
}
