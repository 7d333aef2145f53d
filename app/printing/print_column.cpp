#include "printing/print_column.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace print {

namespace {

// 72 dots per inch: a point is a dot.
constexpr int kDotsPerMetre = 2835;

const QImage &measuringSurface()
{
    static const QImage image = surface(1, 1);
    return image;
}

// How far anti-aliasing may darken pixels beyond a glyph's outline.
constexpr double kInkSpill = 1.0;

// The box the glyphs of one laid-out line cover (their outlines, not the font's line metrics),
// in the layout's coordinates; null for a line without ink.
QRectF inkOf(const QTextLayout &layout, const QTextLine &line)
{
    QRectF ink;
    for (const QGlyphRun &run : layout.glyphRuns(line.textStart(), line.textLength())) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF glyph = font.boundingRect(glyphs.at(i)).translated(positions.at(i));
            if (!glyph.isEmpty())
                ink = ink.isNull() ? glyph : ink.united(glyph);
        }
    }
    return ink;
}

struct LaidText
{
    std::shared_ptr<QTextLayout> layout;
    double height = 0;
    QString shown;
    int lines = 0; // the lines drawn: a layout cut at its maximum may hold more
    double firstBaseline = 0;
};

// Lays the text out in lines of `width`, each `style.lineHeight` × size tall, the first line's
// box starting at 0. With `maxLines`, what does not fit is cut and the last line ellipsised.
LaidText layOut(const QString &text, const TextStyle &style, Qt::Alignment alignment, double width, int maxLines)
{
    const QFont font = style.font();
    QString shown = text;
    auto layout = std::make_shared<QTextLayout>(shown, font, &measuringSurface());
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);

    auto run = [&](QTextLayout &target) {
        target.beginLayout();
        int lines = 0;
        for (;;) {
            QTextLine line = target.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(width, 1.0));
            ++lines;
        }
        target.endLayout();
        return lines;
    };
    const int lines = run(*layout);
    if (maxLines > 0 && lines > maxLines) {
        // Keep the lines before the last allowed one; elide the rest onto it. The font's own
        // eliding measures a little differently from the layout, so narrow it until it fits.
        const QTextLine last = layout->lineAt(maxLines - 1);
        const QString kept = text.left(last.textStart());
        const QString rest = text.mid(last.textStart());
        const QFontMetricsF metrics(font, &measuringSurface());
        for (double room = width; room > 0; room -= std::max(1.0, width / 50)) {
            shown = kept + metrics.elidedText(rest, Qt::ElideRight, room);
            layout = std::make_shared<QTextLayout>(shown, font, &measuringSurface());
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            if (run(*layout) <= maxLines)
                break;
        }
    }

    // A line's box is lineBox tall; a line whose ink reaches past its box (Thai tone marks
    // stacked over upper vowels, a large face's accents) gets the room it needs above or below,
    // so no text ever overprints the line or block next to it.
    const double lineBox = style.lineHeight * style.size;
    double y = 0;
    const int count = maxLines > 0 ? std::min(layout->lineCount(), maxLines) : layout->lineCount();
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        const double ascent = line.ascent();
        const double natural = ascent + line.descent();
        const double baseline = natural > 0 ? lineBox * ascent / natural : lineBox;
        line.setPosition(QPointF(0, y + baseline - ascent));
        const QRectF ink = inkOf(*layout, line);
        const double above = ink.isNull() ? 0 : std::max(0.0, y - (ink.top() - kInkSpill));
        const double below = ink.isNull() ? 0 : std::max(0.0, ink.bottom() + kInkSpill - (y + lineBox));
        line.setPosition(QPointF(0, y + above + baseline - ascent));
        if (i < count)
            y += above + lineBox + below;
    }
    const double firstBaseline
        = layout->lineCount() > 0 ? layout->lineAt(0).position().y() + layout->lineAt(0).ascent() : lineBox;
    return { layout, text.isEmpty() ? lineBox : y, shown, count, firstBaseline };
}

} // namespace

QImage surface(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_Grayscale8);
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    image.fill(Qt::white);
    return image;
}

Column::Column(double width)
    : m_width(std::max(width, 0.0))
{
}

void Column::add(double height, Paint paint)
{
    if (paint)
        m_ops.push_back(std::move(paint));
    m_height += height;
}

void Column::addPiece(const QString &what, double height, Paint paint)
{
    m_pieces.emplace_back(what, paint);
    add(height, std::move(paint));
}

void Column::addPiecesOf(const Column &child, QPointF at)
{
    // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
    for (const auto &piece : child.m_pieces) {
        const auto &paint = piece.second;
        m_pieces.emplace_back(
            piece.first, [paint, at](QPainter &painter, QPointF origin) { paint(painter, at + origin); });
    }
}

void Column::gap(double height)
{
    m_height += height;
}

void Column::rule(double thickness, Insets insets)
{
    const QRectF bar(insets.left, m_height, m_width - insets.left - insets.right, thickness);
    add(thickness, [bar](QPainter &painter, QPointF origin) { painter.fillRect(bar.translated(origin), Qt::black); });
}

void Column::text(const QString &text, const TextStyle &style, Qt::Alignment alignment, Insets insets, int maxLines)
{
    const double width = m_width - insets.left - insets.right;
    const LaidText laid = layOut(text, style, alignment | Qt::AlignTop, width, maxLines);
    const QPointF at(insets.left, m_height);
    const QColor color = style.color;
    if (m_firstBaseline < 0)
        m_firstBaseline = m_height + laid.firstBaseline;
    m_texts.append(laid.shown);
    addPiece(laid.shown, laid.height,
        [layout = laid.layout, lines = laid.lines, at, color](QPainter &painter, QPointF origin) {
            painter.setPen(color);
            for (int i = 0; i < lines; ++i)
                layout->lineAt(i).draw(&painter, at + origin);
        });
}

void Column::image(const QImage &picture, Insets insets)
{
    if (picture.isNull())
        return;
    const double space = m_width - insets.left - insets.right;
    const QPointF at(insets.left + (space - picture.width()) / 2.0, m_height);
    addPiece(QStringLiteral("picture"), picture.height(), [picture, at](QPainter &painter, QPointF origin) {
        const QPointF place = at + origin;
        painter.drawImage(QPoint(qRound(place.x()), qRound(place.y())), picture);
    });
}

void Column::row(std::initializer_list<Placed> children)
{
    // Children with text stand on one baseline, so a side whose marks needed room above its
    // first line stays level with the other; the rest align at the top.
    double baseline = -1;
    for (const Placed &child : children)
        baseline = std::max(baseline, child.column->m_firstBaseline);
    double tallest = 0;
    std::vector<std::pair<Column, QPointF>> placed;
    for (const Placed &child : children) {
        const double drop = child.column->m_firstBaseline < 0 ? 0 : baseline - child.column->m_firstBaseline;
        tallest = std::max(tallest, drop + child.column->height());
        m_texts.append(child.column->texts());
        addPiecesOf(*child.column, QPointF(child.x, m_height + drop));
        placed.emplace_back(*child.column, QPointF(child.x, m_height + drop));
    }
    if (m_firstBaseline < 0 && baseline >= 0)
        m_firstBaseline = m_height + baseline;
    add(tallest, [placed = std::move(placed)](QPainter &painter, QPointF origin) {
        for (const auto &[column, at] : placed)
            column.paint(painter, at + origin);
    });
}

void Column::framed(const Column &child, double padding, double borderWidth, double radius, QColor border, QColor fill)
{
    const double inner = padding + borderWidth;
    const QSizeF size(child.width() + 2 * inner, child.height() + 2 * inner);
    const QPointF at((m_width - size.width()) / 2.0, m_height);
    m_texts.append(child.texts());
    if (m_firstBaseline < 0 && child.m_firstBaseline >= 0)
        m_firstBaseline = m_height + inner + child.m_firstBaseline;
    addPiecesOf(child, at + QPointF(inner, inner));
    add(size.height(), [child, size, at, inner, borderWidth, radius, border, fill](QPainter &painter, QPointF origin) {
        const QPointF topLeft = at + origin;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double half = borderWidth / 2.0;
        QPainterPath path;
        path.addRoundedRect(QRectF(topLeft, size).adjusted(half, half, -half, -half), radius, radius);
        painter.fillPath(path, fill);
        painter.strokePath(path, QPen(border, borderWidth));
        painter.restore();
        child.paint(painter, topLeft + QPointF(inner, inner));
    });
}

double Column::naturalWidth(const QString &text, const TextStyle &style)
{
    // Measured as text() lays it out, so a column of this width holds it on one line.
    QTextLayout layout(text, style.font(), &measuringSurface());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

std::vector<Column::Ink> Column::inkBoxes() const
{
    constexpr int kMargin = 64;
    std::vector<Ink> boxes;
    for (const auto &[what, paint] : m_pieces) {
        QImage picture = surface(int(std::ceil(m_width)) + 2 * kMargin, int(std::ceil(m_height)) + 2 * kMargin);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            paint(painter, QPointF(kMargin, kMargin));
        }
        int left = picture.width();
        int right = -1;
        int top = picture.height();
        int bottom = -1;
        for (int y = 0; y < picture.height(); ++y) {
            const uchar *row = picture.constScanLine(y);
            for (int x = 0; x < picture.width(); ++x) {
                if (row[x] == 255)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        const QRect box = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
        boxes.push_back({ what, box.translated(-kMargin, -kMargin) });
    }
    return boxes;
}

void Column::paint(QPainter &painter, QPointF origin) const
{
    for (const Paint &op : m_ops)
        op(painter, origin);
}

} // namespace print
