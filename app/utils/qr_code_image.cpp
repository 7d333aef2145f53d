#include "utils/qr_code_image.h"

#include "core/console_log.h"

#include <zint.h>

#include <memory>

namespace {
const core::Logger kLog { QStringLiteral("QrCodeImage") };
constexpr int kQuietZone = 4;
} // namespace

QImage QrCodeImage::render(const QString &text, ErrorCorrection level)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return QImage();
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = int(level);
    const QByteArray utf8 = text.toUtf8();
    const int status
        = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    if (status >= ZINT_ERROR) {
        kLog.failure(QStringLiteral("QR encoding failed: ") + QString::fromLatin1(symbol->errtxt));
        return QImage();
    }
    const int size = symbol->width + 2 * kQuietZone;
    QImage image(size, symbol->rows + 2 * kQuietZone, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int row = 0; row < symbol->rows; ++row) {
        uchar *line = image.scanLine(row + kQuietZone);
        for (int col = 0; col < symbol->width; ++col)
            if ((symbol->encoded_data[row][col >> 3] >> (col & 7)) & 1)
                line[col + kQuietZone] = 0;
    }
    return image;
}
