#pragma once
// What the QR view shows for an amount in the shop's QR mode: the QR payload and its
// error-correction level, the PromptPay panel, or the loading, not-configured or unsupported
// state. A pure decision over the shop's configurations, so the screens only draw it. No
// configuration of another merchant is ever substituted for a missing one.
#include "config/kshop_fixed_fields.h"
#include "models/settings/kshop_config.h"
#include "models/settings/maemanee_config.h"
#include "models/settings/mungmee_config.h"
#include "utils/qr_code_image.h"

#include <QString>
#include <optional>

// What the decision reads; shopqr::inputs (providers/checkout/shop_qr_payment.h) fills it from the
// holders as they are now.
struct QrPaymentInputs final
{
    QString mode; // compared in lower case
    std::optional<QString> promptPayId;
    double amount = 0;
    std::optional<MaeMaNeeConfig> maeManee;
    std::optional<KShopConfig> kshop;
    std::optional<MungmeeConfig> mungmee;
    std::optional<QString> beamQrCode; // the gateway's QR text, once created
    KShopFixedFields kshopFixed;
};

struct QrPaymentContent final
{
    enum class Kind { Code, PromptPay, Loading, Error, Unsupported };

    Kind kind = Kind::Loading;
    QString payload; // Code, and PromptPay when the id has 10 or 13 characters
    QrCodeImage::ErrorCorrection level = QrCodeImage::ErrorCorrection::L;
    QString message; // Error and Unsupported; PromptPay's notice when it has no code
    QString accountLine; // PromptPay: "Account (…)"
    QString amountLine; // PromptPay: "Amount 1,234.50 Baht"

    static QrPaymentContent decide(const QrPaymentInputs &inputs);

    static QString loadingTitle() { return QStringLiteral("กำลังสร้าง QR Code..."); }
    static QString loadingSubtitle() { return QStringLiteral("รอสักครู่"); }
};
