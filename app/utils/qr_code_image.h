#pragma once
// Draws QR codes from zint's modules: black modules on white, one pixel per module with a
// four-module quiet zone (callers scale without smoothing). The text is encoded as UTF-8.
#include <QImage>
#include <QString>

class QrCodeImage final
{
public:
    QrCodeImage() = delete;

    enum class ErrorCorrection { L = 1, M = 2, Q = 3, H = 4 };

    // A null image when zint refuses the text (too long for a QR code).
    static QImage render(const QString &text, ErrorCorrection level);
};
