#pragma once
// The printed QR payment slip a customer takes to pay the amount due: the shop's name, the QR
// view of the shop's QR mode for the amount (as the on-screen view shows it at that moment, the
// gateway's QR included), the amount and the time, laid out by QrSlipLayout and rendered by
// ReceiptRendererService into one 384-dot PNG (shopqr::renderSlip, which reads the settings). Used
// by the customer-facing QR dialog and the cart.
#include "models/checkout/qr_payment_content.h"

#include <QImage>
#include <QString>

class QrPaymentSlipWidget final
{
public:
    // `paymentType` is the mode's title, such as "PromptPay QR Code".
    QrPaymentSlipWidget(double amount, QString shopName, QString paymentType);

    // The slip's QR box (250 × 250) for what the settings and the gateway hold now.
    static QImage qrPicture(const QrPaymentContent &content);
    double amount() const { return m_amount; }
    const QString &shopName() const { return m_shopName; }
    const QString &paymentType() const { return m_paymentType; }

private:
    double m_amount;
    QString m_shopName;
    QString m_paymentType;
};
