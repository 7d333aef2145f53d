#include "icons/custom_icons.h"

#include "theme/app_theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <cmath>

namespace {

constexpr QRgb kPlaceholderGrey = AppTheme::kTextHint;

struct IconState
{
    QString root;
    QString fontPath; // the font file a load was last tried from
    QString fontFamily; // empty when that load failed
};

IconState &state()
{
    static IconState s;
    return s;
}

qreal pixelRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// A transparent square of `size` logical pixels at the screen's pixel ratio.
QPixmap blankSquare(double size, qreal ratio)
{
    const int side = std::max(1, int(std::lround(std::max(0.0, size) * ratio)));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The file of an asset path, or empty when the path is absolute or leaves the root.
QString resolveAsset(const QString &assetPath)
{
    if (assetPath.isEmpty() || QDir::isAbsolutePath(assetPath) || assetPath.startsWith(u':'))
        return {};
    const QString root = QDir::cleanPath(CustomIcons::assetRoot());
    const QString file = QDir::cleanPath(root + u'/' + assetPath);
    if (!file.startsWith(root + u'/'))
        return {};
    return file;
}

// A hand-drawn broken picture for when the icon font is missing too.
void drawBrokenFallback(QPainter &painter, double size)
{
    const QColor grey(kPlaceholderGrey);
    const double m = size * 0.15;
    const double s = size - 2 * m;
    QPen pen(grey, std::max(1.0, size * 0.08));
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(m, m + s * 0.55);
    path.lineTo(m, m);
    path.lineTo(m + s, m);
    path.lineTo(m + s, m + s * 0.45);
    path.lineTo(m + s * 0.75, m + s * 0.65);
    path.lineTo(m + s * 0.5, m + s * 0.45);
    path.lineTo(m + s * 0.25, m + s * 0.65);
    path.lineTo(m, m + s * 0.55);
    path.moveTo(m, m + s * 0.8);
    path.lineTo(m, m + s);
    path.lineTo(m + s, m + s);
    path.lineTo(m + s, m + s * 0.7);
    painter.drawPath(path);
}

// Draws one icon of the icon font by its ligature name, filling `box`.
void drawMaterial(QPainter &painter, const QRectF &box, const QString &name, const QColor &color, const QString &family)
{
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(std::min(box.width(), box.height())))));
    // No other font may stand in: a wrong name must not come out as letters.
    font.setStyleStrategy(QFont::NoFontMerging);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, name);
}

} // namespace

void CustomIcons::setAssetRoot(const QString &root)
{
    state().root = root;
}

QString CustomIcons::assetRoot()
{
    if (state().root.isEmpty())
        return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    return state().root;
}

QString CustomIcons::materialFontFamily()
{
    IconState &s = state();
    const QString path = assetRoot() + QStringLiteral("/assets/fonts/MaterialIcons-Regular.ttf");
    if (path == s.fontPath)
        return s.fontFamily;
    s.fontPath = path;
    s.fontFamily.clear();
    if (!qGuiApp || !QFileInfo::exists(path))
        return {};
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (!families.isEmpty())
        s.fontFamily = families.constFirst();
    return s.fontFamily;
}

QPixmap CustomIcons::materialIcon(const QString &name, int px, const QColor &color)
{
    // Drawn once per look: screens that refresh on every change of the sale set the same icons
    // again and again, and each drawing shapes and rasterises the glyph.
    const qreal ratio = pixelRatio();
    const QString family = materialFontFamily();
    const QString key
        = QStringLiteral("ordelo-material|%1|%2|%3|%4|%5").arg(family, name).arg(px).arg(color.rgba()).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = blankSquare(px, ratio);
    if (!family.isEmpty() && !name.isEmpty()) {
        QPainter painter(&pixmap);
        drawMaterial(painter, QRectF(0, 0, px, px), name, color, family);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap CustomIcons::brokenImage(double size)
{
    QPixmap square = blankSquare(size, pixelRatio());
    QPainter painter(&square);
    const QString family = materialFontFamily();
    if (!family.isEmpty())
        drawMaterial(
            painter, QRectF(0, 0, size, size), QStringLiteral("broken_image"), QColor(kPlaceholderGrey), family);
    else
        drawBrokenFallback(painter, size);
    return square;
}

QPixmap CustomIcons::getIcon(const QString &assetPath, double size)
{
    const qreal ratio = pixelRatio();
    const QString key = QStringLiteral("ordelo-asset|%1|%2|%3|%4").arg(assetRoot(), assetPath).arg(size).arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    const QString file = resolveAsset(assetPath);
    QImage image;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        image = reader.read();
    }
    QPixmap result;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        result = brokenImage(size);
    } else {
        result = blankSquare(size, ratio);
        const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size, size), Qt::KeepAspectRatio);
        const QRectF target((size - fitted.width()) / 2, (size - fitted.height()) / 2, fitted.width(), fitted.height());
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(target, image);
    }
    QPixmapCache::insert(key, result);
    return result;
}
