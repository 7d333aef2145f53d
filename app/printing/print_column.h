#pragma once
// The layout under every printed document: a column of a fixed width in printer dots into which
// texts, rules, gaps, pictures and side-by-side rows are stacked top to bottom, each laid out as
// it is added (wrapping, line heights, ellipses), then painted at any origin. Documents build one
// and hand it to the renderer, which paints it on a PrintSurface. Fonts are measured on such a
// surface, so what is measured is what is painted.
#include "printing/print_fonts.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QPainter;

namespace print {

// An 8-bit grey image on which one point is one dot, so fonts take fractional dot sizes; white.
QImage surface(int width, int height);

// How one text is drawn. `lineHeight` is the height of a line as a multiple of the size; the
// space beyond the font's own ascent and descent is shared between them in their proportion.
struct TextStyle final
{
    QStringList families = PrintFonts::defaultFamilies();
    double size = 14.0;
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
    bool underline = false;
    double lineHeight = 1.2;
    QColor color = Qt::black;

    QFont font() const { return PrintFonts::font(families, size, weight, italic, underline); }
};

// Space kept free on each side of a block.
struct Insets final
{
    double left = 0;
    double right = 0;
};

class Column final
{
public:
    explicit Column(double width);

    double width() const { return m_width; }
    double height() const { return m_height; }

    void gap(double height);
    // A black bar across the column between the insets.
    void rule(double thickness, Insets insets = {});
    // The text wrapped to the width between the insets. `maxLines` > 0 cuts it there and ends
    // the last line with an ellipsis.
    void text(const QString &text, const TextStyle &style, Qt::Alignment alignment = Qt::AlignLeft, Insets insets = {},
        int maxLines = 0);
    // The picture at its own size, centred between the insets.
    void image(const QImage &picture, Insets insets = {});
    // The child columns side by side, each at its x offset, their first lines of text on one
    // baseline (a child without text at the top); the row is as tall as the tallest.
    struct Placed
    {
        const Column *column;
        double x;
    };
    void row(std::initializer_list<Placed> children);
    // A child column framed: fill, border and corner radius, `padding` inside the border, centred.
    void framed(const Column &child, double padding, double borderWidth, double radius, QColor border, QColor fill);

    // Every text of the column in the order it was laid out, child rows included, as it prints
    // (an ellipsised text with its ellipsis).
    const QStringList &texts() const { return m_texts; }

    // Each text and picture of the column, child rows included, with the box of the dots it
    // darkens when painted alone (column coordinates; it may reach outside the column), in the
    // order they were laid out: to see that nothing overprints anything else and that all stays
    // on the paper. Paints every piece once, so it costs a drawing of the column per piece.
    struct Ink
    {
        QString what; // the text as printed, or "picture"
        QRect box;
    };
    std::vector<Ink> inkBoxes() const;

    // The width the text takes on one line, unwrapped.
    static double naturalWidth(const QString &text, const TextStyle &style);

    void paint(QPainter &painter, QPointF origin) const;

private:
    using Paint = std::function<void(QPainter &, QPointF)>;

    void add(double height, Paint paint);
    void addPiece(const QString &what, double height, Paint paint);
    void addPiecesOf(const Column &child, QPointF at);

    double m_width;
    double m_height = 0;
    double m_firstBaseline = -1; // of its first text, child rows included; -1 before any
    std::vector<Paint> m_ops;
    QStringList m_texts;
    std::vector<std::pair<QString, Paint>> m_pieces; // what inkBoxes() measures
};

} // namespace print
