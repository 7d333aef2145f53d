#pragma once
// The text of each page of a PDF file as QtPdf reads it back (link Qt6::Pdf); none when the
// file cannot be read.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QStringList>

namespace pdftext {

// The text of each page of PDF bytes; none when they cannot be read.
inline QStringList pagesOfBytes(const QByteArray &pdf)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QStringList pages;
    for (int page = 0; page < document.pageCount(); ++page)
        pages << document.getAllText(page).text();
    return pages;
}

// The first page drawn at `scale` pixels per point; null when the bytes cannot be read.
inline QImage firstPageOf(const QByteArray &pdf, double scale = 1.5)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.pageCount() == 0)
        return QImage();
    return document.render(0, (document.pagePointSize(0) * scale).toSize());
}

inline QStringList pagesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QStringList pages;
    for (int page = 0; page < document.pageCount(); ++page)
        pages << document.getAllText(page).text();
    return pages;
}

} // namespace pdftext
