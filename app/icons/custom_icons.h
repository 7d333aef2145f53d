#pragma once
// Pictures for menus, drawers and forms: assets from the bundle folder scaled into a square, and
// Material Design icons drawn by name from the icon font shipped in the bundle.
#include <QColor>
#include <QPixmap>
#include <QString>

class CustomIcons final
{
public:
    CustomIcons() = delete;

    // The folder asset paths are relative to ("assets/…" lies inside it). Defaults to
    // QCoreApplication::applicationDirPath() + "/data".
    static void setAssetRoot(const QString &root);
    static QString assetRoot();

    // The asset at `assetPath` (relative to the asset root, e.g. "assets/icons/pos.png") drawn
    // into a transparent size×size square (logical pixels), scaled to fit without cropping and
    // centred. A path that leaves the asset root, or an asset that cannot be read, gives the grey
    // "broken image" symbol at the same size.
    static QPixmap getIcon(const QString &assetPath, double size);

    // The Material Design icon with the ligature `name` (e.g. "point_of_sale") in `color`, on a
    // transparent px×px square. Without the icon font (assets/fonts/MaterialIcons-Regular.ttf
    // under the asset root) the square stays empty.
    static QPixmap materialIcon(const QString &name, int px, const QColor &color);

    // The grey placeholder getIcon() gives for a missing asset.
    static QPixmap brokenImage(double size);

    // The family name of the loaded icon font, loading it on first use; empty when unavailable.
    static QString materialFontFamily();
};
