#include "printing/print_column.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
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

struct LaidText
{
    std::shared_ptr<QTextLayout> layout;
    double height = 0;
    QString shown;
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
        // Keep the lines before the last allowed one; elide the rest onto it.
        const QTextLine last = layout->lineAt(maxLines - 1);
        const QFontMetricsF metrics(font, &measuringSurface());
        shown = text.left(last.textStart()) + metrics.elidedText(text.mid(last.textStart()), Qt::ElideRight, width);
        layout = std::make_shared<QTextLayout>(shown, font, &measuringSurface());
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        run(*layout);
    }

    const double lineBox = style.lineHeight * style.size;
    double y = 0;
    const int count = maxLines > 0 ? std::min(layout->lineCount(), maxLines) : layout->lineCount();
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        const double ascent = line.ascent();
        const double natural = ascent + line.descent();
        const double baseline = natural > 0 ? lineBox * ascent / natural : lineBox;
        line.setPosition(QPointF(0, y + baseline - ascent));
        if (i < count)
            y += lineBox;
    }
    return { layout, text.isEmpty() ? lineBox : y, shown };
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
    m_texts.append(laid.shown);
    add(laid.height, [layout = laid.layout, at, color](QPainter &painter, QPointF origin) {
        painter.setPen(color);
        layout->draw(&painter, at + origin);
    });
}

void Column::image(const QImage &picture, Insets insets)
{
    if (picture.isNull())
        return;
    const double space = m_width - insets.left - insets.right;
    const QPointF at(insets.left + (space - picture.width()) / 2.0, m_height);
    add(picture.height(), [picture, at](QPainter &painter, QPointF origin) {
        const QPointF place = at + origin;
        painter.drawImage(QPoint(qRound(place.x()), qRound(place.y())), picture);
    });
}

void Column::row(std::initializer_list<Placed> children)
{
    double tallest = 0;
    std::vector<std::pair<Column, QPointF>> placed;
    for (const Placed &child : children) {
        tallest = std::max(tallest, child.column->height());
        m_texts.append(child.column->texts());
        placed.emplace_back(*child.column, QPointF(child.x, m_height));
    }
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
    const QFontMetricsF metrics(style.font(), &measuringSurface());
    return metrics.horizontalAdvance(text);
}

void Column::paint(QPainter &painter, QPointF origin) const
{
    for (const Paint &op : m_ops)
        op(painter, origin);
}

} // namespace print
