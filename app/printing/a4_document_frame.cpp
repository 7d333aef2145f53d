/*
 * Lays out a framed A4 document and renders it to PDF bytes. Rendering hands the header, row and
 * footer functions to the page flow, which calls them first to measure and then to paint, so each
 * has to answer the same height whether or not the canvas is drawing. Some boxes add a measuring
 * pass of their own, since a background has to be painted before the text on it. Column positions
 * are worked out once and shared by the heading and the rows, which keeps the two aligned.
 */
#include "printing/a4_document_frame.h"

#include "printing/a4_page_flow.h"
#include "printing/pdf_canvas.h"
#include "printing/pdf_device.h"

namespace {

using a4document::kMargin;
using a4document::kWidth;
constexpr double kPageHeight = 841.89;
constexpr double kNumberWidth = 30;
constexpr double kNumberGap = 5;

// Absent and empty count alike, so the shop line gets no separator for a part with nothing to
// show.
bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

class FrameLayout
{
public:
    FrameLayout(const A4Document &document, PdfCanvas &canvas, QPainter &painter)
        : m_doc(document)
        , m_canvas(canvas)
        , m_painter(painter)
    {
        double shares = 0;
        for (const A4Column &column : m_doc.columns)
            shares += column.shares;
        // What remains beside the row number is 555.28 - 30 - 5 = 520.28 points. Columns of 4, 2,
        // 2 and 2 shares give a unit of 52.028: the first is 208.112 wide from x = 55 and the
        // second starts at 263.112. No shares at all give 0 instead of a division by zero.
        const double unit = shares > 0 ? (kWidth - kNumberWidth - kNumberGap) / shares : 0;
        double x = kMargin + kNumberWidth + kNumberGap;
        for (const A4Column &column : m_doc.columns) {
            m_x << x;
            m_widths << column.shares * unit;
            x += column.shares * unit;
        }
    }

    // Works down from the top margin and answers the y below the table heading, where rows may
    // start. In the measuring pass pages is 1, because the count is not known until the rows have
    // been placed.
    double header(int page, int pages)
    {
        const A4Style &s = m_doc.style;
        double y = kMargin;
        y += shopBox(y) + 12;

        // The title bar and the page box.
        const QString counter = QStringLiteral("หน้า %1/%2").arg(page).arg(pages);
        const QFont counterFont = m_canvas.font(10, true);
        const QFont titleFont = m_canvas.font(14, true);
        // The counter takes the width it needs and the title gets the rest: a counter box of 60
        // leaves 555.28 - 60 - 10 = 485.28. Both boxes then share the taller one's height.
        const double counterWidth = m_canvas.textWidth(counter, counterFont) + 16 + 2;
        const double titleWidth = kWidth - counterWidth - 10;
        const double height = std::max(m_canvas.textHeight(m_doc.title, titleFont, titleWidth - 16),
                                  m_canvas.textHeight(counter, counterFont, counterWidth))
            + 8;
        m_canvas.box(QRectF(kMargin, y, titleWidth, height), s.theme, s.theme, 0, 8);
        m_canvas.text(
            QRectF(kMargin + 8, y, titleWidth - 16, height), m_doc.title, titleFont, Qt::white, Qt::AlignCenter);
        const QRectF pageBox(kMargin + titleWidth + 10, y, counterWidth, height);
        m_canvas.box(pageBox, s.tint, s.theme, 1, 8);
        m_canvas.text(pageBox, counter, counterFont, s.shade, Qt::AlignCenter);
        y += height + 10;

        // The two details boxes, each as tall as its content.
        const double boxWidth = (kWidth - 10) / 2;
        const double left = detailsBox(m_doc.details, kMargin, y, boxWidth);
        const double right = detailsBox(m_doc.party, kMargin + boxWidth + 10, y, boxWidth);
        y += std::max(left, right) + 10;
        m_canvas.rule(kMargin, y + 1, kMargin + kWidth, y + 1, s.theme, 1);
        y += 2 + 8;

        // The table heading.
        const double titleHeight = headingHeight();
        m_canvas.box(QRectF(kMargin, y, kWidth, titleHeight), s.theme, s.theme, 0, 6);
        m_canvas.text(QRectF(kMargin + 2, y, kNumberWidth - 4, titleHeight), QStringLiteral("ลำดับ"),
            m_canvas.font(9, true), Qt::white, Qt::AlignCenter);
        for (int i = 0; i < m_doc.columns.size(); ++i) {
            const A4Column &column = m_doc.columns.at(i);
            m_canvas.text(QRectF(m_x.at(i) + 2, y, m_widths.at(i) - 4, titleHeight), column.title,
                m_canvas.font(column.titleSize, true), Qt::white, column.alignment | Qt::AlignVCenter);
        }
        return y + titleHeight + 6;
    }

    // The index counts through the whole document, so the numbering continues from page to page. A
    // row is as tall as its tallest cell, plus 2 above and 2 below.
    double row(int index, double y)
    {
        const QList<A4Text> &cells = m_doc.rows.at(index);
        const double top = y + 2;
        double height = m_canvas.text(QRectF(kMargin, top, kNumberWidth, 0), QString::number(index + 1),
            m_canvas.font(9), Qt::black, Qt::AlignHCenter | Qt::AlignTop);
        // Stops at the shorter of the two lists: surplus cells are ignored and missing ones stay
        // blank.
        for (int i = 0; i < cells.size() && i < m_doc.columns.size(); ++i) {
            const A4Text &cell = cells.at(i);
            height = std::max(height,
                m_canvas.text(QRectF(m_x.at(i) + 2, top, m_widths.at(i) - 4, 0), cell.text, m_canvas.font(9, cell.bold),
                    cell.color, m_doc.columns.at(i).alignment | Qt::AlignTop));
        }
        return height + 4;
    }

    // Places everything relative to top and answers a height, not a position, which lets the page
    // flow measure it at 0 and later draw it so that it ends at the bottom margin.
    double footer(double top)
    {
        const A4Style &s = m_doc.style;
        double y = top;
        m_canvas.rule(kMargin, y + 1, kMargin + kWidth, y + 1, s.theme, 1);
        y += 2 + 8;
        // Calling an empty std::function throws, so a document without a summary skips this step.
        if (m_doc.summary)
            y += m_doc.summary(m_canvas, y);
        y += m_doc.signatureGap;

        const double columnWidth = (kWidth - 20) / 2;
        const double left = signature(m_doc.leftSigner, kMargin, y, columnWidth);
        const double right = signature(m_doc.rightSigner, kMargin + columnWidth + 20, y, columnWidth);
        y += std::max(left, right) + 8;

        const QFont closingFont = m_canvas.font(11, true);
        const QFont thanksFont = m_canvas.font(9);
        const QString thanks = QStringLiteral("Thank you for your business");
        const double closing = m_canvas.textHeight(m_doc.footerText, closingFont, kWidth - 10);
        const double thanksHeight = m_canvas.textHeight(thanks, thanksFont, kWidth - 10);
        const double boxHeight = closing + 2 + thanksHeight + 10;
        m_canvas.box(QRectF(kMargin, y, kWidth, boxHeight), s.tint, s.tint, 0, 8);
        m_canvas.text(
            QRectF(kMargin + 5, y + 5, kWidth - 10, 0), m_doc.footerText, closingFont, s.shade, Qt::AlignHCenter);
        m_canvas.text(
            QRectF(kMargin + 5, y + 5 + closing + 2, kWidth - 10, 0), thanks, thanksFont, s.theme, Qt::AlignHCenter);
        return y + boxHeight - top;
    }

private:
    double shopBox(double y)
    {
        const A4Style &s = m_doc.style;
        const bool withLogo = !m_doc.logo.isNull();
        const double logoRoom = withLogo ? 70 + 10 : 0;
        const double textWidth = kWidth - 14 - logoRoom;
        QList<PdfSpan> spans { { m_doc.shop.name.value_or(QString()), m_canvas.font(14, true), s.shade } };
        const auto item = [&](const QString &text) {
            spans << PdfSpan { QStringLiteral("  |  "), m_canvas.font(10), s.shade }
                  << PdfSpan { text, m_canvas.font(9), s.shade };
        };
        if (filled(m_doc.shop.address))
            item(*m_doc.shop.address);
        if (filled(m_doc.shop.phone))
            item(QStringLiteral("โทร: ") + *m_doc.shop.phone);
        if (filled(m_doc.shop.taxId))
            item(QStringLiteral("เลขที่ผู้เสียภาษี: ") + *m_doc.shop.taxId);
        // Measures the text without painting, then puts back the former state instead of turning
        // drawing on, because the whole header may itself be in a measuring pass.
        const bool drawing = m_canvas.drawing();
        m_canvas.setDrawing(false);
        const double textHeight = drawSpans(m_canvas, m_painter, QPointF(), textWidth, spans, Qt::AlignHCenter);
        m_canvas.setDrawing(drawing);
        // The taller of logo and text sets the height and the other is centred in it: text 60 high
        // moves the 46-high logo frame down by 7, while text 20 high beside a logo moves down by
        // 13 itself. The image sits 2 inside its frame, at 66 by 42.
        const double inner = std::max(withLogo ? 46.0 : 0.0, textHeight);
        m_canvas.box(QRectF(kMargin, y, kWidth, inner + 14), s.tint, s.theme, 1.5, 10);
        if (withLogo)
            m_canvas.image(QRectF(kMargin + 7 + 2, y + 7 + (inner - 46) / 2 + 2, 66, 42), m_doc.logo);
        drawSpans(m_canvas, m_painter, QPointF(kMargin + 7 + logoRoom, y + 7 + (inner - textHeight) / 2), textWidth,
            spans, Qt::AlignHCenter);
        return inner + 14;
    }

    // The box at `x`, as tall as its heading and lines; answers its height.
    double detailsBox(const A4Box &box, double x, double y, double width)
    {
        const A4Style &s = m_doc.style;
        // The fill has to be painted before the lines but needs their height first, so boxLines
        // runs twice. The added 10 is the padding of 5 above and 5 below.
        const bool drawing = m_canvas.drawing();
        m_canvas.setDrawing(false);
        const double height = boxLines(box, x, y, width) + 10;
        m_canvas.setDrawing(drawing);
        m_canvas.box(QRectF(x, y, width, height), box.fill.isValid() ? box.fill : s.tint,
            box.border.isValid() ? box.border : s.theme, 1, 8);
        boxLines(box, x, y, width);
        return height;
    }

    // Answers the content height without padding: a heading of 12 and two lines of 10 give 12 + 4
    // + 10 + 2 + 10 = 38, so the box becomes 48 high. The gap of 2 comes only between lines, not
    // after the last.
    double boxLines(const A4Box &box, double x, double y, double width)
    {
        double at = y + 5;
        at += m_canvas.text(QRectF(x + 5, at, width - 10, 0), box.heading, m_canvas.font(10, true), m_doc.style.shade)
            + 4;
        for (int i = 0; i < box.lines.size(); ++i) {
            const A4Text &line = box.lines.at(i);
            at += m_canvas.text(QRectF(x + 5, at, width - 10, 0), line.text, m_canvas.font(8, line.bold), line.color);
            if (i + 1 < box.lines.size())
                at += 2;
        }
        return at - (y + 5);
    }

    // The bar is as high as its tallest title plus 8, so header can centre the shorter titles in
    // it vertically.
    double headingHeight() const
    {
        double height = m_canvas.textHeight(QStringLiteral("ลำดับ"), m_canvas.font(9, true), kNumberWidth);
        for (int i = 0; i < m_doc.columns.size(); ++i)
            height = std::max(height,
                m_canvas.textHeight(
                    m_doc.columns.at(i).title, m_canvas.font(m_doc.columns.at(i).titleSize, true), m_widths.at(i) - 4));
        return height + 8;
    }

    double signature(const A4Signer &signer, double x, double y, double width)
    {
        const A4Style &s = m_doc.style;
        double at = y;
        at += m_canvas.text(QRectF(x, at, width, 0), signer.label, m_canvas.font(9), s.shade, Qt::AlignHCenter) + 25;
        // The rule is 150 wide whatever the column: in one of 267.64 it runs from 58.82 to 208.82,
        // measured from the column's left edge.
        const double middle = x + width / 2;
        m_canvas.rule(middle - 75, at + 0.5, middle + 75, at + 0.5, s.theme, 1);
        at += 1 + 3;
        at += m_canvas.text(QRectF(x, at, width, 0), signer.name, m_canvas.font(8), Qt::black, Qt::AlignHCenter);
        if (signer.dateLine)
            at += 2
                + m_canvas.text(QRectF(x, at + 2, width, 0), QStringLiteral("วันที่: _______________"), m_canvas.font(8),
                    Qt::black, Qt::AlignHCenter);
        return at - y;
    }

    const A4Document &m_doc;
    PdfCanvas &m_canvas;
    QPainter &m_painter;
    // Left edges here and widths below, both indexed like the document's columns.
    QList<double> m_x;
    QList<double> m_widths;
};

} // namespace

QByteArray a4document::render(const A4Document &document)
{
    return renderA4Pdf(
        document.title, document.style.families, [&document](PdfCanvas &canvas, QPainter &painter, PdfDevice &writer) {
            FrameLayout layout(document, canvas, painter);
            A4PageFlow flow;
            flow.header = [&layout](int page, int pages) { return layout.header(page, pages); };
            flow.row = [&layout](int index, double y) { return layout.row(index, y); };
            flow.footer = [&layout](double top) { return layout.footer(top); };
            flow.rowCount = int(document.rows.size());
            flow.pageHeight = kPageHeight;
            flow.margin = kMargin;
            flow.refuseOversizedRows = true;
            // As an argument, paginate runs to its end and fixes the page count before draw
            // starts. The lambdas refer to the local layout, so both passes have to finish inside
            // this callback, as they do here.
            flow.draw(canvas, writer, flow.paginate(canvas));
        });
}

double a4document::labelValueLine(PdfCanvas &canvas, double x, double y, double width, const QString &label,
    const QString &value, double size, bool bold, const QColor &color)
{
    const QFont font = canvas.font(size, bold);
    // The value gets its own width plus 2, but at most half the line: in a width of 200, a value
    // of 60 takes 62 and leaves the label 138, while one of 150 is held to 100.
    const double valueWidth = std::min(width / 2, canvas.textWidth(value, font) + 2);
    const double height = canvas.text(QRectF(x, y, width - valueWidth, 0), label, font, color);
    return std::max(
        height, canvas.text(QRectF(x + width - valueWidth, y, valueWidth, 0), value, font, color, Qt::AlignRight));
}
