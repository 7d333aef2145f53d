#pragma once
// The fonts of the program: Noto Sans for Latin text, Noto Sans Thai, Noto Sans Symbols 2 and
// Noto Color Emoji for the symbols and emoji inside texts, all bundled under assets/fonts of the
// asset root so every machine draws the same glyphs (AppLook loads them at start, with the
// printing faces). Stateless.
#include <QFont>
#include <QString>
#include <QStringList>

class AppFonts final
{
public:
    AppFonts() = delete;

    // The bundled font files, relative to the asset root.
    static QStringList bundledFiles();

    // The families of the body font, in fallback order: Latin, Thai, symbols, emoji.
    static QStringList families();

    // The body font at `pixelSize`.
    static QFont font(int pixelSize);
    // The bold face of a round badge's initial: Thai letters in a looped face (Sarabun, shipped
    // with the printing faces), since a lone loopless "บ" or "ร" reads as a Latin "U" or "S".
    static QFont badgeLetterFont(int pixelSize);
};
