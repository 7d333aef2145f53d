#pragma once
// Checking the Thai marks of a PDF's text on the rendered page. The text a reader extracts says
// which characters the document claims, not which glyphs reach the page, so the tone marks and
// the vowels above and below the letters are checked where they show: the text is found on the
// page by its letters, that part of the page is drawn to a picture, and its separate ink parts
// (each letter, each mark and vowel sign is one) are counted against the same text drawn in the
// same face. A mark missing from the page leaves one part fewer.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QString>

#include <vector>

namespace pdfmarks {

// The dark (below mid-grey) 8-connected areas of the picture that do not touch its border.
inline int inkParts(const QImage &source)
{
    const QImage picture = source.convertToFormat(QImage::Format_Grayscale8);
    const int width = picture.width();
    const int height = picture.height();
    std::vector<char> seen(std::size_t(width) * std::size_t(height), 0);
    auto dark = [&](int x, int y) { return picture.constScanLine(y)[x] < 128; };
    int parts = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < height; ++y0) {
        for (int x0 = 0; x0 < width; ++x0) {
            if (seen[std::size_t(y0) * width + x0] || !dark(x0, y0))
                continue;
            bool touchesBorder = false;
            stack.assign(1, { x0, y0 });
            seen[std::size_t(y0) * width + x0] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                touchesBorder = touchesBorder || x == 0 || y == 0 || x == width - 1 || y == height - 1;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                            continue;
                        char &mark = seen[std::size_t(ny) * width + nx];
                        if (!mark && dark(nx, ny)) {
                            mark = 1;
                            stack.emplace_back(nx, ny);
                        }
                    }
                }
            }
            parts += touchesBorder ? 0 : 1;
        }
    }
    return parts;
}

// The text drawn alone, dark on white, at `points` × `scale` pixels.
inline QImage drawn(const QString &text, QFont font, double points, double scale)
{
    font.setPointSizeF(points);
    QImage picture(int(points * scale * (text.size() + 4)), int(points * scale * 4), QImage::Format_Grayscale8);
    picture.setDotsPerMeterX(2835);
    picture.setDotsPerMeterY(2835);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(points, points * 2), text);
    return picture;
}

// The Thai base letters of a text: what extraction keeps in order, whatever it makes of the
// marks (dropped, or stand-ins such as "%", ";" and ">" that differ from face to face).
inline QString thaiLetters(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if ((code >= 0x0E01 && code <= 0x0E30) || code == 0x0E32 || code == 0x0E33
            || (code >= 0x0E40 && code <= 0x0E44))
            out += code == 0x0E33 ? QChar(0x0E32) : ch;
    }
    return out;
}

// The text without its marks: what a page that lost them shows.
inline QString withoutMarks(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == 0x0E31 || (code >= 0x0E34 && code <= 0x0E3A) || (code >= 0x0E47 && code <= 0x0E4E))
            continue;
        out += code == 0x0E33 ? QChar(0x0E32) : ch;
    }
    return out;
}

struct Count
{
    int onPage = -1; // the ink parts where the text stands on the page
    int drawn = -1; // the same text drawn in the face
    int drawnWithoutMarks = -1; // and drawn without its marks
    QString problem; // why nothing was counted
};

// Finds `text` (dark, `points` tall in `font`) on page `page` and counts the ink parts there
// and in the text drawn by itself, at `scale` pixels per point.
inline Count count(
    QPdfDocument &document, int page, const QString &text, const QFont &font, double points, double scale = 5)
{
    Count out;
    // The letters extraction keeps, each with its index in the page's text.
    const QString raw = document.getAllText(page).text();
    QString letters;
    QList<int> at;
    for (int i = 0; i < raw.size(); ++i) {
        const QString kept = thaiLetters(QString(raw.at(i)));
        if (kept.size() == 1) {
            letters += kept;
            at << i;
        }
    }
    const QString wanted = thaiLetters(text);
    const qsizetype found = letters.indexOf(wanted);
    if (wanted.isEmpty() || found < 0 || letters.indexOf(wanted, found + 1) >= 0) {
        out.problem = u"\"" + wanted + QStringLiteral("\" is not once in \"") + letters + u'"';
        return out;
    }
    const int start = at.at(found);
    const int end = at.at(found + wanted.size() - 1);
    const QRectF box = document.getSelectionAtIndex(page, start, end - start + 1).boundingRectangle();
    if (box.isEmpty()) {
        out.problem = QStringLiteral("no box for the text on the page");
        return out;
    }
    // The letters' box and room for the marks above and below them.
    const QRectF area = box.adjusted(-0.4 * points, -0.6 * points, 0.4 * points, 0.6 * points);
    const QSizeF pageSize = document.pagePointSize(page);
    // The page is drawn on a transparent ground: put it on white paper.
    const QImage drawnPage = document.render(page, (pageSize * scale).toSize());
    QImage whole(drawnPage.size(), QImage::Format_RGB32);
    whole.fill(Qt::white);
    QPainter(&whole).drawImage(0, 0, drawnPage);
    const QRect crop(QPoint(int(area.left() * scale), int(area.top() * scale)),
        QPoint(int(area.right() * scale), int(area.bottom() * scale)));
    out.onPage = inkParts(whole.copy(crop));
    out.drawn = inkParts(drawn(text, font, points, scale));
    out.drawnWithoutMarks = inkParts(drawn(withoutMarks(text), font, points, scale));
    return out;
}

} // namespace pdfmarks
