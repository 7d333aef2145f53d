#pragma once
// A fast, lossless PNG writer for printed pictures: 8-bit greyscale, every row unfiltered, packed
// with zlib's run-length strategy at its fastest level. A receipt is mostly white runs, which
// this packs about as small as the usual encoder does, in a fraction of its time.
#include <QByteArray>
#include <QImage>

namespace pngwriter {

// The picture as a greyscale PNG (converted to 8-bit grey first when it is not); empty when the
// picture is null or zlib fails.
QByteArray greyscale(const QImage &picture);

} // namespace pngwriter
