#pragma once
// Pictures as the printing road carries them: PNG bytes, and the sizes of a run of strips.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QList>
#include <QSize>

namespace printedpictures {

inline QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QList<QSize> sizesOf(const QList<QByteArray> &pngs)
{
    QList<QSize> sizes;
    for (const QByteArray &bytes : pngs)
        sizes << QImage::fromData(bytes, "PNG").size();
    return sizes;
}

#ifdef ORDELO_TEST_OUTPUT_DIR
// Where a test leaves the pictures it drew, for a person to look at.
inline QString outputFolder()
{
    const QString folder = QStringLiteral(ORDELO_TEST_OUTPUT_DIR) + QStringLiteral("/printing");
    QDir().mkpath(folder);
    return folder;
}
#endif

} // namespace printedpictures
