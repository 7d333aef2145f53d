#pragma once
// Reads every linear barcode in a picture (EAN-13 and Code 128, the label barcodes) back to its
// text with libzxing, top to bottom, as a scanner would.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 // Result::text() as UTF-8
#endif
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <utility>

namespace barcodetest {

inline QStringList scanAll(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::Code128);
    // At the picture's own size only: the reader's smaller copies of a large picture find the same
    // codes again, and its merging of those results trips over a code read on several lines.
    hints.setTryDownscale(false);
    QList<std::pair<int, QString>> found;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints))
        found.append({ result.position().topLeft().y, QString::fromStdString(result.text()) });
    std::sort(found.begin(), found.end());
    QStringList texts;
    for (const auto &[y, text] : found)
        texts << text;
    return texts;
}

} // namespace barcodetest
