/*
 * Chooses what the QR view shows by comparing the lower-cased mode with each known one and
 * returning from the first match. Each branch checks its own configuration before reading it, then
 * hands the fields to that scheme's payload generator. The outcome is carried in the content's
 * kind, so callers must look at it before using payload or message, which are filled only for some
 * kinds.
 */
#include "models/checkout/qr_payment_content.h"

#include "utils/kshop_qr_generator.h"
#include "utils/maemanee_qr_generator.h"
#include "utils/mungmee_qr_generator.h"
#include "utils/number_format.h"
#include "utils/promptpay_payload.h"

namespace {
QrPaymentContent code(const QString &payload, QrCodeImage::ErrorCorrection level)
{
    QrPaymentContent content;
    content.kind = QrPaymentContent::Kind::Code;
    content.payload = payload;
    content.level = level;
    return content;
}

// Payload stays empty and level keeps its default, so only the message is meaningful.
QrPaymentContent contentFailure(const QString &message)
{
    QrPaymentContent content;
    content.kind = QrPaymentContent::Kind::Error;
    content.message = message;
    return content;
}
} // namespace

QrPaymentContent QrPaymentContent::decide(const QrPaymentInputs &in)
{
    using EC = QrCodeImage::ErrorCorrection;
    const QString mode = in.mode.toLower();
    if (mode == u"promptpay") {
        QrPaymentContent content;
        content.kind = Kind::PromptPay;
        const QString id = in.promptPayId.value_or(QString());
        content.payload = PromptPayPayload::generate(id, in.amount);
        content.level = EC::M;
        // The kind stays PromptPay even without a payload: the panel keeps its account and amount
        // lines and shows this message in place of the code.
        if (content.payload.isEmpty())
            content.message = QStringLiteral("PromptPay ID must have 10 or 13 character.");
        content.accountLine = QStringLiteral("Account (") + id + u')';
        content.amountLine = QStringLiteral("Amount ") + numfmt::formatGrouped(in.amount, 2) + QStringLiteral(" Baht");
        return content;
    }
    if (mode == u"maemanee") {
        // Only the shop's own Mae Manee ids: no fall-back merchant is built in.
        if (!in.maeManee)
            return contentFailure(QStringLiteral("Mae Manee config not found or invalid"));
        return code(MaeMaNeeQRGenerator::generatePayload(
                        in.maeManee->billerId(), in.maeManee->referenceId(), in.maeManee->shopId(), in.amount),
            EC::L);
    }
    if (mode == u"kshop") {
        // The presence test must come first, since isValid() is read through the optional. The
        // fixed fields are needed as well: a valid shop configuration alone gives no code.
        if (!in.kshop || !in.kshop->isValid() || !in.kshopFixed.isComplete())
            return contentFailure(QStringLiteral("KShop config not found or invalid"));
        return code(KShopQRGenerator::generatePayload(in.kshop->billerId(),
                        in.kshop->merchantName().value_or(QStringLiteral("SHOP")),
                        in.kshop->reference2().value_or(QString()), in.kshop->shopId(), in.amount, in.kshopFixed),
            EC::L);
    }
    if (mode == u"mungmee") {
        if (!in.mungmee || !in.mungmee->isValid())
            return contentFailure(QStringLiteral("Mungmee config not found or invalid"));
        // This generator is given no amount, unlike the three above, so in.amount has no part in
        // the payload.
        return code(MungmeeQRGenerator::generatePayload(in.mungmee->billNumber(), in.mungmee->merchantId(),
                        in.mungmee->reference1(), in.mungmee->reference2()),
            EC::L);
    }
    if (mode == u"beam") {
        if (in.beamQrCode)
            return code(*in.beamQrCode, EC::M);
        // A default content is in the Loading state, which lasts until the gateway's text is there
        // and decide is called again.
        return QrPaymentContent {};
    }
    QrPaymentContent content;
    content.kind = Kind::Unsupported;
    // Quotes the mode as it was configured, not the lower-cased copy, so the user sees the
    // spelling that was set.
    content.message = QStringLiteral("QR Mode \"") + in.mode + QStringLiteral("\" not yet supported");
    return content;
}
