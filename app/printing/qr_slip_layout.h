#pragma once
// The layout of the printed QR payment slip a customer takes to pay the amount due: shop name,
// the QR code of the shop's payment mode for the amount, the amount, the time and the 15-minute
// note, in one 384-dot column whatever the paper. The QR picture comes ready from the payment
// side; ReceiptRendererService paints it offscreen.
#include "printing/print_column.h"

#include <QImage>
#include <QString>

class QrSlipLayout final
{
public:
    static constexpr int kWidth = 384;
    static constexpr int kQrSize = 250;

    // `qrCode` is the QR picture for the amount (scaled to 250 × 250 without smoothing, so its
    // modules stay sharp); `shopName` may be empty.
    QrSlipLayout(double amount, QString shopName, QString paymentType, QImage qrCode);

    // Reads the clock for the printed time.
    print::Column build() const;

    // "฿ 1,234.50".
    static QString amountText(double amount);

private:
    double m_amount;
    QString m_shopName;
    QString m_paymentType;
    QImage m_qrCode;
};
