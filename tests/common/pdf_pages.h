#pragma once
// The text of each page of a PDF file as QtPdf reads it back (link Qt6::Pdf); none when the
// file cannot be read.
#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QStringList>

namespace pdftext {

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
