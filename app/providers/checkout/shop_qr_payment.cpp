/*
 * Collects the shop's payment settings and the gateway's QR into one value, decides from it what
 * the slip shows, and renders that to images.
 */
#include "providers/checkout/shop_qr_payment.h"

#include "config/kshop_fixed_fields.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/printing/receipt_renderer_service.h"

namespace shopqr {

QrPaymentInputs inputs(const QString &mode, const std::optional<QString> &promptPayId, double amount,
    const SettingsProvider *settings, const BeamQRProvider *beam)
{
    QrPaymentInputs inputs;
    inputs.mode = mode;
    inputs.promptPayId = promptPayId;
    inputs.amount = amount;
    // A null holder leaves its fields as QrPaymentInputs initialises them, so callers may lack
    // either one.
    if (settings) {
        inputs.maeManee = settings->maeMaNeeConfigObj();
        inputs.kshop = settings->kshopConfigObj();
        inputs.mungmee = settings->mungmeeConfigObj();
    }
    if (beam)
        inputs.beamQrCode = beam->qrCode();
    inputs.kshopFixed = KShopFixedFields::fromEnv();
    return inputs;
}

// The slip is taken by value so that the coroutine keeps its own copy while rendering is awaited;
// settings and beam are read only before that wait. The renderer is a local and lives until the
// images are returned.
QCoro::Task<QList<QByteArray>> renderSlip(
    QrPaymentSlipWidget slip, const SettingsProvider &settings, const BeamQRProvider *beam)
{
    const QrPaymentContent content = QrPaymentContent::decide(
        inputs(settings.qrCodeMode(), settings.promptPayId(), slip.amount(), &settings, beam));
    ReceiptRendererService renderer;
    co_return co_await renderer.renderQrSlipToImages(
        slip.paymentType(), slip.shopName(), slip.amount(), QrPaymentSlipWidget::qrPicture(content));
}

} // namespace shopqr
