#pragma once
// Reads the QR code in a picture back to its text with libzxing, as a customer's app would.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 // Result::text() as UTF-8
#endif
#include <QImage>
#include <ZXing/ReadBarcode.h>

#include <string>

namespace qrtest {

inline std::string readQr(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    return ZXing::ReadBarcode(view, hints).text();
}

} // namespace qrtest
