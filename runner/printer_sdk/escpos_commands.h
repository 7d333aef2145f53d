#pragma once
// The ESC/POS byte sequences our printer layer sends.
#include <QByteArray>

class QImage;

namespace escpos {

QByteArray initialize(); // ESC @
QByteArray align(int alignment); // ESC a n: 0 left, 1 centred, 2 right
QByteArray feedLines(int lines); // ESC d n, n held to 0..255
QByteArray cut(int mode); // GS V m: 0 full, 1 partial
QByteArray emphasis(bool on); // ESC E n
QByteArray characterSize(bool doubled); // GS ! n: double width and height, or normal
// ESC p 0 25 25: a pulse on drawer pin 2, 50 ms on and 50 ms off.
QByteArray drawerPulse();
// GS v 0: the image as one raster, each pixel black when its brightness over white paper is
// below half. Empty for an empty image or one wider than the command can carry.
QByteArray raster(const QImage &image);

} // namespace escpos
