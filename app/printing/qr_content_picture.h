#pragma once
// Draws what the QR view shows (a QR code, the PromptPay panel, or the loading, not-configured or
// unsupported state) into a picture of a given size: the one drawing behind the on-screen QR view,
// the customer display's QR and the printed QR slip. Colours come from the caller (the theme on
// screen, ink on paper).
#include "models/checkout/qr_payment_content.h"

#include <QColor>
#include <QImage>
#include <QSize>

class QrContentPicture final
{
public:
    QrContentPicture() = delete;

    struct Colors
    {
        QColor ink = Qt::black; // QR modules and main text
        QColor paper = Qt::white; // the ground the code is drawn on
        QColor banner = QColor(0x0d, 0x47, 0xa1); // the Thai QR Payment banner
        QColor onBanner = Qt::white;
        QColor accent = QColor(0x21, 0x96, 0xf3); // the loading ring
        QColor muted = QColor(0x75, 0x75, 0x75);
        QColor error = QColor(0xc6, 0x28, 0x28);
        QColor errorTint = QColor(0xff, 0xeb, 0xee);
        QColor warning = QColor(0xf5, 0x7c, 0x00);
        QColor neutralTint = QColor(0xee, 0xee, 0xee);
        QColor loadingTint = QColor(0xfa, 0xfa, 0xfa);
    };

    // `devicePixelRatio` sharpens the text on high-density screens; the QR modules are always
    // whole pixels.
    static QImage draw(const QrPaymentContent &content, QSize size, const Colors &colors, qreal devicePixelRatio = 1);
    // The bare QR code of a payload, black on white, scaled to fit `side` pixels with whole-pixel
    // modules.
    static QImage code(const QString &payload, QrCodeImage::ErrorCorrection level, int side);
};
