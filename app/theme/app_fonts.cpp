/*
 * Holds the font file paths and the family order, and makes fonts from them: badgeLetterFont
 * starts from font and then replaces its family list.
 */
#include "theme/app_fonts.h"

QStringList AppFonts::bundledFiles()
{
    return {
        QStringLiteral("assets/fonts/NotoSans-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSans-Bold.ttf"),
        QStringLiteral("assets/fonts/NotoSans-Italic.ttf"),
        QStringLiteral("assets/fonts/NotoSansThai-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSansThai-Bold.ttf"),
        QStringLiteral("assets/fonts/NotoSansSymbols2-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoColorEmoji.ttf"),
    };
}

QStringList AppFonts::families()
{
    return { QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Thai"), QStringLiteral("Noto Sans Symbols 2"),
        QStringLiteral("Noto Color Emoji") };
}

QFont AppFonts::font(int pixelSize)
{
    QFont font;
    font.setFamilies(families());
    font.setPixelSize(pixelSize);
    return font;
}

QFont AppFonts::badgeLetterFont(int pixelSize)
{
    QFont font = AppFonts::font(pixelSize);
    // A copy of the list, so the body font keeps its order; the badge tries Noto Sans, Sarabun,
    // Noto Sans Thai, then symbols and emoji.
    QStringList faces = families();
    // Latin first (Sarabun's Latin letters differ from the body's), then the looped Thai face.
    faces.insert(1, QStringLiteral("Sarabun"));
    font.setFamilies(faces);
    font.setBold(true);
    return font;
}
