/*
 * Builds ESC/POS commands as byte arrays and sends nothing itself. The small commands hold their
 * arguments to valid values and go through command(), as does the raster header, which the pixel
 * bits then follow.
 */
#include "escpos_commands.h"

#include <QImage>

namespace escpos {

namespace {
constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;

QByteArray command(std::initializer_list<int> bytes)
{
    QByteArray out;
    out.reserve(int(bytes.size()));
    for (int b : bytes)
        out.append(char(b & 0xFF));
    return out;
}
} // namespace

QByteArray initialize()
{
    return command({ kEsc, '@' });
}

QByteArray align(int alignment)
{
    return command({ kEsc, 'a', qBound(0, alignment, 2) });
}

QByteArray feedLines(int lines)
{
    // Without the limit, command() would keep the low byte only and turn 256 lines into 0.
    return command({ kEsc, 'd', qBound(0, lines, 255) });
}

QByteArray cut(int mode)
{
    return command({ kGs, 'V', mode == 0 ? 0 : 1 });
}

QByteArray emphasis(bool on)
{
    return command({ kEsc, 'E', on ? 1 : 0 });
}

QByteArray characterSize(bool doubled)
{
    return command({ kGs, '!', doubled ? 0x11 : 0x00 });
}

// PrinterPlugin::openCashDrawer writes the same five bytes from its own copy.
QByteArray drawerPulse()
{
    return command({ kEsc, 'p', 0x00, 0x19, 0x19 });
}

QByteArray raster(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    // Rows are padded to whole bytes: 10 pixels take 2.
    const int rowBytes = (width + 7) / 8;
    if (width <= 0 || height <= 0 || rowBytes > 0xFFFF || height > 0xFFFF)
        return {};
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray out = command({ kGs, 'v', '0', 0, rowBytes & 0xFF, rowBytes >> 8, height & 0xFF, height >> 8 });
    const qsizetype header = out.size();
    // Zero bits are white, so only black pixels need to be set.
    out.resize(header + qsizetype(rowBytes) * height, '\0');
    char *data = out.data() + header;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            // The pixel laid over white paper: transparent parts print nothing.
            const int luma = (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
            // Opaque red has luma 76 and prints; black at alpha 127 gives 128 and does not.
            const int onPaper = 255 - qAlpha(pixel) * (255 - luma) / 255;
            if (onPaper < 128)
                data[qsizetype(y) * rowBytes + x / 8] |= char(0x80 >> (x % 8));
        }
    }
    return out;
}

} // namespace escpos
