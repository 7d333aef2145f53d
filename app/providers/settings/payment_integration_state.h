#pragma once
// What the payment integration page reads, decides and sends: the values its fields start from,
// read from the shop's settings; why a PromptPay id cannot be saved; its fields' checks and the
// message a failed save shows; a merchant app's QR picture or typed payload read into that app's
// configuration, and the saving of it. Owned by the page; lives as long as it.
#include "core/change_notifier.h"
#include "models/settings/beam_payment_config.h"
#include "models/settings/promptpay_config.h"
#include "models/settings/shop_settings.h"
#include "services/settings/merchant_qr_import.h"
#include "services/settings/shop_setting_service.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <map>
#include <optional>

class PaymentIntegrationState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentIntegrationState)

public:
    using App = MerchantQrImport::App;
    using Fields = MerchantQrImport::Fields;
    using Reading = MerchantQrImport::Reading;

    // One merchant app's configuration as the settings keep it.
    struct StoredImport
    {
        QString configText;
        std::optional<Fields> fields; // none when the text is no JSON object
    };
    // The values the page starts from, each only when the settings hold it (the last of a name
    // wins).
    struct Stored
    {
        std::optional<QString> mode;
        std::optional<PromptPayConfig> promptPay;
        std::optional<BeamPaymentConfig> beam;
        std::optional<QPair<QString, std::optional<QString>>> clientId; // system id, shop id
        std::map<App, StoredImport> imports;
    };

    explicit PaymentIntegrationState(QObject *parent = nullptr);

    // Reads the shop's settings; each stored merchant configuration is told on the console.
    static Stored read(const QList<ShopSettings> &settings);
    // Why the id cannot be saved as a PromptPay id of `kind` ("phone" or the citizen id), or none.
    static std::optional<QString> promptPayRefusal(const QString &kind, const QString &id);

    // The fields' checks: the PromptPay id field's for the kind ("phone" or another kind), `label`
    // being the field's label, and the two halves of the payment-socket client id.
    static std::optional<QString> promptPayIdError(const QString &kind, const QString &id, const QString &label);
    static std::optional<QString> systemIdError(const QString &text);
    static std::optional<QString> shopIdError(const QString &text);
    // The classified message of a failed save of "promptpay_config" or "beam_payment_config";
    // `subject` is "PromptPay" or "Beam Payment".
    static QString saveFailureMessage(const QString &failureText, const QString &settingName, const QString &subject);

    // The app's QR picture read by the QR-reading service, or a typed Mae Manee payload.
    static QCoro::Task<Reading> readImage(App app, QByteArray image);
    static Reading readTypedPayload(const QString &payload);
    // Saves the app's configuration text as its setting: the failure's text, or none when saved.
    QCoro::Task<std::optional<QString>> saveImported(App app, QString configText);

private:
    // The stored client id split back into its parts: "SYS-SHOP-X" -> ("SYS", "SHOP-X"); a value
    // without "-" gives the whole value and no shop id.
    static QPair<QString, std::optional<QString>> splitClientId(const QString &value);

    ShopSettingService m_service;
};
