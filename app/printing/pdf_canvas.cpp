/*
 * Lays out and paints the PDF pages. Each helper measures or computes geometry first and touches
 * the painter only while the canvas is in drawing mode, so a measuring pass and a drawing pass get
 * the same heights from the same calls. Text is measured against the painter's own device, which
 * ties the results to the page rather than the screen. renderA4Pdf owns the order around it all:
 * device, painter, canvas, the caller's callback, then closing.
 */
#include "printing/pdf_canvas.h"

#include "printing/pdf_device.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>

#include <stdexcept>

namespace {
// Shared by measuring and drawing, so both break lines at the same places.
constexpr int kWrap = Qt::TextWordWrap;
} // namespace

PdfCanvas::PdfCanvas(QPainter &painter, QStringList families)
    : m_painter(painter)
    , m_families(std::move(families))
{
}

QFont PdfCanvas::font(double points, bool bold) const
{
    QFont font;
    font.setFamilies(m_families);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

double PdfCanvas::textHeight(const QString &text, const QFont &font, double width) const
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(font, m_painter.device());
    // The height of 1e6 only leaves room for the text to grow downwards; the width alone decides
    // the wrapping.
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), kWrap, text).height();
}

double PdfCanvas::textWidth(const QString &text, const QFont &font) const
{
    return QFontMetricsF(font, m_painter.device()).horizontalAdvance(text);
}

double PdfCanvas::text(
    const QRectF &rect, const QString &text, const QFont &font, const QColor &color, Qt::Alignment alignment)
{
    const double height = textHeight(text, font, rect.width());
    if (m_drawing && !text.isEmpty()) {
        m_painter.setFont(font);
        m_painter.setPen(color);
        // The rectangle grows to the text's height when that is larger: text needing 24 in a
        // rectangle 10 high gets 24, so it is not clipped, nor centred past the top edge.
        m_painter.drawText(
            QRectF(rect.x(), rect.y(), rect.width(), std::max(rect.height(), height)), int(alignment) | kWrap, text);
    }
    return height;
}

void PdfCanvas::box(const QRectF &rect, const QColor &fill, const QColor &border, double borderWidth, double radius)
{
    if (!m_drawing)
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setBrush(fill);
    if (borderWidth > 0)
        m_painter.setPen(QPen(border, borderWidth));
    else
        m_painter.setPen(Qt::NoPen);
    // A stroke is centred on its path, so the path moves in by half the border: with width 100 and
    // border 2 it runs from 1 to 99, and the ink ends exactly at 0 and 100.
    const QRectF inner = rect.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    if (radius > 0)
        m_painter.drawRoundedRect(inner, radius, radius);
    else
        m_painter.drawRect(inner);
    m_painter.restore();
}

void PdfCanvas::topRoundedBox(const QRectF &rect, const QColor &fill, double radius)
{
    if (!m_drawing)
        return;
    QPainterPath path;
    // The two shapes added below overlap; an odd-even fill would leave the overlap empty.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(rect, radius, radius);
    // Starts one radius below the top, so it squares off the bottom corners and leaves the top
    // ones round.
    path.addRect(rect.adjusted(0, radius, 0, 0));
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.fillPath(path.simplified(), fill);
    m_painter.restore();
}

void PdfCanvas::rule(double x1, double y1, double x2, double y2, const QColor &color, double width)
{
    if (!m_drawing)
        return;
    m_painter.save();
    m_painter.setPen(QPen(color, width));
    m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    m_painter.restore();
}

void PdfCanvas::image(const QRectF &frame, const QImage &picture)
{
    if (!m_drawing || picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return;
    // The smaller ratio keeps the whole picture inside: 400 x 100 in a frame of 100 x 50 scales by
    // 0.25 to 100 x 25. Small pictures are enlarged too.
    const double scale = std::min(frame.width() / picture.width(), frame.height() / picture.height());
    const QSizeF size(picture.width() * scale, picture.height() * scale);
    const QRectF target(
        frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(), size.height());
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(target, picture);
    m_painter.restore();
}

double drawSpans(PdfCanvas &canvas, QPainter &painter, const QPointF &origin, double width, const QList<PdfSpan> &spans,
    Qt::Alignment alignment)
{
    QTextDocument document;
    document.documentLayout()->setPaintDevice(painter.device());
    document.setDocumentMargin(0);
    document.setDefaultFont(canvas.font(9));
    document.setTextWidth(width);
    QTextOption option = document.defaultTextOption();
    option.setAlignment(alignment);
    document.setDefaultTextOption(option);
    QTextCursor cursor(&document);
    for (const PdfSpan &span : spans) {
        QTextCharFormat format;
        format.setFont(span.font);
        format.setForeground(span.color);
        cursor.insertText(span.text, format);
    }
    const double height = document.size().height();
    if (canvas.drawing()) {
        painter.save();
        // The document draws from its own (0, 0), so the painter is moved instead.
        painter.translate(origin);
        document.drawContents(&painter);
        painter.restore();
    }
    return height;
}

QByteArray renderA4Pdf(const QString &title, const QStringList &families,
    const std::function<void(PdfCanvas &canvas, QPainter &painter, PdfDevice &writer)> &draw)
{
    // Declared before the painter so that it outlives it, also when the callback throws.
    PdfDevice device(QPageSize(QPageSize::A4).size(QPageSize::Point), title, QStringLiteral("Ordelo"));
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("the PDF document could not be started");
    // The canvas starts in measuring mode: the callback must call setDrawing(true) before its
    // helpers paint anything.
    PdfCanvas canvas(painter, families);
    draw(canvas, painter, device);
    // Must come before finish(), which destroys the cairo context that the engine's end() still
    // checks.
    if (!painter.end())
        throw std::runtime_error("the PDF document could not be written");
    return device.finish();
}
