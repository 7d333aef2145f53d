// Build tool: draws the menu pictures listed in menu_pictures.txt from the Material Design icon
// font, a blue glyph on a light blue rounded tile in the theme's colours, as PNG files.
// Usage: render_menu_pictures <icon font> <list> <data folder>
#include "theme/app_theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int kSide = 144; // twice the largest size the menus draw (72)

// The icon font draws a whole name as one ligature glyph, while an unknown name falls apart into
// letters. A five-letter name the font lacks would give five glyphs or none in a single run, and
// is refused either way.
bool isOneGlyph(const QFont &font, const QString &name)
{
    QTextLayout layout(name, font);
    layout.beginLayout();
    // Glyph runs are reported for laid-out lines, so the layout needs this one line even though
    // its size is not used.
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.size() == 1 && runs.constFirst().glyphIndexes().size() == 1;
}

QImage picture(const QFont &font, const QString &name)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(AppTheme::kPrimaryTint));
    // The tile is inset by 4 pixels on each side: 144 - 8 leaves a 136 pixel square, with corners
    // of radius 144 * 0.22 = 31.68. The rest of the image stays transparent.
    const QRectF tile(4, 4, kSide - 8, kSide - 8);
    painter.drawRoundedRect(tile, kSide * 0.22, kSide * 0.22);
    painter.setFont(font);
    painter.setPen(QColor(AppTheme::kPrimary));
    painter.drawText(tile, Qt::AlignCenter, name);
    return image;
}

} // namespace

// Returns 2 for a wrong number of arguments, 1 when the font or list cannot be read or a picture
// failed, and 0 when the whole list was drawn.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_menu_pictures <icon font> <list> <data folder>\n");
        return 2;
    }
    const QString fontFile = QString::fromLocal8Bit(argv[1]);
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        std::fprintf(stderr, "render_menu_pictures: cannot load %s\n", qPrintable(fontFile));
        return 1;
    }
    QFont font(families.constFirst());
    // 144 * 0.58 is 83.52, cut to 83 pixels, which leaves room around the glyph inside the tile.
    font.setPixelSize(int(kSide * 0.58));
    // Without this Qt may fetch missing characters from another installed font, and the glyph test
    // would no longer speak for the icon font alone.
    font.setStyleStrategy(QFont::NoFontMerging);

    QFile list(QString::fromLocal8Bit(argv[2]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "render_menu_pictures: cannot read %s\n", argv[2]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[3]));
    QTextStream lines(&list);
    // A bad entry is counted and skipped, so one run reports the problems of the whole list.
    int failures = 0;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // An entry is a target path and an icon name separated by spaces; repeated spaces are
        // ignored, but a path containing a space makes three parts and is refused.
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() != 2) {
            std::fprintf(stderr, "render_menu_pictures: bad line: %s\n", qPrintable(line));
            ++failures;
            continue;
        }
        // A name the font does not know would come out as letters.
        if (!isOneGlyph(font, parts[1])) {
            std::fprintf(stderr, "render_menu_pictures: no icon named %s\n", qPrintable(parts[1]));
            ++failures;
            continue;
        }
        const QString target = out.filePath(parts[0]);
        // Saving does not create folders, so the ones in the entry's path are made first.
        QDir().mkpath(QFileInfo(target).path());
        // No format is passed, so Qt takes it from the target's file suffix.
        if (!picture(font, parts[1]).save(target)) {
            std::fprintf(stderr, "render_menu_pictures: cannot write %s\n", qPrintable(target));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
