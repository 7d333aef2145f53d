/*
 * Turns a picture into an 8-bit greyscale PNG held in memory. The rows are compressed first, then
 * wrapped with a header and an end mark as checked chunks. A null picture or a failed compression
 * gives an empty array, so callers can test for that alone.
 */
#include "utils/png_writer.h"

#include <QtEndian>

#include <zlib.h>

namespace pngwriter {

namespace {

// The length counts the data alone, while the checksum covers type and data; start marks where
// that checked part begins.
void appendChunk(QByteArray &out, const char type[4], const QByteArray &data)
{
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    out.append(length, 4);
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(out.constData() + start), uInt(out.size() - start));
    char check[4];
    qToBigEndian(quint32(crc), check);
    out.append(check, 4);
}

QByteArray compressedRows(const QImage &grey)
{
    z_stream stream {};
    // Level 1 with run-length matching favours speed; 15 window bits give the zlib wrapping that
    // PNG requires.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return {};
    const int width = grey.width();
    QByteArray packed;
    // Room for the worst case, so a single finishing call can complete. A 100 by 50 picture feeds
    // in 50 * 101 = 5050 bytes.
    packed.resize(qsizetype(deflateBound(&stream, uLong(grey.height()) * uLong(width + 1))));
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    // PNG wants a filter byte before each row; 0 leaves the row unfiltered.
    const Bytef noFilter = 0;
    bool ok = true;
    for (int y = 0; y < grey.height() && ok; ++y) {
        stream.next_in = const_cast<Bytef *>(&noFilter);
        stream.avail_in = 1;
        ok = deflate(&stream, Z_NO_FLUSH) == Z_OK;
        stream.next_in = const_cast<Bytef *>(reinterpret_cast<const Bytef *>(grey.constScanLine(y)));
        // Only the width is fed in, not the padding QImage may keep at a row's end.
        stream.avail_in = uInt(width);
        ok = ok && deflate(&stream, Z_NO_FLUSH) == Z_OK;
    }
    ok = ok && deflate(&stream, Z_FINISH) == Z_STREAM_END;
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return ok ? packed : QByteArray();
}

} // namespace

QByteArray greyscale(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage grey
        = picture.format() == QImage::Format_Grayscale8 ? picture : picture.convertToFormat(QImage::Format_Grayscale8);
    const QByteArray rows = compressedRows(grey);
    if (rows.isEmpty())
        return {};
    QByteArray header(13, '\0');
    qToBigEndian(quint32(grey.width()), header.data());
    qToBigEndian(quint32(grey.height()), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 0; // greyscale; compression, filter and interlace methods 0
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // Signature 8, header chunk 12 + 13 = 25, then 12 bytes around the rows and 12 for the empty
    // end chunk.
    out.reserve(8 + 25 + rows.size() + 12 + 12);
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", rows);
    appendChunk(out, "IEND", QByteArray());
    return out;
}

} // namespace pngwriter
