/*
 * Carries a slip's amount and texts, and flattens the QR view into an opaque picture in print
 * colours.
 */
#include "printing/qr_payment_slip_widget.h"

#include "printing/qr_content_picture.h"
#include "printing/qr_slip_layout.h"

#include <QPainter>

QrPaymentSlipWidget::QrPaymentSlipWidget(double amount, QString shopName, QString paymentType)
    : m_amount(amount)
    , m_shopName(std::move(shopName))
    , m_paymentType(std::move(paymentType))
{
}

QImage QrPaymentSlipWidget::qrPicture(const QrPaymentContent &content)
{
    // Printed in grey: every tint becomes a light grey and every accent black.
    QrContentPicture::Colors ink;
    ink.banner = Qt::black;
    ink.accent = Qt::black;
    ink.error = Qt::black;
    ink.warning = Qt::black;
    // White tints make the state panels vanish into the paper; muted text keeps its default grey.
    ink.errorTint = Qt::white;
    ink.neutralTint = Qt::white;
    ink.loadingTint = Qt::white;
    QImage picture = QrContentPicture::draw(content, QSize(QrSlipLayout::kQrSize, QrSlipLayout::kQrSize), ink);
    // The drawing is transparent outside a state panel's rounded corners, so it is laid over
    // white.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, picture);
    return flat;
}
