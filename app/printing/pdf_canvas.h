#pragma once
// The drawing surface of the A4 documents: a painter on a PDF device whose unit is the point,
// with the document's one font face and helpers for the boxes, rules, texts and pictures the
// documents are made of. In measuring mode nothing is drawn, so a layout can run once to find
// its heights (and the page count) and again to draw with the same code. Owned by one document
// generation.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class PdfDevice;

class PdfCanvas final
{
public:
    // `families`: the document's face first, then the fallbacks for glyphs it lacks.
    PdfCanvas(QPainter &painter, QStringList families);

    void setDrawing(bool drawing) { m_drawing = drawing; }
    bool drawing() const { return m_drawing; }

    QFont font(double points, bool bold = false) const;

    // The height of `text` set in `width` points, wrapped at words.
    double textHeight(const QString &text, const QFont &font, double width) const;
    double textWidth(const QString &text, const QFont &font) const;
    // Draws `text` in the rectangle, wrapped at words, plain text; returns the height it takes.
    double text(const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    // A filled box with a border (width 0: none) and rounded corners.
    void box(const QRectF &rect, const QColor &fill, const QColor &border, double borderWidth, double radius = 0);
    // A box whose top corners only are rounded.
    void topRoundedBox(const QRectF &rect, const QColor &fill, double radius);
    void rule(double x1, double y1, double x2, double y2, const QColor &color, double width);
    // The picture scaled to fit the frame, centred in it.
    void image(const QRectF &frame, const QImage &picture);

private:
    QPainter &m_painter;
    QStringList m_families;
    bool m_drawing = false;
};

// One run of a line of mixed type (the shop line of the A4 receipt).
struct PdfSpan final
{
    QString text;
    QFont font;
    QColor color;
};

// Sets the spans as one paragraph wrapped at `width` (its lines aligned as given); draws it at
// `origin` when the canvas draws. Returns the paragraph's height. The texts are plain, never read
// as markup.
double drawSpans(PdfCanvas &canvas, QPainter &painter, const QPointF &origin, double width, const QList<PdfSpan> &spans,
    Qt::Alignment alignment = Qt::AlignLeft);

// An A4 portrait PDF without page margins whose unit is the point: `draw` paints its pages (turning
// them with the device's newPage) on a canvas of the families. The document's bytes; throws
// std::runtime_error when the document cannot be written.
QByteArray renderA4Pdf(const QString &title, const QStringList &families,
    const std::function<void(PdfCanvas &canvas, QPainter &painter, PdfDevice &writer)> &draw);
