#pragma once
// The paged surface the A4 and dot-matrix documents are drawn on: a QPainter device whose pages
// cairo writes as PDF and whose texts Pango sets (HarfBuzz shaping, as Qt's), handing cairo each
// word's characters with its glyphs as one cluster. The PDF's text therefore reads back exactly as
// drawn, in pdftotext and in QtPdf alike: Thai marks moved by the font and sara am split into two
// glyphs keep their characters and stay with their letters, which Qt's own PDF writer loses (its
// font subset maps a glyph back only through the font's character map).
// The unit is the point, 72 to the inch. Owned by one document generation; one thread at a time.
#include <QByteArray>
#include <QPaintDevice>
#include <QSizeF>
#include <QString>

#include <memory>

class PdfDeviceEngine;

class PdfDevice final : public QPaintDevice
{
public:
    // A document whose pages are `pagePoints` large, with its title and creator.
    PdfDevice(const QSizeF &pagePoints, const QString &title, const QString &creator);
    ~PdfDevice() override;
    Q_DISABLE_COPY_MOVE(PdfDevice)

    QPaintEngine *paintEngine() const override;

    // Ends the page and starts the next one of the same size; false when the document failed.
    bool newPage();
    // Ends the document once its painter has ended: the PDF bytes. Throws std::runtime_error when
    // cairo could not write it.
    QByteArray finish();

    // Makes a font file the program loaded into Qt known to the PDF's text setting too (Qt's
    // application fonts are Qt's alone), so both choose the same faces. Any thread; idempotent.
    static void addFontFile(const QString &path);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF m_page;
    QByteArray m_bytes;
    std::unique_ptr<PdfDeviceEngine> m_engine;
};
