/*
 * Turns a settings family into an ordered fallback list and that list into a QFont, and registers
 * the bundled files with both Qt and the PDF device. load() has to run before text is measured or
 * drawn, or the named faces may resolve to others. The remaining functions depend only on their
 * arguments and constant tables.
 */
#include "printing/print_fonts.h"

#include "printing/pdf_device.h"
#include "utils/font_files.h"

#include <QHash>

namespace {

const QString kThaiFallback = QStringLiteral("Noto Sans Thai");
const QString kLatinFallback = QStringLiteral("Noto Sans");

} // namespace

QStringList PrintFonts::bundledFiles()
{
    QStringList files;
    // Five faces in four styles make 20 files and Roboto-Medium the 21st; "Kanit" with "Bold"
    // gives assets/fonts/Kanit-Bold.ttf.
    for (const char *face : { "Sarabun", "Prompt", "Kanit", "Roboto", "LiberationSans" }) {
        for (const char *style : { "Regular", "Bold", "Italic", "BoldItalic" })
            files << QStringLiteral("assets/fonts/%1-%2.ttf").arg(QLatin1String(face), QLatin1String(style));
    }
    files << QStringLiteral("assets/fonts/Roboto-Medium.ttf");
    return files;
}

void PrintFonts::load(const QString &assetRoot)
{
    FontFiles::loadOnce(assetRoot, bundledFiles());
    for (const QString &file : bundledFiles())
        PdfDevice::addFontFile(assetRoot + u'/' + file);
}

QStringList PrintFonts::familiesFor(const QString &settingsFamily)
{
    static const QHash<QString, QString> faces {
        { QStringLiteral("Sarabun"), QStringLiteral("Sarabun") },
        { QStringLiteral("Prompt"), QStringLiteral("Prompt") },
        { QStringLiteral("Kanit"), QStringLiteral("Kanit") },
        { QStringLiteral("Roboto"), QStringLiteral("Roboto") },
        { QStringLiteral("Arial"), QStringLiteral("Liberation Sans") },
    };
    // The lookup is exact and case-sensitive: "Arial" yields Liberation Sans, while "arial" or an
    // empty name gets the two Noto families alone.
    const auto face = faces.constFind(settingsFamily);
    if (face == faces.constEnd())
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
    // Hinting would snap glyphs to the pixel grid and upset fractional sizes.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
