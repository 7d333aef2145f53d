#include "printing/print_fonts.h"

#include "utils/font_files.h"

#include <QHash>

namespace {

const QString kThaiFallback = QStringLiteral("Noto Sans Thai");
const QString kLatinFallback = QStringLiteral("Noto Sans");

} // namespace

QStringList PrintFonts::bundledFiles()
{
    return {
        QStringLiteral("assets/fonts/Laksaman.ttf"),
        QStringLiteral("assets/fonts/Laksaman-Bold.ttf"),
        QStringLiteral("assets/fonts/Laksaman-Italic.ttf"),
        QStringLiteral("assets/fonts/Laksaman-BoldItalic.ttf"),
        QStringLiteral("assets/fonts/Roboto-Regular.ttf"),
        QStringLiteral("assets/fonts/Roboto-Medium.ttf"),
        QStringLiteral("assets/fonts/Roboto-Bold.ttf"),
        QStringLiteral("assets/fonts/Roboto-Italic.ttf"),
        QStringLiteral("assets/fonts/Roboto-BoldItalic.ttf"),
        QStringLiteral("assets/fonts/LiberationSans-Regular.ttf"),
        QStringLiteral("assets/fonts/LiberationSans-Bold.ttf"),
        QStringLiteral("assets/fonts/LiberationSans-Italic.ttf"),
        QStringLiteral("assets/fonts/LiberationSans-BoldItalic.ttf"),
    };
}

void PrintFonts::load(const QString &assetRoot)
{
    FontFiles::loadOnce(assetRoot, bundledFiles());
}

QStringList PrintFonts::familiesFor(const QString &settingsFamily)
{
    static const QHash<QString, QString> faces {
        { QStringLiteral("Sarabun"), QStringLiteral("Laksaman") },
        { QStringLiteral("Roboto"), QStringLiteral("Roboto") },
        { QStringLiteral("Arial"), QStringLiteral("Liberation Sans") },
        { QStringLiteral("Kanit"), kThaiFallback },
        { QStringLiteral("Prompt"), kThaiFallback },
    };
    const auto face = faces.constFind(settingsFamily);
    if (face == faces.constEnd() || *face == kThaiFallback)
        return defaultFamilies();
    return { *face, kThaiFallback, kLatinFallback };
}

QStringList PrintFonts::defaultFamilies()
{
    // Noto Sans Thai carries no Latin letters or digits: those come from Noto Sans.
    return { kThaiFallback, kLatinFallback };
}

QFont PrintFonts::font(const QStringList &families, double pixelSize, QFont::Weight weight, bool italic, bool underline)
{
    QFont font;
    font.setFamilies(families);
    // QFont takes whole pixel sizes only; on a 72-dpi surface a point is one dot, fractions kept.
    font.setPointSizeF(pixelSize > 0 ? pixelSize : 1.0);
    font.setWeight(weight);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
